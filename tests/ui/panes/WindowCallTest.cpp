// The adapter for calls from session threads into panes: what a call hands
// over is copied when it is made, the work runs on the window thread, a
// call still queued when its pane is gone is dropped, a waiting call runs
// there while the caller waits, and nothing waits once the program closes.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <atomic>
#include <optional>

#include "app/ui/shared/FTPWindowCall.h"
#include "tests/ui/support/UiTest.h"

using uitest::WaitUntil;

namespace {

// A pane as the folder pane is one: a session thread reports a result.
class CPane {
 public:
  void OnDone(const std::string& strName, int nCode) {
    m_bOnWindowThread = wxIsMainThread();
    m_strName = strName;
    m_nCode = nCode;
    ++m_nCalls;
  }
  CFTPWindowCall m_call;
  std::string m_strName;
  int m_nCode = 0;
  int m_nCalls = 0;
  bool m_bOnWindowThread = false;
};

}  // namespace

TEST(WindowCallTest, ACallCopiesWhatItHandsOverAndRunsOnTheWindowThread) {
  CPane pane;
  std::thread session([&] {
    std::string strName = "readme.txt";
    const std::string& ref = strName;
    EXPECT_TRUE(pane.m_call.Post(&CPane::OnDone, &pane, ref, 226));
    // The caller's data changes and goes before the window thread runs.
    strName = "overwritten by the session";
  });
  session.join();
  ASSERT_TRUE(WaitUntil([&] { return pane.m_nCalls == 1; }));
  EXPECT_EQ(pane.m_strName, "readme.txt");
  EXPECT_EQ(pane.m_nCode, 226);
  EXPECT_TRUE(pane.m_bOnWindowThread);
}

TEST(WindowCallTest, PostedMessagesReachTheHandlerInOrder) {
  std::vector<std::string> got;
  CFTPWindowCall call([&](plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM, std::unique_ptr<plat::CMsgPayload> p) {
    auto* pText = dynamic_cast<plat::CPayload<std::string>*>(p.get());
    got.push_back(std::to_string(nMsg) + ":" + std::to_string(wParam) + ":" + (pText ? pText->Get() : ""));
  });
  std::thread([&] {
    for (int i = 0; i < 3; ++i)
      plat::PostMessage(call.GetHandle(), plat::WM_USER + 24, static_cast<plat::WPARAM>(i), 0,
                        std::make_unique<plat::CPayload<std::string>>("line " + std::to_string(i)));
  }).join();
  ASSERT_TRUE(WaitUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got, (std::vector<std::string>{"1048:0:line 0", "1048:1:line 1", "1048:2:line 2"}));
}

TEST(WindowCallTest, ACallStillQueuedWhenThePaneGoesIsDropped) {
  auto pPane = std::make_unique<CPane>();
  std::atomic<int> nRan{0};
  const plat::HWND hWnd = pPane->m_call.GetHandle();
  std::thread([&] {
    for (int i = 0; i < 10; ++i) pPane->m_call.Post([&nRan] { ++nRan; });
  }).join();
  pPane.reset();  // before the window thread got to the calls
  uitest::Settle(200);
  EXPECT_EQ(nRan, 0);
  EXPECT_FALSE(plat::IsWindow(hWnd));
}

TEST(WindowCallTest, AWaitingCallRunsThereWhileTheCallerWaits) {
  CPane pane;
  std::atomic<int> nResult{-1};  // -1 while the session still waits
  int nSeen = 0;
  bool bOnWindowThread = false;
  std::thread session([&] {
    int nLocal = 41;
    nResult = pane.m_call.Call([&] {
      bOnWindowThread = wxIsMainThread();
      nSeen = ++nLocal;  // the caller's frame is alive: it waits
    });
  });
  ASSERT_TRUE(WaitUntil([&] { return nResult != -1; }));
  session.join();
  EXPECT_EQ(nResult, 1);
  EXPECT_EQ(nSeen, 42);
  EXPECT_TRUE(bOnWindowThread);
  // On the window thread itself the call runs at once.
  bool bRan = false;
  EXPECT_TRUE(pane.m_call.Call([&] { bRan = true; }));
  EXPECT_TRUE(bRan);
}

TEST(WindowCallTest, NothingWaitsOnceTheProgramCloses) {
  CPane pane;
  plat::Ui().SetClosing(true);
  std::optional<bool> bResult;
  bool bRan = false;
  std::thread session([&] { bResult = pane.m_call.Call([&] { bRan = true; }); });
  session.join();  // returns without the window thread's help
  EXPECT_FALSE(*bResult);
  EXPECT_FALSE(pane.m_call.Post([&] { bRan = true; }));
  plat::Ui().SetClosing(false);
  uitest::Settle(100);
  EXPECT_FALSE(bRan);
}
