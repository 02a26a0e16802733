// The confirmation dialogs with real keys and clicks: captions, texts and
// fields, the default button that Enter presses, Esc = No, and Yes and No.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/shared/FTPConfirmDlgs.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

// A table of five confirmation questions drives two parameterised tests, so each question goes
// through the same checks. Because a modal dialog does not return until it is answered, a test
// first gives a CUser its steps and then lets Play call the question; the steps act on the dialog
// while that call is still waiting. The answer comes back through a captured variable that is
// compared afterwards. A last test calls ShowModal on the dialogs directly, to see result codes
// that the yes-or-no functions do not pass on.
struct CCase {
  const char* pszName;
  const char* pszCaption;
  std::vector<std::string> texts;               // static texts shown, in order
  std::vector<std::pair<int, std::string>> boxes;  // read-only boxes by id and their text
  // Also the answer expected from Enter: false for Exit and StopByDisconnect, true for Delete,
  // Move and Copy.
  bool bDefaultYes;
  std::function<bool()> fnAsk;                  // the question as a caller asks it
};

// Two lines in one string: the box must give back the line break and the quotes unchanged, as its
// whole value is compared.
const std::string kItems = "\"report.txt\"\n\"old logs\" (folder)";
const std::string kFolder = "ftp.example.org/pub/incoming";

std::vector<CCase> Cases() {
  return {
      {"Exit", "Exit Confirmation", {CFTPExitDlg::kText}, {}, false, [] { return ConfirmExit(nullptr); }},
      {"StopByDisconnect", "Brisendal", {CFTPStopByDisconnectDlg::kText}, {}, false,
       [] { return ConfirmStopByDisconnect(nullptr); }},
      {"Delete", "Confirm Delete", {"Are you sure you want to delete"}, {{CDeleteConfirmationDlg::IDC_ITEMS, kItems}},
       true, [] { return ConfirmDelete(nullptr, kItems); }},
      {"Move", "Confirm Move", {"Are you sure you want to move", "To Folder"},
       {{CMoveConfirmationDlg::IDC_ITEMS, kItems}, {CMoveConfirmationDlg::IDC_FOLDER, kFolder}}, true,
       [] { return ConfirmMoveCopy(nullptr, kItems, kFolder, true); }},
      {"Copy", "Confirm Copy", {"Are you sure you want to copy", "To Folder"},
       {{CMoveConfirmationDlg::IDC_ITEMS, kItems}, {CMoveConfirmationDlg::IDC_FOLDER, kFolder}}, true,
       [] { return ConfirmMoveCopy(nullptr, kItems, kFolder, false); }},
  };
}

// Looks at direct children only, in the order of the child list, so a text nested in a panel would
// be missing and a changed order fails the comparison.
std::vector<std::string> StaticTexts(wxWindow* pParent) {
  std::vector<std::string> texts;
  for (wxWindow* pChild : pParent->GetChildren())
    if (auto* pText = dynamic_cast<wxStaticText*>(pChild)) texts.push_back(pText->GetLabel().utf8_string());
  return texts;
}

class ConfirmDlgTest : public ::testing::TestWithParam<CCase> {};

