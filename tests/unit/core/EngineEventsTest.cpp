// The engine's one way out, without any window: a manager made with an
// events object that only writes down what it is told runs a real session
// against the scripted server, and every notification of a request reaches
// that object, in the order the engine gives them, with no window, status
// bar or folder pane anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "actions/FTPEngineConfig.h"
#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPEngineEvents.h"
#include "app/shared/FTPFile.h"
#include "platform/Headless.h"
#include "session/FTPRemoteManager.h"
#include "tests/support/LoopbackFtpServer.h"

namespace {

using C = CFTPConstants;

// Every event as one line, in the order they came (from any thread).
class CEventTrace : public IFTPEngineEvents {
 public:
  // Swapping empties the trace under the lock, so each call returns only the events since the
  // previous one and Count starts again from zero.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    lines.swap(m_lines);
    return lines;
  }
  // Matches whole lines only, and only those not yet removed by Take.
  size_t Count(const std::string& strLine) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count(m_lines.begin(), m_lines.end(), strLine));
  }

  void LocalFileAdded(const std::string& strPath) override { Add("LocalFileAdded " + strPath); }
  void LocalFileRemoved(const std::string& strPath) override { Add("LocalFileRemoved " + strPath); }
  void LocalFolderAdded(const std::string& strPath) override { Add("LocalFolderAdded " + strPath); }
  void LocalFolderRemoved(const std::string& strPath) override { Add("LocalFolderRemoved " + strPath); }
  void RemoteFileAdded(const CFTPFile& file) override { Add("RemoteFileAdded " + file.GetPath()); }
  void RemoteFileRemoved(const CFTPFile& file) override { Add("RemoteFileRemoved " + file.GetPath()); }
  void RemoteFolderAdded(const CFTPFile& file) override { Add("RemoteFolderAdded " + file.GetPath()); }
  void RemoteFolderRemoved(const CFTPFile& file) override { Add("RemoteFolderRemoved " + file.GetPath()); }
  void RemoteRenamed(const CFTPActionCallerDataRen&) override { Add("RemoteRenamed"); }
  void SessionEnded(CFTPSiteHandle) override { Add("SessionEnded"); }
  void SessionSecured(CFTPSiteHandle) override { Add("SessionSecured"); }
  void RedrawNode(intptr_t hItem) override { Add("RedrawNode " + std::to_string(hItem)); }
  void RefreshContent() override { Add("RefreshContent"); }
  void UpdateToolbar() override { Add("UpdateToolbar"); }
  void RequestFinished() override { Add("RequestFinished"); }
  void LogCommand(const std::string& strLine) override { Add("> " + strLine); }
  void LogResponse(const std::string& strLine) override { Add("< " + strLine); }
  void LogText(const std::string& strLine) override { Add("* " + strLine); }
  // The action is written down by its number, read during the call, so the trace holds no pointer
  // to an action that may be gone later.
  void OnConnectDone(CFTPAction* pAction) override { Add("OnConnectDone " + std::to_string(pAction->m_nID)); }
  void OnExploreDone(CFTPAction* pAction) override { Add("OnExploreDone " + std::to_string(pAction->m_nID)); }
  void SetItemOverlay(intptr_t hItem, int nOverlay) override {
    Add("SetItemOverlay " + std::to_string(hItem) + " " + std::to_string(nOverlay));
  }
  void BeginSlots(const std::string& strLabel1, const std::string& strLabel2) override {
    Add("BeginSlots " + strLabel1 + "|" + strLabel2);
  }
  // Only whether each handle is set is recorded, not its value: "10" means a site in the first
  // slot and none in the second.
  void SetSlotSites(CFTPSiteHandle hSite1, bool, CFTPSiteHandle hSite2, bool) override {
    Add(std::string("SetSlotSites ") + (hSite1 ? "1" : "0") + (hSite2 ? "1" : "0"));
  }
  void ResetSlots() override { Add("ResetSlots"); }
  // An empty text leaves the line ending in a space, as in "SetSlotText 1 ", and the expected
  // lists must keep that space.
  void SetSlotText(int nSlot, const std::string& strText, bool) override {
    Add("SetSlotText " + std::to_string(nSlot) + " " + strText);
  }
  void SetSlotPercent(int nSlot, int nPercent, bool) override {
    Add("SetSlotPercent " + std::to_string(nSlot) + " " + std::to_string(nPercent));
  }
  void SetSlotBytes(int nSlot, uint64_t nBytes, bool) override {
    Add("SetSlotBytes " + std::to_string(nSlot) + " " + std::to_string(nBytes));
  }
  void OperationEnded() override { Add("OperationEnded"); }

 private:
  // Both the session's thread and the issuing thread get here, so the lock is what makes the
  // vector's order a single order of events.
  void Add(std::string strLine) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(std::move(strLine));
  }
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

class EngineEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pBackend = std::make_shared<plat::CHeadlessBackend>();
    plat::SetUiBackend(m_pBackend);
    // The manager gets the trace as its events object, and the secretary is built on the same
    // trace, so what either reports lands in one list.
    m_pManager = new CFTPManager(&CFTPRemoteManager::Create, m_trace, m_config);
    ASSERT_TRUE(m_pManager->CreateThread());
    m_pManager->SetSecretary(&m_secretary);
  }
  void TearDown() override {
    // The session threads write into m_trace, a member of this fixture, so they must have ended
    // before the fixture is destroyed; the wait is bounded by the guard time.
    if (m_pManager) m_pManager->Shutdown();
    EXPECT_TRUE(plat::CWinThread::WaitAllEnded(CLoopbackFtpServer::kGuard)) << "every session thread ends";
  }
  // The request has closed: its last event came.
  bool WaitRequestEnd(size_t nWanted) {
    // Pumps the window thread's queue while waiting. The count covers only events since the last
    // Take, so a test that takes the trace after each request waits for 1 every time, not for 1
    // and then 2.
    return m_pBackend->PumpUntil([&] { return m_trace.Count("RequestFinished") >= nWanted; },
                                 CLoopbackFtpServer::kGuard);
  }

  std::shared_ptr<plat::CHeadlessBackend> m_pBackend;
  CEventTrace m_trace;
  CFTPEngineConfig m_config;  // no settings: the log shows everything, with the host
  // Declared after m_trace and m_config because it is built from them: members are constructed in
  // declaration order and destroyed in reverse.
  CFTPSecretary m_secretary{m_trace, m_config};
  CFTPManager* m_pManager = nullptr;
};

}  // namespace

TEST_F(EngineEventsTest, ARequestsNotificationsReachTheEventsObjectInOrderWithoutAnyWindow) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  });
  CFTPSiteHandle hSite;
  // Connect only queues the request and returns its number, with 0 meaning failure; hSite receives
  // the handle that later requests need.
  ASSERT_NE(m_pManager->Connect("ftp://127.0.0.1", "ann", "pw", "", server.Port(), MakeCallerData(C::OP_CONNECT), &hSite, true,
                                static_cast<uint16_t>(C::FIREWALL_PASV), "", 0, "", ""),
            0u);
  ASSERT_TRUE(WaitRequestEnd(1));
  const std::vector<std::string> connect = m_trace.Take();
  ASSERT_FALSE(connect.empty());
  EXPECT_EQ(connect.front(), "BeginSlots 127.0.0.1|");
  // The password given was "pw", yet the log line must show "XX" in its place. The host prefix
  // comes from the configuration having no settings.
  EXPECT_NE(std::find(connect.begin(), connect.end(), "> 127.0.0.1 : PASS XX"), connect.end());
  EXPECT_NE(std::find(connect.begin(), connect.end(), "OnConnectDone 1"), connect.end());

  // The session's events come on its thread, in its order; the slots'
  // sessions are named by the issuing thread once the request is queued,
  // which the session may already be running by then.
  const CFTPFile folder("made", hSite, false);
  // The number is 2 because the connect was action 1. The path "made" is relative: the server is
  // sent /home/ann/made, while the RemoteFolderAdded event carries the path as it was given here.
  ASSERT_EQ(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 2u);
  ASSERT_TRUE(WaitRequestEnd(1));
  std::vector<std::string> trace = m_trace.Take();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "BeginSlots 127.0.0.1|") << "the slots first, before the request is queued";
  // The first line has been checked and is dropped, so that the rest can be compared as a whole.
  trace.erase(trace.begin());
  // This line's place among the session's events depends on thread timing. It is taken out
  // wherever it stands, and the returned count proves it came exactly once.
  EXPECT_EQ(std::erase(trace, "SetSlotSites 10"), 1u);
  const std::vector<std::string> expected = {
      "> 127.0.0.1 : MKD /home/ann/made",
      "SetSlotText 1 create folder",
      "< 127.0.0.1 : 257 \"made\" created",
      "RemoteFolderAdded made",
      "SetSlotText 1 ",  // finished: the state shows no text
      "SetSlotBytes 1 0",
      "SetSlotPercent 1 -1",
      "RefreshContent",
      "OperationEnded",
      "UpdateToolbar",
      "ResetSlots",
      "RequestFinished",
  };
  // Comparing whole vectors makes an extra, missing or reordered event fail the test, not just the
  // absence of an expected one.
  EXPECT_EQ(trace, expected);
}
