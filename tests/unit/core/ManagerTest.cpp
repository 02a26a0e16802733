// The manager's request rules: ids, refusals that leave no trace, the new
// name of a rename, destinations and directions of copies, the two slots of
// a copy between two sites, who deletes the caller data, requests going to
// the session of their items' site, and sites that have ended.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/SessionFixture.h"
#include "app/shared/FTPCallerData.h"

namespace {

// Counts its destructions in a counter owned by the test, so the count can still be read once the
// object is gone. The counter has to outlive the request that carries the data. The base is the
// kind of caller data that a rename takes.
class CWatchedCallerData : public CFTPActionCallerDataRen {
 public:
  explicit CWatchedCallerData(std::atomic<int>* pDestroyed) : m_pDestroyed(pDestroyed) {}
  ~CWatchedCallerData() override { ++*m_pDestroyed; }
  std::atomic<int>* m_pDestroyed;
};

// The same kind of counter for folder caller data. The 5 given to the base is the tree node, and
// it comes back in the pane call "overlay:5,0".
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

// The script for tests in which the server should simply behave: it greets, then leaves each
// command to the default answers of Serve.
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
      {"connect without host", [&] { return m_pManager->Connect("", "u", "p", "", 21, MakeCallerData(C::OP_CONNECT), &hSite, false, 0, "", 0, "", ""); }},
      {"connect with user and no password", [&] { return m_pManager->Connect("h", "u", "", "", 21, MakeCallerData(C::OP_CONNECT), &hSite, false, 0, "", 0, "", ""); }},
      {"connect with password and no user", [&] { return m_pManager->Connect("h", "", "p", "", 21, MakeCallerData(C::OP_CONNECT), &hSite, false, 0, "", 0, "", ""); }},
      {"explore of nothing", [&] { return m_pManager->Explore(nullptr, MakeCallerData(C::OP_EXPLORE)); }},
      {"explore of a local folder", [&] { return m_pManager->Explore(&localDir, MakeCallerData(C::OP_EXPLORE)); }},
      {"create nothing", [&] { return m_pManager->CreateFolder(nullptr, MakeCallerData(C::OP_CREATE_FOLDER)); }},
      {"ensure nothing", [&] { return m_pManager->EnsureFolder(nullptr, MakeCallerData(C::OP_CREATE_FOLDER), true); }},
      {"delete of no items", [&] { return m_pManager->Delete({}, MakeCallerData(C::OP_DELETE)); }},
      {"delete of a local item", [&] { return m_pManager->Delete({&local}, MakeCallerData(C::OP_DELETE)); }},
      {"rename of nothing", [&] { return m_pManager->Rename(nullptr, "x", MakeCallerData(C::OP_RENAME)); }},
      {"copy local to local", [&] { return m_pManager->Copy(&local, &localDir, MakeCallerData(C::OP_COPY), false); }},
      {"copy of nothing", [&] { return m_pManager->Copy(nullptr, &localDir, MakeCallerData(C::OP_COPY), false); }},
      {"copy items of no items", [&] { return m_pManager->CopyItems({}, &localDir, MakeCallerData(C::OP_COPY), false); }},
      {"copy items local to local", [&] { return m_pManager->MoveItems({&local}, &localDir, MakeCallerData(C::OP_MOVE)); }},
      {"copy items without folder", [&] { return m_pManager->CopyItems({&local}, nullptr, MakeCallerData(C::OP_COPY), false); }},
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
  EXPECT_EQ(m_pManager->Rename(&item, "", MakeCallerData(C::OP_RENAME)), 0u) << "empty new name";
  EXPECT_EQ(m_pManager->Rename(&item, "b.txt", nullptr), 0u) << "no caller data naming the operation";
  const CFTPFile folder("made", m_hSite, false);
  EXPECT_EQ(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 2u);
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
    ASSERT_NE(m_pManager->Rename(&item, row.strNewName, std::make_shared<const CWatchedCallerData>(&nDestroyed)), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    const std::vector<std::string> commands = server.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], row.strRnfr);
    EXPECT_EQ(commands.back(), row.strRnto);
    EXPECT_EQ(nDestroyed, 1) << "released once, when the last of the action and the request let go of it";
  }
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty());
}

