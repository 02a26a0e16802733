// Reaching into the open settings sheet as its tests do: the sheet, its
// controls by id, the message box over it, typing over a box's text, and
// the refusal of a value that keeps the sheet on its page.
#pragma once
#include <gtest/gtest.h>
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

// The message that refuses a value (pszMessage, in the program's message
// box), answered with Enter; the sheet stays on the page pfnPage gives
// (named strPage in the steps) and has the keyboard again.
template <class Page>
void ExpectRefusal(uitest::CUser& user, const char* pszMessage, Page* (CSettingsSheet::*pfnPage)() const,
                   const std::string& strPage) {
  user.WaitForModal<wxGenericMessageDialog>("the refusal")
      .Do("read the message", [pszMessage] {
        EXPECT_EQ(MessageBox()->GetMessage().utf8_string(), pszMessage);
        EXPECT_EQ(MessageBox()->GetTitle(), "Brisendal");
        uitest::PressKey(WXK_RETURN);
      })
      .WaitFor("the message is gone", [] { return Sheet() && uitest::TopModal() == Sheet(); })
      .Do("still on " + strPage, [pfnPage] {
        EXPECT_EQ(Sheet()->GetCurrentPage(), (Sheet()->*pfnPage)());
        uitest::StartFocus(Sheet());
      })
      .WaitFor("the sheet has the keyboard again", [] { return uitest::HasFocus(Sheet()); });
}

}  // namespace settingstest
