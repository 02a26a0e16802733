// The About box with its three pages, driven by real clicks, and the
// splash window: shown and painted at once, not taken down by time or
// input, only by HideSplashScreen; none at all when disabled.
#include <gtest/gtest.h>
#include <wx/html/htmlwin.h>
#include <wx/wx.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/FTPAboutDlg.h"
#include "app/ui/FTPSplashWnd.h"
#include "resources/ui/FTPImages.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

// Squeezes each run of blanks to a single space and drops those at both ends, so text can be
// compared however it was wrapped. For example "  a \n b " becomes "a b".
std::string Collapsed(const std::string& str) {
  std::string strOut;
  bool bSpace = false;
  for (char ch : str) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\xa0') {
      // A blank is only remembered here and written before the next visible character. Leading
      // blanks are lost because strOut is still empty, trailing ones because no character follows.
      bSpace = !strOut.empty();
      continue;
    }
    if (bSpace) strOut += ' ';
    bSpace = false;
    strOut += ch;
  }
  return strOut;
}

std::string PageShown(CFTPAboutDlg* pDlg) { return Collapsed(pDlg->GetTextWindow()->ToText().utf8_string()); }

// The paragraphs of the licence file, as a reader sees them.
std::vector<std::string> LicenceParagraphs() {
  // If the file can't be opened, nothing is copied and the result is an empty vector, which the
  // caller's size check catches.
  std::ifstream in(std::string(BRISENDAL_SOURCE_DIR) + "/LICENSE");
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<std::string> paras;
  std::string strPara, strLine;
  std::istringstream lines(ss.str());
  while (std::getline(lines, strLine)) {
    // A line holding nothing but blanks ends a paragraph too, and several in a row add no empty
    // paragraphs.
    if (Collapsed(strLine).empty()) {
      if (!strPara.empty()) paras.push_back(Collapsed(strPara));
      strPara.clear();
    } else {
      // The added space keeps the last word of one line apart from the first word of the next;
      // Collapsed removes any surplus.
      strPara += strLine + " ";
    }
  }
  // The last paragraph may have no blank line after it, so it is stored here.
  if (!strPara.empty()) paras.push_back(Collapsed(strPara));
  return paras;
}

// Gives null when no window has the id or the window found is not a wxButton.
wxButton* Button(wxWindow* pDlg, int nId) { return dynamic_cast<wxButton*>(pDlg->FindWindow(nId)); }

