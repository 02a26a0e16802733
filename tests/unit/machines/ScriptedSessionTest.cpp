// Whole sessions of the machines against a scripted server on loopback: the
// engine runs inside ftpprobe (passive mode), the server plays a transcript
// of exact command lines and its replies, and any command that departs
// from the transcript is recorded. Used for sequences that real servers
// cannot be made to produce on demand.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CommandRun.h"

namespace {

// Every wait of the server is bounded so that a broken client cannot hang
// the test; none of them measures anything.
constexpr int kWaitMs = 30000;

struct Step {
  Step(std::string strCmd, std::string strAnswer)
      : strCommand(std::move(strCmd)), strReply(std::move(strAnswer)) {}
  // A command answered with a data transfer.
  Step(std::string strCmd, std::string strAnswer, std::string strPayload, std::string strLast)
      : strCommand(std::move(strCmd)), strReply(std::move(strAnswer)),
        strData(std::move(strPayload)), bData(true), strFinal(std::move(strLast)) {}

  std::string strCommand;  // the exact line expected ("" for the greeting)
  std::string strReply;    // sent first; "PASV" steps send the 227 themselves
  std::string strData;     // with bData: sent on the data connection, then closed
  bool bData = false;
  std::string strFinal;    // sent after the data connection was closed
};

class CFd {
 public:
  explicit CFd(int fd = -1) : m_fd(fd) {}
  ~CFd() { Reset(); }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  void Reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

int ListenLoopback(uint16_t& nPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  nPort = ntohs(addr.sin_port);
  return fd;
}

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMs) == 1;
}

int AcceptOne(int fdListen) { return WaitReadable(fdListen) ? ::accept(fdListen, nullptr, nullptr) : -1; }

void SendAll(int fd, const std::string& strText) {
  size_t nDone = 0;
  while (nDone < strText.size()) {
    const ssize_t n = ::send(fd, strText.data() + nDone, strText.size() - nDone, MSG_NOSIGNAL);
    if (n <= 0) return;
    nDone += static_cast<size_t>(n);
  }
}

class CScriptServer {
 public:
  explicit CScriptServer(std::vector<Step> steps) : m_steps(std::move(steps)) {
    m_listen.Reset(ListenLoopback(m_nPort));
  }
  ~CScriptServer() {
    if (m_thread.joinable()) m_thread.join();
  }
  bool IsListening() const { return m_listen.Get() >= 0; }
  uint16_t GetPort() const { return m_nPort; }
  void Start() { m_thread = std::thread([this] { Play(); }); }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

  std::vector<std::string> m_errors;
  std::vector<std::string> m_commands;
  size_t m_nPlayed = 0;

 private:
  bool ReadLine(int fd, std::string& strLine) {
    strLine.clear();
    for (;;) {
      const size_t nEnd = m_strPending.find("\r\n");
      if (nEnd != std::string::npos) {
        strLine = m_strPending.substr(0, nEnd);
        m_strPending.erase(0, nEnd + 2);
        return true;
      }
      char buf[512];
      if (!WaitReadable(fd)) return false;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      m_strPending.append(buf, static_cast<size_t>(n));
    }
  }

  void Play() {
    CFd ctrl(AcceptOne(m_listen.Get()));
    if (ctrl.Get() < 0) {
      m_errors.push_back("no control connection");
      return;
    }
    CFd dataListen;
    for (const Step& step : m_steps) {
      if (!step.strCommand.empty()) {
        std::string strLine;
        if (!ReadLine(ctrl.Get(), strLine)) {
          m_errors.push_back("expected '" + step.strCommand + "', the client sent nothing more");
          return;
        }
        m_commands.push_back(strLine);
        if (strLine != step.strCommand) {
          m_errors.push_back("expected '" + step.strCommand + "', got '" + strLine + "'");
          SendAll(ctrl.Get(), "500 Not in the transcript.\r\n");
          return;
        }
      }
      if (step.strCommand == "PASV") {
        uint16_t nDataPort = 0;
        dataListen.Reset(ListenLoopback(nDataPort));
        SendAll(ctrl.Get(), "227 Entering Passive Mode (127,0,0,1," + std::to_string(nDataPort >> 8) +
                                "," + std::to_string(nDataPort & 0xFF) + ")\r\n");
      } else {
        SendAll(ctrl.Get(), step.strReply);
      }
      if (step.bData) {
        CFd data(dataListen.Get() >= 0 ? AcceptOne(dataListen.Get()) : -1);
        if (data.Get() < 0) {
          m_errors.push_back("no data connection for '" + step.strCommand + "'");
          return;
        }
        SendAll(data.Get(), step.strData);
        data.Reset();
        dataListen.Reset();
        SendAll(ctrl.Get(), step.strFinal);
      }
      ++m_nPlayed;
    }
    // The client disconnects without QUIT; anything it sends first departs.
    std::string strLine;
    while (ReadLine(ctrl.Get(), strLine)) {
      m_commands.push_back(strLine);
      m_errors.push_back("command after the transcript: '" + strLine + "'");
      SendAll(ctrl.Get(), "500 Not in the transcript.\r\n");
    }
  }

