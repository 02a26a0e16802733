// CWinThread: message order, ends, auto-delete, delayed posts.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Sync.h"
#include "platform/Thread.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

// Kept clear of the WM_USER + 1 to + 3 messages the tests post as payload, so that none of those
// ends a recording thread by accident.
constexpr UINT kQuit = WM_USER + 99;
constexpr auto kGuard = 10s;  // only a guard against hanging; never a measure

// Records every message (and the clock when it arrived); kQuit ends it.
class CRecordingThread : public CWinThread {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    std::chrono::steady_clock::time_point when;
  };
  // The message is recorded before the check for kQuit, so the quit is itself the last entry in
  // the list.
  bool PreTranslateMessage(const ThreadMsg& msg) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_seen.push_back(Seen{msg.message, msg.wParam, std::chrono::steady_clock::now()});
      // The flag starts true and is and-ed with each check, so a single message handled on a wrong
      // thread leaves it false for good.
      m_bOnThread = m_bOnThread && IsOnThread() && Current() == this;
    }
    // The wParam of the quit becomes the exit code: a kQuit posted with 7 is read back as
    // nExitCode 7.
    if (msg.message == kQuit) ExitThread(static_cast<int>(msg.wParam));
    return true;
  }
  // Returns a copy made under the lock, so a test can walk it even while the thread is still
  // recording.
  std::vector<Seen> SeenMessages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
  }
  std::atomic<bool> m_bOnThread{true};

 private:
  std::mutex m_mutex;
  std::vector<Seen> m_seen;
};

}  // namespace

TEST(WinThread, MessagesArriveInOrderOnTheThreadAndPostsFailOutsideItsLife) {
  CRecordingThread thread;
  // The object lives on the stack, so the thread must not delete it when it ends.
  thread.m_bAutoDelete = false;
  EXPECT_FALSE(thread.PostThreadMessage(WM_USER + 1)) << "no thread yet";
  ASSERT_TRUE(thread.CreateThread());
  EXPECT_FALSE(thread.CreateThread()) << "a second start";
  for (WPARAM i = 0; i < 500; ++i) ASSERT_TRUE(thread.PostThreadMessage(WM_USER + 1, i));
  ASSERT_TRUE(thread.PostThreadMessage(kQuit, 7));
  // Posted after the quit: ExitThread ends the loop after the current message.
  thread.PostThreadMessage(WM_USER + 2);
  ASSERT_TRUE(thread.WaitForEnd(kGuard));

  auto seen = thread.SeenMessages();
  // 500 numbered posts plus the kQuit make 501; had the late WM_USER + 2 been handled, there would
  // be 502.
  ASSERT_EQ(seen.size(), 501u);
  for (WPARAM i = 0; i < 500; ++i) {
    EXPECT_EQ(seen[i].message, WM_USER + 1);
    EXPECT_EQ(seen[i].wParam, i);
  }
  EXPECT_EQ(seen.back().message, kQuit);
  EXPECT_TRUE(thread.m_bOnThread);
  EXPECT_EQ(thread.GetEndState()->nExitCode, 7);
  EXPECT_FALSE(thread.PostThreadMessage(WM_USER + 1)) << "thread has ended";
  EXPECT_FALSE(thread.PostThreadMessageDelayed(WM_USER + 1, 0, 0, 1ms));
}

TEST(WinThread, AutoDeleteObjectIsDeletedByItsThreadAfterExitInstance) {
  // Held through a shared_ptr by both the test and the thread object, because the test reads the
  // flags after that object is gone.
  struct Flags {
    std::atomic<bool> bExitInstance{false};
    std::atomic<bool> bDeleted{false};
    std::atomic<bool> bExitBeforeDelete{false};
  };
  class CSelfDeleting : public CWinThread {
   public:
    explicit CSelfDeleting(std::shared_ptr<Flags> flags) : m_flags(std::move(flags)) {}
    ~CSelfDeleting() override {
      // Copies what ExitInstance has set so far; if the destructor ran first, this would stay
      // false and the order check would fail.
      m_flags->bExitBeforeDelete = m_flags->bExitInstance.load();
      m_flags->bDeleted = true;
    }
    int ExitInstance() override {
      m_flags->bExitInstance = true;
      return 3;
    }
    bool PreTranslateMessage(const ThreadMsg& msg) override {
      if (msg.message == kQuit) ExitThread();
      return true;
    }
    std::shared_ptr<Flags> m_flags;
  };

  auto flags = std::make_shared<Flags>();
  auto* pThread = new CSelfDeleting(flags);  // owned by its own thread
  ASSERT_TRUE(pThread->CreateThread());
  // Fetched before the quit is posted: from then on the thread may delete the object at any
  // moment, so the wait and the exit code go through this state and not through pThread.
  auto state = pThread->GetEndState();
  ASSERT_TRUE(pThread->PostThreadMessage(kQuit));
  ASSERT_TRUE(CWinThread::WaitForEnd(state, kGuard));
  EXPECT_TRUE(flags->bDeleted);
  EXPECT_TRUE(flags->bExitBeforeDelete);
  EXPECT_EQ(state->nExitCode, 3) << "the exit code is ExitInstance's result";
}

