// The main of every GoogleTest window-test program: starts wx on the display
// (Xvfb under scripts/with-xvfb.sh), installs the wx backend of the platform
// layer, runs the tests on the window thread, and ends wx.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/ui/support/WxTest.h"

namespace {

class CUiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

std::shared_ptr<plat::CWxBackend> g_pBackend;

}  // namespace

namespace uitest {
plat::CWxBackend& Backend() { return *g_pBackend; }
}  // namespace uitest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();

  // Drive C: of the tests is a folder of the build tree (the home folder
  // otherwise); the tests fill it.
  const std::string strDriveC = std::string(BRISENDAL_BINARY_DIR) + "/uitest-tmp/drive-c";
  std::filesystem::create_directories(strDriveC);
  ::setenv("BRISENDAL_DRIVES", ("C=" + strDriveC).c_str(), 1);

  wxApp::SetInstance(new CUiTestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wx could not start (no display?)\n");
    return 2;
  }
  // wx's own complaints go to stderr, where the test output shows them,
  // instead of a message box that nobody answers.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();  // screenshots are saved as PNG
  // The tests' windows stay when the last of them closes.
  wxTheApp->SetExitOnFrameDelete(false);
  g_pBackend = std::make_shared<plat::CWxBackend>();
  g_pBackend->SetGenericMessageDialogs(true);  // boxes a test can find and answer
  plat::SetUiBackend(g_pBackend);

  const int rc = RUN_ALL_TESTS();

  std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  for (wxWindow* pWin : windows) pWin->Destroy();
  uitest::Settle(50);  // the destroyed windows are deleted by the event loop
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
