// Window handles, posted messages and their payloads, window-thread calls
// and the headless answers to message boxes and dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/Headless.h"
#include "platform/Sync.h"
#include "platform/Window.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

// Exercises window handles, message posting and user prompts without a display. The fixture
// installs a new headless backend for each of its tests, and the test's own thread plays the
// window thread, so posted work waits until the test pumps. Worker threads post or call across,
// and the outcome is read back from recorder windows, shared counters and the backend's records.
// The ShellOpen tests stand apart: they use small backends of their own and change PATH around the
// call. kGuard bounds the waits, so a lost message fails a test instead of hanging it.
constexpr auto kGuard = 10s;

// A payload that reports its own destruction.
class CWatchedPayload : public CMsgPayload {
 public:
  explicit CWatchedPayload(std::shared_ptr<std::atomic<int>> pDestroyed) : m_pDestroyed(std::move(pDestroyed)) {}
  ~CWatchedPayload() override { ++*m_pDestroyed; }

 private:
  // Shared with the test, so the count can still be read after the payload itself is gone.
  std::shared_ptr<std::atomic<int>> m_pDestroyed;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test keeps its own pointer because it drives the backend directly (Pump, SetClosing,
    // handlers). A new one per test also keeps a closing state or handler from carrying over to
    // the next.
    m_ui = std::make_shared<CHeadlessBackend>();
    SetUiBackend(m_ui);
  }
  std::shared_ptr<CHeadlessBackend> m_ui;
};

}  // namespace

// PostMessage takes the payload over whether or not it succeeds, so the shared count must go up by
// exactly one for each payload posted here: 1, 2, then 3.
TEST_F(WindowTest, PostToAHandleThatIsGoneFailsAndDestroysThePayload) {
  auto destroyed = std::make_shared<std::atomic<int>>(0);
  HWND hGone;
  {
    CRecorderWindow wnd;
    hGone = wnd.GetHandle();
  }
  EXPECT_FALSE(IsWindow(hGone));
  EXPECT_FALSE(PostMessage(hGone, WM_USER + 1, 0, 0, std::make_unique<CWatchedPayload>(destroyed)));
  EXPECT_EQ(destroyed->load(), 1) << "destroyed at once, not leaked";
  EXPECT_FALSE(PostMessage(0, WM_USER + 1));

  // Gone while the message was queued: not delivered, payload destroyed.
  auto wnd = std::make_unique<CRecorderWindow>();
  ASSERT_TRUE(PostMessage(wnd->GetHandle(), WM_USER + 2, 0, 0, std::make_unique<CWatchedPayload>(destroyed)));
  EXPECT_EQ(destroyed->load(), 1);
  wnd.reset();
  // The count is checked only after the pump, so the payload may go either with its window or when
  // the queue reaches the message.
  m_ui->Pump();
  EXPECT_EQ(destroyed->load(), 2);

  // Closing: posts fail.
  CRecorderWindow open;
  // The window is still open here, so only the closing state can make the post fail.
  m_ui->SetClosing(true);
  EXPECT_FALSE(PostMessage(open.GetHandle(), WM_USER + 3, 0, 0, std::make_unique<CWatchedPayload>(destroyed)));
  EXPECT_EQ(destroyed->load(), 3);
}

TEST_F(WindowTest, PostedMessagesArriveInOrderWithTheirPayloadOnTheWindowThread) {
  CRecorderWindow wnd;
  const auto uiThread = std::this_thread::get_id();
  std::atomic<bool> bAllOnUi{true};
  wnd.m_onMessage = [&](const CRecorderWindow::Entry&) {
    if (std::this_thread::get_id() != uiThread) bAllOnUi = false;
  };
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(PostMessage(wnd.GetHandle(), WM_USER + 5, static_cast<WPARAM>(i), -i,
                              std::make_unique<CPayload<std::string>>("line " + std::to_string(i))));
  });
  worker.join();
  EXPECT_EQ(wnd.Count(WM_USER + 5), 0u) << "nothing runs before the window thread pumps";
  ASSERT_TRUE(m_ui->PumpUntil([&] { return wnd.Count(WM_USER + 5) == 100; }, kGuard));
  auto entries = wnd.Entries();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(entries[i].wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(entries[i].lParam, -i);
    auto* pText = dynamic_cast<CPayload<std::string>*>(entries[i].payload.get());
    // Stops before the dereference below if the payload was lost or arrived as another type.
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->Get(), "line " + std::to_string(i));
  }
  EXPECT_TRUE(bAllOnUi);
}

