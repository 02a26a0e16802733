// The main frame: menus, toolbar, keys, enabled rules, panes and splitters.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/FTPAppState.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPSplitter.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "log/ui/FTPLogView.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/WxTest.h"

namespace fs = std::filesystem;

namespace {

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = uitest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strProfile = m_strDir + "/Brisendal.dat";
    uitest::WriteProfile(m_strProfile);
    ASSERT_TRUE(m_run.Start(m_strProfile));
    m_pFrame = m_run.Frame();
    ASSERT_NE(m_pFrame, nullptr);
  }
  void TearDown() override {
    TheAppState().m_nCurrentOperation = CFTPConstants::OP_IDLE;
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  std::string m_strDir, m_strProfile;
  uitest::CAppRun m_run;
  CMainFrame* m_pFrame = nullptr;
};

TEST_F(MainFrameTest, Screenshot) {
  uitest::Screenshot(m_pFrame, "main-window");
}

}  // namespace
