// The layout record: what the main frame writes at close is what it shows
// at the next start, byte for byte; a hidden toolbar stays hidden; an absurd
// record starts a usable window on the screen and costs nothing else of the
// profile; the splitters keep their ideal sizes and minimums.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <climits>

#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPSplitter.h"
#include "app/ui/FTPStatusBarWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace {

CFTPProfileX LoadLayout(const std::string& strPath) {
  CFTPProfile profile(strPath);
  profile.Load();
  return profile.m_layout;
}

// Everything of a profile but its layout record, as bytes.
std::vector<char> WithoutLayout(const std::string& strPath) {
  CFTPProfile profile(strPath);
  profile.Load();
  profile.m_layout.Reset();
  return profile.StoreToBuffer();
}

const CFTPDockBarInfo* Bar(const CFTPProfileX& layout, uint32_t nID) {
  for (const CFTPDockBarInfo& bar : layout.m_dockState.m_arrBars)
    if (bar.m_nBarID == nID) return &bar;
  return nullptr;
}

void EditProfile(const std::string& strPath, const std::function<void(CFTPProfile&)>& fnEdit) {
  CFTPProfile profile(strPath);
  ASSERT_TRUE(profile.Load());
  ASSERT_EQ(profile.m_nLoadOutcome, CFTPProfile::ELoadOutcome::Read);
  fnEdit(profile);
  ASSERT_EQ(profile.Save(), CFTPProfile::SAVE_DONE);
}

