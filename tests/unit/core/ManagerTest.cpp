// The manager's request rules: ids, refusals that leave no trace, the new
// name of a rename, destinations and directions of copies, the two slots of
// a copy between two sites, who deletes the caller data, requests going to
// the session of their items' site, and sites that have ended.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/SessionFixture.h"
#include "app/shared/FTPCallerData.h"

namespace {

class CWatchedCallerData : public CFTPActionCallerDataRen {
 public:
  explicit CWatchedCallerData(std::atomic<int>* pDestroyed) : m_pDestroyed(pDestroyed) {}
  ~CWatchedCallerData() override { ++*m_pDestroyed; }
  std::atomic<int>* m_pDestroyed;
};

class CWatchedDirData : public CFTPActionCallerDataDir {
 public:
  explicit CWatchedDirData(std::atomic<int>* pDestroyed) : CFTPActionCallerDataDir(5), m_pDestroyed(pDestroyed) {}
  ~CWatchedDirData() override { ++*m_pDestroyed; }
  std::atomic<int>* m_pDestroyed;
};

class ManagerTest : public SessionTest {
 protected:
  // Connects a site at the server and ends it again; returns once its
  // session's thread has ended (the manager deletes the session at the
  // next connect or request end).
  CFTPSiteHandle EndedSite(CLoopbackFtpServer& server) {
    if (Connect(server.Port()) == 0 || !WaitRequestEnd() || !m_pSession) return CFTPSiteHandle();
    const CFTPSiteHandle hSite = m_hSite;
    const auto ended = m_pSession->GetEndState();
    if (!m_pManager->RemoveSession(hSite)) return CFTPSiteHandle();
    if (!plat::CWinThread::WaitForEnd(ended, kGuard)) return CFTPSiteHandle();
    return hSite;
  }
};

CLoopbackFtpServer::Script Serving() {
  return [](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  };
}

}  // namespace

TEST_F(ManagerTest, RefusedRequestsLeaveNoTraceAndUseNoId) {
  const CFTPFile local("c:/tmp/a.txt", CFTPSiteHandle(), true);
  const CFTPFile localDir("c:/tmp", CFTPSiteHandle(), false);
  CFTPSiteHandle hSite(1);
  struct Row {
    const char* pName;
    std::function<uint32_t()> fn;
  };
  const Row rows[] = {
      {"connect without host", [&] { return m_pManager->Connect("", "u", "p", "", 21, 0, &hSite, false, 0, "", 0, "", ""); }},
      {"connect with user and no password", [&] { return m_pManager->Connect("h", "u", "", "", 21, 0, &hSite, false, 0, "", 0, "", ""); }},
      {"connect with password and no user", [&] { return m_pManager->Connect("h", "", "p", "", 21, 0, &hSite, false, 0, "", 0, "", ""); }},
      {"explore of nothing", [&] { return m_pManager->Explore(nullptr, 0); }},
      {"explore of a local folder", [&] { return m_pManager->Explore(&localDir, 0); }},
      {"create nothing", [&] { return m_pManager->CreateFolder(nullptr, 0); }},
      {"ensure nothing", [&] { return m_pManager->EnsureFolder(nullptr, 0, true); }},
      {"delete of no items", [&] { return m_pManager->Delete({}, 0); }},
      {"delete of a local item", [&] { return m_pManager->Delete({&local}, 0); }},
      {"rename of nothing", [&] { return m_pManager->Rename(nullptr, "x", 0); }},
      {"copy local to local", [&] { return m_pManager->Copy(&local, &localDir, 0, false); }},
      {"copy of nothing", [&] { return m_pManager->Copy(nullptr, &localDir, 0, false); }},
      {"copy items of no items", [&] { return m_pManager->CopyItems({}, &localDir, 0, false); }},
      {"copy items local to local", [&] { return m_pManager->MoveItems({&local}, &localDir, 0); }},
      {"copy items without folder", [&] { return m_pManager->CopyItems({&local}, nullptr, 0, false); }},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.fn(), 0u) << row.pName;
    EXPECT_EQ(m_statusBar.GetSlots(), 0) << row.pName;
  }
  EXPECT_FALSE(hSite) << "a refused connect hands out no site";
  EXPECT_EQ(m_pManager->GetSessionCount(), 0u) << "and creates none";

  CLoopbackFtpServer server(Serving());
  EXPECT_EQ(Connect(server.Port()), 1u) << "refusals gave their numbers back";
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPFile item("a.txt", m_hSite, true);
  EXPECT_EQ(m_pManager->Rename(&item, "", 0), 0u) << "empty new name";
  TheAppState().m_nCurrentOperation = C::OP_CREATE_FOLDER;
  const CFTPFile folder("made", m_hSite, false);
  EXPECT_EQ(m_pManager->CreateFolder(&folder, 0), 2u);
  ASSERT_TRUE(WaitRequestEnd());
}

