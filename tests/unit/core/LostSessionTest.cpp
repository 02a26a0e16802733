// Copies between two sites when one of the two sessions loses its control
// connection: the request ends with the failure reported once, the
// accounting of a folder move closes whatever way its entries end, and
// the request stays open while the other session still works on it. A
// destination that loses its connection while it waits for the copy
// connects again when the copy reaches it; here its server has gone, so
// that reconnect is refused, and the copy fails saying so.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/SessionFixture.h"
#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "session/FTPRemoteManager.h"

namespace {

constexpr const char* kTwoFiles =
    "-rw-r--r--   1 ann  ann          5 Jan  1  2020 a.txt\r\n"
    "-rw-r--r--   1 ann  ann          5 Jan  1  2020 b.txt\r\n";

// A server whose answer to the first command that starts with strHeld
// waits until Release() (bounded by the guard), so that the test can
// change the world while a transfer is under way.
class CHoldingServer {
 public:
  explicit CHoldingServer(std::string strHeld = std::string())
      : m_strHeld(std::move(strHeld)), m_server([this](CLoopbackFtpServer::CConn& conn) {
          conn.m_strListing = kTwoFiles;
          conn.Send("220 ready\r\n");
          conn.Serve([this](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
            if (m_strHeld.empty() || m_bHeldOnce || strLine.rfind(m_strHeld, 0) != 0) return false;
            m_bHeldOnce = true;
            const auto deadline = std::chrono::steady_clock::now() + kGuard;
            while (!m_bRelease && std::chrono::steady_clock::now() < deadline)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            c.Answer(strLine);
            return true;
          });
        }) {}
  void Release() { m_bRelease = true; }
  CLoopbackFtpServer& Server() { return m_server; }
  size_t Count(const std::string& strPrefix) {
    size_t n = 0;
    for (const std::string& strLine : m_server.Commands())
      if (strLine.rfind(strPrefix, 0) == 0) ++n;
    return n;
  }

