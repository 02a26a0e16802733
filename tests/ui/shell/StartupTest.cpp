// Start-up and shutdown of the program in their order: a missing profile,
// a first start with a new profile, the splash, the profile saved at exit
// (also after Retry), and the files opened for viewing deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/FTPAppState.h"
#include "app/ui/FTPSplashWnd.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace fs = std::filesystem;

namespace {

bool AnyMainFrame() {
  for (wxWindow* pWin : wxTopLevelWindows)
    if (dynamic_cast<CMainFrame*>(pWin)) return true;
  return false;
}

TEST(StartupTest, AMissingProfileShowsOnlyItsMessageAndWritesNothing) {
  const std::string strDir = shelltest::TempFolder("missing");
  const std::string strPath = strDir + "/none.dat";
  std::string strShown;
  bool bFrameMeanwhile = true;
  shelltest::CAppRun run;
  const bool bStarted = run.Start({strPath}, [&](wxDialog* pDialog) {
    strShown = shelltest::MessageOf(pDialog);
    bFrameMeanwhile = AnyMainFrame();
    shelltest::Screenshot(pDialog, "startup-missing-profile");
    pDialog->EndModal(wxID_OK);
  });
  EXPECT_FALSE(bStarted);
  EXPECT_EQ(strShown, "Cannot find the following profile!\n" + strPath);
  EXPECT_FALSE(bFrameMeanwhile) << "no window but the message";
  EXPECT_FALSE(AnyMainFrame());
  EXPECT_FALSE(fs::exists(strPath));
  EXPECT_TRUE(fs::is_empty(strDir)) << "nothing is written";
}

}  // namespace
