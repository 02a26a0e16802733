// Sessions over real loopback sockets against a small scripted server:
// replies arriving together, a server that closes the control connection,
// a refused greeting retried after its pause, line breaks kept off the
// wire, and the manager's request rules that need a live session.
#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/SessionFixture.h"
#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "platform/Socket.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"

TEST_F(SessionTest, LoginAndListingWithTwoRepliesInOneRead) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220-Welcome\r\nbe nice\r\n220 ready\r\n");
    conn.Serve();
  });
  const uint32_t nID = Connect(server.Port());
  ASSERT_EQ(nID, 1u) << "the first request of a run";
  ASSERT_NE(m_pSession, nullptr);
  ASSERT_TRUE(WaitRequestEnd());
  Pump();

  // The listing's 150 and 226 came in one read and were taken in order:
  // the login folder's content reached the folder pane.
  ASSERT_FALSE(m_pane.Calls().empty());
  EXPECT_EQ(m_pane.Calls().front(), "connect:1 a.txt pub/");
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty());
  EXPECT_EQ(Finished(), 1u);
  EXPECT_TRUE(m_pManager->HasSession(m_hSite)) << "a connected session stays";
  EXPECT_EQ(m_pSession->GetHostLabel(), "127.0.0.1");

  const std::vector<std::string> commands = Strings(*m_logPane, C::WM_LOG_COMMAND);
  EXPECT_TRUE(Contains(commands, "127.0.0.1 : USER ann"));
  EXPECT_TRUE(Contains(commands, "127.0.0.1 : PASS XX")) << "password masked";
  EXPECT_TRUE(Contains(commands, "127.0.0.1 : LIST"));
  const std::vector<std::string> responses = Strings(*m_logPane, C::WM_LOG_RESPONSE);
  ASSERT_GE(responses.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(responses.begin(), responses.begin() + 3),
            (std::vector<std::string>{"127.0.0.1 : 220-Welcome", "127.0.0.1 : be nice", "127.0.0.1 : 220 ready"}));
  const auto it150 = std::find(responses.begin(), responses.end(), "127.0.0.1 : 150 Opening data connection");
  const auto it226 = std::find(responses.begin(), responses.end(), "127.0.0.1 : 226 Transfer complete");
  ASSERT_NE(it150, responses.end());
  ASSERT_NE(it226, responses.end());
  EXPECT_LT(it150, it226);
  for (const std::string& strLine : Strings(*m_logPane, C::WM_LOG_COMMAND))
    EXPECT_EQ(strLine.find("pw"), std::string::npos) << "password never in clear: " << strLine;
}

TEST_F(SessionTest, ServerClosingMidReplyFailsTheActionAndEndsTheSession) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220-Welcome, but\r\n");
    conn.Close();
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  const auto ended = m_pSession->GetEndState();
  ASSERT_TRUE(WaitRequestEnd()) << "the request closes; nothing is left waiting";
  ASSERT_TRUE(WaitSessionsGone());
  Pump();
  EXPECT_EQ(m_ui->MessageBoxTexts(), std::vector<std::string>{"Failed to connect!\nConnection closed by server\n"});
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(server.Accepted(), 1) << "a lost connection is not retried";
  EXPECT_TRUE(plat::CWinThread::WaitForEnd(ended, kGuard));
  EXPECT_EQ(m_pane.Calls(), std::vector<std::string>{"connect:1"}) << "the pane learns of the failed connect";
}

TEST_F(SessionTest, ServerClosingDuringALaterRequestEndsTheSession) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
      if (strLine.rfind("MKD", 0) != 0) return false;
      c.Send("257-half a reply\r\n");
      c.Close();
      return true;
    });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  ASSERT_TRUE(m_pManager->HasSession(m_hSite));
  const size_t nFinished = Finished();

  const CFTPFile folder("newdir", m_hSite, false);
  ASSERT_EQ(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 2u);
  ASSERT_TRUE(WaitRequestEnd());
  ASSERT_TRUE(WaitSessionsGone());
  Pump();
  ASSERT_EQ(m_ui->MessageBoxTexts().size(), 1u);
  EXPECT_EQ(m_ui->MessageBoxTexts()[0],
            "Failed to create folder\n127.0.0.1 : newdir\n\nConnection closed by server\n");
  EXPECT_EQ(Finished(), nFinished + 1);
  EXPECT_EQ(m_folderPane->Count(C::WM_SESSION_ENDED), 1u);
  EXPECT_EQ(m_folderPane->Count(C::WM_REMOTE_FOLDER_ADDED), 0u) << "the half reply created nothing";
}

