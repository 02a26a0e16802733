// The manager's request rules: ids, refusals that leave no trace, the new
// name of a rename, destinations and directions of copies, the two slots of
// a copy between two sites, who deletes the caller data, and sessions that
// have ended.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

using ManagerTest = SessionTest;

CLoopbackFtpServer::Script Serving() {
  return [](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  };
}

}  // namespace

TEST_F(ManagerTest, RefusedRequestsLeaveNoTraceAndUseNoId) {
  const CFTPFile local("c:/tmp/a.txt", nullptr, true);
  const CFTPFile localDir("c:/tmp", nullptr, false);
  CFTPRemoteManager* pSession = reinterpret_cast<CFTPRemoteManager*>(1);
  struct Row {
    const char* pName;
    std::function<uint32_t()> fn;
  };
  const Row rows[] = {
      {"connect without host", [&] { return m_pManager->Connect("", "u", "p", "", 21, MakeCallerData(C::OP_CONNECT), &pSession, false, 0, "", 0, "", ""); }},
      {"connect with user and no password", [&] { return m_pManager->Connect("h", "u", "", "", 21, MakeCallerData(C::OP_CONNECT), &pSession, false, 0, "", 0, "", ""); }},
      {"connect with password and no user", [&] { return m_pManager->Connect("h", "", "p", "", 21, MakeCallerData(C::OP_CONNECT), &pSession, false, 0, "", 0, "", ""); }},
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
  EXPECT_EQ(pSession, nullptr) << "a refused connect hands out no session";
  EXPECT_EQ(m_pManager->GetSessionCount(), 0u) << "and creates none";

  CLoopbackFtpServer server(Serving());
  EXPECT_EQ(Connect(server.Port()), 1u) << "refusals gave their numbers back";
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPFile item("a.txt", m_pSession, true);
  EXPECT_EQ(m_pManager->Rename(&item, "", MakeCallerData(C::OP_RENAME)), 0u) << "empty new name";
  EXPECT_EQ(m_pManager->Rename(&item, "b.txt", nullptr), 0u) << "no caller data naming the operation";
  const CFTPFile folder("made", m_pSession, false);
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
    const CFTPFile item(row.strPath, m_pSession, row.bIsFile);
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
                                &m_pSession, true, static_cast<uint16_t>(C::FIREWALL_PASV), "", 0, "", ""),
            0u);
  ASSERT_TRUE(WaitRequestEnd());
  EXPECT_EQ(nDestroyed, 1);
  EXPECT_TRUE(Contains(m_pane.Calls(), "overlay:5,0")) << "the node's overlay is cleared";
}

