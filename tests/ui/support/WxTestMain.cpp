// The one main of the GoogleTest window tests: a wx application without a
// main loop of its own (each test runs the loops it needs), the wx backend
// of the platform layer (its message boxes derive from wx's generic one: a
// test can find and answer them), wx's log on stderr and a failed wx assertion failing
// the running test (instead of a dialog nobody answers), GTK's settings in
// memory (there is no session bus to keep them), drive C: and the home
// folder of the run in the build tree, and a watchdog that ends a run that
// hangs.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/wx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Window.h"
#include "platform/wx/WxBackend.h"
#include "tests/ui/support/UiTest.h"

namespace {

class CUiTestApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                    << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
    });
    // The tests' windows stay when the last of them closes.
    SetExitOnFrameDelete(false);
    auto backend = std::make_shared<plat::CWxBackend>();
    plat::SetUiBackend(backend);
    m_pBackend = backend;
    return true;
  }
  int OnExit() override {
    // Nothing waits for the window thread any more.
    if (m_pBackend) m_pBackend->SetClosing(true);
    return wxApp::OnExit();
  }

 private:
  std::shared_ptr<plat::CWxBackend> m_pBackend;
};

constexpr int kWatchdogSeconds = 250;

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CUiTestApp);

int main(int argc, char** argv) {
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // Drive C: of the tests (the home folder otherwise), which they fill,
  // $HOME and the XDG folders are this run's own, in the build tree.
  uitest::MakeRunFolder(argv[0]);

  static std::atomic<bool> s_bDone{false};
  std::thread([] {
    for (int i = 0; i < kWatchdogSeconds * 10 && !s_bDone; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (s_bDone) return;
    std::fprintf(stderr, "FAILED: watchdog (%d s) expired\n", kWatchdogSeconds);
    // Where every thread stood, to find what the run waited for (when a
    // debugger is there to tell).
    const std::string strStacks = "command -v gdb >/dev/null && gdb -p " + std::to_string(::getpid()) +
                                  " -batch -nx -ex 'thread apply all bt' </dev/null >&2 2>/dev/null";
    if (std::system(strStacks.c_str()) != 0) std::fprintf(stderr, "(no stacks: gdb is not there)\n");
    std::_Exit(3);
  }).detach();
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "the window system could not be started (no display?)\n");
    return 2;
  }
  if (!wxTheApp->CallOnInit()) return 2;
  const int rc = RUN_ALL_TESTS();
  std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  for (wxWindow* pWin : windows) pWin->Destroy();
  wxTheApp->ProcessIdle();
  s_bDone = true;
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