TEST_F(SessionTest, RefusedGreetingIsRetriedAfterThePauseAndStopEndsIt) {
  CLoopbackFtpServer server(
      [](CLoopbackFtpServer::CConn& conn) {
        conn.Send("421 Too many users, try later\r\n");
        conn.Close();
      },
      5);
  ASSERT_NE(Connect(server.Port()), 0u);
  const auto ended = m_pSession->GetEndState();
  ASSERT_TRUE(m_ui->PumpUntil([&] { return server.Accepted() >= 2; }, kGuard));
  const auto times = server.AcceptTimes();
  ASSERT_GE(times.size(), 2u);
  // Lower bound only: the retry never comes before its pause.
  EXPECT_GE(times[1] - times[0], CFTPRemoteManager::kConnectRetryPause - 50ms);
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty()) << "a refused greeting is retried silently";
  EXPECT_TRUE(m_pManager->HasSession(m_hSite));

  m_pManager->StopAll(true);
  EXPECT_TRUE(plat::CWinThread::WaitForEnd(ended, kGuard)) << "the stop ends the session at once";
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(m_pManager->GetSessionCount(), 0u);
  const int nAfterStop = server.Accepted();
  server.Stop();
  EXPECT_EQ(server.Accepted(), nAfterStop) << "no attempt after the stop";
}

TEST_F(SessionTest, ArgumentWithLineBreakIsNeverSent) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  });
  ASSERT_NE(Connect(server.Port(), "ann\r\nDELE /etc/passwd", "pw"), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  ASSERT_TRUE(WaitSessionsGone()) << "the failed connect ends its session";
  Pump();
  EXPECT_EQ(m_ui->MessageBoxTexts(), std::vector<std::string>{"Failed to connect!"});
  server.Stop();
  EXPECT_TRUE(server.Commands().empty()) << "nothing of the bad line reached the server";
  EXPECT_EQ(server.Accepted(), 1) << "bad input is not retried";
}

TEST_F(SessionTest, DeleteOfThreeItemsIsOneRequest) {
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const size_t nFinished = Finished();

  const CFTPFile a("a.txt", m_hSite, true), b("pub/b.txt", m_hSite, true), c("c.txt", m_hSite, true);
  const uint32_t nID = m_pManager->Delete({&a, &b, &c}, MakeCallerData(C::OP_DELETE));
  EXPECT_EQ(nID, 2u);
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  EXPECT_EQ(Finished(), nFinished + 1) << "closed once, after the last of the three";
  std::vector<std::string> deletes;
  for (const std::string& strLine : server.Commands())
    if (strLine.rfind("DELE", 0) == 0) deletes.push_back(strLine);
  EXPECT_EQ(deletes, (std::vector<std::string>{"DELE /home/ann/a.txt", "DELE /home/ann/pub/b.txt",
                                               "DELE /home/ann/c.txt"}));
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty());
}

TEST_F(SessionTest, CancelledCommandsStillApplyWhatTheServerConfirmed) {
  // The server holds back its answer to MKD and CWD until the test has
  // pressed Stop; the confirmation then arrives for a cancelled action.
  std::atomic<bool> bRelease{false};
  CLoopbackFtpServer server([&](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([&](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
      const bool bHeld = strLine.rfind("MKD", 0) == 0 || strLine == "CWD /home/ann/pub";
      if (!bHeld) return false;
      const auto deadline = std::chrono::steady_clock::now() + kGuard;
      while (!bRelease && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
      bRelease = false;
      c.Answer(strLine);
      return true;
    });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  auto sent = [&](const std::string& strLine) {
    return m_ui->PumpUntil([&] { return Contains(server.Commands(), strLine); }, kGuard);
  };

  const CFTPFile folder("made", m_hSite, false);
  ASSERT_NE(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 0u);
  ASSERT_TRUE(sent("MKD /home/ann/made"));
  m_pManager->StopAll(false);
  bRelease = true;
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  const auto entries = m_folderPane->Entries();
  const auto itAdded = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.message == C::WM_REMOTE_FOLDER_ADDED; });
  ASSERT_NE(itAdded, entries.end()) << "the folder the server made is shown";
  auto* pItem = dynamic_cast<plat::CPayload<CFTPFile>*>(itAdded->payload.get());
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->Get().GetPath(), "made");

  const CFTPFile pub("pub", m_hSite, false);
  ASSERT_NE(m_pManager->Explore(&pub, MakeCallerData(C::OP_EXPLORE)), 0u);
  ASSERT_TRUE(sent("CWD /home/ann/pub"));
  m_pManager->StopAll(false);
  bRelease = true;
  ASSERT_TRUE(WaitRequestEnd());
  ASSERT_TRUE(m_pSession->GetWorkFolder()) << "the server did change folder";
  EXPECT_EQ(m_pSession->GetWorkFolder()->GetPath(), "pub");
  EXPECT_TRUE(m_ui->MessageBoxTexts().empty()) << "a stop shows no failure";
  EXPECT_TRUE(m_pManager->HasSession(m_hSite)) << "a plain stop keeps the session";
}

