// A session thread asks for a message box; the box really appears on the
// window thread (a wx modal dialog), is answered there by a timer pressing
// "Yes", and the answer travels back to the waiting thread. The same run
// checks posted messages, CallOnUiThread, the dialog registry and the wait
// cursor through the wx backend, and that a worker asking while the
// program closes is not left waiting.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/Thread.h"
#include "platform/Window.h"
#include "platform/wx/WxBackend.h"
#include "tests/ui/support/UiTest.h"

using namespace plat;

namespace {

constexpr const char* kQuestion = "Delete the file \"a.txt\"?";
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kFromSession = WM_USER + 2;
constexpr UINT kSequence = WM_USER + 3;
constexpr int kSequenceLength = 2000;

// The window the session posts to.
class CProbeTarget : public CWndTarget {
 public:
  void OnPostedMessage(UINT message, WPARAM wParam, LPARAM, std::unique_ptr<CMsgPayload> payload) override {
    EXPECT_TRUE(wxIsMainThread()) << "posted message handled on the window thread";
    if (message == kSequence) {
      // A burst of posts (a long log) arrives whole and in order.
      EXPECT_EQ(wParam, static_cast<WPARAM>(m_nNext)) << "posts arrive in the order they were made";
      ++m_nNext;
      return;
    }
    auto* pText = dynamic_cast<CPayload<std::string>*>(payload.get());
    EXPECT_TRUE(message == kFromSession && wParam == 42 && pText && pText->Get() == "listing done")
        << "posted message and payload arrive intact";
    m_bGot = true;
  }
  std::atomic<bool> m_bGot{false};
  std::atomic<int> m_nNext{0};
};

class CSessionThread : public CWinThread {
 public:
  explicit CSessionThread(HWND hTarget) : m_hTarget(hTarget) { m_bAutoDelete = false; }
  bool PreTranslateMessage(const ThreadMsg& msg) override {
    if (msg.message != kAsk) return false;
    EXPECT_FALSE(wxIsMainThread()) << "the session runs off the window thread";
    m_nAnswer = MessageBox(kQuestion, MB_YESNO | MB_ICONQUESTION);

    CDialogRequest proxy{"Login Proxy Server", {{"user", ""}}};
    EXPECT_TRUE(Ui().RunDialog(proxy) == IDOK && proxy.fields["user"] == "proxyuser")
        << "a registered dialog fills the request and gives its result";
    CDialogRequest unknown{"No Such Dialog", {}};
    EXPECT_EQ(Ui().RunDialog(unknown), IDCANCEL) << "an unknown dialog gives IDCANCEL";

    bool bRanOnUi = false;
    EXPECT_TRUE(CallOnUiThread([&] { bRanOnUi = wxIsMainThread(); })) << "CallOnUiThread completes";
    EXPECT_TRUE(bRanOnUi) << "CallOnUiThread runs on the window thread";
    for (int i = 0; i < kSequenceLength; ++i)
      EXPECT_TRUE(PostMessage(m_hTarget, kSequence, static_cast<WPARAM>(i))) << "post of a burst";
    EXPECT_TRUE(PostMessage(m_hTarget, kFromSession, 42, 0, std::make_unique<CPayload<std::string>>("listing done")))
        << "post to a live window";
    ExitThread(0);
    return true;
  }
  std::atomic<int> m_nAnswer{0};

 private:
  HWND m_hTarget;
};

}  // namespace

