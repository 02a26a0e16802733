/*
 * Trims and converts strings in place and formats numbers as new strings; the functions share no
 * state, so they can be called in any order.
 */
#include "app/shared/FTPHelpers.h"

#include <algorithm>

void TrimSpaces(std::string& str) {
  const size_t first = str.find_first_not_of(" \t");
  if (first == std::string::npos) {
    str.clear();
    return;
  }
  const size_t last = str.find_last_not_of(" \t");
  // A non-blank character exists here, so last is valid too: two spaces, "a b" and a tab give
  // first 2, last 4 and length 3.
  str = str.substr(first, last - first + 1);
}

void ToForwardSlashes(std::string& str) { std::replace(str.begin(), str.end(), '\\', '/'); }

void ToBackslashes(std::string& str) { std::replace(str.begin(), str.end(), '/', '\\'); }

bool IsLocalPathText(const std::string& str) { return str.size() >= 2 && str[1] == ':'; }

void AppendUtf8(std::string& str, uint32_t cp) {
  if (cp < 0x80) {
    str += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // The lead byte carries the top bits and the next byte the low six: U+00E9 becomes C3 A9.
    str += static_cast<char>(0xC0 | (cp >> 6));
    str += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    str += static_cast<char>(0xE0 | (cp >> 12));
    str += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    str += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    str += static_cast<char>(0xF0 | (cp >> 18));
    str += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    str += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    str += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string GroupThousands(uint64_t n) {
  const std::string strDigits = std::to_string(n);
  std::string strOut;
  strOut.reserve(strDigits.size() + strDigits.size() / 3);
  for (size_t i = 0; i < strDigits.size(); ++i) {
    // For 1234567 commas go in at i = 1 (six digits left) and i = 4 (three left); i > 0 keeps
    // 123456 from starting with one.
    if (i > 0 && (strDigits.size() - i) % 3 == 0) strOut += ',';
    strOut += strDigits[i];
  }
  return strOut;
}
