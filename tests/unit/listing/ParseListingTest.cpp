// The session's ParseListing on a real session object whose thread idles
// (its manager has no thread; its events go to a status bar model):
// which folder the content is made for, the status bar slot, the thread
// priority, unsupported server types and stop requests; and the paths of a
// site's items written with its host label.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "actions/FTPAction.h"
#include "actions/FTPEngineConfig.h"
#include "actions/FTPManager.h"
#include "app/FTPPostedEvents.h"
#include "app/shared/FTPStatusBar.h"
#include "platform/Headless.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPListingParser.h"
#include "session/FTPRemoteManager.h"

namespace {

// Calls ParseListing directly from the test's thread. Most tests hang an explore action, whose
// memory file holds this listing, on a fresh session; ParseListing takes the action from
// m_pCurAction and leaves its result in m_pDestination, or returns false and leaves that null. The
// listing gives one file and two folders, as the link bin counts as a folder. Session and status
// bar are made anew for each test, while the message box backend is shared by the suite.
const char kListing[] =
    "total 3\r\n"
    "drwxr-xr-x 2 ftp ftp 4096 Jan 12 2001 sub\r\n"
    "-rw-r--r-- 1 ftp ftp 5368709120 Jan 12 2001 big.iso\r\n"
    "lrwxrwxrwx 1 ftp ftp 3 Jan 12 2001 bin -> usr\r\n";

class ParseListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pBackend = std::make_shared<plat::CHeadlessBackend>();
    plat::SetUiBackend(s_pBackend);
  }

  void SetUp() override {
    m_events.m_pStatusBar = &m_bar;
    m_bar.BeginSlots("site", "");
    m_pOwned = std::make_unique<CFTPRemoteManager>(&m_manager, CFTPManager::NewSiteHandle());
    m_pSession = m_pOwned.get();
    m_hSite = m_pSession->GetSite();
    m_pSession->SetFoldersForTest("/home/user", std::nullopt);
  }

  void TearDown() override {
    m_pSession->SetCurActionForTest(nullptr);
    m_pAction.reset();
    m_pSession->PostThreadMessage(CFTPConstants::WM_SESSION_QUIT);
    // Its owner deletes a session once its thread has ended.
    if (m_pSession->WaitForEnd(std::chrono::seconds(30))) {
      m_pOwned.reset();
    } else {
      ADD_FAILURE() << "the session's thread did not end";
      (void)m_pOwned.release();
    }
  }

  // An explore action that has received kListing, running on the session.
  CFTPActionDir& StartExplore(const CFTPFile* pFolder) {
    m_pAction = std::make_unique<CFTPActionDir>(1, nullptr, pFolder, false, true);
    m_pAction->m_pFile = std::make_unique<plat::CMemFile>();
    m_pAction->m_pFile->Write(kListing, sizeof kListing - 1);
    m_pSession->SetCurActionForTest(m_pAction.get());
    return *m_pAction;
  }

  static std::shared_ptr<plat::CHeadlessBackend> s_pBackend;
  CFTPStatusBar m_bar;
  CFTPPostedEvents m_events;
  CFTPEngineConfig m_config;
  CFTPManager m_manager{&CFTPRemoteManager::Create, m_events, m_config};
  std::unique_ptr<CFTPRemoteManager> m_pOwned;
  CFTPRemoteManager* m_pSession = nullptr;
  CFTPSiteHandle m_hSite;
  std::unique_ptr<CFTPActionDir> m_pAction;
};

std::shared_ptr<plat::CHeadlessBackend> ParseListingTest::s_pBackend;

TEST_F(ParseListingTest, ContentOfTheActionsFolder) {
  m_pSession->SetFoldersForTest("/home/user", "pub/docs");
  const CFTPFile folder("pub", m_hSite, false);
  CFTPActionDir& action = StartExplore(&folder);
  m_bar.SetSlotBytes(1, 777, false);
  m_bar.SetSlotPercent(1, 50, false);

  ASSERT_TRUE(m_pSession->ParseListing());
  ASSERT_NE(action.m_pDestination, nullptr);
  const CFTPFolderContent& content = *action.m_pDestination;
  EXPECT_EQ(content.m_pFolder->GetPath(), "pub");
  ASSERT_EQ(content.GetFiles().GetSize(), 1u);
  ASSERT_EQ(content.GetFolders().GetSize(), 2u);
  EXPECT_EQ(content.GetFiles()[0]->GetPath(), "pub/big.iso");
  EXPECT_EQ(content.GetFiles()[0]->m_nSize, 5368709120ULL);
  EXPECT_EQ(content.GetFiles()[0]->m_hSite, m_hSite);
  EXPECT_EQ(content.GetFolders()[1]->m_strLinkTarget, "/home/user/pub/docs/usr");

  EXPECT_EQ(m_bar.m_strSlotText[0], "Parse folder content");
  EXPECT_EQ(m_bar.m_nSlotBytes[0], 0u);
  EXPECT_EQ(m_bar.m_nSlotPercent[0], -1);
  EXPECT_EQ(m_pSession->GetThreadPriority(), plat::ThreadPriority::Normal);
}