TEST(WinThread, FailedInitInstanceEndsTheThreadThroughExitInstance) {
  class CFailingInit : public CWinThread {
   public:
    // No quit is posted in this test, so the wait below can succeed only if the false returned
    // here ends the thread.
    bool InitInstance() override { return false; }
    int ExitInstance() override {
      m_bExited = true;
      return 9;
    }
    std::atomic<bool> m_bExited{false};
  };
  CFailingInit thread;
  thread.m_bAutoDelete = false;
  ASSERT_TRUE(thread.CreateThread());
  ASSERT_TRUE(thread.WaitForEnd(kGuard));
  EXPECT_TRUE(thread.m_bExited);
  EXPECT_EQ(thread.GetEndState()->nExitCode, 9);
  EXPECT_FALSE(thread.PostThreadMessage(WM_USER));
}

TEST(WinThread, DelayedPostsComeAfterTheirDelayAndInDueOrder) {
  CRecordingThread thread;
  thread.m_bAutoDelete = false;
  ASSERT_TRUE(thread.CreateThread());
  // Taken before the first post, so the time measured up to an arrival can't come out shorter than
  // the delay itself.
  const auto posted = std::chrono::steady_clock::now();
  ASSERT_TRUE(thread.PostThreadMessageDelayed(WM_USER + 3, 3, 0, 400ms));
  ASSERT_TRUE(thread.PostThreadMessageDelayed(WM_USER + 2, 2, 0, 150ms));
  ASSERT_TRUE(thread.PostThreadMessage(WM_USER + 1, 1));
  // The quit is delayed past the longest timer, 600ms against 400ms; a plain kQuit would end the
  // loop before the two delayed messages came due.
  ASSERT_TRUE(thread.PostThreadMessageDelayed(kQuit, 0, 0, 600ms));
  ASSERT_TRUE(thread.WaitForEnd(kGuard));

  auto seen = thread.SeenMessages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].wParam, 1u) << "the plain post does not wait behind timers";
  EXPECT_EQ(seen[1].wParam, 2u);
  EXPECT_EQ(seen[2].wParam, 3u);
  EXPECT_EQ(seen[3].message, kQuit);
  // Never early: each arrives no sooner than its delay after posting.
  EXPECT_GE(seen[1].when - posted, 150ms);
  EXPECT_GE(seen[2].when - posted, 400ms);
}

TEST(WinThread, LiveThreadCountDropsToZeroWhenAllEnd) {
  // The thread class holds a mutex and an atomic and so can't be moved; the vector stores
  // pointers, which also own the objects, hence auto-delete is off.
  std::vector<std::unique_ptr<CRecordingThread>> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(std::make_unique<CRecordingThread>());
    threads.back()->m_bAutoDelete = false;
    ASSERT_TRUE(threads.back()->CreateThread());
  }
  // The count isn't tied to these four objects, so only a lower bound is checked here.
  EXPECT_GE(CWinThread::LiveThreads(), 4);
  for (auto& t : threads) ASSERT_TRUE(t->PostThreadMessage(kQuit));
  EXPECT_TRUE(CWinThread::WaitAllEnded(kGuard));
  EXPECT_EQ(CWinThread::LiveThreads(), 0);
}

TEST(WinThread, PriorityIsKeptEvenWhereTheSystemRefusesIt) {
  CRecordingThread thread;
  thread.m_bAutoDelete = false;
  ASSERT_TRUE(thread.CreateThread());
  for (auto p : {ThreadPriority::Idle, ThreadPriority::Highest, ThreadPriority::BelowNormal}) {
    thread.SetThreadPriority(p);
    EXPECT_EQ(thread.GetThreadPriority(), p);
  }
  ASSERT_TRUE(thread.PostThreadMessage(WM_USER + 1));
  ASSERT_TRUE(thread.PostThreadMessage(kQuit));
  ASSERT_TRUE(thread.WaitForEnd(kGuard));
  EXPECT_EQ(thread.SeenMessages().size(), 2u) << "the thread keeps working at any priority";
}

TEST(Event, ManualAndAutoReset) {
  // The first argument is the initial state, the second selects manual reset. A wait of 0ms only
  // polls.
  CEvent manual(false, true);
  EXPECT_FALSE(manual.Wait(0ms));
  manual.SetEvent();
  EXPECT_TRUE(manual.Wait(0ms));
  EXPECT_TRUE(manual.Wait(0ms)) << "manual reset stays signalled";
  manual.ResetEvent();
  EXPECT_FALSE(manual.IsSet());

  CEvent autoReset(true, false);
  EXPECT_TRUE(autoReset.Wait(0ms));
  EXPECT_FALSE(autoReset.Wait(0ms)) << "the wait that saw it reset it";

  // Released from another thread while waiting without a limit.
  CEvent ev;
  // SetEvent may come before or after the wait begins; the test passes either way, since the event
  // stays set until a wait sees it.
  std::thread setter([&] { ev.SetEvent(); });
  EXPECT_TRUE(ev.Wait());
  setter.join();
}
