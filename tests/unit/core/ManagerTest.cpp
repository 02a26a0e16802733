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
      {"connect without host", [&] { return m_pManager->Connect("", "u", "p", "", 21, 0, &pSession, false, 0, "", 0, "", ""); }},
      {"connect with user and no password", [&] { return m_pManager->Connect("h", "u", "", "", 21, 0, &pSession, false, 0, "", 0, "", ""); }},
      {"connect with password and no user", [&] { return m_pManager->Connect("h", "", "p", "", 21, 0, &pSession, false, 0, "", 0, "", ""); }},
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
  EXPECT_EQ(pSession, nullptr) << "a refused connect hands out no session";
  EXPECT_EQ(m_pManager->GetSessionCount(), 0u) << "and creates none";

  CLoopbackFtpServer server(Serving());
  EXPECT_EQ(Connect(server.Port()), 1u) << "refusals gave their numbers back";
  ASSERT_TRUE(WaitRequestEnd());
  const CFTPFile item("a.txt", m_pSession, true);
  EXPECT_EQ(m_pManager->Rename(&item, "", 0), 0u) << "empty new name";
  m_events.m_nCurrentOperation = C::OP_CREATE_FOLDER;
  const CFTPFile folder("made", m_pSession, false);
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
    const CFTPFile item(row.strPath, m_pSession, row.bIsFile);
    m_events.m_nCurrentOperation = C::OP_RENAME;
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
  m_events.m_nCurrentOperation = C::OP_CONNECT;
  ASSERT_NE(m_pManager->Connect("ftp://127.0.0.1", "ann", "pw", "", server.Port(), reinterpret_cast<intptr_t>(pData),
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
  m_events.m_nCurrentOperation = C::OP_COPY;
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
  }
  m_events.m_nCurrentOperation = C::OP_CREATE_FOLDER;
  EXPECT_EQ(m_pManager->CreateFolder(&liveDir, 0), 2u) << "the refusals gave their numbers back";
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
  auto* pAction = new CFTPActionCd(99, 0, &dir, false, false);
  {
    // The session cannot take its queue while the test holds the lock.
    plat::CSingleLock lock(m_pManager->m_lock);
    ASSERT_TRUE(pLive->m_queue.AddTail(pAction));
    EXPECT_FALSE(m_pManager->MoveHead(pLive, ended.Get()));
    EXPECT_EQ(pLive->m_queue.GetHead(), pAction) << "the action stays with its session";
  }
  m_pManager->Wake(pLive);
  EXPECT_TRUE(m_ui->PumpUntil([&] { return m_pManager->IsEmpty(pLive); }, kGuard)) << "and is finished there";
  EXPECT_TRUE(m_pManager->HasSession(pLive));
}
