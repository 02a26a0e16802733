// The status bar window under Xvfb: "Ready" while idle, one and two slots
// written from session threads and redrawn on the window thread, the pane
// layout of each slot count (also after resizing), the progress gauges,
// "Cancelling...", the catch-up of a progress change that came too soon for
// a redraw of its own, and nothing redrawn once the program is closing.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>

#include "app/ui/FTPStatusBarWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "tests/ui/support/UiTest.h"

using uitest::Screenshot;
using uitest::WaitUntil;

namespace {

class CBarFrame : public wxFrame {
 public:
  CBarFrame() : wxFrame(nullptr, wxID_ANY, "Brisendal status bar", wxPoint(30, 30), wxSize(900, 160)) {
    m_pBar = new CFTPStatusBarWnd(this);
    SetStatusBar(m_pBar);
    new wxPanel(this);
  }
  CFTPStatusBarWnd* m_pBar;
};

// What a session thread does to its slot: state text, bytes, percent.
void FromSessionThread(std::function<void()> fn) {
  std::thread worker(std::move(fn));
  worker.join();
}

class StatusBarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheAppState().m_bExiting = false;
    m_pFrame = new CBarFrame;
    m_pFrame->Show();
    ASSERT_TRUE(WaitUntil([&] { return m_pFrame->IsShownOnScreen(); }));
    uitest::Settle(100);
    m_pBar = m_pFrame->m_pBar;
    m_pBar->m_nProgressIntervalNs = 0;
  }
  void TearDown() override {
    TheAppState().m_bExiting = false;
    m_pFrame->Destroy();
    WaitUntil([&] { return wxTopLevelWindows.IsEmpty(); }, 5000);
    EXPECT_EQ(TheAppState().m_hStatusBar, 0u) << "the bar unregisters its handle";
    EXPECT_EQ(TheAppState().m_pStatusBar, nullptr);
  }
  std::string Pane(int n) { return m_pBar->GetStatusText(n).utf8_string(); }
  int PaneWidth(int n) {
    wxRect rc;
    return m_pBar->GetFieldRect(n, rc) ? rc.width : -1;
  }
  // Pane 0 is half the bar; pane 1 the other half, up to the size grip.
  ::testing::AssertionResult HalvesOfTheBar() {
    const int nWidth = m_pBar->GetClientSize().GetWidth();
    wxRect rc0, rc1;
    if (!m_pBar->GetFieldRect(0, rc0) || !m_pBar->GetFieldRect(1, rc1)) return ::testing::AssertionFailure();
    if (std::abs(rc0.width - nWidth / 2) <= 4 && std::abs(rc1.x - nWidth / 2) <= 4 && rc1.GetRight() > nWidth - 40)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bar " << nWidth << ": pane 0 at " << rc0.x << " width " << rc0.width
                                         << ", pane 1 at " << rc1.x << " width " << rc1.width;
  }
  // The slot's gauge lies in its pane, right of the pane's text.
  bool GaugeBesideText(int nSlot) {
    wxRect rcPane;
    if (!m_pBar->GetFieldRect(nSlot - 1, rcPane)) return false;
    const wxRect rcGauge = m_pBar->GetSlotGauge(nSlot)->GetRect();
    const int nTextRight = rcPane.x + m_pBar->GetTextExtent(m_pBar->GetStatusText(nSlot - 1)).GetWidth();
    return rcPane.Contains(rcGauge) && rcGauge.x > nTextRight;
  }
  bool GaugeShows(int nSlot, int nValue) {
    wxGauge* pGauge = m_pBar->GetSlotGauge(nSlot);
    return pGauge->IsShown() && pGauge->GetValue() == nValue;
  }

  CBarFrame* m_pFrame = nullptr;
  CFTPStatusBarWnd* m_pBar = nullptr;
};

}  // namespace

TEST_F(StatusBarWindowTest, IdleBarShowsReadyInOneStretchedPane) {
  EXPECT_EQ(TheAppState().m_pStatusBar, m_pBar);
  EXPECT_EQ(TheAppState().m_hStatusBar, m_pBar->GetSafeHwnd());
  EXPECT_EQ(Pane(0), "Ready");
  EXPECT_EQ(Pane(1), "");
  EXPECT_GT(PaneWidth(0), m_pBar->GetClientSize().GetWidth() * 3 / 4);
  EXPECT_LE(PaneWidth(1), 4) << "pane 1 has no width while idle";
  EXPECT_FALSE(m_pBar->GetSlotGauge(1)->IsShown());
  EXPECT_FALSE(m_pBar->GetSlotGauge(2)->IsShown());
  Screenshot(m_pFrame, "ui-statusbar-ready");
}