TEST_F(ManagerTest, RenameBuildsTheNewPathInTheSameFolder) {
  CLoopbackFtpServer server(Serving());
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  struct Row {
    std::string strPath;
    bool bIsFile;
    std::string strNewName;
    std::string strRnfr, strRnto;
  };
  const Row rows[] = {
      {"pub/docs/old.txt", true, "new.txt", "RNFR /home/ann/pub/docs/old.txt", "RNTO /home/ann/pub/docs/new.txt"},
      {"old", false, "new", "RNFR /home/ann/old", "RNTO /home/ann/new"},
  };
  for (const Row& row : rows) {
    std::atomic<int> nDestroyed{0};
    const CFTPFile item(row.strPath, m_hSite, row.bIsFile);
    TheAppState().m_nCurrentOperation = C::OP_RENAME;
    auto* pData = new CWatchedCallerData(&nDestroyed);
    ASSERT_NE(m_pManager->Rename(&item, row.strNewName, reinterpret_cast<intptr_t>(pData)), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    const std::vector<std::string> commands = server.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], row.strRnfr);
    EXPECT_EQ(commands.back(), row.strRnto);
    EXPECT_EQ(nDestroyed, 1) << "the action deleted the caller data, the request end did not again";
  }
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty());
}

TEST_F(ManagerTest, RequestEndDeletesOtherCallerData) {
  CLoopbackFtpServer server(Serving());
  std::atomic<int> nDestroyed{0};
  auto* pData = new CWatchedDirData(&nDestroyed);
  TheAppState().m_nCurrentOperation = C::OP_CONNECT;
  ASSERT_NE(m_pManager->Connect("ftp://127.0.0.1", "ann", "pw", "", server.Port(), reinterpret_cast<intptr_t>(pData),
                                &m_hSite, true, static_cast<uint16_t>(C::FIREWALL_PASV), "", 0, "", ""),
            0u);
  ASSERT_TRUE(WaitRequestEnd());
  EXPECT_EQ(nDestroyed, 1);
  EXPECT_TRUE(Contains(m_pane.Calls(), "overlay:5,0")) << "the node's overlay is cleared";
}

TEST_F(ManagerTest, DestinationsAndDirections) {
  const CFTPSiteHandle hA(1000), hB(2000), hLocal;
  struct DestRow {
    std::string strSource;
    bool bIsFile;
    std::string strFolder;
    CFTPSiteHandle hFolderSite;
    std::string strExpected;
  };
  const DestRow dests[] = {
      {"pub/docs/a.txt", true, "c:/down", hLocal, "c:/down/a.txt"},
      {"a.txt", true, "", hA, "a.txt"},
      {"c:/up/tree", false, "incoming", hA, "incoming/tree"},
      {"x/y", false, "x/z", hB, "x/z/y"},
  };
  for (const DestRow& row : dests) {
    const CFTPFile source(row.strSource, hB, row.bIsFile);
    const CFTPFile folder(row.strFolder, row.hFolderSite, false);
    const std::unique_ptr<CFTPFile> pDest = CFTPManager::DestinationFor(source, folder);
    EXPECT_EQ(pDest->GetPath(), row.strExpected);
    EXPECT_EQ(pDest->m_bIsFile, row.bIsFile);
    EXPECT_EQ(pDest->m_hSite, row.hFolderSite);
  }
  struct DirRow {
    CFTPSiteHandle hFrom;
    CFTPSiteHandle hTo;
    uint32_t nExpected;
  };
  const DirRow dirs[] = {
      {hA, hLocal, C::DIR_REMOTE_TO_LOCAL},
      {hA, hA, C::DIR_SAME_SITE},
      {hA, hB, C::DIR_BETWEEN_SITES},
      {hLocal, hB, C::DIR_LOCAL_TO_REMOTE},
      {hLocal, hLocal, 0},
  };
  for (const DirRow& row : dirs)
    EXPECT_EQ(CFTPManager::DirectionFor(CFTPFile("s", row.hFrom, true), CFTPFile("d", row.hTo, true)),
              row.nExpected);
}