  std::vector<Step> m_steps;
  CFd m_listen;
  uint16_t m_nPort = 0;
  std::thread m_thread;
  std::string m_strPending;
};

// A listing; bType: the session is not yet known to be in TYPE A (after
// the login it is, and sends no TYPE again).
std::vector<Step> Listing(const std::string& strListing, bool bType = true) {
  std::vector<Step> steps = {
      {"PASV", ""},
      {"LIST", "150 Here comes the listing.\r\n", strListing, "226 Transfer complete.\r\n"}};
  if (bType) steps.insert(steps.begin(), {"TYPE A", "200 Type set to A.\r\n"});
  return steps;
}

std::vector<Step> Login(const std::string& strSyst) {
  std::vector<Step> steps = {{"", "220 scripted ready\r\n"},
                             {"USER u", "331 Password required.\r\n"},
                             {"PASS p", "230 Logged in.\r\n"},
                             {"FEAT", "502 Command not implemented.\r\n"},
                             {"REST 100", "350 Restarting at 100.\r\n"},
                             {"REST 0", "350 Restarting at 0.\r\n"},
                             {"SYST", strSyst},
                             {"PWD", "257 \"/home/u\" is the current directory.\r\n"}};
  for (Step& step : Listing("")) steps.push_back(step);
  return steps;
}

std::vector<Step> Concat(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& part : parts)
    for (Step& step : part) all.push_back(std::move(step));
  return all;
}

using ProbeResult = testrun::CCommandRun;

ProbeResult RunProbe(const std::string& strArguments) {
  return testrun::RunCommandLine(std::string(BRISENDAL_BINARY_DIR) +
                                 "/ftpprobe --passive --timeout 30 " + strArguments +
                                 " </dev/null 2>&1");
}

TEST(ScriptedSession, FolderTreeDeletesLeaveWhatLiesOutsideTheTree) {
  const std::string strUnix = "215 UNIX Type: L8\r\n";
  const std::string strNT = "215 Windows_NT version 4.0\r\n";
  struct Row {
    const char* pszName;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      // A link inside the tree goes with DELE, as the link itself: a CWD
      // into it would list and delete the folder it points to.
      {"link inside the tree",
       Concat({Login(strUnix),
               {{"CWD /home/u/tree", "250 OK.\r\n"}},
               Listing("-rw-r--r--   1 u  u    5 Jan 12  2001 f.txt\r\n"
                       "lrwxrwxrwx   1 u  u    9 Jan 12  2001 lnk -> /srv/data\r\n",
                       false),
               {{"DELE /home/u/tree/f.txt", "250 Deleted.\r\n"},
                {"DELE /home/u/tree/lnk", "250 Deleted.\r\n"},
                {"CDUP", "250 OK.\r\n"},
                {"RMD /home/u/tree", "250 Removed.\r\n"}}})},
      // Names that would address something outside the folder are left out.
      {"names with a slash",
       Concat({Login(strNT),
               {{"CWD /home/u/tree", "250 OK.\r\n"}},
               Listing("01-02-05  09:15AM                    5 ../../victim.txt\r\n"
                       "01-02-05  09:15AM       <DIR>          ../up\r\n"
                       "01-02-05  09:15AM                    3 ok.txt\r\n",
                       false),
               {{"DELE /home/u/tree/ok.txt", "250 Deleted.\r\n"},
                {"CDUP", "250 OK.\r\n"},
                {"RMD /home/u/tree", "250 Removed.\r\n"}}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszName);
    CScriptServer server(row.steps);
    ASSERT_TRUE(server.IsListening());
    server.Start();
    const ProbeResult result =
        RunProbe("ftp://u:p@127.0.0.1:" + std::to_string(server.GetPort()) + " rm tree/");
    server.Join();
    EXPECT_EQ(server.m_errors, std::vector<std::string>{}) << result.strOut;
    EXPECT_EQ(server.m_nPlayed, row.steps.size()) << result.strOut;
    EXPECT_EQ(result.nExit, 0) << result.strOut;
  }
}

}  // namespace