TEST_F(SessionTest, LogSwitchesApplyToTheLinesOfASession) {
  m_settings.m_bLogCommand = false;
  m_settings.m_bLogHostAddress = false;
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\tnow\r\n");
    conn.Serve();
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  m_secretary.LogText("plain text is never filtered");
  Pump();
  EXPECT_TRUE(Strings(*m_logPane, C::WM_LOG_COMMAND).empty());
  const std::vector<std::string> responses = Strings(*m_logPane, C::WM_LOG_RESPONSE);
  ASSERT_FALSE(responses.empty());
  EXPECT_EQ(responses.front(), "220 ready    now") << "no host prefix, TAB widened";
  EXPECT_EQ(Strings(*m_logPane, C::WM_LOG_TEXT), std::vector<std::string>{"plain text is never filtered"});

  m_settings.m_bLogResponse = false;
  m_settings.m_bLogCommand = true;
  const size_t nResponses = responses.size();
  const CFTPFile folder("made", m_hSite, false);
  ASSERT_NE(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  Pump();
  EXPECT_EQ(Strings(*m_logPane, C::WM_LOG_RESPONSE).size(), nResponses);
  EXPECT_EQ(Strings(*m_logPane, C::WM_LOG_COMMAND), std::vector<std::string>{"MKD /home/ann/made"});
}

// The settings sheet stores the log switches on the window thread while a
// session thread reads them for every line it logs, as the keep-alive's
// NOOP of an idle session does. A switch set on one thread is seen by the
// other; in the ThreadSanitizer build (build/tsan) a switch that were a
// plain bool fails this test with the race.
TEST_F(SessionTest, LogSwitchesSetWhileAnIdleSessionSendsKeepAlives) {
  const CFTPConnectionSettings saved = m_config.GetConnectionSettings();
  struct CRestore {
    CFTPEngineConfig& config;
    const CFTPConnectionSettings& settings;
    ~CRestore() { config.SetConnectionSettings(settings); }
  } restore{m_config, saved};
  CFTPConnectionSettings connection = saved;
  connection.m_bKeepAlive = true;
  connection.m_nKeepAliveSeconds = 1;
  m_config.SetConnectionSettings(connection);
  m_settings.m_bLogHostAddress = false;
  CLoopbackFtpServer server([](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
      if (strLine != "NOOP") return false;
      c.Send("200 NOOP ok\r\n");
      return true;
    });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  const auto noopsSent = [&] {
    const std::vector<std::string> commands = server.Commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), "NOOP"));
  };
  const auto noopsLogged = [&] {
    Pump();
    const std::vector<std::string> lines = Strings(*m_logPane, C::WM_LOG_COMMAND);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), "NOOP"));
  };
  const auto waitNoops = [&](size_t nMore) {
    const size_t nWanted = noopsSent() + nMore;
    return m_ui->PumpUntil([&] { return noopsSent() >= nWanted; }, kGuard);
  };

  // The sheet switches the commands off while the session is idle: a NOOP
  // that may have gone out as it did is let pass, and the next is not logged.
  m_settings.m_bLogCommand = false;
  ASSERT_TRUE(waitNoops(1));
  const size_t nLoggedOff = noopsLogged();
  ASSERT_TRUE(waitNoops(1));
  EXPECT_EQ(noopsLogged(), nLoggedOff) << "no NOOP is logged while the switch is off";
  m_settings.m_bLogCommand = true;
  ASSERT_TRUE(waitNoops(2));
  EXPECT_GT(noopsLogged(), nLoggedOff) << "the NOOPs are logged again once it is on";
}