TEST_F(ManagerTest, CopyBetweenTwoSitesShowsTwoSlots) {
  // The transfer never gets an answer, so the copy is still queued when
  // the stop comes.
  auto silentTransfer = [](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([](CLoopbackFtpServer::CConn&, const std::string& strLine) { return strLine == "TYPE I"; });
  };
  CLoopbackFtpServer server1(silentTransfer), server2(silentTransfer);
  ASSERT_NE(Connect(server1.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pSource = m_pSession;
  const CFTPSiteHandle hSource = m_hSite;
  ASSERT_NE(Connect(server2.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pDestination = m_pSession;
  ASSERT_NE(pSource, pDestination);
  ASSERT_NE(hSource, m_hSite);

  const CFTPFile from("a.txt", hSource, true);
  const CFTPFile to("in/a.txt", m_hSite, true);
  TheAppState().m_nCurrentOperation = C::OP_COPY;
  {
    // Read under the manager's lock, before the source session runs it.
    plat::CSingleLock lock(m_pManager->m_lock);
    ASSERT_NE(m_pManager->Copy(&from, &to, 0, false), 0u);
    EXPECT_EQ(m_statusBar.m_strSlotLabel[0], "127.0.0.1");
    EXPECT_EQ(m_statusBar.m_strSlotLabel[1], "127.0.0.1");
    EXPECT_EQ(m_statusBar.GetSlots(), 2);
    EXPECT_EQ(pSource->m_nPane, 1u);
    EXPECT_EQ(pDestination->m_nPane, 2u);
    ASSERT_FALSE(pSource->m_queue.IsEmpty());
    auto* pCopy = dynamic_cast<CFTPActionCopy*>(pSource->m_queue.GetHead());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_nDirection, C::DIR_BETWEEN_SITES);
    EXPECT_TRUE(pDestination->m_queue.IsEmpty());
  }
  m_pManager->StopAll(true);
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  EXPECT_EQ(m_pManager->GetSessionCount(), 1u) << "a session with an empty queue is not touched";
  EXPECT_EQ(m_folderPane->Count(C::WM_SESSION_ENDED), 1u) << "only the busy session was ended";
}

// Each request goes to the session of its items' site, whichever was
// connected first or asked last.
TEST_F(ManagerTest, RequestsGoToTheSessionOfTheirItemsSite) {
  CLoopbackFtpServer server1(Serving()), server2(Serving());
  ASSERT_NE(Connect(server1.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPSiteHandle h1 = m_hSite;
  ASSERT_NE(Connect(server2.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPSiteHandle h2 = m_hSite;
  ASSERT_TRUE(h1 && h2);
  ASSERT_NE(h1, h2);
  struct Row {
    CFTPSiteHandle hSite;
    const char* pszFolder;
  };
  const Row rows[] = {{h2, "second"}, {h1, "first"}, {h2, "again"}};
  for (const Row& row : rows) {
    const CFTPFile folder(row.pszFolder, row.hSite, false);
    TheAppState().m_nCurrentOperation = C::OP_CREATE_FOLDER;
    ASSERT_NE(m_pManager->CreateFolder(&folder, 0), 0u) << row.pszFolder;
    ASSERT_TRUE(WaitRequestEnd()) << row.pszFolder;
  }
  auto mkds = [](CLoopbackFtpServer& server) {
    std::vector<std::string> list;
    for (const std::string& strLine : server.Commands())
      if (strLine.rfind("MKD ", 0) == 0) list.push_back(strLine);
    return list;
  };
  EXPECT_EQ(mkds(server1), std::vector<std::string>{"MKD /home/ann/first"});
  EXPECT_EQ(mkds(server2), (std::vector<std::string>{"MKD /home/ann/second", "MKD /home/ann/again"}));
}

// A site that has ended is still named by the items a pane holds. Its
// requests are refused, also once a newer site's session has taken the
// place of its deleted one: handles are never given twice in a run.
TEST_F(ManagerTest, RequestsForAnEndedSiteAreRefusedAndReachNoNewerSite) {
  CLoopbackFtpServer server(Serving()), endedServer(Serving()), newerServer(Serving());
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPSiteHandle hLive = m_hSite;
  CFTPRemoteManager* pLive = m_pSession;
  const CFTPSiteHandle hGone = EndedSite(endedServer);
  ASSERT_TRUE(hGone);
  ASSERT_NE(Connect(newerServer.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPSiteHandle hNewer = m_hSite;
  CFTPRemoteManager* pNewer = m_pSession;
  EXPECT_EQ(m_pManager->SessionOfSite(hGone), nullptr) << "the ended session was deleted before the newer one came";
  EXPECT_NE(hNewer, hGone);
  EXPECT_NE(hNewer, hLive);
  EXPECT_FALSE(m_pManager->HasSession(hGone));
  EXPECT_EQ(m_pManager->GetSessionCount(), 2u);
  const size_t nEndedCommands = endedServer.Commands().size();
  const size_t nNewerCommands = newerServer.Commands().size();

  const CFTPFile gone("pub/a.txt", hGone, true);
  const CFTPFile goneDir("pub", hGone, false);
  const CFTPFile live("a.txt", hLive, true);
  const CFTPFile liveDir("in", hLive, false);
  const CFTPFile local("c:/tmp/a.txt", CFTPSiteHandle(), true);
  const CFTPFile localDir("c:/tmp", CFTPSiteHandle(), false);
  struct Row {
    const char* pName;
    std::function<uint32_t()> fn;
  };
  const Row rows[] = {
      {"explore", [&] { return m_pManager->Explore(&goneDir, 0); }},
      {"create folder", [&] { return m_pManager->CreateFolder(&goneDir, 0); }},
      {"ensure, create first", [&] { return m_pManager->EnsureFolder(&goneDir, 0, true); }},
      {"ensure, change first", [&] { return m_pManager->EnsureFolder(&goneDir, 0, false); }},
      {"delete", [&] { return m_pManager->Delete({&gone}, 0); }},
      {"rename", [&] { return m_pManager->Rename(&gone, "b.txt", 0); }},
      {"download", [&] { return m_pManager->Copy(&gone, &local, 0, false); }},
      {"upload", [&] { return m_pManager->Copy(&local, &gone, 0, true); }},
      {"download of items", [&] { return m_pManager->CopyItems({&gone}, &localDir, 0, false); }},
      {"upload of items", [&] { return m_pManager->MoveItems({&local}, &goneDir, 0); }},
      {"copy to an ended site", [&] { return m_pManager->Copy(&live, &gone, 0, false); }},
      {"copy from an ended site", [&] { return m_pManager->Copy(&gone, &live, 0, false); }},
      {"copy of items to an ended site", [&] { return m_pManager->CopyItems({&live}, &goneDir, 0, false); }},
      {"copy of items from an ended site", [&] { return m_pManager->CopyItems({&gone}, &liveDir, 0, false); }},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.fn(), 0u) << row.pName;
    EXPECT_EQ(m_statusBar.GetSlots(), 0) << row.pName;
    EXPECT_TRUE(m_pManager->IsEmpty(pLive)) << row.pName << ": nothing was queued";
    EXPECT_TRUE(m_pManager->IsEmpty(pNewer)) << row.pName << ": not on the newer site either";
  }
  TheAppState().m_nCurrentOperation = C::OP_CREATE_FOLDER;
  const CFTPFile newerDir("newer", hNewer, false);
  EXPECT_EQ(m_pManager->CreateFolder(&newerDir, 0), 4u) << "the refusals gave their numbers back";
  ASSERT_TRUE(WaitRequestEnd());
  const std::vector<std::string> newer = newerServer.Commands();
  ASSERT_GE(newer.size(), nNewerCommands);
  EXPECT_EQ(std::vector<std::string>(newer.begin() + static_cast<std::ptrdiff_t>(nNewerCommands), newer.end()),
            std::vector<std::string>{"MKD /home/ann/newer"})
      << "the newer site got its own request and none of the ended site's";
  EXPECT_EQ(endedServer.Commands().size(), nEndedCommands);
}

// A copy between two sites hands its action to the other site's session;
// when that site has ended meanwhile, the action stays where it is, and its
// own session finishes it.
TEST_F(ManagerTest, NoHandOverToAnEndedSession) {
  CLoopbackFtpServer server(Serving()), endedServer(Serving());
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPSiteHandle hLive = m_hSite;
  CFTPRemoteManager* pLive = m_pSession;
  const CFTPSiteHandle hGone = EndedSite(endedServer);
  ASSERT_TRUE(hGone);

  const CFTPFile dir("pub", hLive, false);
  auto* pAction = new CFTPActionCd(99, 0, &dir, false, false);
  {
    // The session cannot take its queue while the test holds the lock.
    plat::CSingleLock lock(m_pManager->m_lock);
    ASSERT_TRUE(pLive->m_queue.AddTail(pAction));
    EXPECT_FALSE(m_pManager->MoveHead(pLive, hGone));
    EXPECT_EQ(pLive->m_queue.GetHead(), pAction) << "the action stays with its session";
  }
  m_pManager->Wake(pLive);
  EXPECT_TRUE(m_ui->PumpUntil([&] { return m_pManager->IsEmpty(pLive); }, kGuard)) << "and is finished there";
  EXPECT_TRUE(m_pManager->HasSession(hLive));
}