TEST_F(ManagerTest, DestinationsAndDirections) {
  auto* pA = reinterpret_cast<CFTPRemoteManager*>(0x1000);
  auto* pB = reinterpret_cast<CFTPRemoteManager*>(0x2000);
  struct DestRow {
    std::string strSource;
    bool bIsFile;
    std::string strFolder;
    CFTPRemoteManager* pFolderSession;
    std::string strExpected;
  };
  const DestRow dests[] = {
      {"pub/docs/a.txt", true, "c:/down", nullptr, "c:/down/a.txt"},
      {"a.txt", true, "", pA, "a.txt"},
      {"c:/up/tree", false, "incoming", pA, "incoming/tree"},
      {"x/y", false, "x/z", pB, "x/z/y"},
  };
  for (const DestRow& row : dests) {
    const CFTPFile source(row.strSource, pB, row.bIsFile);
    const CFTPFile folder(row.strFolder, row.pFolderSession, false);
    const std::unique_ptr<CFTPFile> pDest = CFTPManager::DestinationFor(source, folder);
    EXPECT_EQ(pDest->GetPath(), row.strExpected);
    EXPECT_EQ(pDest->m_bIsFile, row.bIsFile);
    EXPECT_EQ(pDest->m_pSession, row.pFolderSession);
  }
  struct DirRow {
    CFTPRemoteManager* pFrom;
    CFTPRemoteManager* pTo;
    uint32_t nExpected;
  };
  const DirRow dirs[] = {
      {pA, nullptr, C::DIR_REMOTE_TO_LOCAL},
      {pA, pA, C::DIR_SAME_SITE},
      {pA, pB, C::DIR_BETWEEN_SITES},
      {nullptr, pB, C::DIR_LOCAL_TO_REMOTE},
      {nullptr, nullptr, 0},
  };
  for (const DirRow& row : dirs)
    EXPECT_EQ(CFTPManager::DirectionFor(CFTPFile("s", row.pFrom, true), CFTPFile("d", row.pTo, true)),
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
  ASSERT_NE(Connect(server2.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pDestination = m_pSession;
  ASSERT_NE(pSource, pDestination);

  const CFTPFile from("a.txt", pSource, true);
  const CFTPFile to("in/a.txt", pDestination, true);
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

namespace {

// Memory that faults on any access: it stands for a session that has ended
// (its control connection was lost, say) and been deleted while a pane
// still holds items of it. The manager must never touch such a session.
class CEndedSession {
 public:
  CEndedSession() {
    const size_t nPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    m_nSize = (sizeof(CFTPRemoteManager) + nPage - 1) / nPage * nPage;
    m_p = ::mmap(nullptr, m_nSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~CEndedSession() {
    if (m_p != MAP_FAILED) ::munmap(m_p, m_nSize);
  }
  bool IsMapped() const { return m_p != MAP_FAILED; }
  CFTPRemoteManager* Get() const { return static_cast<CFTPRemoteManager*>(m_p); }

 private:
  void* m_p;
  size_t m_nSize;
};

}  // namespace

TEST_F(ManagerTest, RequestsForAnEndedSessionAreRefusedWithoutTouchingIt) {
  CEndedSession ended;
  ASSERT_TRUE(ended.IsMapped());
  CLoopbackFtpServer server(Serving());
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pLive = m_pSession;

  const CFTPFile gone("pub/a.txt", ended.Get(), true);
  const CFTPFile goneDir("pub", ended.Get(), false);
  const CFTPFile live("a.txt", pLive, true);
  const CFTPFile liveDir("in", pLive, false);
  const CFTPFile local("c:/tmp/a.txt", nullptr, true);
  const CFTPFile localDir("c:/tmp", nullptr, false);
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
  }
  EXPECT_EQ(m_pManager->CreateFolder(&liveDir, MakeCallerData(C::OP_CREATE_FOLDER)), 2u) << "the refusals gave their numbers back";
  ASSERT_TRUE(WaitRequestEnd());
}

// A copy between two sites hands its action to the other session; when
// that session has ended meanwhile, the action stays where it is, and its
// own session finishes it.
TEST_F(ManagerTest, NoHandOverToAnEndedSession) {
  CEndedSession ended;
  ASSERT_TRUE(ended.IsMapped());
  CLoopbackFtpServer server(Serving());
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pLive = m_pSession;

  const CFTPFile dir("pub", pLive, false);
  auto* pAction = new CFTPActionCd(99, nullptr, &dir, false, false);
  {
    // The session cannot take its queue while the test holds the lock.
    plat::CSingleLock lock(m_pManager->GetQueueLock());
    ASSERT_TRUE(pLive->GetQueue().AddTail(pAction));
    EXPECT_FALSE(m_pManager->MoveHead(*pLive, ended.Get()));
    EXPECT_EQ(pLive->GetQueue().GetHead(), pAction) << "the action stays with its session";
  }
  m_pManager->Wake(pLive);
  EXPECT_TRUE(m_ui->PumpUntil([&] { return m_pManager->IsEmpty(*pLive); }, kGuard)) << "and is finished there";
  EXPECT_TRUE(m_pManager->HasSession(pLive));
}

// A rename's caller data is shared by the caller, the request and its
// action, and each lets go of it once: a refused rename leaves it to the
// caller alone, whether it was refused before or after its action was
// made; a rename stopped while its RNFR is unanswered ends the request
// while the action, still on its way out, holds the data.
TEST_F(ManagerTest, RenameCallerDataIsReleasedOnceHoweverTheRequestEnds) {
  CEndedSession ended;
  ASSERT_TRUE(ended.IsMapped());
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([](CLoopbackFtpServer::CConn&, const std::string& strLine) { return strLine.rfind("RNFR", 0) == 0; });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPFile live("a.txt", m_pSession, true);
  const CFTPFile gone("a.txt", ended.Get(), true);

  std::atomic<int> nDestroyed{0};
  struct Refusal {
    const char* pName;
    const CFTPFile* pItem;
    std::string strNewName;
  };
  const Refusal refusals[] = {
      {"an empty new name (no action made)", &live, ""},
      {"an ended session (action made, not queued)", &gone, "b.txt"},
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