// The steps are queued on user first and refer to locals by reference; Play then opens the box
// they act on. The first step sets pDlg, and the later ones depend on it.
TEST(AboutBox, OpensOnTheLicenceAndEachButtonShowsItsPage) {
  const std::vector<std::string> paras = LicenceParagraphs();
  // Must stop the test on failure, because paras[0] and paras[1] are read next.
  ASSERT_GE(paras.size(), 4u) << "LICENSE at the root";
  EXPECT_EQ(paras[0], "MIT License");
  EXPECT_EQ(paras[1], "Copyright (c) 2026 The Brisendal developers");

  CFTPAboutDlg* pDlg = nullptr;
  CUser user;
  user.WaitForModal<CFTPAboutDlg>("About")
      .Pause(200)
      .Do("the licence is shown", [&] {
        pDlg = uitest::TopModalOf<CFTPAboutDlg>();
        EXPECT_EQ(pDlg->GetTitle(), "About Brisendal");
        EXPECT_EQ(pDlg->m_nPage, CFTPAboutDlg::PAGE_LICENCE);
        const std::string strShown = PageShown(pDlg);
        // Both sides have been through Collapsed, so line breaks in the file and on the page make
        // no difference.
        for (const auto& strPara : paras) EXPECT_NE(strShown.find(strPara), std::string::npos) << strPara;
        EXPECT_EQ(Button(pDlg, CFTPAboutDlg::IDC_PAGE_PRODUCT)->GetLabel(), "&Brisendal");
        EXPECT_EQ(Button(pDlg, CFTPAboutDlg::IDC_PAGE_LICENCE)->GetLabel(), "&Licence Agreement");
        EXPECT_EQ(Button(pDlg, CFTPAboutDlg::IDC_PAGE_NOTES)->GetLabel(), "&Release Notes");
        EXPECT_EQ(Button(pDlg, CFTPAboutDlg::IDC_CLOSE)->GetLabel(), "Cl&ose");
        uitest::Screenshot(pDlg, "about-licence", false);
        // A button for the page already shown does nothing: the page is not
        // loaded again, so what is selected in it stays selected.
        pDlg->GetTextWindow()->SelectAll();
        // Proves there is a selection to lose before the click, so that an empty one in the next
        // step can only mean it was lost afterwards.
        EXPECT_FALSE(pDlg->GetTextWindow()->SelectionToText().empty());
        uitest::Click(Button(pDlg, CFTPAboutDlg::IDC_PAGE_LICENCE));
      })
      .Pause(300)
      .Do("the licence page stayed", [&] {
        EXPECT_FALSE(pDlg->GetTextWindow()->SelectionToText().empty()) << "the licence was loaded again";
        uitest::Click(Button(pDlg, CFTPAboutDlg::IDC_PAGE_PRODUCT));
      })
      .WaitFor("the product page", [&] { return pDlg->m_nPage == CFTPAboutDlg::PAGE_PRODUCT; })
      .Do("look at the product page", [&] {
        const std::string strShown = PageShown(pDlg);
        EXPECT_NE(strShown.find("Version " BRISENDAL_TEST_VERSION), std::string::npos) << strShown;
        EXPECT_NE(strShown.find("desktop FTP client"), std::string::npos);
        // The counterpart of the licence check: loading another page does clear the selection,
        // which is why a surviving selection shows that no load took place.
        EXPECT_TRUE(pDlg->GetTextWindow()->SelectionToText().empty());
        uitest::Click(Button(pDlg, CFTPAboutDlg::IDC_PAGE_NOTES));
      })
      .WaitFor("the release notes", [&] { return pDlg->m_nPage == CFTPAboutDlg::PAGE_NOTES; })
      .Pause(150)
      .Do("look at the notes", [&] {
        // rfind with position 0 can match only at the start, so this tests that the page begins
        // with the text.
        EXPECT_EQ(PageShown(pDlg).rfind("Release Notes Version " BRISENDAL_TEST_VERSION, 0), 0u) << PageShown(pDlg);
        uitest::Screenshot(pDlg, "about-notes", false);
        uitest::Click(Button(pDlg, CFTPAboutDlg::IDC_PAGE_LICENCE));
      })
      .WaitFor("the licence again", [&] { return pDlg->m_nPage == CFTPAboutDlg::PAGE_LICENCE; })
      .Do("Close", [&] {
        EXPECT_NE(PageShown(pDlg).find(paras[1]), std::string::npos);
        uitest::Click(Button(pDlg, CFTPAboutDlg::IDC_CLOSE));
      });
  EXPECT_TRUE(user.Play([] { ShowAboutBox(nullptr, 1); }));
}

TEST(AboutBox, OpensOnTheProductUnlessToldAndEscCloses) {
  CFTPAboutDlg dlg(nullptr);
  EXPECT_EQ(dlg.m_nPage, CFTPAboutDlg::PAGE_PRODUCT);
  int nResult = 0;
  CUser user;
  user.WaitForModal<CFTPAboutDlg>("About")
      .Do("the product page", [&] {
        EXPECT_EQ(PageShown(&dlg).rfind("Brisendal Version " BRISENDAL_TEST_VERSION, 0), 0u) << PageShown(&dlg);
        uitest::PressKey(WXK_ESCAPE);
      });
  EXPECT_TRUE(user.Play([&] { nResult = dlg.ShowModal(); }));
  // nResult starts at 0, so this value must have come from ShowModal ending through Esc.
  EXPECT_EQ(nResult, wxID_CANCEL);
}

TEST(AboutBox, EveryPageIsOurOwnDocument) {
  for (int i = 0; i < CFTPAboutDlg::kPageCount; ++i) {
    const std::string strHtml = CFTPAboutDlg::PageText(i);
    EXPECT_EQ(strHtml.rfind("<html>", 0), 0u) << i;
    // Neither placeholder may be left in the finished text, whichever page it is.
    EXPECT_EQ(strHtml.find("@VERSION@"), std::string::npos) << i;
    EXPECT_EQ(strHtml.find("<!--LICENCE-->"), std::string::npos) << i;
  }
  // Index 3 is past the last page and must give an empty string. A fourth page would make it
  // valid, and this line would have to change.
  EXPECT_TRUE(CFTPAboutDlg::PageText(3).empty());
}