// The window shows the record: rectangle, bars and splitter sizes.
void ExpectShows(CMainFrame* pFrame, const CFTPProfileX& layout) {
  const CFTPWindowPlacement& wp = layout.m_placement;
  EXPECT_EQ(pFrame->GetRect(), wxRect(wxPoint(wp.m_rcNormalLeft, wp.m_rcNormalTop),
                                      wxPoint(wp.m_rcNormalRight - 1, wp.m_rcNormalBottom - 1)));
  EXPECT_EQ(pFrame->GetMainSplitter()->GetPaneSize(0), layout.m_nRow0Height);
  EXPECT_EQ(pFrame->GetMainSplitter()->GetMinimum(0), layout.m_nRow0MinHeight);
  EXPECT_EQ(pFrame->GetMainSplitter()->GetMinimum(1), layout.m_nRow1MinHeight);
  EXPECT_EQ(pFrame->GetTopSplitter()->GetPaneSize(0), layout.m_nCol0Width);
  EXPECT_EQ(pFrame->GetTopSplitter()->GetMinimum(0), layout.m_nCol0MinWidth);
  EXPECT_EQ(pFrame->GetTopSplitter()->GetMinimum(1), layout.m_nCol1MinWidth);
  EXPECT_EQ(pFrame->IsToolbarShown(), Bar(layout, cmd::ID_TOOLBAR_BAR)->m_bVisible != 0);
  EXPECT_EQ(pFrame->IsStatusBarShown(), Bar(layout, cmd::ID_STATUS_BAR_BAR)->m_bVisible != 0);
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(std::string("layout-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strProfile = m_strDir + "/Brisendal.dat";
    shelltest::WriteProfile(m_strProfile);
  }
  // One run: start, fnDuring (real input), close, shut down.
  void Run(const std::function<void(CMainFrame*)>& fnDuring = {}, const std::string& strShot = {}) {
    shelltest::CAppRun run;
    ASSERT_TRUE(run.Start(m_strProfile));
    ASSERT_TRUE(shelltest::FocusWindow(run.Frame()->GetFolderView()->GetFocusWindow()));
    if (fnDuring) fnDuring(run.Frame());
    if (!strShot.empty()) shelltest::Screenshot(run.Frame(), strShot);
    ASSERT_TRUE(run.CloseAndExit());
  }
  std::string m_strDir, m_strProfile;
};

TEST_F(LayoutTest, TheLayoutSurvivesCloseAndRestartByteForByte) {
  // A first run changes the layout with the keyboard: both splitter bars
  // moved, the status bar hidden.
  Run([](CMainFrame* pFrame) {
    const int nCol0 = pFrame->GetTopSplitter()->GetPaneSize(0);
    const int nRow0 = pFrame->GetMainSplitter()->GetPaneSize(0);
    shelltest::Press('4', wxMOD_ALT);
    for (int i = 0; i < 3; ++i) shelltest::Press(WXK_RIGHT);
    shelltest::Press(WXK_RETURN);
    shelltest::Press('5', wxMOD_ALT);
    for (int i = 0; i < 2; ++i) shelltest::Press(WXK_UP);
    shelltest::Press(WXK_RETURN);
    EXPECT_EQ(pFrame->GetTopSplitter()->GetPaneSize(0), nCol0 + 3 * CFTPSplitter::kKeyboardStep);
    EXPECT_EQ(pFrame->GetMainSplitter()->GetPaneSize(0), nRow0 - 2 * CFTPSplitter::kKeyboardStep);
    // Esc ends a move where it started.
    shelltest::Press('4', wxMOD_ALT);
    shelltest::Press(WXK_LEFT);
    shelltest::Press(WXK_ESCAPE);
    EXPECT_EQ(pFrame->GetTopSplitter()->GetPaneSize(0), nCol0 + 3 * CFTPSplitter::kKeyboardStep);
    ASSERT_TRUE(shelltest::OpenMenu(pFrame, 'V'));
    shelltest::Press('U');
    EXPECT_TRUE(shelltest::WaitUntil([&] { return !pFrame->IsStatusBarShown(); }));
  });
  const std::string strFirst = shelltest::ReadFile(m_strProfile);
  const CFTPProfileX layout = LoadLayout(m_strProfile);
  ASSERT_TRUE(layout.m_bLayoutValid);
  EXPECT_EQ(Bar(layout, cmd::ID_STATUS_BAR_BAR)->m_bVisible, 0u);
  EXPECT_EQ(Bar(layout, cmd::ID_TOOLBAR_BAR)->m_bVisible, 1u);
  EXPECT_EQ(layout.m_placement.m_nLength, 44u);
  EXPECT_EQ(layout.m_placement.m_nShowCmd, 1u);

  // The next start shows exactly that, and closing writes the same bytes.
  Run([&](CMainFrame* pFrame) { ExpectShows(pFrame, layout); }, "layout-restored");
  EXPECT_EQ(shelltest::ReadFile(m_strProfile), strFirst);

  // Another valid record (moved, resized, other splitter sizes and
  // minimums): shown as recorded, and written back unchanged apart from
  // the second panes' sizes, which follow from the window.
  EditProfile(m_strProfile, [](CFTPProfile& profile) {
    CFTPProfileX& x = profile.m_layout;
    x.m_placement.m_rcNormalLeft = 40;
    x.m_placement.m_rcNormalTop = 30;
    x.m_placement.m_rcNormalRight = 40 + 900;
    x.m_placement.m_rcNormalBottom = 30 + 700;
    x.m_nRow0Height = 333;
    x.m_nRow0MinHeight = 40;
    x.m_nRow1MinHeight = 25;
    x.m_nCol0Width = 222;
    x.m_nCol0MinWidth = 15;
    x.m_nCol1MinWidth = 30;
  });
  const CFTPProfileX edited = LoadLayout(m_strProfile);
  Run([&](CMainFrame* pFrame) { ExpectShows(pFrame, edited); });
  CFTPProfileX written = LoadLayout(m_strProfile);
  EXPECT_GT(written.m_nRow1Height, 0);
  EXPECT_GT(written.m_nCol1Width, 0);
  written.m_nRow1Height = edited.m_nRow1Height;
  written.m_nCol1Width = edited.m_nCol1Width;
  EXPECT_TRUE(written == edited);
}

TEST_F(LayoutTest, AProfileWithAHiddenToolbarStartsWithItHidden) {
  // A record written by another run with the toolbar shown, then hidden in
  // the file: the window starts without it, and the panes take its room.
  Run();
  EditProfile(m_strProfile, [](CFTPProfile& profile) {
    for (CFTPDockBarInfo& bar : profile.m_layout.m_dockState.m_arrBars)
      if (bar.m_nBarID == cmd::ID_TOOLBAR_BAR) bar.m_bVisible = 0;
  });
  const CFTPProfileX edited = LoadLayout(m_strProfile);
  auto expectHidden = [](CMainFrame* pFrame) {
    EXPECT_FALSE(pFrame->IsToolbarShown());
    EXPECT_TRUE(pFrame->IsStatusBarShown());
    pFrame->DoMenuUpdates();
    EXPECT_FALSE(pFrame->GetMenuBar()->FindItem(WxCommandId(cmd::ID_VIEW_TOOLBAR))->IsChecked());
    EXPECT_LT(pFrame->GetMainSplitter()->GetPosition().y, 10) << "the panes start below the menu bar";
  };
  Run(expectHidden, "main-window-without-toolbar");
  CFTPProfileX written = LoadLayout(m_strProfile);
  EXPECT_EQ(Bar(written, cmd::ID_TOOLBAR_BAR)->m_bVisible, 0u);
  EXPECT_GT(written.m_nRow1Height, edited.m_nRow1Height) << "the log row took the toolbar's room";
  written.m_nRow1Height = edited.m_nRow1Height;
  EXPECT_TRUE(written == edited);

  // Hidden from the View menu and recorded at close: the same bytes again.
  Run([](CMainFrame* pFrame) {
    ASSERT_TRUE(shelltest::OpenMenu(pFrame, 'V'));
    shelltest::Press('B');
    EXPECT_TRUE(shelltest::WaitUntil([&] { return pFrame->IsToolbarShown(); }));
    ASSERT_TRUE(shelltest::OpenMenu(pFrame, 'V'));
    shelltest::Press('B');
    EXPECT_TRUE(shelltest::WaitUntil([&] { return !pFrame->IsToolbarShown(); }));
  });
  const std::string strRecorded = shelltest::ReadFile(m_strProfile);
  Run(expectHidden);
  EXPECT_EQ(shelltest::ReadFile(m_strProfile), strRecorded);
}

TEST_F(LayoutTest, AnAbsurdLayoutStartsAUsableWindowAndLosesNothingElse) {
  const wxRect area = wxDisplay(0u).GetClientArea();
  struct CCase {
    const char* pszWhat;
    int32_t nLeft, nTop, nRight, nBottom;
    int32_t nRow0, nRow0Min, nRow1Min, nCol0, nCol0Min, nCol1Min;
  };
  const CCase cases[] = {
      {"negative sizes", 10, 10, 810, 610, -50, -5, -7, -1, -3, -9},
      {"huge sizes", 0, 0, INT32_MAX, INT32_MAX, INT32_MAX, 1000000000, 1000000000, INT32_MAX, INT32_MAX, 2000000},
      {"off every screen", -100000, -100000, -99200, -99400, 200, 10, 10, 200, 10, 10},
      {"far right and below", 50000, 40000, 50800, 40600, 200, 10, 10, 200, 10, 10},
      {"above the top", 100, -500, 900, 100, 200, 10, 10, 200, 10, 10},
      {"turned inside out", 800, 600, 0, 0, 200, 10, 10, 200, 10, 10},
      {"every number at its least", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
       INT32_MIN, INT32_MIN, INT32_MIN},
      {"minimums larger than the window", 0, 0, 600, 400, 100, 1500, 1500, 100, 1900, 1900},
  };
  Run();  // a record to start from, with the site tree and settings around it
  EditProfile(m_strProfile, [](CFTPProfile& profile) {
    // Settings and a bar record that GTK cannot apply, all to be kept.
    profile.m_nTransferMode = 2;
    profile.AddGotoHistory("C:/kept");
    CFTPDockBarInfo floating;
    floating.m_nBarID = 12345;
    floating.m_bFloating = 1;
    floating.m_ptPosX = 77;
    profile.m_layout.m_dockState.m_arrBars.push_back(floating);
  });
  const std::vector<char> rest = WithoutLayout(m_strProfile);
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    EditProfile(m_strProfile, [&](CFTPProfile& profile) {
      CFTPProfileX& x = profile.m_layout;
      x.m_placement.m_rcNormalLeft = c.nLeft;
      x.m_placement.m_rcNormalTop = c.nTop;
      x.m_placement.m_rcNormalRight = c.nRight;
      x.m_placement.m_rcNormalBottom = c.nBottom;
      x.m_nRow0Height = c.nRow0;
      x.m_nRow0MinHeight = c.nRow0Min;
      x.m_nRow1MinHeight = c.nRow1Min;
      x.m_nCol0Width = c.nCol0;
      x.m_nCol0MinWidth = c.nCol0Min;
      x.m_nCol1MinWidth = c.nCol1Min;
    });
    Run([&](CMainFrame* pFrame) {
      const wxRect rc = pFrame->GetRect();
      EXPECT_GE(rc.width, 320);
      EXPECT_GE(rc.height, 240);
      EXPECT_LE(rc.width, area.width);
      EXPECT_LE(rc.height, area.height);
      // Its top, with the menu, lies on the screen.
      EXPECT_TRUE(area.Contains(rc.GetTopLeft()) || area.Contains(wxPoint(rc.GetRight(), rc.y)))
          << rc.x << "," << rc.y << " " << rc.width << "x" << rc.height;
      EXPECT_GE(rc.y, area.y);
      // Every pane can be seen.
      EXPECT_GT(pFrame->GetMainSplitter()->GetPaneSize(0), 0);
      EXPECT_GT(pFrame->GetMainSplitter()->GetPaneSize(1), 0);
      EXPECT_GT(pFrame->GetTopSplitter()->GetPaneSize(0), 0);
      EXPECT_GT(pFrame->GetTopSplitter()->GetPaneSize(1), 0);
      EXPECT_TRUE(pFrame->IsShownOnScreen());
    });
    EXPECT_EQ(WithoutLayout(m_strProfile), rest) << "the sites, settings and history are kept";
    const CFTPProfileX written = LoadLayout(m_strProfile);
    const CFTPDockBarInfo* pFloating = Bar(written, 12345);
    ASSERT_NE(pFloating, nullptr) << "a bar record that cannot be applied is written back";
    EXPECT_EQ(pFloating->m_bFloating, 1u);
    EXPECT_EQ(pFloating->m_ptPosX, 77);
  }
}

