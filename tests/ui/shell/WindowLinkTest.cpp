// The door from session threads into windows: what a thread hands over is
// copied at once and handled on the window thread, in order, only while the
// window lives and the program is not closing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/FTPAppState.h"
#include "app/ui/FTPWindowLink.h"
#include "tests/ui/support/ShellTest.h"

namespace {

// The count is shared by all tests in this file, and each expects to start from zero, so every
// payload must be gone when a test ends. It is atomic because payloads are made to cross threads.
std::atomic<int> g_nLivePayloads{0};

// A payload that counts its instances, to see that dropped ones are freed.
class CCountedText : public plat::CMsgPayload {
 public:
  explicit CCountedText(std::string str) : m_str(std::move(str)) { ++g_nLivePayloads; }
  // Runs also when the payload is deleted through a pointer to its base class, which is how the
  // link holds it.
  ~CCountedText() override { --g_nLivePayloads; }
  std::string m_str;
};

class WindowLinkTest : public ::testing::Test {
 protected:
  // A program run before this test ended with everything closing.
  void SetUp() override {
    // Both flags belong to objects shared by the whole process. While the program counts as
    // exiting a link refuses posts, so without the reset these tests would depend on what ran
    // before.
    TheAppState().m_bExiting = false;
    plat::Ui().SetClosing(false);
  }
  void TearDown() override { TheAppState().m_bExiting = false; }
};

TEST_F(WindowLinkTest, LinesFromAThreadArriveWholeInOrderOnTheWindowThread) {
  constexpr int kLines = 5000;
  std::vector<std::string> arrGot;
  bool bAllOnWindowThread = true;
  plat::HWND hSlot = 0;
  CFTPWindowLink link(&hSlot, [&](plat::UINT nMsg, plat::WPARAM, plat::LPARAM,
                                  std::unique_ptr<plat::CMsgPayload> pPayload) {
    bAllOnWindowThread = bAllOnWindowThread && wxIsMainThread();
    auto* pText = dynamic_cast<CStringPayload*>(pPayload.get());
    ASSERT_NE(pText, nullptr);
    arrGot.push_back(std::to_string(nMsg) + ":" + pText->Get());
  });
  // The constructor has written the link's handle into the slot it was given, and Unlink sets it
  // back to 0.
  ASSERT_NE(hSlot, 0u);
  EXPECT_EQ(hSlot, link.GetHandle());

  // The application's posting operation goes through the same handle.
  TheAppState().m_hLogPane = hSlot;
  std::thread session([&] {
    for (int i = 0; i < kLines; ++i)
      TheAppState().PostLogResponse("230 line " + std::to_string(i));
  });
  // The window thread is blocked in join and handles nothing, so all 5000 lines wait in the queue.
  // They are delivered when RunUntil runs the event loop.
  session.join();
  ASSERT_TRUE(shelltest::RunUntil([&] { return arrGot.size() == kLines; }));
  EXPECT_TRUE(bAllOnWindowThread);
  for (int i = 0; i < kLines; ++i)
    ASSERT_EQ(arrGot[static_cast<size_t>(i)],
              std::to_string(CFTPConstants::WM_LOG_RESPONSE) + ":230 line " + std::to_string(i));
  // The link clears the slot it was given but knows nothing of this copy of the handle, so it is
  // reset by hand before the link goes.
  TheAppState().m_hLogPane = 0;
}

TEST_F(WindowLinkTest, ForwardCopiesTheValueBeforeTheCallerChangesIt) {
  CFTPWindowLink link(nullptr);
  std::vector<std::string> arrSeen;
  std::string strListing = "first listing";
  std::thread session([&] {
    link.Forward(strListing, [&](std::string& strCopy) {
      EXPECT_TRUE(wxIsMainThread());
      arrSeen.push_back(strCopy);
    });
    strListing = "overwritten by the session";  // after the hand-over
  });
  // After the join the string is already overwritten and the function has not yet run, so seeing
  // "first listing" proves that the link made its own copy.
  session.join();
  ASSERT_TRUE(shelltest::RunUntil([&] { return !arrSeen.empty(); }));
  EXPECT_EQ(arrSeen, std::vector<std::string>{"first listing"});
}

TEST_F(WindowLinkTest, AnUnlinkedWindowGetsNothingAndQueuedPayloadsAreFreed) {
  int nHandled = 0;
  int nCalls = 0;
  plat::HWND hSlot = 0;
  // Held by pointer so that the link can be destroyed while its messages are still queued.
  auto pLink = std::make_unique<CFTPWindowLink>(
      &hSlot, [&](plat::UINT, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) { ++nHandled; });
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(pLink->Post(CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>("queued")));
  EXPECT_TRUE(pLink->RunOnWindowThread([&] { ++nCalls; }));
  // No event loop has run since the posts, so all ten payloads must still be alive.
  EXPECT_EQ(g_nLivePayloads, 10);

  pLink->Unlink();  // the window is being destroyed
  EXPECT_EQ(hSlot, 0u) << "the application's field is cleared";
  EXPECT_FALSE(pLink->Post(CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>("late")));
  EXPECT_FALSE(pLink->RunOnWindowThread([&] { ++nCalls; }));
  pLink.reset();
  // Runs the event loop after the link is gone, so a leftover message or call would get its chance
  // to fire and be counted.
  shelltest::Settle(100);
  EXPECT_EQ(nHandled, 0);
  EXPECT_EQ(nCalls, 0);
  EXPECT_EQ(g_nLivePayloads, 0) << "dropped payloads are destroyed";
}

TEST_F(WindowLinkTest, NothingIsDeliveredOnceTheProgramIsClosing) {
  int nHandled = 0;
  int nCalls = 0;
  CFTPWindowLink link([&](plat::UINT, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
    ++nHandled;
  });
  EXPECT_TRUE(link.Post(CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>("before")));
  EXPECT_TRUE(link.RunOnWindowThread([&] { ++nCalls; }));
  // Set between two posts: the first was accepted and must still be dropped, so the flag has to
  // count at delivery as well as at posting.
  TheAppState().m_bExiting = true;  // the main window began closing
  EXPECT_FALSE(link.Post(CFTPConstants::WM_LOG_TEXT, 0, 0, std::make_unique<CCountedText>("after")));
  shelltest::Settle(100);
  EXPECT_EQ(nHandled, 0) << "a message queued before the close is dropped";
  EXPECT_EQ(nCalls, 0);
  EXPECT_EQ(g_nLivePayloads, 0);
  EXPECT_EQ(link.GetDelivered(), 0u);
}

}  // namespace
