// A connect of a site whose password is empty asks for the login in the
// "Login FTP Site" dialog, in the running program against pyftpdlib on
// loopback: OK connects with what was typed and leaves the site in the
// profile as it was; Cancel sends nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
#include "profile/ui/FTPSiteDlg.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/support/RealFtpServer.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;
using uitest::CUser;
using D = CFTPSiteDlg;

namespace {

// Serves as the site's name in the profile and as its path in the folder tree, where "/pub" is
// added for the remote folder.
constexpr const char* kSite = "No Password";

TEST(ConnectLogin, AnEmptyPasswordIsAskedForThisConnectOnly) {
  const std::string strDir = shelltest::TempFolder("ConnectLogin");
  // The subfolder gives the server's listing something to show: its node in the tree proves that a
  // listing arrived and not just a login.
  const fs::path root = fs::path(strDir) / "root";
  fs::create_directories(root / "pub");
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, root.string(), strDir + "/py");
  ASSERT_TRUE(server.Start());
  const std::string strProfile = strDir + "/Brisendal.dat";
  shelltest::WriteProfile(strProfile, [&](CFTPProfile& profile) {
    // The port is known only from the started server, so the profile is written after Start. The
    // empty string after "user" is the password that makes the connect ask.
    profile.AddSite(std::make_unique<CFTPSite>(kSite, "127.0.0.1", false, "user", "", "", server.Port(), ""));
  });
  shelltest::CAppRun run;
  ASSERT_TRUE(run.Start(strProfile));
  CFTPFolderView* pTree = run.Frame()->GetFolderView();
  ASSERT_TRUE(shelltest::FocusWindow(pTree->GetTree()));
  ASSERT_TRUE(pTree->SelectPath(kSite));
  const auto idle = [] { return TheAppState().m_busy.IsIdle(); };

  // Cancel goes first, while the site is still unexplored. After a successful connect, IsExplored
  // could no longer show that Cancel did nothing.
  for (bool bOK : {false, true}) {
    SCOPED_TRACE(bOK ? "OK" : "Cancel");
    ASSERT_TRUE(shelltest::FocusWindow(pTree->GetTree()));
    bool bAsked = false;
    CUser user;
    // The steps are only lined up here; Play below runs them around the key press that opens the
    // dialog.
    user.WaitForModal<D>("Login FTP Site")
        .Do("look", [&] {
          bAsked = true;
          D* pDlg = uitest::TopModalOf<D>();
          EXPECT_EQ(pDlg->GetTitle(), "Login FTP Site");
          EXPECT_EQ(dlgtest::Text(pDlg, D::IDC_USERID), "user");
          // The user name is already filled in, so the focus must be in the password box. The next
          // step types without clicking anywhere.
          EXPECT_EQ(wxWindow::FindFocus(), dlgtest::Box(pDlg, D::IDC_PASSWORD));
        })
        .Do("type the password", [] { uitest::TypeText("secret"); })
        .WaitFor("OK on", [] { return uitest::TopModalOf<D>()->GetOK()->IsEnabled(); })
        .Do("leave", [bOK] { uitest::PressKey(bOK ? WXK_RETURN : WXK_ESCAPE); });
    ASSERT_TRUE(user.Play([&] {
      uitest::PressKey(WXK_RETURN);  // Connect/Explore of the selected site
      // bAsked is needed in the condition: before the dialog opens there is no modal window
      // either, so the second half alone would end the wait at once.
      uitest::WaitUntil([&] { return bAsked && !uitest::TopModal(); }, 15000);
    }));
    const CFTPVI* pItem = pTree->GetItem(pTree->FindNodeByPath(kSite));
    ASSERT_NE(pItem, nullptr);
    if (bOK) {
      // Idle alone is also true before the connect begins, so the wait asks for an explored site
      // as well.
      ASSERT_TRUE(uitest::WaitUntil([&] { return idle() && pItem->IsExplored(); }, 15000))
          << "the connect with the typed password logs in";
      EXPECT_TRUE(pTree->FindNodeByPath(std::string(kSite) + "/pub").IsOk());
    } else {
      // Time for a connect started by mistake to show itself; a look straight after Escape could
      // find the program idle too early.
      uitest::Settle(300);
      EXPECT_TRUE(idle()) << "Cancel sends no connect";
      EXPECT_FALSE(pItem->IsExplored());
    }
    // Looked up in the running program's profile after both rounds, so a password stored by OK
    // would be found even before any save.
    const CFTPSite* pSite = run.App().m_pProfile->FindSite(kSite);
    ASSERT_NE(pSite, nullptr);
    EXPECT_EQ(pSite->m_strPassword, "") << "the typed password is not stored in the site";
  }
  EXPECT_TRUE(run.CloseAndExit());
}

}  // namespace