TEST_F(ManagerTest, RequestEndDeletesOtherCallerData) {
  CLoopbackFtpServer server(Serving());
  std::atomic<int> nDestroyed{0};
  ASSERT_NE(m_pManager->Connect("ftp://127.0.0.1", "ann", "pw", "", server.Port(),
                                std::make_shared<const CWatchedDirData>(&nDestroyed),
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
  {
    // Read under the manager's lock, before the source session runs it.
    plat::CSingleLock lock(m_pManager->GetQueueLock());
    ASSERT_NE(m_pManager->Copy(&from, &to, MakeCallerData(C::OP_COPY), false), 0u);
    EXPECT_EQ(m_statusBar.m_strSlotLabel[0], "127.0.0.1");
    EXPECT_EQ(m_statusBar.m_strSlotLabel[1], "127.0.0.1");
    EXPECT_EQ(m_statusBar.GetSlots(), 2);
    EXPECT_EQ(pSource->GetPane(), 1u);
    EXPECT_EQ(pDestination->GetPane(), 2u);
    ASSERT_FALSE(pSource->GetQueue().IsEmpty());
    auto* pCopy = dynamic_cast<CFTPActionCopy*>(pSource->GetQueue().GetHead());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_nDirection, C::DIR_BETWEEN_SITES);
    EXPECT_TRUE(pDestination->GetQueue().IsEmpty());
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
    ASSERT_NE(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 0u) << row.pszFolder;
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
      {"explore", [&] { return m_pManager->Explore(&goneDir, MakeCallerData(C::OP_EXPLORE)); }},
      {"create folder", [&] { return m_pManager->CreateFolder(&goneDir, MakeCallerData(C::OP_CREATE_FOLDER)); }},
      {"ensure, create first", [&] { return m_pManager->EnsureFolder(&goneDir, MakeCallerData(C::OP_CREATE_FOLDER), true); }},
      {"ensure, change first", [&] { return m_pManager->EnsureFolder(&goneDir, MakeCallerData(C::OP_CREATE_FOLDER), false); }},
      {"delete", [&] { return m_pManager->Delete({&gone}, MakeCallerData(C::OP_DELETE)); }},
      {"rename", [&] { return m_pManager->Rename(&gone, "b.txt", MakeCallerData(C::OP_RENAME)); }},
      {"download", [&] { return m_pManager->Copy(&gone, &local, MakeCallerData(C::OP_COPY), false); }},
      {"upload", [&] { return m_pManager->Copy(&local, &gone, MakeCallerData(C::OP_MOVE), true); }},
      {"download of items", [&] { return m_pManager->CopyItems({&gone}, &localDir, MakeCallerData(C::OP_COPY), false); }},
      {"upload of items", [&] { return m_pManager->MoveItems({&local}, &goneDir, MakeCallerData(C::OP_MOVE)); }},
      {"copy to an ended site", [&] { return m_pManager->Copy(&live, &gone, MakeCallerData(C::OP_COPY), false); }},
      {"copy from an ended site", [&] { return m_pManager->Copy(&gone, &live, MakeCallerData(C::OP_COPY), false); }},
      {"copy of items to an ended site", [&] { return m_pManager->CopyItems({&live}, &goneDir, MakeCallerData(C::OP_COPY), false); }},
      {"copy of items from an ended site", [&] { return m_pManager->CopyItems({&gone}, &liveDir, MakeCallerData(C::OP_COPY), false); }},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.fn(), 0u) << row.pName;
    EXPECT_EQ(m_statusBar.GetSlots(), 0) << row.pName;
    EXPECT_TRUE(m_pManager->IsEmpty(*pLive)) << row.pName << ": nothing was queued";
    EXPECT_TRUE(m_pManager->IsEmpty(*pNewer)) << row.pName << ": not on the newer site either";
  }
  const CFTPFile newerDir("newer", hNewer, false);
  EXPECT_EQ(m_pManager->CreateFolder(&newerDir, MakeCallerData(C::OP_CREATE_FOLDER)), 4u)
      << "the refusals gave their numbers back";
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
  auto* pAction = new CFTPActionCd(99, nullptr, &dir, false, false);
  {
    // The session cannot take its queue while the test holds the lock.
    plat::CSingleLock lock(m_pManager->GetQueueLock());
    ASSERT_TRUE(pLive->GetQueue().AddTail(pAction));
    EXPECT_FALSE(m_pManager->MoveHead(*pLive, hGone));
    EXPECT_EQ(pLive->GetQueue().GetHead(), pAction) << "the action stays with its session";
  }
  m_pManager->Wake(hLive);
  EXPECT_TRUE(m_ui->PumpUntil([&] { return m_pManager->IsEmpty(*pLive); }, kGuard)) << "and is finished there";
  EXPECT_TRUE(m_pManager->HasSession(hLive));
}