// A server that answers with more than one reply may hold is treated like
// one that broke the connection: the action fails with the lost
// connection, saying which limit the reply went past (the client, not the
// server, closed it), nothing of the answer is taken as a reply, and the
// session ends.
TEST_F(SessionTest, OversizedRepliesBreakTheConnection) {
  using CReplyFramer = CFTPCtrlSocket::CReplyFramer;
  const std::string strLongLine(CReplyFramer::kMaxLineBytes, 'x');
  std::string strManyLines = "257-many\r\n";
  for (size_t i = 0; i < CReplyFramer::kMaxReplyLines; ++i) strManyLines += "257-\"x\" line\r\n";
  strManyLines += "257 \"newdir\" created\r\n";
  std::string strManyBytes;
  for (size_t i = 0; i * CReplyFramer::kMaxLineBytes <= CReplyFramer::kMaxReplyBytes; ++i)
    strManyBytes += "257-" + strLongLine.substr(4) + "\r\n";
  strManyBytes += "257 \"newdir\" created\r\n";
  struct Case {
    const char* pName;
    std::string strAnswer;
    const char* pszReason;
  };
  const char* const pszLongLine = "The server sent a reply line longer than 65536 characters; the client closed the connection.";
  const Case cases[] = {
      {"a line that never ends", "257 \"newdir\" " + strLongLine, pszLongLine},
      {"a line past the longest", "257 \"newdir\" " + strLongLine + "\r\n", pszLongLine},
      {"a reply of too many lines", strManyLines,
       "The server sent a reply of more than 10000 lines; the client closed the connection."},
      {"a reply of too many characters", strManyBytes,
       "The server sent a reply of more than 4 MiB; the client closed the connection."},
  };
  for (const Case& c : cases) {
    CLoopbackFtpServer server([&](CLoopbackFtpServer::CConn& conn) {
      conn.Send("220 ready\r\n");
      conn.Serve([&](CLoopbackFtpServer::CConn& cc, const std::string& strLine) {
        if (strLine.rfind("MKD", 0) != 0) return false;
        cc.Send(c.strAnswer);  // ends early once the client has closed
        return true;
      });
    });
    ASSERT_NE(Connect(server.Port()), 0u) << c.pName;
    ASSERT_TRUE(WaitRequestEnd()) << c.pName;
    const size_t nBoxes = m_ui->MessageBoxTexts().size();
    const size_t nEnded = m_folderPane->Count(C::WM_SESSION_ENDED);
    const size_t nAdded = m_folderPane->Count(C::WM_REMOTE_FOLDER_ADDED);

    const CFTPFile folder("newdir", m_hSite, false);
    ASSERT_NE(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 0u) << c.pName;
    ASSERT_TRUE(WaitRequestEnd()) << c.pName;
    ASSERT_TRUE(WaitSessionsGone()) << c.pName;
    Pump();
    const std::vector<std::string> boxes = m_ui->MessageBoxTexts();
    ASSERT_EQ(boxes.size(), nBoxes + 1) << c.pName;
    EXPECT_EQ(boxes.back(), std::string("Failed to create folder\n127.0.0.1 : newdir\n\n") + c.pszReason + "\n")
        << c.pName;
    EXPECT_TRUE(Contains(Strings(*m_logPane, C::WM_LOG_TEXT), c.pszReason)) << c.pName;
    EXPECT_EQ(m_folderPane->Count(C::WM_SESSION_ENDED), nEnded + 1) << c.pName;
    EXPECT_EQ(m_folderPane->Count(C::WM_REMOTE_FOLDER_ADDED), nAdded) << c.pName;
    server.Stop();
  }
}