TEST(MessageBoxFromThreadTest, ASessionsBoxIsAnsweredOnTheWindowThreadAndNothingWaitsOnceClosing) {
  // The backend of the test main: its message boxes are wx's generic
  // dialogs, which EndModal can close.
  auto* pBackend = dynamic_cast<CWxBackend*>(&Ui());
  ASSERT_NE(pBackend, nullptr) << "the window tests run on the wx backend";
  pBackend->RegisterDialog("Login Proxy Server", [](CDialogRequest& request) {
    EXPECT_TRUE(wxIsMainThread()) << "dialogs run on the window thread";
    request.fields["user"] = "proxyuser";
    return IDOK;
  });

  wxFrame* pFrame = new wxFrame(nullptr, wxID_ANY, "Brisendal test");
  pFrame->Show();
  CProbeTarget target;
  const HWND hTarget = RegisterWindow(&target);

  // Plays the user: presses "Yes" on the box the session asked for.
  int nBoxes = 0;
  wxTimer answerTimer;
  answerTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* pWin : wxTopLevelWindows) {
      auto* pDlg = dynamic_cast<wxGenericMessageDialog*>(pWin);
      if (!pDlg || !pDlg->IsModal()) continue;
      EXPECT_TRUE(wxIsMainThread()) << "the box is answered on the window thread";
      EXPECT_EQ(pDlg->GetMessage(), wxString::FromUTF8(kQuestion)) << "the box shows the session's text";
      EXPECT_EQ(pDlg->GetTitle(), "Brisendal") << "the caption is the program's name";
      ++nBoxes;
      pDlg->EndModal(wxID_YES);
      return;
    }
  });
  answerTimer.Start(50);
  CSessionThread session(hTarget);
  ASSERT_TRUE(session.CreateThread()) << "session thread starts";
  EXPECT_TRUE(session.PostThreadMessage(kAsk)) << "post to the session";
  EXPECT_TRUE(uitest::WaitUntil([&] { return session.GetEndState()->bEnded && target.m_bGot; }, 15000))
      << "the session ended and its last post arrived";
  answerTimer.Stop();
  EXPECT_EQ(session.m_nAnswer, IDYES) << "the session received IDYES";
  EXPECT_EQ(target.m_nNext, kSequenceLength) << "every post of the burst arrived before the last post";
  EXPECT_EQ(nBoxes, 1) << "exactly one box was shown";

  // The wait cursor is counted; an extra end undoes nothing.
  pBackend->BeginWaitCursor();
  pBackend->BeginWaitCursor();
  pBackend->EndWaitCursor();
  EXPECT_TRUE(wxIsBusy()) << "still busy after one of two ends";
  pBackend->EndWaitCursor();
  pBackend->EndWaitCursor();
  EXPECT_FALSE(wxIsBusy()) << "not busy after the last end";

  // Closing: a worker that asks now gets IDCANCEL at once, and posts fail.
  pBackend->SetClosing(true);
  int nLate = -1;
  std::thread late([&] { nLate = MessageBox("too late", MB_YESNO); });
  late.join();
  EXPECT_EQ(nLate, IDCANCEL) << "a box asked for while closing gives IDCANCEL";
  EXPECT_FALSE(PostMessage(hTarget, kFromSession)) << "posts fail while closing";
  pBackend->SetClosing(false);

  UnregisterWindow(hTarget);
  pFrame->Destroy();
  uitest::Settle(100);
}

// Without the wx application object nothing would run what a worker
// posts: its message box and its synchronous call give up at once instead
// of waiting until the program closes. (The window thread stays in this
// test meanwhile and handles no events.)
TEST(MessageBoxFromThreadTest, AWorkerDoesNotWaitForAWindowThreadWithoutItsApplication) {
  auto* pBackend = dynamic_cast<CWxBackend*>(&Ui());
  ASSERT_NE(pBackend, nullptr) << "the window tests run on the wx backend";
  wxAppConsole* pApp = wxAppConsole::GetInstance();
  ASSERT_NE(pApp, nullptr);
  wxAppConsole::SetInstance(nullptr);
  std::atomic<bool> bRan{false};
  std::atomic<int> nAnswer{-1};
  std::atomic<int> nCalled{-1};
  std::future<void> worker = std::async(std::launch::async, [&] {
    nAnswer = MessageBox("nobody shows this", MB_YESNO);
    nCalled = CallOnUiThread([&] { bRan = true; }) ? 1 : 0;
  });
  const bool bReturned = worker.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!bReturned) pBackend->SetClosing(true);  // frees a worker that waits
  worker.wait();
  pBackend->SetClosing(false);
  wxAppConsole::SetInstance(pApp);
  EXPECT_TRUE(bReturned) << "the worker gave up at once";
  EXPECT_EQ(nAnswer, IDCANCEL) << "the box that cannot be shown gives IDCANCEL";
  EXPECT_EQ(nCalled, 0) << "the call that cannot run reports that it did not";
  uitest::Settle(100);
  EXPECT_FALSE(bRan) << "nothing was left queued to run later";
}