 private:
  std::string m_strHeld;
  std::atomic<bool> m_bHeldOnce{false};
  std::atomic<bool> m_bRelease{false};
  CLoopbackFtpServer m_server;
};

class LostSessionTest : public SessionTest {
 protected:
  // Connects both sites; the source is A, the destination B.
  void ConnectBoth(CHoldingServer& source, CHoldingServer& destination) {
    ASSERT_NE(Connect(source.Server().Port()), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    m_hA = m_hSite;
    ASSERT_NE(Connect(destination.Server().Port()), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    m_hB = m_hSite;
    m_pB = m_pSession;
    m_nFinishedBefore = Finished();
  }
  bool WaitFor(const std::function<bool()>& fnDone) { return m_ui->PumpUntil(fnDone, kGuard); }
  // The server's end of a busy session's control connection closes: the
  // session ends.
  bool Lose(CHoldingServer& server, CFTPSiteHandle hSite) {
    server.Server().Stop();
    return WaitFor([&] { return !m_pManager->HasSession(hSite); });
  }
  // The server of an idle session goes away: the session stays, to
  // connect again for its next action.
  bool LoseIdle(CHoldingServer& server, CFTPSiteHandle hSite) {
    server.Server().Stop();
    const bool bNoted = WaitFor([&] {
      return Contains(Strings(*m_logPane, C::WM_LOG_TEXT), "The server closed the connection; the next action connects again.");
    });
    return bNoted && m_pManager->HasSession(hSite);
  }
  // The box of a copy whose destination's reconnect was refused.
  static std::string RefusedReconnect(CHoldingServer& server) {
    return "\n\nFailed to connect!\nThe connection to 127.0.0.1 port " + std::to_string(server.Server().Port()) +
           " failed: Connection refused.\n";
  }
  bool RequestOpen() {
    return !m_busy.IsIdle() && Finished() == m_nFinishedBefore;
  }

  CFTPSiteHandle m_hA, m_hB;
  CFTPRemoteManager* m_pB = nullptr;
  size_t m_nFinishedBefore = 0;
};

}  // namespace

// The destination goes while the source still receives the file: the
// copy's reconnect on the destination is refused, and the copy fails with
// that reason.
TEST_F(LostSessionTest, CopyWhoseDestinationIsLostDuringTheDownloadFailsWithTheReport) {
  CHoldingServer source("RETR"), destination;
  ConnectBoth(source, destination);
  const CFTPFile from("a.txt", m_hA, true);
  const CFTPFile to("in/a.txt", m_hB, true);
  ASSERT_NE(m_pManager->Copy(&from, &to, MakeCallerData(C::OP_COPY), false), 0u);
  ASSERT_TRUE(WaitFor([&] { return source.Count("RETR") == 1; }));
  ASSERT_TRUE(LoseIdle(destination, m_hB));
  source.Release();
  ASSERT_TRUE(WaitRequestEnd()) << "the request ends";
  Pump();
  EXPECT_EQ(m_ui->MessageBoxTexts(),
            std::vector<std::string>{"Failed to copy\nfrom 127.0.0.1 : a.txt\nto 127.0.0.1 : in/a.txt\n" +
                                     RefusedReconnect(destination)});
  EXPECT_FALSE(m_pManager->HasSession(m_hB)) << "the refused reconnect ends the destination's session";
  EXPECT_EQ(destination.Count("STOR"), 0u);
  EXPECT_EQ(m_folderPane->Count(C::WM_SESSION_ENDED), 1u);
  EXPECT_TRUE(m_pManager->HasSession(m_hA)) << "the source's session goes on";
}

// A folder move whose destination goes while its first entry downloads:
// that entry reports the refused reconnect, the others fail without a box
// of their own (the second may download meanwhile: until the reconnect has
// been refused the destination is there to take it), the folder action is
// not left waiting for them, and nothing of the source is deleted.
TEST_F(LostSessionTest, FolderMoveWhoseDestinationIsLostEndsWithOneReport) {
  CHoldingServer source("RETR"), destination;
  ConnectBoth(source, destination);
  const CFTPFile from("tree", m_hA, false);
  const CFTPFile to("dest/tree", m_hB, false);
  ASSERT_NE(m_pManager->Copy(&from, &to, MakeCallerData(C::OP_MOVE), true), 0u);
  ASSERT_TRUE(WaitFor([&] { return source.Count("RETR") == 1; }));
  ASSERT_TRUE(LoseIdle(destination, m_hB));
  source.Release();
  ASSERT_TRUE(WaitRequestEnd()) << "the folder's action does not wait for ever";
  Pump();
  const std::vector<std::string> boxes = m_ui->MessageBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Failed to move\nfrom 127.0.0.1 : tree/", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\nto 127.0.0.1 : dest/tree/"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(RefusedReconnect(destination)), std::string::npos) << boxes[0];
  EXPECT_FALSE(m_pManager->HasSession(m_hB));
  EXPECT_EQ(source.Count("DELE"), 0u);
  EXPECT_EQ(source.Count("RMD"), 0u);
  EXPECT_TRUE(m_pManager->HasSession(m_hA));
}

// The source goes while the destination uploads: the request stays open
// until the destination is done, the uploads finish, and the moves (which
// cannot delete their sources any more) fail with one report; the folder's
// action, gone with the source's session, is never reached by them.
TEST_F(LostSessionTest, SourceLostWhileTheDestinationUploadsKeepsTheRequestOpen) {
  CHoldingServer source, destination("STOR");
  ConnectBoth(source, destination);
  const CFTPFile from("tree", m_hA, false);
  const CFTPFile to("dest/tree", m_hB, false);
  ASSERT_NE(m_pManager->Copy(&from, &to, MakeCallerData(C::OP_MOVE), true), 0u);
  // Both files received, both handed over; the first upload is held.
  ASSERT_TRUE(WaitFor([&] {
    plat::CSingleLock lock(m_pManager->GetQueueLock());
    return destination.Count("STOR") == 1 && m_pB->GetQueue().GetCount() == 2;
  }));
  ASSERT_TRUE(Lose(source, m_hA));
  Pump();
  EXPECT_TRUE(RequestOpen()) << "the destination still works on the request";
  EXPECT_LE(m_ui->MessageBoxTexts().size(), 1u);

  destination.Release();
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  const std::vector<std::string> boxes = m_ui->MessageBoxTexts();
  ASSERT_EQ(boxes.size(), 1u) << "the loss is reported once";
  EXPECT_EQ(boxes[0].rfind("Failed to move\nfrom 127.0.0.1 : tree", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\n\nConnection closed by server\n"), std::string::npos) << boxes[0];
  const std::map<std::string, std::string> stored = destination.Server().Stored();
  EXPECT_EQ(stored.size(), 2u) << "both uploads were made";
  EXPECT_EQ(source.Count("DELE"), 0u);
  EXPECT_TRUE(m_pManager->HasSession(m_hB));
}
