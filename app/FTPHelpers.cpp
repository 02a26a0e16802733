/*
 * Small in-place edits of path and name strings, and a test for drive-style paths.
 */
#include "app/FTPHelpers.h"

#include <algorithm>

void TrimSpaces(std::string& str) {
  const size_t first = str.find_first_not_of(" \t");
  if (first == std::string::npos) {
    str.clear();
    return;
  }
  const size_t last = str.find_last_not_of(" \t");
  // For "  ab " first is 2 and last is 3, so two characters are kept.
  str = str.substr(first, last - first + 1);
}

void ToForwardSlashes(std::string& str) { std::replace(str.begin(), str.end(), '\\', '/'); }

void ToBackslashes(std::string& str) { std::replace(str.begin(), str.end(), '/', '\\'); }

bool IsLocalPathText(const std::string& str) { return str.size() >= 2 && str[1] == ':'; }