TEST_F(WindowTest, HandlesAreNeverReused) {
  HWND hFirst;
  {
    CRecorderWindow wnd;
    hFirst = wnd.GetHandle();
    EXPECT_NE(hFirst, 0u);
    EXPECT_TRUE(IsWindow(hFirst));
  }
  // Created after the first window is gone, which is when a reused handle would show. The old
  // handle must stay dead even while this window lives.
  CRecorderWindow second;
  EXPECT_NE(second.GetHandle(), hFirst);
  EXPECT_FALSE(IsWindow(hFirst));
}

TEST_F(WindowTest, CallOnUiThreadFromAWorkerRunsOnTheWindowThread) {
  const auto uiThread = std::this_thread::get_id();
  std::atomic<bool> bRanOnUi{false};
  std::atomic<bool> bResult{false};
  std::atomic<bool> bReturned{false};
  std::thread worker([&] {
    bResult = CallOnUiThread([&] { bRanOnUi = std::this_thread::get_id() == uiThread; });
    // Set after bResult, so once the pump loop sees it the result is already stored.
    bReturned = true;
  });
  // Pumping has to come before the join: the worker is blocked in its call until this thread runs
  // it, and joining first would leave each waiting for the other.
  ASSERT_TRUE(m_ui->PumpUntil([&] { return bReturned.load(); }, kGuard));
  worker.join();
  EXPECT_TRUE(bResult);
  EXPECT_TRUE(bRanOnUi);

  // On the window thread itself it runs in place.
  bool bInPlace = false;
  // Nothing pumps here, so a call that was queued and waited for would block this thread on
  // itself.
  EXPECT_TRUE(CallOnUiThread([&] { bInPlace = true; }));
  EXPECT_TRUE(bInPlace);
}

TEST_F(WindowTest, CallOnUiThreadGivesUpWhenTheProgramCloses) {
  std::atomic<bool> bRan{false};
  // Starts at -1 so that a call that returned false (0) differs from one that never stored a
  // result.
  std::atomic<int> nResult{-1};
  CEvent waiting(false, true);
  std::thread worker([&] {
    // Signalled just before the call, so closing may come shortly before the call or while it
    // waits; both must end in false.
    waiting.SetEvent();
    nResult = CallOnUiThread([&] { bRan = true; }) ? 1 : 0;
  });
  ASSERT_TRUE(waiting.Wait(kGuard));
  m_ui->SetClosing(true);  // the window thread never pumps
  worker.join();
  EXPECT_EQ(nResult.load(), 0);
  m_ui->Pump();  // the abandoned call must not run afterwards
  EXPECT_FALSE(bRan);
}

TEST_F(WindowTest, MessageBoxesAreAnsweredAndRecorded) {
  struct Case {
    unsigned nStyle;
    int nExpected;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNOCANCEL | MB_ICONWARNING, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_ICONERROR, IDABORT},
  };
  // With no handler the answer is the affirmative or first button of the style, and icon bits make
  // no difference: MB_YESNOCANCEL with a warning icon still gives IDYES.
  for (const Case& c : cases) EXPECT_EQ(MessageBox("default", c.nStyle), c.nExpected) << c.nStyle;

  // A handler answers on the calling thread, workers included.
  m_ui->SetMessageBoxHandler([](const std::string& strText, unsigned nStyle) {
    // The mask drops the icon bits; without it MB_YESNO | MB_ICONQUESTION would not equal MB_YESNO
    // and the answer would be IDCANCEL. IDNO differs from the default IDYES, which shows that the
    // handler answered.
    return (nStyle & MB_TYPEMASK) == MB_YESNO && strText == "Overwrite?" ? IDNO : IDCANCEL;
  });
  int nAnswer = 0;
  std::thread worker([&] { nAnswer = MessageBox("Overwrite?", MB_YESNO | MB_ICONQUESTION); });
  worker.join();
  EXPECT_EQ(nAnswer, IDNO);
  auto texts = m_ui->MessageBoxTexts();
  // The six default answers are recorded as well as the one from the handler, seven in all.
  ASSERT_EQ(texts.size(), std::size(cases) + 1);
  EXPECT_EQ(texts.back(), "Overwrite?");
}

