// The adapter as the panes use it with the application's posting
// operations: what a session thread hands over is copied at once and
// handled on the window thread, in order, only while the pane lives and
// the main window has not begun closing; what is dropped is freed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPWindowCall.h"
#include "tests/ui/support/UiTest.h"

namespace {

std::atomic<int> g_nLivePayloads{0};

// A payload that counts its instances, to see that dropped ones are freed.
class CCountedText : public plat::CMsgPayload {
 public:
  explicit CCountedText(std::string str) : m_str(std::move(str)) { ++g_nLivePayloads; }
  ~CCountedText() override { --g_nLivePayloads; }
  std::string m_str;
};

bool PostCounted(const CFTPWindowCall& call, const std::string& strText) {
  return plat::PostMessage(call.GetHandle(), CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>(strText));
}

class WindowCallFromSessionsTest : public ::testing::Test {
 protected:
  // A program run before this test ended with everything closing.
  void SetUp() override {
    TheAppState().m_bExiting = false;
    plat::Ui().SetClosing(false);
  }
  void TearDown() override { TheAppState().m_bExiting = false; }
};

TEST_F(WindowCallFromSessionsTest, LinesFromAThreadArriveWholeInOrderOnTheWindowThread) {
  constexpr int kLines = 5000;
  std::vector<std::string> arrGot;
  bool bAllOnWindowThread = true;
  CFTPWindowCall call([&](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload> pPayload) {
    bAllOnWindowThread = bAllOnWindowThread && wxIsMainThread();
    auto* pText = dynamic_cast<CStringPayload*>(pPayload.get());
    ASSERT_NE(pText, nullptr);
    arrGot.push_back(std::to_string(nMsg) + ":" + pText->Get());
  });
  ASSERT_NE(call.GetHandle(), 0u);

  // The application's posting operation goes through the pane's handle.
  TheAppState().m_hLogPane = call.GetHandle();
  std::thread session([&] {
    for (int i = 0; i < kLines; ++i) TheAppState().PostLogResponse("230 line " + std::to_string(i));
  });
  session.join();
  ASSERT_TRUE(uitest::WaitUntil([&] { return arrGot.size() == kLines; }));
  EXPECT_TRUE(bAllOnWindowThread);
  for (int i = 0; i < kLines; ++i)
    ASSERT_EQ(arrGot[static_cast<size_t>(i)],
              std::to_string(CFTPConstants::WM_LOG_RESPONSE) + ":230 line " + std::to_string(i));
  TheAppState().m_hLogPane = 0;
}

TEST_F(WindowCallFromSessionsTest, APostedCallGetsACopyMadeBeforeTheCallerChangesIt) {
  CFTPWindowCall call;
  std::vector<std::string> arrSeen;
  std::string strListing = "first listing";
  std::thread session([&] {
    EXPECT_TRUE(call.Post(
        [&](std::string& strCopy) {
          EXPECT_TRUE(wxIsMainThread());
          arrSeen.push_back(strCopy);
        },
        strListing));
    strListing = "overwritten by the session";  // after the hand-over
  });
  session.join();
  ASSERT_TRUE(uitest::WaitUntil([&] { return !arrSeen.empty(); }));
  EXPECT_EQ(arrSeen, std::vector<std::string>{"first listing"});
}

TEST_F(WindowCallFromSessionsTest, AClosedPaneGetsNothingAndQueuedPayloadsAreFreed) {
  int nHandled = 0;
  std::atomic<int> nCalls{0};
  auto pCall = std::make_unique<CFTPWindowCall>(
      [&](plat::UINT, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) { ++nHandled; });
  const plat::HWND hWnd = pCall->GetHandle();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(PostCounted(*pCall, "queued"));
  EXPECT_TRUE(pCall->Post([&] { ++nCalls; }));
  EXPECT_EQ(g_nLivePayloads, 10);

  pCall->Close();  // the pane is being destroyed
  EXPECT_FALSE(plat::IsWindow(hWnd));
  EXPECT_EQ(pCall->GetHandle(), 0u);
  EXPECT_FALSE(plat::PostMessage(hWnd, CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>("late")));
  EXPECT_FALSE(pCall->Post([&] { ++nCalls; }));
  pCall.reset();
  uitest::Settle(100);
  EXPECT_EQ(nHandled, 0);
  EXPECT_EQ(nCalls, 0);
  EXPECT_EQ(g_nLivePayloads, 0) << "dropped payloads are destroyed";
}

TEST_F(WindowCallFromSessionsTest, NothingIsDeliveredOnceTheMainWindowBeganClosing) {
  int nHandled = 0;
  std::atomic<int> nCalls{0};
  CFTPWindowCall call([&](plat::UINT, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) { ++nHandled; });
  EXPECT_TRUE(PostCounted(call, "before"));
  EXPECT_TRUE(call.Post([&] { ++nCalls; }));
  TheAppState().m_bExiting = true;  // the main window began closing
  EXPECT_FALSE(call.Post([&] { ++nCalls; }));
  bool bWaited = true;
  std::thread([&] { bWaited = call.Call([&] { ++nCalls; }); }).join();
  EXPECT_FALSE(bWaited) << "a waiting call returns at once";
  uitest::Settle(100);
  EXPECT_EQ(nHandled, 0) << "a message queued before the close is dropped";
  EXPECT_EQ(nCalls, 0);
  EXPECT_EQ(g_nLivePayloads, 0);
}

}  // namespace