TEST_F(ParseListingTest, WithoutAFolderTheWorkingFolderIsListed) {
  m_pSession->SetFoldersForTest("/home/user", "pub/docs");
  CFTPActionDir& action = StartExplore(nullptr);
  ASSERT_TRUE(m_pSession->ParseListing());
  ASSERT_NE(action.m_pDestination, nullptr);
  EXPECT_EQ(action.m_pDestination->m_pFolder->GetPath(), "pub/docs");
  EXPECT_EQ(action.m_pDestination->GetFiles()[0]->GetPath(), "pub/docs/big.iso");
}

TEST_F(ParseListingTest, WithoutAnyFolderTheLoginFolderIsListed) {
  CFTPActionDir& action = StartExplore(nullptr);
  ASSERT_TRUE(m_pSession->ParseListing());
  ASSERT_NE(action.m_pDestination, nullptr);
  EXPECT_EQ(action.m_pDestination->m_pFolder->GetPath(), "");
  EXPECT_EQ(action.m_pDestination->m_pFolder->m_hSite, m_hSite);
  EXPECT_EQ(action.m_pDestination->GetFiles()[0]->GetPath(), "big.iso");
  EXPECT_EQ(action.m_pDestination->GetFolders()[1]->m_strLinkTarget, "/home/user/usr");
}

TEST_F(ParseListingTest, UnsupportedServerShowsTheMessageAndMakesNoContent) {
  const size_t nBefore = s_pBackend->MessageBoxTexts().size();
  m_pSession->SetServerTypeForTest(CFTPConstants::SERVER_VMCMS);
  const CFTPFile folder("pub", m_hSite, false);
  CFTPActionDir& action = StartExplore(&folder);
  EXPECT_FALSE(m_pSession->ParseListing());
  EXPECT_EQ(action.m_pDestination, nullptr);
  const auto texts = s_pBackend->MessageBoxTexts();
  ASSERT_EQ(texts.size(), nBefore + 1);
  EXPECT_EQ(texts.back(), CFTPListingParser::UnsupportedMessage(6));
  EXPECT_EQ(texts.back().rfind("Unsupported Server ID 006 !!\n", 0), 0u);
}

TEST_F(ParseListingTest, NothingIsParsedWhenStoppingOrWithoutExplore) {
  const CFTPFile folder("pub", m_hSite, false);
  struct Row { const char* label; bool bCancel; bool bStop; bool bNoAction; };
  const Row rows[] = {
      {"action cancelled", true, false, false},
      {"session stopping", false, true, false},
      {"no running action", false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CFTPActionDir& action = StartExplore(&folder);
    action.m_bCancelled = row.bCancel;
    m_pSession->SetStopRequestedForTest(row.bStop);
    if (row.bNoAction) m_pSession->SetCurActionForTest(nullptr);
    EXPECT_FALSE(m_pSession->ParseListing());
    EXPECT_EQ(action.m_pDestination, nullptr);
    m_pSession->SetStopRequestedForTest(false);
  }
}

// A failure text names a remote item with its site's host label, " : "
// and the path; the label stays once the connection has closed (the text
// of a copy between two sites may name the items of a site that has lost
// its connection); without a label the path stands alone, and an empty
// path gives the short form.
TEST_F(ParseListingTest, FailureTextsNameTheItemsSite) {
  const CFTPFile login("", m_hSite, false);
  const CFTPFile pub(&login, "pub", m_hSite, false);
  const CFTPFile readme(&pub, "readme.txt", m_hSite, true);
  auto text = [this](const CFTPFile& item) {
    std::string strText;
    CFTPActionDel(1, nullptr, &item, false, true, false).GetFailureText(strText, m_pSession);
    return strText;
  };
  EXPECT_EQ(text(readme), "Failed to delete\npub/readme.txt\n") << "never connected: no label";
  m_pSession->GetCtrlSocket()->m_strHost = "ftp.example.net";
  EXPECT_EQ(text(readme), "Failed to delete\nftp.example.net : pub/readme.txt\n");
  EXPECT_EQ(text(pub), "Failed to delete\nftp.example.net : pub\n");
  EXPECT_EQ(text(login), "Failed to delete!\n");
  m_pSession->GetCtrlSocket()->Close();
  EXPECT_EQ(m_pSession->GetHostLabel(), "");
  EXPECT_EQ(text(readme), "Failed to delete\nftp.example.net : pub/readme.txt\n") << "after the close";
  EXPECT_EQ(readme.GetPath(), "pub/readme.txt");
}

}  // namespace