// A server that floods the connection with short replies faster than the
// session takes them, here while the session waits on a failure box, ends
// the session instead of queueing replies without end.
TEST_F(SessionTest, FloodOfRepliesEndsTheSession) {
  const size_t nFlood = CFTPCtrlSocket::CReplyFramer::kMaxReplyLines + 2000;
  std::atomic<bool> bBoxShown{false}, bFloodSent{false};
  auto waitFor = [](const std::atomic<bool>& bFlag) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!bFlag && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  };
  CLoopbackFtpServer server([&](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve([&](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
      if (strLine.rfind("MKD", 0) != 0) return false;
      c.Send("550 Permission denied\r\n");
      waitFor(bBoxShown);
      std::string strFlood;
      for (size_t i = 0; i < nFlood; ++i) strFlood += "200\n";
      c.Send(strFlood);
      bFloodSent = true;
      return true;
    });
  });
  ASSERT_NE(Connect(server.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  // The box holds the session thread while the flood arrives.
  m_ui->SetMessageBoxHandler([&](const std::string&, unsigned) {
    bBoxShown = true;
    waitFor(bFloodSent);
    return plat::IDOK;
  });
  const CFTPFile folder("refused", m_hSite, false);
  ASSERT_NE(m_pManager->CreateFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER)), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  ASSERT_TRUE(WaitSessionsGone()) << "the flooding server's session ends";
  m_ui->SetMessageBoxHandler(nullptr);
  Pump();
  EXPECT_TRUE(bFloodSent);
  EXPECT_EQ(m_ui->MessageBoxTexts(),
            std::vector<std::string>{"Failed to create folder\n127.0.0.1 : refused\n\n550 Permission denied\n"});
  EXPECT_EQ(m_folderPane->Count(C::WM_SESSION_ENDED), 1u);
  const std::vector<std::string> responses = Strings(*m_logPane, C::WM_LOG_RESPONSE);
  const size_t nFloodLogged = static_cast<size_t>(std::count(responses.begin(), responses.end(), "127.0.0.1 : 200"));
  EXPECT_LT(nFloodLogged, CFTPCtrlSocket::CReplyFramer::kMaxReplyLines) << "the flood was not taken reply by reply";
}