TEST_F(LayoutTest, WithoutARecordTheSplittersStartAtThreeQuartersAndHalf) {
  Run([](CMainFrame* pFrame) {
    const wxSize client = pFrame->GetInitialClientSize();
    EXPECT_EQ(pFrame->GetMainSplitter()->GetIdealFirst(), client.y * 3 / 4);
    EXPECT_EQ(pFrame->GetTopSplitter()->GetIdealFirst(), client.x / 2);
    EXPECT_EQ(pFrame->GetMainSplitter()->GetMinimum(0), 10);
    EXPECT_EQ(pFrame->GetMainSplitter()->GetMinimum(1), 10);
    EXPECT_EQ(pFrame->GetTopSplitter()->GetMinimum(0), 10);
    EXPECT_EQ(pFrame->GetTopSplitter()->GetMinimum(1), 10);
  });
}

// The splitter alone, in a window of known size.
class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheAppState().m_bExiting = false;
    m_pFrame = new wxFrame(nullptr, wxID_ANY, "splitter", wxPoint(0, 0), wxSize(300, 400));
    m_pSplitter = new CFTPSplitter(m_pFrame, wxID_ANY);
    m_pSplitter->SetMinimums(10, 10);
    m_pSplitter->SetIdealFirst(300);
    auto* pUpper = new wxPanel(m_pSplitter);
    auto* pLower = new wxPanel(m_pSplitter);
    pUpper->SetBackgroundColour(*wxWHITE);
    pLower->SetBackgroundColour(wxColour(40, 90, 160));
    new wxStaticText(pUpper, wxID_ANY, "upper pane", wxPoint(10, 10));
    new wxStaticText(pLower, wxID_ANY, "lower pane", wxPoint(10, 10));
    m_pSplitter->SplitPanes(pUpper, pLower, false);
    m_pFrame->Show();
    SetClientHeight(400);
  }
  void TearDown() override { m_pFrame->Destroy(); }
  void SetClientHeight(int nHeight) {
    m_pFrame->SetClientSize(300, nHeight);
    shelltest::WaitUntil([&] { return m_pSplitter->GetLength() == nHeight; });
    shelltest::Settle(50);
  }
  wxFrame* m_pFrame = nullptr;
  CFTPSplitter* m_pSplitter = nullptr;
};