// The splash's pixels on the screen against its picture, on a grid.
int MismatchedPixels(CSplashWnd* pSplash) {
  // Read from the screen, not from the window, so anything lying over the splash counts as a
  // mismatch.
  const wxImage shown = uitest::ScreenPixels(pSplash->GetScreenRect());
  const wxImage picture = pSplash->GetBitmap().ConvertToImage();
  // Different sizes give -1, which also fails a comparison with 0 and keeps the loop from reading
  // outside the smaller image.
  if (shown.GetSize() != picture.GetSize()) return -1;
  int nBad = 0;
  // Samples every seventh pixel both ways. A channel may differ by up to 8, so 100 against 108
  // passes and 109 counts; a pixel counts once however many channels are off.
  for (int y = 0; y < picture.GetHeight(); y += 7)
    for (int x = 0; x < picture.GetWidth(); x += 7)
      nBad += std::abs(shown.GetRed(x, y) - picture.GetRed(x, y)) > 8 ||
              std::abs(shown.GetGreen(x, y) - picture.GetGreen(x, y)) > 8 ||
              std::abs(shown.GetBlue(x, y) - picture.GetBlue(x, y)) > 8;
  return nBad;
}

TEST(Splash, ShownAndPaintedAtOnceUntilHidden) {
  // The frame will cover the middle of the screen, where the splash is.
  auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Brisendal", wxPoint(200, 200), wxSize(880, 620));
  // Counted after the frame exists, so the frame is included and only a splash can raise the
  // number.
  const size_t nWindows = wxTopLevelWindows.size();

  // Disabled: nothing appears.
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen(pFrame);
  EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
  EXPECT_EQ(wxTopLevelWindows.size(), nWindows);
  // The setting is static and outlives the call, so it must be switched back before the splash can
  // be shown.
  CSplashWnd::EnableSplashScreen(true);

  // Shown over the frame being created, before any event loop has run.
  CSplashWnd::ShowSplashScreen(pFrame);
  CSplashWnd* pSplash = CSplashWnd::GetSplash();
  ASSERT_NE(pSplash, nullptr);
  EXPECT_TRUE(pSplash->IsShown());
  EXPECT_TRUE(pSplash->IsPainted()) << "painted before ShowSplashScreen returns";
  EXPECT_EQ(pSplash->GetClientSize(), wxSize(res::ui::kSplashWidth, res::ui::kSplashHeight));
  const wxRect rcScreen = wxGetClientDisplayRect();
  const wxRect rc = pSplash->GetScreenRect();
  // One pixel of slack allows for integer halving: a width of 101 gives 50, not 50.5.
  EXPECT_LE(std::abs(rc.x + rc.width / 2 - (rcScreen.x + rcScreen.width / 2)), 1);
  EXPECT_LE(std::abs(rc.y + rc.height / 2 - (rcScreen.y + rcScreen.height / 2)), 1);
  EXPECT_EQ(MismatchedPixels(pSplash), 0) << "the screen shows the picture unchanged";

  // Asking again shows no second splash.
  CSplashWnd::ShowSplashScreen(pFrame);
  EXPECT_EQ(CSplashWnd::GetSplash(), pSplash);
  EXPECT_EQ(wxTopLevelWindows.size(), nWindows + 1);

  // The frame appears over the splash's place; time passes and the user
  // clicks on the splash: it stays, on top.
  pFrame->Show();
  uitest::Settle(500);
  uitest::ClickAt(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
  uitest::Settle(300);
  // Compares the pointer before it is used again and stops here if the splash has gone, since
  // pSplash would then no longer be usable.
  ASSERT_EQ(CSplashWnd::GetSplash(), pSplash);
  EXPECT_TRUE(pSplash->IsShown());
  EXPECT_EQ(MismatchedPixels(pSplash), 0) << "the splash stays on top";
  uitest::Screenshot(pSplash, "splash", false);

  CSplashWnd::HideSplashScreen();
  EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
  // GetSplash must be null at once, but the window itself is given time to leave the list of
  // top-level windows.
  EXPECT_TRUE(uitest::WaitUntil([&] { return wxTopLevelWindows.size() == nWindows; }));
  CSplashWnd::HideSplashScreen();  // nothing left to hide
  pFrame->Destroy();
  // Destroy on a frame only schedules its deletion, so events must run for it to go before the
  // test ends.
  uitest::Settle(50);
}

}  // namespace
