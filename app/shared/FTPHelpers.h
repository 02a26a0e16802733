// Small text helpers of the application, used by several windows: blanks
// removed at both ends, the separator turned between "/" (the program's
// own) and "\" (what users of drive-letter paths may type), a code point
// written as UTF-8, and a number with its digits grouped by thousands.
#pragma once
#include <cstdint>
#include <string>

// Removes leading and trailing blanks (spaces and tabs) in place.
void TrimSpaces(std::string& str);
// Every backslash becomes "/", or the reverse.
void ToForwardSlashes(std::string& str);
void ToBackslashes(std::string& str);
// A path typed by the user is local when it has at least two characters and
// the second is ":" (a drive letter path such as c:\temp).
bool IsLocalPathText(const std::string& str);

// Appends the code point cp (at most U+10FFFF, not a surrogate: callers put
// U+FFFD in its place) to str as UTF-8, one to four bytes.
void AppendUtf8(std::string& str, uint32_t cp);

// "1234567" -> "1,234,567": the decimal digits, a comma before each group of
// three from the right.
std::string GroupThousands(uint64_t n);
