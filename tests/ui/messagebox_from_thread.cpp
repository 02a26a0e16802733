// A session thread asks for a message box; the box really appears on the
// window thread (a wx modal dialog), is answered there by a timer pressing
// "Yes", and the answer travels back to the waiting thread. The same run
// checks posted messages, CallOnUiThread, the dialog registry and the wait
// cursor through the wx backend, and that
// a worker asking while the program closes is not left waiting.
// Exit code 0 on success; non-zero on a failed check or after the watchdog.
#include <wx/wx.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "platform/wx/WxBackend.h"

using namespace plat;

namespace {

constexpr const char* kQuestion = "Delete the file \"a.txt\"?";
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kFromSession = WM_USER + 2;
constexpr UINT kSequence = WM_USER + 3;
constexpr int kSequenceLength = 2000;

std::atomic<int> g_nFailures{0};
std::atomic<bool> g_bFinished{false};

void Check(bool bOk, const char* pWhat) {
  if (bOk) return;
  std::fprintf(stderr, "FAILED: %s\n", pWhat);
  ++g_nFailures;
}

// The window the session posts to.
class CProbeTarget : public CWndTarget {
 public:
  void OnPostedMessage(UINT message, WPARAM wParam, LPARAM, std::unique_ptr<CMsgPayload> payload) override {
    Check(wxIsMainThread(), "posted message handled on the window thread");
    if (message == kSequence) {
      // A burst of posts (a long log) arrives whole and in order.
      Check(wParam == static_cast<WPARAM>(m_nNext), "posts arrive in the order they were made");
      ++m_nNext;
      return;
    }
    auto* pText = dynamic_cast<CPayload<std::string>*>(payload.get());
    Check(message == kFromSession && wParam == 42 && pText && pText->Get() == "listing done",
          "posted message and payload arrive intact");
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
    Check(!wxIsMainThread(), "the session runs off the window thread");
    m_nAnswer = MessageBox(kQuestion, MB_YESNO | MB_ICONQUESTION);

    CDialogRequest proxy{"Login Proxy Server", {{"user", ""}}};
    Check(Ui().RunDialog(proxy) == IDOK && proxy.fields["user"] == "proxyuser",
          "a registered dialog fills the request and gives its result");
    CDialogRequest unknown{"No Such Dialog", {}};
    Check(Ui().RunDialog(unknown) == IDCANCEL, "an unknown dialog gives IDCANCEL");

    bool bRanOnUi = false;
    Check(CallOnUiThread([&] { bRanOnUi = wxIsMainThread(); }), "CallOnUiThread completes");
    Check(bRanOnUi, "CallOnUiThread runs on the window thread");
    for (int i = 0; i < kSequenceLength; ++i)
      Check(PostMessage(m_hTarget, kSequence, static_cast<WPARAM>(i)), "post of a burst");
    Check(PostMessage(m_hTarget, kFromSession, 42, 0, std::make_unique<CPayload<std::string>>("listing done")),
          "post to a live window");
    ExitThread(0);
    return true;
  }
  std::atomic<int> m_nAnswer{0};

 private:
  HWND m_hTarget;
};

class CTestApp : public wxApp {
 public:
  bool OnInit() override {
    m_backend = std::make_shared<CWxBackend>();
    m_backend->SetGenericMessageDialogs(true);  // a dialog that EndModal can close
    SetUiBackend(m_backend);
    m_backend->RegisterDialog("Login Proxy Server", [](CDialogRequest& request) {
      Check(wxIsMainThread(), "dialogs run on the window thread");
      request.fields["user"] = "proxyuser";
      return IDOK;
    });

    m_pFrame = new wxFrame(nullptr, wxID_ANY, "Brisendal test");
    m_pFrame->Show();
    m_hTarget = RegisterWindow(&m_target);

    m_answerTimer.Bind(wxEVT_TIMER, &CTestApp::OnAnswerTimer, this);
    m_answerTimer.Start(50);
    m_session = std::make_unique<CSessionThread>(m_hTarget);
    Check(m_session->CreateThread(), "session thread starts");
    Check(m_session->PostThreadMessage(kAsk), "post to the session");
    m_doneTimer.Bind(wxEVT_TIMER, &CTestApp::OnDoneTimer, this);
    m_doneTimer.Start(50);
    return true;
  }

  // Plays the user: presses "Yes" on the box the session asked for.
  void OnAnswerTimer(wxTimerEvent&) {
    for (wxWindow* pWin : wxTopLevelWindows) {
      auto* pDlg = dynamic_cast<wxGenericMessageDialog*>(pWin);
      if (!pDlg || !pDlg->IsModal()) continue;
      Check(wxIsMainThread(), "the box is answered on the window thread");
      Check(pDlg->GetMessage() == wxString::FromUTF8(kQuestion), "the box shows the session's text");
      Check(pDlg->GetTitle() == "Brisendal", "the caption is the program's name");
      ++m_nBoxes;
      pDlg->EndModal(wxID_YES);
      return;
    }
  }

  void OnDoneTimer(wxTimerEvent&) {
    if (!m_session->GetEndState()->bEnded || !m_target.m_bGot) return;
    m_doneTimer.Stop();
    m_answerTimer.Stop();
    Check(m_session->m_nAnswer == IDYES, "the session received IDYES");
    Check(m_target.m_nNext == kSequenceLength, "every post of the burst arrived before the last post");
    Check(m_nBoxes == 1, "exactly one box was shown");

    // The wait cursor is counted; an extra end undoes nothing.
    m_backend->BeginWaitCursor();
    m_backend->BeginWaitCursor();
    m_backend->EndWaitCursor();
    Check(wxIsBusy(), "still busy after one of two ends");
    m_backend->EndWaitCursor();
    m_backend->EndWaitCursor();
    Check(!wxIsBusy(), "not busy after the last end");

    // Closing: a worker that asks now gets IDCANCEL at once, and posts fail.
    m_backend->SetClosing(true);
    int nLate = -1;
    std::thread late([&] { nLate = MessageBox("too late", MB_YESNO); });
    late.join();
    Check(nLate == IDCANCEL, "a box asked for while closing gives IDCANCEL");
    Check(!PostMessage(m_hTarget, kFromSession), "posts fail while closing");

    UnregisterWindow(m_hTarget);
    m_pFrame->Destroy();
    g_bFinished = true;
    ExitMainLoop();
  }

 private:
  std::shared_ptr<CWxBackend> m_backend;
  wxFrame* m_pFrame = nullptr;
  CProbeTarget m_target;
  HWND m_hTarget = 0;
  wxTimer m_answerTimer, m_doneTimer;
  std::unique_ptr<CSessionThread> m_session;
  int m_nBoxes = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv) {
  auto watchdogDone = std::make_shared<CEvent>(false, true);
  std::thread([watchdogDone] {
    if (!watchdogDone->Wait(std::chrono::seconds(20))) {
      std::fprintf(stderr, "FAILED: watchdog (20 s) expired\n");
      std::_Exit(3);
    }
  }).detach();
  int rc = wxEntry(argc, argv);
  watchdogDone->SetEvent();
  Check(g_bFinished, "the test ran to its end");
  if (rc != 0 || g_nFailures != 0) {
    std::fprintf(stderr, "%d check(s) failed, wxEntry gave %d\n", g_nFailures.load(), rc);
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
