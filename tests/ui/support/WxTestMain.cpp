// The main of the GoogleTest window tests: a wx application without a
// main loop of its own (each test runs the loops it needs), the wx backend
// of the platform layer with wx's generic message boxes (a test can find
// and answer them), and a watchdog that ends a run that hangs.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/Window.h"
#include "platform/wx/WxBackend.h"

namespace {

class CUiTestApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    auto backend = std::make_shared<plat::CWxBackend>();
    backend->SetGenericMessageDialogs(true);
    plat::SetUiBackend(backend);
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CUiTestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  static std::atomic<bool> s_bDone{false};
  std::thread([] {
    for (int i = 0; i < 1000 && !s_bDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (s_bDone) return;
    std::fprintf(stderr, "FAILED: watchdog (100 s) expired\n");
    std::_Exit(3);
  }).detach();
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "the window system could not be started (no display?)\n");
    return 2;
  }
  if (!wxTheApp->CallOnInit()) return 2;
  const int rc = RUN_ALL_TESTS();
  for (wxWindow* pWin : wxTopLevelWindows) pWin->Destroy();
  wxTheApp->ProcessIdle();
  s_bDone = true;
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
