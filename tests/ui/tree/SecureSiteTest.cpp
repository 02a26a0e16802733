// A site on FTP over TLS in the running program: its node in the tree
// carries the padlock while it is connected, and the status bar shows the
// padlock beside its slot while its requests run; a plain site shows
// neither. vsftpd on loopback, with explicit TLS required on a self-signed
// certificate that the test trusts through the trust file beside the
// profile, and plain vsftpd beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/FTPManager.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/FTPStatusBarWnd.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPTrustStore.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/support/RealFtpServer.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;

namespace {

constexpr const char* kSecureSite = "Loopback Secure";
constexpr const char* kPlainSite = "Loopback Plain";
constexpr int kSiteImage = 15;  // site, explored
constexpr int kRemoteMs = 20000;

class SecureSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_root = fs::path(m_strDir) / "root";
    for (const char* pszFolder : {"inside", "releases", "website"}) fs::create_directories(m_root / pszFolder);
    // A few files of some sizes: the screenshot shows a site as it looks.
    shelltest::WriteFile((m_root / "notes.txt").string(), "notes");
    shelltest::WriteFile((m_root / "README.txt").string(), std::string(1834, 'r'));
    shelltest::WriteFile((m_root / "brisendal-0.1.tar.gz").string(), std::string(48213, 'z'));
    shelltest::WriteFile((m_root / "changes.html").string(), std::string(7260, 'h'));
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }
  int NodeImage(const std::string& strPath) { return m_pTree->GetTree()->GetItemImage(Node(strPath)); }
  void Connect(const std::string& strSite) {
    m_pTree->GetTree()->SelectItem(Node(strSite));
    ASSERT_TRUE(uitest::WaitUntil(
        [&] {
          const CFTPVI* pItem = m_pTree->GetItem(Node(strSite));
          return TheAppState().m_busy.IsIdle() && pItem && pItem->IsExplored() &&
                 pItem->GetOverlay() == 0 && !m_pTree->IsSelectionPending();
        },
        kRemoteMs))
        << strSite;
  }

  std::string m_strDir;
  fs::path m_root;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
};

TEST_F(SecureSiteTest, TheTreeAndTheStatusBarShowThePadlockOfAnEncryptedSiteOnly) {
  CRealFtpServer secure(CRealFtpServer::EKind::VsftpdTls, m_root.string(), m_strDir + "/tls");
  ASSERT_TRUE(secure.Start());
  ASSERT_FALSE(secure.Fingerprint().empty());
  CRealFtpServer plain(CRealFtpServer::EKind::Vsftpd, m_root.string(), m_strDir + "/plain");
  ASSERT_TRUE(plain.Start());

  const std::string strProfile = m_strDir + "/Brisendal.dat";
  shelltest::WriteProfile(strProfile, [&](CFTPProfile& profile) {
    profile.m_bAutoExplore = true;
    profile.AddSite(std::make_unique<CFTPSite>(kSecureSite, "ftpes://127.0.0.1", false, "", secure.Port(), ""));
    profile.AddSite(std::make_unique<CFTPSite>(kPlainSite, "ftp://127.0.0.1", false, "", plain.Port(), ""));
  });
  // The certificate was trusted always before: no question comes up.
  CFTPTrustStore store;
  ASSERT_TRUE(store.Set(CFTPTrustStore::KeyOf("127.0.0.1", secure.Port()), secure.Fingerprint()));
  std::string strError;
  ASSERT_TRUE(store.Save(CFTPTrustStore::PathBeside(strProfile), strError)) << strError;

  ASSERT_TRUE(m_run.Start(strProfile));
  m_pTree = m_run.Frame()->GetFolderView();
  CFTPStatusBarWnd* pBar = m_run.Frame()->GetStatusBarWnd();
  ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));

  Connect(kPlainSite);
  EXPECT_EQ(NodeImage(kPlainSite), res::ui::ItemImageIndex(kSiteImage, 0)) << "a plain site has no padlock";
  EXPECT_EQ(pBar->GetLockShownCount(), 0);
  EXPECT_EQ(pBar->GetSecureMarkCount(), 0);
  CFTPManager& manager = *m_run.App().m_pManager;
  const CFTPSiteHandle hPlain = m_pTree->GetSiteHandle(Node(kPlainSite));
  ASSERT_TRUE(hPlain);
  EXPECT_FALSE(manager.IsEncrypted(hPlain));

  Connect(kSecureSite);
  const CFTPSiteHandle hSecure = m_pTree->GetSiteHandle(Node(kSecureSite));
  ASSERT_TRUE(hSecure);
  EXPECT_TRUE(manager.IsEncrypted(hSecure));
  EXPECT_EQ(NodeImage(kSecureSite), res::ui::ItemImageIndex(kSiteImage, res::ui::kOverlaySecure));
  EXPECT_EQ(NodeImage(kPlainSite), res::ui::ItemImageIndex(kSiteImage, 0));
  EXPECT_GT(pBar->GetSecureMarkCount(), 0) << "the slot of the secure site's connect was marked encrypted";
  EXPECT_FALSE(pBar->GetSlotLock(1)->IsShown()) << "the bar is back at Ready";
  m_pTree->GetTree()->Expand(Node(kSecureSite));
  uitest::Screenshot(m_run.Frame(), "tree-secure-site");

  // A folder below the site explores over the encrypted session; the
  // bar's slot shows the padlock again, and the site keeps it.
  const int nMarked = pBar->GetSecureMarkCount();
  const std::string strInside = std::string(kSecureSite) + "/inside";
  Connect(strInside);
  EXPECT_GT(pBar->GetSecureMarkCount(), nMarked);

  // On the screen: while a slot of the encrypted session stands, its
  // padlock shows beside it; with the slots gone, it goes.
  pBar->BeginSlots(kSecureSite, "");
  pBar->SetSlotSites(hSecure, manager.IsEncrypted(hSecure), CFTPSiteHandle(), false);
  EXPECT_TRUE(uitest::WaitUntil([&] { return pBar->GetSlotLock(1)->IsShown(); }));
  EXPECT_FALSE(pBar->GetSlotLock(2)->IsShown());
  uitest::Screenshot(m_run.Frame(), "ui-statusbar-secure-slot-connected");
  pBar->ResetSlots();
  EXPECT_TRUE(uitest::WaitUntil([&] { return !pBar->GetSlotLock(1)->IsShown(); }));
  EXPECT_EQ(NodeImage(kSecureSite), res::ui::ItemImageIndex(kSiteImage, res::ui::kOverlaySecure));

  // The padlock goes with the session: Disconnect, answered Yes.
  m_pTree->GetTree()->SelectItem(Node(kSecureSite));
  ASSERT_TRUE(uitest::WaitUntil([&] { return !m_pTree->IsSelectionPending(); }));
  ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) { pDialog->EndModal(wxID_YES); }});
    shelltest::Press('D', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_FALSE(m_pTree->GetSiteHandle(Node(kSecureSite)));
  EXPECT_EQ(NodeImage(kSecureSite), res::ui::ItemImageIndex(16, 0)) << "a site that is not connected";
}

}  // namespace
