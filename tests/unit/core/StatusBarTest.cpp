// Status bar slots: the composed texts, redraw requests only on change,
// the cancelling display and the idle bar.
#include <gtest/gtest.h>

#include "tests/support/CoreTestEnv.h"

namespace {

// Records what the window side would show.
class CPaneRecorder : public CFTPStatusBar {
 public:
  struct Shown {
    int nSlots;
    std::string strPane0, strPane1;
  };
  // Each redraw appends one entry, so back() is what the panes show now and size() tells whether a
  // redraw happened at all.
  std::vector<Shown> m_shown;
  std::vector<int> m_layouts;

 protected:
  void SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) override {
    m_shown.push_back(Shown{nSlots, strPane0, strPane1});
  }
  void LayoutPanes(int nSlots) override { m_layouts.push_back(nSlots); }
};

class StatusBarTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Refresh requests of the recording bar redraw it, as the window does.
    m_statusWnd->m_onMessage = [this](const plat::CRecorderWindow::Entry& e) {
      if (e.message == CFTPConstants::WM_STATUS_REFRESH) {
        if (CFTPStatusBar* pBar = m_events.m_pStatusBar) pBar->RefreshPanes();
      }
    };
    m_bar.SetRefreshTarget(m_statusWnd->GetHandle(), &m_events.m_bExiting);
  }
  size_t Refreshes() { return m_statusWnd->Count(CFTPConstants::WM_STATUS_REFRESH); }
  CPaneRecorder m_bar;
};

}  // namespace

TEST_F(StatusBarTest, ComposedSlotTexts) {
  struct Row {
    const char* pText;
    uint64_t nBytes;
    int nPercent;
    std::string strExpected;
  };
  // A percent of -1 means none; other values are held to 1 through 100, so 0 shows as 1% and 150
  // as 100%. Zero bytes are left out. From 9999 bytes on the size is whole KBytes plus one: 12000
  // / 1024 gives 11, shown as 12, and 10240 gives 11.
  const Row rows[] = {
      {"receive file readme.txt", 12000, 45, "site : receive file readme.txt (12 KBytes) (45%)"},
      {"x", 9998, -1, "site : x (9998 Bytes)"},
      {"x", 9999, -1, "site : x (10 KBytes)"},
      {"x", 10240, -1, "site : x (11 KBytes)"},
      {"x", 1, -1, "site : x (1 Bytes)"},
      {"x", 0, -1, "site : x"},
      {"x", 0, 0, "site : x (1%)"},
      {"x", 0, 1, "site : x (1%)"},
      {"x", 0, 99, "site : x (99%)"},
      {"x", 0, 100, "site : x (100%)"},
      {"x", 0, 150, "site : x (100%)"},
      {"", 0, -1, "site : standby"},
      {"", 5, 50, "site : standby (5 Bytes) (50%)"},
      // Sizes past 4 GiB are counted in full.
      {"x", 5ull * 1024 * 1024 * 1024, -1, "site : x (5242881 KBytes)"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CFTPStatusBar::ComposeText("site", row.pText, row.nBytes, row.nPercent), row.strExpected);
}

TEST_F(StatusBarTest, SettersPostARefreshOnlyWhenAValueChanges) {
  m_statusBar.m_nProgressIntervalNs = 0;  // every progress change may redraw
  m_statusBar.BeginSlots("a", "");
  Pump();
  // The count starts after BeginSlots has been pumped, so requests from the setup don't enter the
  // steps.
  const size_t nBase = Refreshes();
  struct Step {
    const char* pName;
    std::function<void()> fn;
    size_t nNewPosts;
  };
  // The steps build on each other: each "same" row repeats the value left by the row before it, so
  // the order matters.
  const Step steps[] = {
      {"new text", [&] { m_statusBar.SetSlotText(1, "explore folder", true); }, 1},
      {"same text", [&] { m_statusBar.SetSlotText(1, "explore folder", true); }, 0},
      {"text differing in case", [&] { m_statusBar.SetSlotText(1, "Explore folder", true); }, 1},
      {"change without refresh", [&] { m_statusBar.SetSlotText(1, "b", false); }, 0},
      {"new percent", [&] { m_statusBar.SetSlotPercent(1, 10, true); }, 1},
      {"same percent", [&] { m_statusBar.SetSlotPercent(1, 10, true); }, 0},
      {"new bytes", [&] { m_statusBar.SetSlotBytes(1, 100, true); }, 1},
      {"same bytes", [&] { m_statusBar.SetSlotBytes(1, 100, true); }, 0},
      {"slot 3 does nothing", [&] { m_statusBar.SetSlotText(3, "zzz", true); }, 0},
      {"slot 0 does nothing", [&] { m_statusBar.SetSlotBytes(0, 7, true); }, 0},
      {"reset always asks", [&] { m_statusBar.ResetSlots(); }, 1},
  };
  size_t nExpected = nBase;
  for (const Step& step : steps) {
    step.fn();
    // Pumping after every step delivers the pending request; without it the next change would
    // share that request and the count would fall short.
    Pump();
    nExpected += step.nNewPosts;
    EXPECT_EQ(Refreshes(), nExpected) << step.pName;
  }
  // Setters number the slots from 1 and the arrays from 0, so index 0 holds what the steps wrote
  // to slot 1.
  EXPECT_EQ(m_statusBar.m_strSlotText[0], "");
  EXPECT_EQ(m_statusBar.m_nSlotPercent[0], -1);
  EXPECT_EQ(m_statusBar.m_nSlotBytes[0], 0u);
  EXPECT_EQ(m_statusBar.GetSlots(), 0);
}

TEST_F(StatusBarTest, ChangesBeforeTheWindowRedrawsShareOneRefresh) {
  CPaneRecorder& bar = m_bar;
  bar.m_nProgressIntervalNs = 0;
  m_events.m_pStatusBar = &bar;
  bar.BeginSlots("site", "");
  Pump();
  const size_t nBase = Refreshes();
  for (uint64_t n = 1; n <= 100; ++n) bar.SetSlotBytes(1, n * 2048, true);
  bar.SetSlotPercent(1, 40, true);
  EXPECT_EQ(Refreshes(), nBase) << "nothing is delivered before the window thread runs";
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 1) << "a burst of changes wakes the window once";
  ASSERT_FALSE(bar.m_shown.empty());
  EXPECT_EQ(bar.m_shown.back().strPane0, "site : standby (201 KBytes) (40%)") << "the redraw shows the latest values";
  bar.SetSlotBytes(1, 5, true);
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 2) << "a change after the redraw asks again";
  EXPECT_EQ(bar.m_shown.back().strPane0, "site : standby (5 Bytes) (40%)");
  m_events.m_pStatusBar = &m_statusBar;
}

