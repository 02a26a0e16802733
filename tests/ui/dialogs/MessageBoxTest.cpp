// The program's message box (plat::MessageBox on the wx backend) with real
// keys and clicks: texts with a file name of 300 characters, a long name
// in several scripts, a long sentence and a reply of many lines stay within
// the display at a sane width, every character of them shown; the buttons
// answer by mouse and by key; Ctrl+C copies the text as the program wrote
// it.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/generic/msgdlgg.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

// How the user answers: a key, or a click on the button with this id.
struct CAnswer {
  int nKey = 0;     // WXK_RETURN, WXK_ESCAPE
  int nButton = 0;  // wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL
};

struct CCase {
  const char* pszName;
  std::string strText;
  unsigned nStyle;
  CAnswer answer;
  int nResult;  // what MessageBox returns
};

void PrintTo(const CCase& c, std::ostream* pOut) { *pOut << c.pszName; }

std::string Repeat(const std::string& str, int n) {
  std::string strOut;
  for (int i = 0; i < n; ++i) strOut += str;
  return strOut;
}

// A file name of 300 characters without a space in it.
const std::string kLongName = Repeat("QuarterlyReport", 20);

std::vector<CCase> Cases() {
  std::string strReply;
  for (int i = 1; i <= 120; ++i) strReply += "\n550-Line " + std::to_string(i) + " of the server's explanation.";
  return {
      {"LongFileName", "Cannot find the following profile!\n/home/user/" + kLongName, plat::MB_OK | plat::MB_ICONWARNING,
       {0, wxID_OK}, plat::IDOK},
      // Umlauts, CJK, a combining accent and a flag of two code points.
      {"LongNameInScripts",
       "Are you sure you want to delete \"" + Repeat("Übersicht-名前-cafe\xCC\x81-\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA-", 12) +
           "\"?",
       plat::MB_YESNO | plat::MB_ICONQUESTION, {WXK_ESCAPE, 0}, plat::IDNO},
      {"LongSentence",
       "The connection settings could not be saved.\n" +
           Repeat("The file beside the profile could not be written because the folder that holds it refuses "
                  "new files for this user. ",
                  5),
       plat::MB_OKCANCEL | plat::MB_ICONERROR, {WXK_RETURN, 0}, plat::IDOK},
      {"ManyLines", "Failed to list the folder." + strReply, plat::MB_RETRYCANCEL | plat::MB_ICONERROR,
       {0, wxID_OK}, plat::IDRETRY},
      {"ShortQuestion", "Disconnect from \"Company Server\"?", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION,
       {0, wxID_CANCEL}, plat::IDCANCEL},
      {"YesByClick", "Overwrite \"/srv/ftp/" + kLongName + "\"?", plat::MB_YESNO | plat::MB_ICONQUESTION,
       {0, wxID_YES}, plat::IDYES},
  };
}

// Every text the box shows, in order, one line after the other.
void CollectTexts(wxWindow* pParent, wxString& strOut) {
  for (wxWindow* pChild : pParent->GetChildren()) {
    if (auto* pText = dynamic_cast<wxStaticText*>(pChild)) {
      if (!strOut.empty()) strOut << '\n';
      strOut << pText->GetLabelText();
    }
    CollectTexts(pChild, strOut);
  }
}

wxString WithoutBreaks(wxString str) {
  str.Replace("\n", "");
  return str;
}

wxRect DisplayArea(wxWindow* pWin) {
  const int nDisplay = wxDisplay::GetFromWindow(pWin);
  return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

class MessageBoxTest : public ::testing::TestWithParam<CCase> {};

TEST_P(MessageBoxTest, StaysWithinTheDisplayShowsTheWholeTextAndAnswers) {
  const CCase& c = GetParam();
  int nResult = -1;
  CUser user;
  user.WaitForModal<wxGenericMessageDialog>(c.pszName)
      .Pause(150)
      .Do("look", [&] {
        auto* pBox = uitest::TopModalOf<wxGenericMessageDialog>();
        EXPECT_EQ(pBox->GetMessage().utf8_string(), c.strText) << "the program's text, exactly";
        EXPECT_EQ(pBox->GetTitle(), "Brisendal");
        const wxRect rcArea = DisplayArea(pBox);
        const wxRect rcBox = pBox->GetScreenRect();
        EXPECT_TRUE(rcArea.Contains(rcBox)) << "box " << rcBox.x << "," << rcBox.y << " " << rcBox.width << "x"
                                            << rcBox.height << " on a display of " << rcArea.width << "x"
                                            << rcArea.height;
        EXPECT_LE(rcBox.width, rcArea.width * 3 / 5) << "at most three fifths of the display wide";
        if (c.strText.size() > 200)
          EXPECT_GE(rcBox.width, 40 * pBox->GetCharWidth()) << "a long text is not squeezed into a narrow column";
        wxString strShown;
        CollectTexts(pBox, strShown);
        EXPECT_EQ(WithoutBreaks(strShown), WithoutBreaks(wxString::FromUTF8(c.strText)))
            << "every character shown, in order; only line breaks added";
        uitest::Screenshot(pBox, std::string("message-box-") + c.pszName, false);
      })
      .Do("answer", [&] {
        auto* pBox = uitest::TopModalOf<wxGenericMessageDialog>();
        if (c.answer.nKey) {
          uitest::PressKey(c.answer.nKey);
        } else {
          wxWindow* pButton = pBox->FindWindow(c.answer.nButton);
          ASSERT_NE(pButton, nullptr) << "the button " << c.answer.nButton;
          uitest::Click(pButton);
        }
      });
  EXPECT_TRUE(user.Play([&] { nResult = plat::MessageBox(c.strText, c.nStyle); }));
  EXPECT_EQ(nResult, c.nResult);
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageBoxTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Ctrl+C in the box puts its text on the clipboard as the program wrote
// it, without the breaks the box shows.
TEST(MessageBoxCopyTest, CtrlCCopiesTheTextWithoutItsBreaks) {
  const std::string strText = "Failed to goto\n/pub/" + kLongName;
  CUser user;
  user.WaitForModal<wxGenericMessageDialog>("the message")
      .Do("copy", [] { uitest::PressKey('C', wxMOD_CONTROL); })
      .Pause(200)
      .Do("close", [] { uitest::PressKey(WXK_RETURN); });
  EXPECT_TRUE(user.Play([&] { plat::MessageBox(strText); }));
  wxString strCopied;
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject data;
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
  EXPECT_EQ(data.GetText().utf8_string(), strText);
}

}  // namespace
