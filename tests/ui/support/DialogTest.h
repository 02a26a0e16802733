// Helpers of the tests of the program's small edit dialogs: their controls
// by id, typing into a box as a user does, and answering the message box
// that a check shows while the dialog stays open.
#pragma once
#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/clipbrd.h>
#include <wx/generic/msgdlgg.h>

#include <functional>
#include <string>

#include "tests/ui/support/UiTest.h"

namespace dlgtest {

inline wxTextCtrl* Box(wxWindow* pDlg, int nId) {
  auto* p = pDlg ? dynamic_cast<wxTextCtrl*>(pDlg->FindWindow(nId)) : nullptr;
  EXPECT_NE(p, nullptr) << "no edit box " << nId;
  return p;
}
inline wxCheckBox* Check(wxWindow* pDlg, int nId) {
  auto* p = pDlg ? dynamic_cast<wxCheckBox*>(pDlg->FindWindow(nId)) : nullptr;
  EXPECT_NE(p, nullptr) << "no check box " << nId;
  return p;
}
inline std::string Text(wxWindow* pDlg, int nId) {
  wxWindow* p = pDlg ? pDlg->FindWindow(nId) : nullptr;
  if (auto* pBox = dynamic_cast<wxTextCtrl*>(p)) return pBox->GetValue().utf8_string();
  return p ? p->GetLabel().utf8_string() : std::string("<no control>");
}

// Replaces the text of a box as a user does: click, select all, type
// (nothing typed for an empty text: select all and delete).
inline void TypeInto(wxTextCtrl* pBox, const std::string& strText) {
  if (!pBox) return;
  uitest::Click(pBox);
  uitest::PressKey('A', wxMOD_CONTROL);
  if (strText.empty()) uitest::PressKey(WXK_DELETE);
  else uitest::TypeText(strText);
}

// The desktop's clipboard holds the text (for a paste with Ctrl+V).
inline void PutOnClipboard(const std::string& strText) {
  if (wxTheClipboard->Open()) {
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(strText)));
    wxTheClipboard->Close();
  }
}

// Steps: the message box with this text is shown, Enter closes it, and the
// dialog (fnDlg) is the top modal again and has the keyboard. Without
// fnDlg (a message after which the dialog ends) the answer is the last
// step: Play checks that nothing stays open.
inline void AnswerMessage(uitest::CUser& user, const std::string& strText, std::function<wxDialog*()> fnDlg = {}) {
  user.WaitForModal<wxGenericMessageDialog>("the message \"" + strText + "\"")
      .Do("read it", [strText] {
        auto* pBox = uitest::TopModalOf<wxGenericMessageDialog>();
        EXPECT_EQ(pBox->GetMessage().utf8_string(), strText);
        EXPECT_EQ(pBox->GetTitle(), "Brisendal");
        uitest::PressKey(WXK_RETURN);
      });
  if (!fnDlg) return;
  user.WaitFor("the dialog is back", [fnDlg] { return fnDlg() && uitest::TopModal() == fnDlg(); })
      .Do("raise it", [fnDlg] { uitest::StartFocus(fnDlg()); })
      .WaitFor("it has the keyboard", [fnDlg] { return uitest::HasFocus(fnDlg()); });
}

}  // namespace dlgtest
