// ftpprobe parse: parses a saved LIST output with the program's own
// listing parser and prints the entries, one line each.
#pragma once
#include <string>

class CFTPFile;

// ftpprobe parse TYPE FILE [--today YYYY-MM-DD] [--login PATH] [--work PATH]
// argv[0] is "parse". Returns the exit status: 0 done, 2 bad usage or an
// unreadable file, 3 a server type without a parser.
int RunParseCommand(int argc, char** argv);

// One entry as "F" or "D", TAB, name, TAB, size, TAB, time as
// YYYY-MM-DD HH:MM:SS, TAB, link target (no line end).
std::string FormatEntryLine(const CFTPFile& f);