// A rename's caller data is shared by the caller, the request and its
// action, and each lets go of it once: a refused rename leaves it to the
// caller alone, whether it was refused before or after its action was
// made; a rename stopped while its RNFR is unanswered ends the request
// while the action, still on its way out, holds the data.
TEST_F(ManagerTest, RenameCallerDataIsReleasedOnceHoweverTheRequestEnds) {
  CLoopbackFtpServer endedServer(Serving());
  const CFTPSiteHandle hGone = EndedSite(endedServer);
  ASSERT_TRUE(hGone);
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([](CLoopbackFtpServer::CConn&, const std::string& strLine) { return strLine.rfind("RNFR", 0) == 0; });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPFile live("a.txt", m_hSite, true);
  const CFTPFile gone("a.txt", hGone, true);

  std::atomic<int> nDestroyed{0};
  struct Refusal {
    const char* pName;
    const CFTPFile* pItem;
    std::string strNewName;
  };
  const Refusal refusals[] = {
      {"an empty new name (no action made)", &live, ""},
      {"an ended site (action made, not queued)", &gone, "b.txt"},
  };
  for (const Refusal& row : refusals) {
    nDestroyed = 0;
    auto pData = std::make_shared<const CWatchedCallerData>(&nDestroyed);
    EXPECT_EQ(m_pManager->Rename(row.pItem, row.strNewName, pData), 0u) << row.pName;
    EXPECT_EQ(pData.use_count(), 1) << row.pName << ": the caller's again alone";
    EXPECT_EQ(nDestroyed, 0) << row.pName;
    pData.reset();
    EXPECT_EQ(nDestroyed, 1) << row.pName;
  }

  nDestroyed = 0;
  const uint32_t nID = m_pManager->Rename(&live, "b.txt", std::make_shared<const CWatchedCallerData>(&nDestroyed));
  ASSERT_NE(nID, 0u);
  ASSERT_TRUE(m_ui->PumpUntil([&] { return Contains(server.Commands(), "RNFR /home/ann/a.txt"); }, kGuard));
  EXPECT_EQ(nDestroyed, 0) << "held by the request and its running action";
  EXPECT_EQ(m_busy.GetOperation(nID), C::OP_RENAME) << "the busy state has it from its caller data";
  m_pManager->StopAll(true);
  ASSERT_TRUE(WaitRequestEnd());
  EXPECT_FALSE(m_pManager->IsRequestOpen(nID));
  EXPECT_FALSE(m_busy.IsAnyRequestOpen());
  // The ended session's thread lets go of the action; the manager's end
  // waits for it.
  m_pManager->Shutdown();
  m_pManager = nullptr;
  EXPECT_EQ(nDestroyed, 1);
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty());
}