TEST_F(SplitterTest, TheFirstPaneKeepsItsIdealSizeAndTheSecondTakesTheRest) {
  const int nBar = m_pSplitter->GetSashSize();
  // 400 pixels: the upper row its three quarters, the log row the rest.
  EXPECT_EQ(m_pSplitter->GetPaneSize(0), 300);
  EXPECT_EQ(m_pSplitter->GetPaneSize(1), 100 - nBar);
  // Smaller: the second pane keeps its minimum.
  SetClientHeight(200);
  EXPECT_EQ(m_pSplitter->GetPaneSize(1), 10);
  EXPECT_EQ(m_pSplitter->GetPaneSize(0), 200 - nBar - 10);
  // Larger again: the ideal size comes back.
  SetClientHeight(500);
  EXPECT_EQ(m_pSplitter->GetPaneSize(0), 300);
  // Too small for both minimums: both stay in view, in their proportion.
  m_pSplitter->SetMinimums(300, 100);
  SetClientHeight(200 + nBar);
  EXPECT_EQ(m_pSplitter->GetPaneSize(0), 150);
  EXPECT_EQ(m_pSplitter->GetPaneSize(1), 50);
}

TEST_F(SplitterTest, DraggingTheBarWithTheMouseSetsTheIdealSizeWithinTheMinimums) {
  ASSERT_TRUE(shelltest::FocusWindow(m_pSplitter));
  const wxPoint ptBar = m_pSplitter->ClientToScreen(wxPoint(150, 300 + m_pSplitter->GetSashSize() / 2));
  shelltest::Drag(ptBar, ptBar + wxPoint(0, -60));
  EXPECT_EQ(m_pSplitter->GetIdealFirst(), 240);
  EXPECT_EQ(m_pSplitter->GetPaneSize(0), 240);
  // Past the second pane's minimum: the bar does not go there.
  const wxPoint ptBar2 = m_pSplitter->ClientToScreen(wxPoint(150, 240 + m_pSplitter->GetSashSize() / 2));
  shelltest::Drag(ptBar2, ptBar2 + wxPoint(0, 400 - 240));
  EXPECT_LE(m_pSplitter->GetPaneSize(1), m_pSplitter->GetLength());
  EXPECT_GE(m_pSplitter->GetPaneSize(1), 10);
  shelltest::Screenshot(m_pFrame, "splitter");
}

}  // namespace