TEST_F(StatusBarWindowTest, OneSlotShowsTheSessionsProgressAndEndsInReady) {
  m_pBar->BeginSlots("ftp.example.org", "");
  EXPECT_EQ(Pane(0), "ftp.example.org : standby");
  EXPECT_LE(PaneWidth(1), 4) << "one slot keeps the second pane hidden";
  FromSessionThread([this] {
    m_pBar->SetSlotText(1, "receive file readme.txt", true);
    m_pBar->SetSlotBytes(1, 12000, true);
    m_pBar->SetSlotPercent(1, 45, true);
    m_pBar->SetSlotText(2, "a second slot that is not shown", true);
  });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "ftp.example.org : receive file readme.txt (12 KBytes) (45%)"; }))
      << Pane(0);
  EXPECT_EQ(Pane(1), "");
  EXPECT_TRUE(GaugeShows(1, 45));
  EXPECT_FALSE(m_pBar->GetSlotGauge(2)->IsShown());
  // The gauge sits inside slot 1's pane, at its right end.
  wxRect rcPane;
  ASSERT_TRUE(m_pBar->GetFieldRect(0, rcPane));
  EXPECT_TRUE(rcPane.Contains(m_pBar->GetSlotGauge(1)->GetRect()));
  EXPECT_TRUE(GaugeBesideText(1));
  Screenshot(m_pFrame, "ui-statusbar-one-slot");

  FromSessionThread([this] { m_pBar->SetSlotPercent(1, 100, true); });
  ASSERT_TRUE(WaitUntil([&] { return GaugeShows(1, 100); }));
  EXPECT_EQ(Pane(0), "ftp.example.org : receive file readme.txt (12 KBytes) (100%)");

  // The manager ends the request from its own thread.
  FromSessionThread([this] { m_pBar->ResetSlots(); });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "Ready"; })) << Pane(0);
  EXPECT_FALSE(m_pBar->GetSlotGauge(1)->IsShown());
}

TEST_F(StatusBarWindowTest, TwoSlotsShareTheWidthAlsoAfterResizing) {
  m_pBar->BeginSlots("src.example.org", "dst.example.org");
  FromSessionThread([this] {
    m_pBar->SetSlotText(1, "receive file big.iso", true);
    m_pBar->SetSlotBytes(1, 9998, true);
    m_pBar->SetSlotPercent(1, 0, true);
    m_pBar->SetSlotText(2, "send file big.iso", true);
    m_pBar->SetSlotBytes(2, 10240, true);
  });
  ASSERT_TRUE(WaitUntil([&] {
    return Pane(0) == "src.example.org : receive file big.iso (9998 Bytes) (1%)" &&
           Pane(1) == "dst.example.org : send file big.iso (11 KBytes)";
  })) << Pane(0) << " | " << Pane(1);
  EXPECT_TRUE(HalvesOfTheBar());
  EXPECT_TRUE(GaugeShows(1, 0)) << "0 percent shows an empty gauge";
  EXPECT_FALSE(m_pBar->GetSlotGauge(2)->IsShown()) << "slot 2 has no percent";
  Screenshot(m_pFrame, "ui-statusbar-two-slots");

  EXPECT_TRUE(GaugeBesideText(1));
  for (const int nWidth : {1200, 640}) {
    m_pFrame->SetSize(wxSize(nWidth, 160));
    ASSERT_TRUE(WaitUntil([&] { return std::abs(m_pBar->GetClientSize().GetWidth() - nWidth) < 20; }));
    // The panes and the gauge follow the bar's new size as it is laid out.
    WaitUntil([&] { return HalvesOfTheBar() && m_pBar->GetSlotGauge(1)->IsShown() == (nWidth == 1200); }, 3000);
    uitest::Settle(100);
    EXPECT_TRUE(HalvesOfTheBar()) << nWidth;
    if (nWidth == 1200) {
      EXPECT_TRUE(m_pBar->GetSlotGauge(1)->IsShown());
      EXPECT_TRUE(GaugeBesideText(1)) << "the gauge moves with its pane";
      Screenshot(m_pFrame, "ui-statusbar-two-slots-wide");
    } else {
      EXPECT_FALSE(m_pBar->GetSlotGauge(1)->IsShown()) << "no room beside the text: the text keeps it";
    }
  }

  // Stop: both slots read "Cancelling..." at once, without their progress.
  m_pBar->ShowCancelling();
  EXPECT_EQ(Pane(0), "src.example.org : Cancelling...");
  EXPECT_EQ(Pane(1), "dst.example.org : Cancelling...");
  EXPECT_FALSE(m_pBar->GetSlotGauge(1)->IsShown());
  Screenshot(m_pFrame, "ui-statusbar-cancelling");

  FromSessionThread([this] { m_pBar->ResetSlots(); });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "Ready"; }));
  EXPECT_EQ(Pane(1), "");
  EXPECT_LE(PaneWidth(1), 4);
}