// What the dialog shows, and Enter pressing its default button.
TEST_P(ConfirmDlgTest, ShowsItsQuestionAndEnterPressesTheDefault) {
  const CCase& c = GetParam();
  // Starts as the opposite of the expected answer, so a question that never assigns it fails. For
  // Exit it starts true and Enter has to make it false.
  bool bAnswer = !c.bDefaultYes;
  CUser user;
  user.WaitForModal<CFTPConfirmDlg>(c.pszName)
      .Pause(150)
      .Do("look", [&] {
        auto* pDlg = uitest::TopModalOf<CFTPConfirmDlg>();
        EXPECT_EQ(pDlg->GetTitle().utf8_string(), c.pszCaption);
        EXPECT_EQ(StaticTexts(pDlg), c.texts);
        for (const auto& [nId, strText] : c.boxes) {
          auto* pBox = dynamic_cast<wxTextCtrl*>(pDlg->FindWindow(nId));
          // The assertion returns from this lambda only, so the remaining checks of the step are
          // skipped but not the code after Play.
          ASSERT_NE(pBox, nullptr) << nId;
          EXPECT_EQ(pBox->GetValue().utf8_string(), strText) << nId;
          EXPECT_FALSE(pBox->IsEditable()) << nId;
        }
        // The ampersands mark the mnemonics that Alt+Y and Alt+N use in the next test.
        EXPECT_EQ(pDlg->GetYesButton()->GetLabel(), "&Yes");
        EXPECT_EQ(pDlg->GetNoButton()->GetLabel(), "&No");
        wxButton* pDefault = c.bDefaultYes ? pDlg->GetYesButton() : pDlg->GetNoButton();
        EXPECT_EQ(pDlg->GetDefaultItem(), pDefault);
        // Default item and focus are separate settings, and a focused button can take Enter
        // itself, so both must name the same button.
        EXPECT_EQ(wxWindow::FindFocus(), pDefault);
        uitest::Screenshot(pDlg, std::string("confirm-") + c.pszName, false);
      })
      .Do("press Enter", [] { uitest::PressKey(WXK_RETURN); });
  EXPECT_TRUE(user.Play([&] { bAnswer = c.fnAsk(); }));
  EXPECT_EQ(bAnswer, c.bDefaultYes) << "Enter answers with the default button";
}

// Esc and the buttons, on the dialog itself (its result) and through the
// caller's function (Yes or not).
TEST_P(ConfirmDlgTest, EscIsNoAndTheButtonsAnswer) {
  const CCase& c = GetParam();
  struct CInput {
    const char* pszWhat;
    std::function<void(CFTPConfirmDlg*)> fn;
    bool bYes;
  };
  // The expected answers do not depend on the default button: Esc is No even for Delete, where
  // Enter is Yes.
  const std::vector<CInput> inputs = {
      {"Esc", [](CFTPConfirmDlg*) { uitest::PressKey(WXK_ESCAPE); }, false},
      {"click No", [](CFTPConfirmDlg* p) { uitest::Click(p->GetNoButton()); }, false},
      {"click Yes", [](CFTPConfirmDlg* p) { uitest::Click(p->GetYesButton()); }, true},
      {"Alt+Y", [](CFTPConfirmDlg*) { uitest::PressKey('Y', wxMOD_ALT); }, true},
      {"Alt+N", [](CFTPConfirmDlg*) { uitest::PressKey('N', wxMOD_ALT); }, false},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.pszWhat);
    bool bAnswer = !input.bYes;
    CUser user;
    user.WaitForModal<CFTPConfirmDlg>(c.pszName).Do(input.pszWhat, [&] {
      input.fn(uitest::TopModalOf<CFTPConfirmDlg>());
    });
    EXPECT_TRUE(user.Play([&] { bAnswer = c.fnAsk(); }));
    EXPECT_EQ(bAnswer, input.bYes);
  }
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Dialogs, ConfirmDlgTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The dialog's own results: Esc and the close box give wxID_CANCEL, which
// the callers take as No.
TEST(ConfirmDlgResult, EscAndCloseGiveCancel) {
  for (bool bClose : {false, true}) {
    CDeleteConfirmationDlg dlg(nullptr);
    dlg.m_strItems = "a.txt";
    // Zero is neither wxID_CANCEL nor wxID_NO, so a dialog that never ran cannot pass.
    int nResult = 0;
    CUser user;
    user.WaitForModal<CDeleteConfirmationDlg>("Confirm Delete").Do("leave", [&] {
      if (bClose)
        dlg.Close();
      else
        uitest::PressKey(WXK_ESCAPE);
    });
    EXPECT_TRUE(user.Play([&] { nResult = dlg.ShowModal(); }));
    EXPECT_EQ(nResult, wxID_CANCEL) << (bClose ? "close box" : "Esc");
  }
  // The No button ends with wxID_NO, unlike Esc and the close box, though callers get false for
  // each.
  CFTPExitDlg exitDlg(nullptr);
  int nResult = 0;
  CUser user;
  user.WaitForModal<CFTPExitDlg>("Exit").Do("No", [&] { uitest::Click(exitDlg.GetNoButton()); });
  EXPECT_TRUE(user.Play([&] { nResult = exitDlg.ShowModal(); }));
  EXPECT_EQ(nResult, wxID_NO);
}

}  // namespace
