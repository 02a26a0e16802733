// Small pieces shared by the program's edit dialogs: a caption and its edit
// box on one row of a two-column grid, the text of a box with the blanks at
// both ends removed, and the number check of a port box.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <string>

class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace dlgfields {

// A caption in the first column and an edit box (style: wx text styles)
// in the second; the box is returned.
wxTextCtrl* AddEdit(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId, long nStyle = 0);
// A caption and a read-only text (a static text, not an edit box).
wxStaticText* AddText(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId);

// The box's text as UTF-8, blanks at both ends removed, or as it is.
std::string Trimmed(const wxTextCtrl* pBox);
std::string Untrimmed(const wxTextCtrl* pBox);

// The number check of a port box: digits only (blanks around them are
// allowed), not empty, at most 65535. False refuses the text.
bool ParsePort(const std::string& strText, uint32_t& nPort);
// The message of the check, shown in a message box.
constexpr const char* kPortRefused = "Please enter an integer between 0 and 65535.";

// Keeps a multi-line box at nMax characters: what is typed or pasted
// beyond that is cut off (GTK's multi-line box has no limit of its own).
void LimitLength(wxTextCtrl* pBox, size_t nMax);

}  // namespace dlgfields
