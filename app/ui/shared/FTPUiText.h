// The program's texts (UTF-8 std::string) as wx strings and back. A text
// that is not valid UTF-8 (a name or reply from a server that speaks
// another charset) is shown as Latin-1 rather than as nothing.
#pragma once
#include <wx/string.h>

#include <string>
#include <string_view>

inline wxString ToWxText(std::string_view text) {
  if (text.empty()) return wxString();
  wxString str = wxString::FromUTF8(text.data(), text.size());
  if (str.empty()) str = wxString(text.data(), wxConvISO8859_1, text.size());
  return str;
}

inline std::string FromWxText(const wxString& str) { return str.utf8_string(); }
