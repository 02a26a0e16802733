// Small pieces shared by the program's edit dialogs: a caption and its edit
// box on one row of a two-column grid, the OK and Cancel row and the layout
// of grid above buttons, the name box of a new-or-properties dialog, the
// text of a box with the blanks at both ends removed, and the number check
// of a port box.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <string>

class wxBoxSizer;
class wxButton;
class wxFlexGridSizer;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace dlgfields {

// A caption in the first column and an edit box (style: wx text styles)
// in the second; the box is returned.
wxTextCtrl* AddEdit(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId, long nStyle = 0);
// A caption and a read-only text (a static text, not an edit box).
wxStaticText* AddText(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId);

// OK (the default button) and Cancel, made in that order, right-aligned
// in a row. pszCancel is the Cancel button's caption ("Cancel" or "&Cancel").
struct COKCancelRow {
  wxButton* m_pOK = nullptr;
  wxButton* m_pCancel = nullptr;
  wxBoxSizer* m_pRow = nullptr;
};
COKCancelRow AddOKCancel(wxWindow* pParent, const char* pszCancel = "Cancel");
// The dialog's layout: the grid (which takes the extra height) above the
// buttons, 12 pixels around; the dialog is fitted and centred on its parent.
void LayOutGridAndButtons(wxWindow* pDialog, wxSizer* pGrid, wxSizer* pButtons);

// The name box of a dialog that either makes a new item or shows one: for
// a new item OK stays off until the box holds more than blanks; for one
// that is shown the name cannot be edited.
void SetUpNameBox(wxTextCtrl* pName, wxButton* pOK, bool bNew);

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