TEST_F(WindowTest, DialogsAreCancelledUnlessAHandlerFillsThem) {
  CDialogRequest request{"Login Proxy Server", {{"user", ""}}};
  EXPECT_EQ(Ui().RunDialog(request), IDCANCEL);
  // The handler gets the caller's request by reference, so the field it fills in is visible to the
  // caller afterwards.
  m_ui->SetDialogHandler([](CDialogRequest& r) {
    if (r.strDialog != "Login Proxy Server") return IDCANCEL;
    r.fields["user"] = "proxyuser";
    return IDOK;
  });
  EXPECT_EQ(Ui().RunDialog(request), IDOK);
  EXPECT_EQ(request.fields["user"], "proxyuser");

  Ui().ShellOpen("/home/u/readme.txt");
  EXPECT_EQ(m_ui->ShellOpened(), std::vector<std::string>{"/home/u/readme.txt"});
}

TEST(ShellOpen, HandsTheArgumentToXdgOpenAsOneEntryWithoutAShell) {
  // A stand-in xdg-open first on PATH records what it was given.
  char dirTemplate[] = "/tmp/plat-shell-XXXXXX";
  // mkdtemp writes the chosen name over the X's, hence a writable array and not a string literal.
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string strDir = dirTemplate;
  const std::string strOut = strDir + "/args";
  {
    std::ofstream script(strDir + "/xdg-open");
    // The script writes the argument count and first argument to a .part file and then renames it,
    // so once the final name exists the record is complete.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << strOut << ".part\"\nmv \"" << strOut << ".part\" \""
           << strOut << "\"\n";
  }
  ::chmod((strDir + "/xdg-open").c_str(), 0755);
  const char* pOldPath = std::getenv("PATH");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string strOldPath = pOldPath ? pOldPath : "";
  ::setenv("PATH", (strDir + ":" + strOldPath).c_str(), 1);

  // Overrides only the other calls, so the ShellOpen that runs is the one inherited from
  // CUiBackend.
  class CPlainBackend : public CUiBackend {
   public:
    void Post(std::function<void()> fn) override { fn(); }
    bool IsUiThread() const override { return true; }
    int MessageBox(const std::string&, unsigned) override { return IDOK; }
    int RunDialog(CDialogRequest&) override { return IDCANCEL; }
  } backend;
  // Holds blanks, both kinds of quote, a semicolon and $(): a shell reading it would split or
  // expand it and could create the pwned file looked for below.
  const std::string strArg = "/home/u/My Files/a'b\"; touch " + strDir + "/pwned $(id)";
  backend.ShellOpen(strArg);
  ::setenv("PATH", strOldPath.c_str(), 1);

  // The opener runs detached: wait (bounded) for its record.
  CEvent never;
  // Nothing sets this event, so each Wait merely passes the time: at most 200 times 50 ms, or 10
  // seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(strOut); ++i) never.Wait(50ms);
  std::ifstream in(strOut);
  std::string strCount, strGot;
  std::getline(in, strCount);
  std::getline(in, strGot);
  EXPECT_EQ(strCount, "1");
  EXPECT_EQ(strGot, strArg);
  EXPECT_FALSE(std::filesystem::exists(strDir + "/pwned"));
  std::filesystem::remove_all(strDir);
}

TEST(ShellOpen, WithoutXdgOpenSaysWhyInsteadOfDoingNothing) {
  char dirTemplate[] = "/tmp/plat-noopen-XXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const char* pOldPath = std::getenv("PATH");
  const std::string strOldPath = pOldPath ? pOldPath : "";
  ::setenv("PATH", dirTemplate, 1);  // a folder with no opener in it

  class CRecordingBackend : public CUiBackend {
   public:
    void Post(std::function<void()> fn) override { fn(); }
    bool IsUiThread() const override { return true; }
    // Keeps the text and style instead of showing a box, so the test can check what the user would
    // have been told.
    int MessageBox(const std::string& strText, unsigned nStyle) override {
      m_messages.push_back(strText);
      m_nStyle = nStyle;
      return IDOK;
    }
    int RunDialog(CDialogRequest&) override { return IDCANCEL; }
    std::vector<std::string> m_messages;
    unsigned m_nStyle = 0;
  } backend;
  backend.ShellOpen("/home/u/readme.txt");
  backend.ShellOpen("");  // nothing to open: nothing to say
  ::setenv("PATH", strOldPath.c_str(), 1);
  std::filesystem::remove_all(dirTemplate);

  // Exactly one message: the first call reports the missing opener, the empty path adds none.
  ASSERT_EQ(backend.m_messages.size(), 1u);
  EXPECT_EQ(backend.m_messages[0],
            "Brisendal cannot open \"/home/u/readme.txt\": the desktop's opener, xdg-open, is not "
            "installed (Debian package xdg-utils).");
  // Clears the button bits so that only the icon is compared.
  EXPECT_EQ(backend.m_nStyle & ~MB_TYPEMASK, MB_ICONWARNING);
}
