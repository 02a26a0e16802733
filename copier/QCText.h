// Texts that come from the media: the accompanying text file and file names,
// turned into valid UTF-8 for the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qc {

// Bytes of a text file -> UTF-8 lines. Valid UTF-8 is kept (a leading BOM
// dropped); anything else is read as Windows-1252, the encoding such files are
// written in. Line ends may be CRLF, LF or CR; NUL bytes are dropped.
std::vector<std::string> DecodeTextLines(std::string_view bytes);

// A file name as the log shows it: valid UTF-8 as it is, otherwise Latin-1.
std::string DisplayName(std::string_view bytes);

// The system's error number in words, in Italian like the rest of the window
// (the system's own text, which speaks the C locale's English, for the rare rest).
std::string SystemErrorText(int nErr);

// Reads a whole file (system path) into lines; an empty list when it cannot be read.
std::vector<std::string> LoadTextFile(const std::string& strSystemPath);

}  // namespace qc
