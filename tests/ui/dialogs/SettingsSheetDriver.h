// Reaching into the open settings sheet as its tests do: the sheet, its
// controls by id, the message box over it, and typing over a box's text.
#pragma once
#include <wx/wx.h>
#include <wx/generic/msgdlgg.h>

#include <string>

#include "profile/ui/SettingsSheet.h"
#include "tests/ui/support/UiTest.h"

namespace settingstest {

inline CSettingsSheet* Sheet() { return uitest::TopModalOf<CSettingsSheet>(); }

template <class W>
W* Control(int nId) {
  CSettingsSheet* pSheet = Sheet();
  return pSheet ? dynamic_cast<W*>(pSheet->FindWindow(nId)) : nullptr;
}
inline wxTextCtrl* Box(int nId) { return Control<wxTextCtrl>(nId); }
inline wxCheckBox* Check(int nId) { return Control<wxCheckBox>(nId); }
inline wxGenericMessageDialog* MessageBox() { return uitest::TopModalOf<wxGenericMessageDialog>(); }

// Replaces the text of a box as a user does: click, select all, type.
inline void TypeInto(wxTextCtrl* pBox, const std::string& strText) {
  uitest::Click(pBox);
  uitest::PressKey('A', wxMOD_CONTROL);
  uitest::TypeText(strText);
}

}  // namespace settingstest
