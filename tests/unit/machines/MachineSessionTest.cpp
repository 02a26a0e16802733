// The connect and folder machines in a live session, where ftpprobe cannot
// show the outcome: the proxy login a connect records in the settings, and
// the change-first ensure machine, which no ftpprobe command starts.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "tests/support/SessionFixture.h"
#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "session/FTPRemoteManager.h"

namespace {

// Drives the connect and folder machines through the manager against loopback servers whose
// answers each case chooses. A case starts its server, connects, waits for the request to end,
// pumps, and then compares settings, message boxes and the commands the server received. It
// finishes by removing the session if it still exists, waiting until the sessions are gone and
// stopping the server. Cases of one test share the fixture, so anything an earlier case leaves
// there has to be reset or counted out.
class MachineSessionTest : public SessionTest {};

TEST_F(MachineSessionTest, OnlyASuccessfulLoginAtTheProxyIsRecorded) {
  struct Case {
    uint16_t nType;
    const char* pszProxyPassReply;  // the proxy's answer to PASS pp
    bool bRecorded;
  };
  const Case cases[] = {
      {C::FIREWALL_SITE, "230 Proxy OK\r\n", true},
      {C::FIREWALL_USER_AT_HOST_PROXY, "230 Proxy OK\r\n", true},
      {C::FIREWALL_SITE, "530 Bad proxy password\r\n", false},
      // No login at the proxy at all.
      {C::FIREWALL_USER_AT_HOST, "230 Proxy OK\r\n", false},
      {C::FIREWALL_OPEN, "230 Proxy OK\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("firewall type " + std::to_string(c.nType) + ", proxy PASS " + c.pszProxyPassReply);
    // The settings outlive a case: a login recorded by one of the first two rows would otherwise
    // make the later rows fail.
    m_settings.m_bProxyLoginValid = false;
    m_settings.m_strLoginProxyAddress.clear();
    m_settings.m_strLoginProxyUserID.clear();
    m_settings.m_strLoginProxyPassword.clear();
    m_settings.m_nLoginProxyPort = 0;
    // Declared before the proxy, whose handler refers to it, so that it is destroyed after the
    // proxy.
    const std::string strPassReply = c.pszProxyPassReply;
    CLoopbackFtpServer proxy([&](CLoopbackFtpServer::CConn& conn) {
      conn.Send("220 Proxy ready\r\n");
      conn.Serve([&](CLoopbackFtpServer::CConn& cc, const std::string& strLine) {
        // The proxy password is pp and the remote one pw, so the scripted answer meets only the
        // login at the proxy. The return value tells Serve whether the line was answered here.
        if (strLine == "PASS pp") {
          cc.Send(strPassReply);
          return true;
        }
        if (strLine == "SITE remote.example" || strLine == "OPEN remote.example") {
          cc.Send("220 Connected to remote\r\n");
          return true;
        }
        return false;
      });
    });
    // A nonzero result only shows that the request was started; how the login went is known after
    // the wait below.
    ASSERT_NE(m_pManager->Connect("remote.example", "ann", "pw", "", 21, MakeCallerData(C::OP_CONNECT), &m_pSession, true, c.nType,
                                  "127.0.0.1", proxy.Port(), "pu", "pp"),
              0u);
    // Whatever follows the login (active listings find no data connection
    // here), the request ends.
    ASSERT_TRUE(WaitRequestEnd());
    Pump();
    EXPECT_EQ(m_settings.m_bProxyLoginValid, c.bRecorded);
    if (c.bRecorded) {
      EXPECT_EQ(m_settings.m_strLoginProxyAddress, "127.0.0.1");
      EXPECT_EQ(m_settings.m_nLoginProxyPort, proxy.Port());
      EXPECT_EQ(m_settings.m_strLoginProxyUserID, "pu");
      EXPECT_EQ(m_settings.m_strLoginProxyPassword, "pp");
    }
    // A connect that failed may have left no session to remove, so the manager is asked first.
    if (m_pManager->HasSession(m_pSession)) m_pManager->RemoveSession(m_pSession);
    ASSERT_TRUE(WaitSessionsGone());
    proxy.Stop();
    const std::vector<std::string> commands = proxy.Commands();
    // PASS pp must also arrive in the refused case. That shows the missing record comes from the
    // 530 answer and not from a login that was never tried.
    EXPECT_EQ(Contains(commands, "PASS pp"),
              c.nType == C::FIREWALL_SITE || c.nType == C::FIREWALL_USER_AT_HOST_PROXY);
  }
}

// A server with a folder tree: CWD enters a folder that exists, MKD makes
// one whose parent exists unless it is refused.
class CFolderServer {
 public:
  CFolderServer(std::set<std::string> existing, std::set<std::string> refused)
      : m_existing(std::move(existing)), m_refused(std::move(refused)),
        m_server([this](CLoopbackFtpServer::CConn& conn) {
          conn.Send("220 ready\r\n");
          conn.Serve([this](CLoopbackFtpServer::CConn& c, const std::string& strLine) { return Answer(c, strLine); });
        }) {}
  CLoopbackFtpServer& Server() { return m_server; }
  // The CWD and MKD lines from the first one naming strFrom on.
  std::vector<std::string> FolderCommandsFrom(const std::string& strFrom) {
    std::vector<std::string> out;
    for (const std::string& strLine : m_server.Commands()) {
      // rfind with position 0 matches only at the start of the line.
      if (strLine.rfind("CWD ", 0) != 0 && strLine.rfind("MKD ", 0) != 0) continue;
      // While nothing has been collected, lines for other folders are passed over, such as a CWD
      // sent during login. After the first match every CWD and MKD is kept, whatever it names.
      if (out.empty() && strLine.substr(4) != strFrom) continue;
      out.push_back(strLine);
    }
    return out;
  }

 private:
  bool Answer(CLoopbackFtpServer::CConn& c, const std::string& strLine) {
    const std::string strWord = strLine.substr(0, 4);
    if (strWord != "CWD " && strWord != "MKD ") return false;
    const std::string strPath = strLine.substr(4);
    std::lock_guard<std::mutex> lock(m_mutex);
    // No current folder is tracked: the path must be in the set exactly as sent, so a relative
    // path gets 550.
    if (strWord == "CWD ") {
      c.Send(m_existing.count(strPath) ? "250 OK\r\n" : "550 No such folder\r\n");
      return true;
    }
    // The parent is the text before the last slash: /home/ann/a/b gives /home/ann/a.
    const std::string strParent = strPath.substr(0, strPath.rfind('/'));
    // MKD fails for a folder that already exists, for a missing parent and for a refused path. The
    // client sees the same 550 for all three.
    if (m_existing.count(strPath) || !m_existing.count(strParent) || m_refused.count(strPath)) {
      c.Send("550 Cannot create\r\n");
      return true;
    }
    // Recorded so that a later CWD into this folder, or an MKD below it, succeeds.
    m_existing.insert(strPath);
    c.Send("257 \"" + strPath + "\" created\r\n");
    return true;
  }

  std::mutex m_mutex;
  std::set<std::string> m_existing;
  std::set<std::string> m_refused;
  // Declared last, so the sets and the mutex exist before the server can call Answer, and they are
  // destroyed after it.
  CLoopbackFtpServer m_server;
};

TEST_F(MachineSessionTest, ChangeFirstEnsureTriesTheFolderThenBuildsItLevelByLevel) {
  const std::string strHome = "/home/ann";
  // Heads the message of each ensure level that failed, so a failure while building a parent
  // repeats it with the parent's path.
  const std::string strEnsureText = "Failed to change working folder or create folder\n127.0.0.1 : ";
  struct Case {
    const char* pszName;
    std::set<std::string> existing;  // below the login folder
    std::set<std::string> refused;   // MKD refused although the parent exists
    std::string strTarget;
    std::vector<std::string> commands;  // CWD and MKD from the first one on
    std::string strMessage;             // empty: the action succeeds
  };
  // With only a existing, CWD and MKD of a/b/c fail because a/b is missing. The machine then walks
  // down from a: it enters a, fails to enter a/b and creates it, then tries a/b/c again and
  // creates that. A successful MKD of the target ends the action without another CWD.
  const Case cases[] = {
      {"the folder exists", {"a", "a/b", "a/b/c"}, {}, "a/b/c", {"CWD a/b/c"}, ""},
      {"only the folder is missing", {"a", "a/b"}, {}, "a/b/c", {"CWD a/b/c", "MKD a/b/c"}, ""},
      {"only a exists", {"a"}, {}, "a/b/c",
       {"CWD a/b/c", "MKD a/b/c", "CWD a", "CWD a/b", "MKD a/b", "CWD a/b/c", "MKD a/b/c"}, ""},
      {"nothing exists", {}, {}, "a/b", {"CWD a/b", "MKD a/b", "CWD a", "MKD a", "CWD a/b", "MKD a/b"}, ""},
      {"no parent folder to build", {}, {"x"}, "x", {"CWD x", "MKD x"},
       strEnsureText + "x\n\n\nFailed to create folder\n127.0.0.1 : x\n\n550 Cannot create\n"},
      {"a step that fails fails the rest", {}, {"a"}, "a/b", {"CWD a/b", "MKD a/b", "CWD a", "MKD a"},
       strEnsureText + "a/b\n\n\n" + strEnsureText +
           "a\n\n\nFailed to create folder\n127.0.0.1 : a\n\n550 Cannot create\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    // The login folder has to exist as well, or MKD of a first-level folder would find no parent.
    std::set<std::string> existing{strHome}, refused;
    for (const std::string& strPath : c.existing) existing.insert(strHome + "/" + strPath);
    for (const std::string& strPath : c.refused) refused.insert(strHome + "/" + strPath);
    CFolderServer server(existing, refused);
    ASSERT_NE(Connect(server.Server().Port()), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    // Taken after the connect, so only boxes raised by the folder action are compared.
    const size_t nBoxes = m_ui->MessageBoxTexts().size();

    const CFTPFile folder(c.strTarget, m_pSession, false);
    ASSERT_NE(m_pManager->EnsureFolder(&folder, MakeCallerData(C::OP_CREATE_FOLDER), false), 0u);
    ASSERT_TRUE(WaitRequestEnd());
    Pump();
    std::vector<std::string> expected;
    for (const std::string& strCommand : c.commands)
      expected.push_back(strCommand.substr(0, 4) + strHome + "/" + strCommand.substr(4));
    EXPECT_EQ(server.FolderCommandsFrom(strHome + "/" + c.strTarget), expected);
    const std::vector<std::string> boxes = m_ui->MessageBoxTexts();
    // The smaller of the two counts keeps the start inside the list even if it has become shorter.
    const std::vector<std::string> newBoxes(boxes.begin() + static_cast<long>(std::min(nBoxes, boxes.size())),
                                            boxes.end());
    if (c.strMessage.empty()) {
      EXPECT_EQ(newBoxes, std::vector<std::string>{});
    } else {
      // A failure shows one box that holds the whole chain, from the folder asked for down to the
      // server's reply.
      EXPECT_EQ(newBoxes, std::vector<std::string>{c.strMessage});
    }
    if (m_pManager->HasSession(m_pSession)) m_pManager->RemoveSession(m_pSession);
    ASSERT_TRUE(WaitSessionsGone());
    server.Server().Stop();
  }
}

}  // namespace