TEST_F(StatusBarTest, ProgressRedrawsAreSpacedButTextsRedrawAtOnce) {
  CPaneRecorder& bar = m_bar;
  bar.m_nProgressIntervalNs = int64_t{3600} * 1'000'000'000;  // an hour: no second progress redraw
  m_events.m_pStatusBar = &bar;
  bar.BeginSlots("site", "");
  Pump();
  const size_t nBase = Refreshes();
  bar.SetSlotBytes(1, 100, true);
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 1) << "the first progress change redraws";
  bar.SetSlotBytes(1, 200, true);
  bar.SetSlotPercent(1, 50, true);
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 1) << "progress inside the interval waits";
  bar.SetSlotText(1, "send file a", true);
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 2) << "a new text redraws at once";
  EXPECT_EQ(bar.m_shown.back().strPane0, "site : send file a (200 Bytes) (50%)")
      << "and shows the progress that waited";
  bar.ResetSlots();
  Pump();
  EXPECT_EQ(Refreshes(), nBase + 3);
  EXPECT_EQ(bar.m_shown.back().strPane0, "Ready");
  m_events.m_pStatusBar = &m_statusBar;
}

TEST_F(StatusBarTest, PanesShowSlotsCancellingAndReady) {
  // This bar isn't put in the app state, so pumped requests would not redraw it. The test passes
  // false to the setters and calls RefreshPanes itself.
  CPaneRecorder bar;
  bar.BeginSlots("src", "dst");
  // BeginSlots lays out and draws the panes within the call, before any message is pumped.
  ASSERT_FALSE(bar.m_layouts.empty());
  EXPECT_EQ(bar.m_layouts.back(), 2);
  ASSERT_FALSE(bar.m_shown.empty());
  EXPECT_EQ(bar.m_shown.back().strPane0, "src : standby");
  EXPECT_EQ(bar.m_shown.back().strPane1, "dst : standby");

  bar.SetSlotText(1, "receive file a", false);
  bar.SetSlotBytes(1, 20000, false);
  bar.SetSlotPercent(2, 0, false);
  bar.RefreshPanes();
  EXPECT_EQ(bar.m_shown.back().strPane0, "src : receive file a (20 KBytes)");
  EXPECT_EQ(bar.m_shown.back().strPane1, "dst : standby (1%)");

  // The cancelling text replaces the task, size and percent of both slots and is drawn at once,
  // without RefreshPanes.
  bar.ShowCancelling();
  EXPECT_EQ(bar.m_shown.back().strPane0, "src : Cancelling...");
  EXPECT_EQ(bar.m_shown.back().strPane1, "dst : Cancelling...");

  bar.ResetSlots();
  bar.RefreshPanes();
  EXPECT_EQ(bar.m_shown.back().nSlots, 0);
  EXPECT_EQ(bar.m_shown.back().strPane0, "Ready");
  EXPECT_EQ(bar.m_layouts.back(), 0);

  // With no slots in use, ShowCancelling must leave "Ready" standing, so the number of redraws may
  // not grow.
  const size_t nShown = bar.m_shown.size();
  bar.ShowCancelling();
  EXPECT_EQ(bar.m_shown.size(), nShown) << "no slots: nothing happens";

  // An empty second name gives a single slot, and its pane text is empty rather than "standby".
  bar.BeginSlots("one", "");
  EXPECT_EQ(bar.m_layouts.back(), 1);
  EXPECT_EQ(bar.m_shown.back().strPane0, "one : standby");
  EXPECT_EQ(bar.m_shown.back().strPane1, "");
}

TEST_F(StatusBarTest, NothingIsRedrawnOrPostedOnceTheWindowCloses) {
  CPaneRecorder bar;
  bar.SetRefreshTarget(m_statusWnd->GetHandle(), &m_events.m_bExiting);
  bar.BeginSlots("src", "");
  const size_t nShown = bar.m_shown.size();
  Pump();
  const size_t nPosts = Refreshes();
  m_events.m_bExiting = true;
  bar.RefreshPanes();
  bar.SetSlotText(1, "changed", true);
  bar.ShowCancelling();
  Pump();
  EXPECT_EQ(bar.m_shown.size(), nShown);
  EXPECT_EQ(Refreshes(), nPosts);
  m_events.m_bExiting = false;
}