TEST_F(StatusBarWindowTest, AProgressChangeTooSoonForARedrawStillShows) {
  // Progress redraws at most every 10 s: the percent that follows the
  // text's redraw at once gets no redraw of its own.
  m_pBar->m_nProgressIntervalNs = 10'000'000'000;
  m_pBar->BeginSlots("ftp.example.org", "");
  FromSessionThread([this] { m_pBar->SetSlotText(1, "receive file a.bin", true); });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "ftp.example.org : receive file a.bin"; }));
  FromSessionThread([this] { m_pBar->SetSlotPercent(1, 10, true); });
  uitest::Settle(50);
  FromSessionThread([this] { m_pBar->SetSlotPercent(1, 20, true); });
  EXPECT_TRUE(WaitUntil([&] { return Pane(0) == "ftp.example.org : receive file a.bin (20%)"; },
                        4 * CFTPStatusBarWnd::kCatchUpMs + 1000))
      << Pane(0);
  EXPECT_TRUE(GaugeShows(1, 20));
}

TEST_F(StatusBarWindowTest, NothingIsRedrawnOnceTheProgramCloses) {
  m_pBar->BeginSlots("ftp.example.org", "");
  TheAppState().m_bExiting = true;
  FromSessionThread([this] { m_pBar->SetSlotText(1, "receive file late.txt", true); });
  uitest::Settle(3 * CFTPStatusBarWnd::kCatchUpMs);
  EXPECT_EQ(Pane(0), "ftp.example.org : standby");
}

// The padlock of slots whose session is encrypted: shown at the pane's right
// end with the gauge left of it, for the notified session's slot only, and
// gone with the request.
TEST_F(StatusBarWindowTest, AnEncryptedSessionsSlotShowsThePadlock) {
  const CFTPSiteHandle hPlain(1), hSecure(2), hOther(3);
  m_pBar->BeginSlots("plain.example.org", "secure.example.org");
  m_pBar->SetSlotSites(hPlain, false, hSecure, false);
  uitest::Settle(50);
  EXPECT_FALSE(m_pBar->GetSlotLock(1)->IsShown());
  EXPECT_FALSE(m_pBar->GetSlotLock(2)->IsShown());
  // The secure session's connection becomes encrypted (marked from its
  // thread); a session of no slot changes nothing.
  FromSessionThread([&] {
    TheAppState().PostSessionSecured(hOther);
    TheAppState().PostSessionSecured(hSecure);
    m_pBar->SetSlotPercent(2, 30, true);
  });
  ASSERT_TRUE(WaitUntil([&] { return m_pBar->GetSlotLock(2)->IsShown() && GaugeShows(2, 30); }));
  EXPECT_FALSE(m_pBar->GetSlotLock(1)->IsShown());
  EXPECT_EQ(m_pBar->GetLockShownCount(), 1);
  wxRect rcPane;
  ASSERT_TRUE(m_pBar->GetFieldRect(1, rcPane));
  const wxRect rcLock = m_pBar->GetSlotLock(2)->GetRect();
  EXPECT_TRUE(rcPane.Contains(rcLock));
  EXPECT_GE(rcLock.x, rcPane.GetRight() - 24) << "at the pane's right end";
  EXPECT_LT(m_pBar->GetSlotGauge(2)->GetRect().GetRight(), rcLock.x) << "the gauge left of the padlock";
  Screenshot(m_pFrame, "ui-statusbar-secure-slot");

  // The next request of the same session knows it is encrypted already.
  FromSessionThread([this] { m_pBar->ResetSlots(); });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "Ready"; }));
  EXPECT_FALSE(m_pBar->GetSlotLock(2)->IsShown());
  m_pBar->BeginSlots("secure.example.org", "");
  m_pBar->SetSlotSites(hSecure, true, CFTPSiteHandle(), true);
  EXPECT_TRUE(m_pBar->GetSlotLock(1)->IsShown());
  EXPECT_FALSE(m_pBar->GetSlotLock(2)->IsShown()) << "a slot without a session stays plain";
  FromSessionThread([this] { m_pBar->ResetSlots(); });
  ASSERT_TRUE(WaitUntil([&] { return Pane(0) == "Ready"; }));
  EXPECT_FALSE(m_pBar->GetSlotLock(1)->IsShown());
}
