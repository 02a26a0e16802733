// A server that sends an endless listing: the listing stops at its limit
// and the explore fails with a clear message, and an allocation that fails
// on a session thread fails the action instead of ending the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/SessionFixture.h"
#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "session/FTPRemoteManager.h"

namespace {

// One listing line, repeated without end (up to nBound bytes, a guard only)
// until the client closes the data connection; ABOR is acknowledged.
CLoopbackFtpServer::Script EndlessListing(uint64_t nBound) {
  return [nBound](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    bool bLogin = true;  // the login folder's listing is an ordinary one
    conn.Serve([&, nBound](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
      if (strLine == "ABOR") {
        c.Send("226 Abort successful\r\n");
        return true;
      }
      if (strLine != "LIST" || bLogin) {
        if (strLine == "LIST") bLogin = false;
        return false;
      }
      const int nData = c.AcceptData();
      if (nData < 0) return false;
      c.Send("150 Here comes an endless listing\r\n");
      std::string strChunk;
      while (strChunk.size() < 64 * 1024)
        strChunk += "-rw-r--r--   1 ann  ann          5 Jan  1  2020 one-of-very-many.txt\r\n";
      bool bBroken = false;
      for (uint64_t nSent = 0; nSent < nBound && !bBroken; nSent += strChunk.size())
        bBroken = ::send(nData, strChunk.data(), strChunk.size(), MSG_NOSIGNAL) < 0;
      ::close(nData);
      c.Send(bBroken ? "426 Connection closed; transfer aborted\r\n" : "226 Transfer complete\r\n");
      return true;
    });
  };
}

using ListingLimitTest = SessionTest;

}  // namespace

TEST_F(ListingLimitTest, ListingPastItsLimitFailsTheExploreWithAMessage) {
  CLoopbackFtpServer server(EndlessListing(uint64_t{64} << 20));
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  EXPECT_EQ(m_pSession->GetMaxListingBytes(), CFTPRemoteManager::kMaxListingBytes);
  EXPECT_EQ(CFTPRemoteManager::kMaxListingBytes, uint64_t{256} << 20);
  m_pSession->SetMaxListingBytes(uint64_t{1} << 20);  // a lower limit, so that the test is quick

  const CFTPFile folder("big", m_pSession, false);
  ASSERT_NE(m_pManager->Explore(&folder, MakeCallerData(C::OP_EXPLORE)), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  EXPECT_EQ(m_ui->MessageBoxTexts(),
            std::vector<std::string>{"Failed to explore folder\n127.0.0.1 : big\n\nThe folder listing is larger than 1 MB\n"});
  EXPECT_TRUE(Contains(server.Commands(), "ABOR")) << "the transfer was broken off";
  EXPECT_TRUE(m_pManager->HasSession(m_pSession)) << "the session goes on";
  const std::vector<std::string> calls = m_pane.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "explore:2") << "no content reaches the folder pane";
}

// The memory a listing may take is kept below its limit here by the
// process's address space limit: the session thread's allocation fails.
// Run in a child process of its own (the limit holds for the whole
// process); a program that dies of the failure fails the test.
TEST_F(ListingLimitTest, AllocationFailureOnASessionThreadFailsTheActionNotTheProgram) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory does not live with an address space limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [this] {
    CLoopbackFtpServer server(EndlessListing(uint64_t{8} << 30));
    if (Connect(server.Port()) == 0 || !WaitRequestEnd()) std::_Exit(2);
    m_pSession->SetMaxListingBytes(UINT64_MAX);  // only memory itself stops this listing
    // Room for what runs already, and for less than the listing wants.
    long nPages = 0;
    std::ifstream("/proc/self/statm") >> nPages;
    const rlim_t nNow = static_cast<rlim_t>(nPages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{nNow + (rlim_t{384} << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);

    const CFTPFile folder("big", m_pSession, false);
    if (m_pManager->Explore(&folder, MakeCallerData(C::OP_EXPLORE)) == 0 || !WaitRequestEnd()) std::_Exit(4);
    Pump();
    const std::vector<std::string> boxes = m_ui->MessageBoxTexts();
    const bool bReported =
        boxes == std::vector<std::string>{"Failed to explore folder\n127.0.0.1 : big\n\nNot enough memory\n"};
    if (!bReported) {
      for (const std::string& strBox : boxes) std::fprintf(stderr, "box: %s\n", strBox.c_str());
      std::_Exit(5);
    }
    // The session that ran out of memory has ended; the program goes on.
    if (!WaitSessionsGone()) std::_Exit(6);
    std::fprintf(stderr, "reported and survived\n");
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "reported and survived");
#endif
}