TEST_F(SessionTest, EndSessionMessageForAnEndedSessionLeavesANewOneAtItsAddressAlone) {
  // The manager is told to end a session by a message that waits in its
  // queue; by then that session may be gone and another may have its
  // place (or its address). The message must only end the session it was
  // meant for.
  auto script = [](CLoopbackFtpServer::CConn& conn) {
    conn.Send("220 ready\r\n");
    conn.Serve();
  };
  CLoopbackFtpServer server1(script), server2(script);
  ASSERT_NE(Connect(server1.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pFirst = m_pSession;
  const CFTPSiteHandle hFirst = m_hSite;
  ASSERT_NE(Connect(server2.Port()), 0u);
  ASSERT_TRUE(WaitRequestEnd());
  CFTPRemoteManager* pSecond = m_pSession;
  const CFTPSiteHandle hSecond = m_hSite;
  ASSERT_EQ(m_pManager->GetSessionCount(), 2u);

  // A message naming the first site with another serial (as one for an
  // older session of it would), then a real one for the second.
  m_pManager->PostThreadMessage(C::WM_MANAGER_END_SESSION, pFirst->GetSerial() + 1000,
                                static_cast<plat::LPARAM>(hFirst.GetID()));
  m_pManager->PostThreadMessage(C::WM_MANAGER_END_SESSION, pSecond->GetSerial(),
                                static_cast<plat::LPARAM>(hSecond.GetID()));
  ASSERT_TRUE(m_ui->PumpUntil([&] { return m_pManager->GetSessionCount() == 1; }, kGuard));
  EXPECT_TRUE(m_pManager->HasSession(hFirst)) << "the stale message ended nothing";
  EXPECT_FALSE(m_pManager->HasSession(hSecond));
  m_pManager->RemoveSession(hFirst);
  ASSERT_TRUE(WaitSessionsGone());
}

namespace {

// The two blocking steps of a session that a server (or a name server) can
// hold for ever: the name lookup of the connect, and a send on the control
// connection to a server that no longer reads. Each is held until
// Release(), bounded.
class CBlockedStep {
 public:
  enum EKind { kLookup, kSend };
  explicit CBlockedStep(EKind eKind)
      : m_eKind(eKind), m_server([this](CLoopbackFtpServer::CConn& conn) {
          conn.Send("220 ready\r\n");
          conn.Serve([this](CLoopbackFtpServer::CConn& c, const std::string& strLine) {
            if (m_eKind != kSend || strLine != "LIST") return false;
            c.Answer(strLine);
            // From here on nothing is read: the next command's line fills
            // the connection and its send waits.
            HoldUntilReleased([&] { m_bBlocked = m_bBlocked || c.Unread() > 0; });
            return true;
          });
        }) {
    s_pCurrent = this;
    if (m_eKind == kLookup) plat::SetNameLookup(&CBlockedStep::Lookup);
  }
  ~CBlockedStep() {
    Release();
    m_server.Stop();
    plat::SetNameLookup(nullptr);
    s_pCurrent = nullptr;
    // The lookup's helper thread may still be on its way out of the hold.
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (m_nInLookup > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }
  const char* Name() const { return m_eKind == kLookup ? "name lookup" : "send to a server that reads no more"; }
  // The host to connect to: a name for the lookup, else the address.
  std::string Host() const { return m_eKind == kLookup ? "ftp.example.invalid" : "127.0.0.1"; }
  uint16_t Port() const { return m_server.Port(); }
  EKind Kind() const { return m_eKind; }
  bool IsBlocked() const { return m_bBlocked; }
  void Release() { m_bRelease = true; }

 private:
  template <class Fn>
  void HoldUntilReleased(Fn&& fnWhile) {
    const auto deadline = std::chrono::steady_clock::now() + 3 * kGuard;
    while (!m_bRelease && std::chrono::steady_clock::now() < deadline) {
      fnWhile();
      std::this_thread::sleep_for(5ms);
    }
  }
  static int Lookup(const char*, const char* pService, const addrinfo* pHints, addrinfo** ppResult) {
    CBlockedStep* pStep = s_pCurrent;
    if (pStep) {
      ++pStep->m_nInLookup;
      pStep->m_bBlocked = true;
      pStep->HoldUntilReleased([] {});
      --pStep->m_nInLookup;
    }
    return ::getaddrinfo("127.0.0.1", pService, pHints, ppResult);
  }

  static inline std::atomic<CBlockedStep*> s_pCurrent{nullptr};
  EKind m_eKind;
  std::atomic<bool> m_bBlocked{false};
  std::atomic<int> m_nInLookup{0};
  std::atomic<bool> m_bRelease{false};
  CLoopbackFtpServer m_server;
};

}  // namespace

class BlockingStepTest : public SessionTest {
 protected:
  // Brings the session to the blocking step: a connect to the name, or a
  // connect and then a folder whose MKD line is far more than the
  // connection holds.
  void ReachBlockedStep(CBlockedStep& step) {
    ASSERT_NE(m_pManager->Connect(step.Host(), "ann", "pw", "", step.Port(), MakeCallerData(C::OP_CONNECT), &m_hSite, true,
                                  static_cast<uint16_t>(C::FIREWALL_PASV), "", 0, "", ""),
              0u);
    TakeSession();
    if (step.Kind() == CBlockedStep::kSend) {
      ASSERT_TRUE(WaitRequestEnd());
      const CFTPFile huge(std::string(16 << 20, 'x'), m_hSite, false);
      ASSERT_NE(m_pManager->CreateFolder(&huge, MakeCallerData(C::OP_CREATE_FOLDER)), 0u);
    }
    ASSERT_TRUE(m_ui->PumpUntil([&] { return step.IsBlocked(); }, kGuard));
  }
};

TEST_F(BlockingStepTest, StopEndsTheBlockingSteps) {
  for (CBlockedStep::EKind eKind : {CBlockedStep::kLookup, CBlockedStep::kSend}) {
    CBlockedStep step(eKind);
    SCOPED_TRACE(step.Name());
    ReachBlockedStep(step);
    if (HasFatalFailure()) return;
    const auto ended = m_pSession->GetEndState();
    m_pManager->StopAll(false);
    EXPECT_TRUE(WaitRequestEnd()) << "the request ends while the step is still held";
    // The connection of a send given up halfway cannot go on, nor can a
    // connect that never got an address: the session ends either way.
    EXPECT_TRUE(plat::CWinThread::WaitForEnd(ended, kGuard));
    step.Release();
    Pump();
    EXPECT_TRUE(m_ui->MessageBoxTexts().empty()) << "a stop shows no failure";
    EXPECT_EQ(m_pManager->GetSessionCount(), 0u);
  }
}

TEST_F(BlockingStepTest, ProgramCloseEndsTheBlockingSteps) {
  for (CBlockedStep::EKind eKind : {CBlockedStep::kLookup, CBlockedStep::kSend}) {
    CBlockedStep step(eKind);
    SCOPED_TRACE(step.Name());
    ReachBlockedStep(step);
    if (HasFatalFailure()) return;
    std::atomic<bool> bShutDown{false};
    std::thread closing([&] {
      m_pManager->Shutdown();
      bShutDown = true;
    });
    EXPECT_TRUE(m_ui->PumpUntil([&] { return bShutDown.load(); }, kGuard))
        << "the shutdown ends while the step is still held";
    step.Release();
    closing.join();
    // A manager for the next row (and for TearDown).
    m_secretary.m_bClosed = false;
    m_pManager = new CFTPManager(&CFTPRemoteManager::Create, m_events, m_config);
    ASSERT_TRUE(m_pManager->CreateThread());
    m_pManager->SetSecretary(&m_secretary);
    m_pManager->SetBusyState(&m_busy);
  }
}
