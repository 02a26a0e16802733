/*
 * Plays the server side of FTP sessions: a thread accepts control connections one after another
 * and runs the script on each, while the test reads the records from its own thread. Serve takes
 * lines from ReadLine and passes those the hook declines to Answer, which opens a data listener on
 * PASV and uses it up in the next RETR, STOR or LIST. Commands, stored data and accept times cross
 * between the threads under m_mutex, and the atomic stop flag ends the socket waits early.
 */
#include "tests/support/LoopbackFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

int ListenLoopback(uint16_t& nPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below, so servers
  // running side by side do not collide.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  nPort = ntohs(addr.sin_port);
  return fd;
}

// Waits for the descriptor to become readable, within the guard or until stopped.
bool WaitReadable(int fd, const std::atomic<bool>* pStop) {
  // Waits in slices of 50 ms, so a stop from another thread is noticed soon and not only after the
  // full guard. poll also reports a hangup or an error as an event, so the caller's recv has to
  // tell data from the end.
  const auto deadline = std::chrono::steady_clock::now() + CLoopbackFtpServer::kGuard;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pStop && *pStop) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) return true;
  }
  return false;
}

int AcceptOne(int nListen, const std::atomic<bool>* pStop) {
  if (!WaitReadable(nListen, pStop)) return -1;
  return ::accept4(nListen, nullptr, nullptr, SOCK_CLOEXEC);
}

}  // namespace

CLoopbackFtpServer::CConn::~CConn() {
  Close();
  // Still open when a PASV was not followed by a transfer.
  if (m_nDataListen >= 0) ::close(m_nDataListen);
}

bool CLoopbackFtpServer::CConn::Send(const std::string& strBytes) {
  if (m_fd < 0) return false;
  size_t nDone = 0;
  while (nDone < strBytes.size()) {
    // send may take only a part, hence the loop. MSG_NOSIGNAL turns writing to a closed connection
    // into an error instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(m_fd, strBytes.data() + nDone, strBytes.size() - nDone, MSG_NOSIGNAL);
    if (n <= 0) return false;
    nDone += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> CLoopbackFtpServer::CConn::ReadLine() {
  for (;;) {
    // One recv may bring half a line or several. After "USER ann\r\nPASS pw\r\n" the first call
    // returns "USER ann" and leaves the rest in m_strPending, where the next call finds it without
    // touching the socket.
    const size_t nEnd = m_strPending.find("\r\n");
    if (nEnd != std::string::npos) {
      std::string strLine = m_strPending.substr(0, nEnd);
      m_strPending.erase(0, nEnd + 2);
      // Recorded before it is answered, so a client that has the reply finds its command in
      // Commands().
      m_server.Record(strLine);
      return strLine;
    }
    if (m_fd < 0 || !WaitReadable(m_fd, &m_server.m_bStop)) return std::nullopt;
    char buf[512];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    m_strPending.append(buf, static_cast<size_t>(n));
  }
}

size_t CLoopbackFtpServer::CConn::Unread() const {
  int nQueued = 0;
  if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &nQueued) != 0) nQueued = 0;
  // Both places count: ReadLine may have pulled more into m_strPending than it returned, and the
  // kernel may hold further bytes.
  return m_strPending.size() + static_cast<size_t>(nQueued);
}

void CLoopbackFtpServer::CConn::Close() {
  if (m_fd >= 0) ::close(m_fd);
  // Makes a repeated Close, such as the destructor's, do nothing and lets Send fail at once.
  m_fd = -1;
}

void CLoopbackFtpServer::CConn::Answer(const std::string& strLine) {
  // Commands answered with one fixed reply.
  static const struct {
    const char* pszWord;
    const char* pszReply;
  } kFixed[] = {
      {"USER", "331 Password required\r\n"},
      {"PASS", "230 Logged in\r\n"},
      {"REST", "350 Restarting\r\n"},
      {"SYST", "215 UNIX Type: L8\r\n"},
      {"PWD", "257 \"/home/ann\" is the current directory\r\n"},
      {"TYPE", "200 OK\r\n"},
      {"PORT", "200 OK\r\n"},
      {"CWD", "250 OK\r\n"},
      {"DELE", "250 OK\r\n"},
      {"RMD", "250 OK\r\n"},
      {"RNFR", "350 Ready for RNTO\r\n"},
      {"RNTO", "250 Renamed\r\n"},
      {"MKD", "257 \"made\" created\r\n"},
  };
  // Without a space find gives npos and the whole line is the word, as for "PWD". The comparison
  // is case-sensitive.
  const std::string strWord = strLine.substr(0, strLine.find(' '));
  for (const auto& fixed : kFixed) {
    if (strWord == fixed.pszWord) {
      Send(fixed.pszReply);
      return;
    }
  }
  if (strWord == "PASV") {
    if (m_nDataListen >= 0) ::close(m_nDataListen);
    uint16_t nPort = 0;
    m_nDataListen = ListenLoopback(nPort);
    // The port travels as two decimal bytes: 50021 is sent as 195,101, since 195 * 256 + 101 =
    // 50021.
    Send("227 Entering Passive Mode (127,0,0,1," + std::to_string(nPort / 256) + "," +
         std::to_string(nPort % 256) + ")\r\n");
  } else if (strWord == "RETR") {
    SendOverData(m_strFileData);
  } else if (strWord == "STOR") {
    // Taken before 150 is sent, so a client that waits for the 150 before connecting gets 425
    // after the guard time.
    const int nData = AcceptData();
    if (nData < 0) {
      Send("425 No data connection\r\n");
      return;
    }
    Send("150 Ok to send data\r\n");
    std::string strData;
    char buf[4096];
    // The client marks the end of the file by closing the data connection, which makes recv return
    // 0.
    while (WaitReadable(nData, &m_server.m_bStop)) {
      const ssize_t n = ::recv(nData, buf, sizeof buf, 0);
      if (n <= 0) break;
      strData.append(buf, static_cast<size_t>(n));
    }
    ::close(nData);
    // Stored before the 226, so a client that has seen it finds the data in Stored(). substr(5)
    // drops "STOR ".
    m_server.RecordStored(strLine.substr(5), strData);
    Send("226 Transfer complete\r\n");
  } else if (strWord == "LIST") {
    SendOverData(m_strListing);
  } else {
    Send("502 Not implemented\r\n");
  }
}

void CLoopbackFtpServer::CConn::SendOverData(const std::string& strBytes) {
  const int nData = AcceptData();
  if (nData < 0) {
    Send("425 No data connection\r\n");
    return;
  }
  ::send(nData, strBytes.data(), strBytes.size(), MSG_NOSIGNAL);
  ::close(nData);
  // Both replies in one write: the client reads them in one go.
  Send("150 Opening data connection\r\n226 Transfer complete\r\n");
}

int CLoopbackFtpServer::CConn::AcceptData() {
  const int nData = m_nDataListen >= 0 ? AcceptOne(m_nDataListen, &m_server.m_bStop) : -1;
  // The listener goes whether or not a connection came, so each transfer needs its own PASV. The
  // caller closes the returned descriptor.
  if (m_nDataListen >= 0) ::close(m_nDataListen);
  m_nDataListen = -1;
  return nData;
}

void CLoopbackFtpServer::CConn::Serve(const std::function<bool(CConn&, const std::string&)>& hook) {
  while (std::optional<std::string> line = ReadLine()) {
    if (hook && hook(*this, *line)) continue;
    Answer(*line);
  }
}

CLoopbackFtpServer::CLoopbackFtpServer(Script script, int nConnections) : m_script(std::move(script)) {
  // Listening starts before the thread does, so Port() is valid once the constructor returns, and
  // an early client waits in the kernel's queue.
  m_nListen = ListenLoopback(m_nPort);
  m_thread = std::thread([this, nConnections] { Run(nConnections); });
}

CLoopbackFtpServer::~CLoopbackFtpServer() { Stop(); }

void CLoopbackFtpServer::Stop() {
  m_bStop = true;
  // The join precedes the close because the thread still uses m_nListen. A script blocked outside
  // the server's own waits delays this until it returns.
  if (m_thread.joinable()) m_thread.join();
  if (m_nListen >= 0) ::close(m_nListen);
  m_nListen = -1;
}

void CLoopbackFtpServer::Run(int nConnections) {
  for (int i = 0; i < nConnections && !m_bStop; ++i) {
    const int fd = AcceptOne(m_nListen, &m_bStop);
    if (fd < 0) return;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_acceptTimes.push_back(std::chrono::steady_clock::now());
    }
    // Counted after the time is stored, so a test that sees Accepted() at 2 finds two times.
    ++m_nAccepted;
    // Lives for one pass of the loop: its destructor closes the connection when the script
    // returns, before the next accept.
    CConn conn(fd, *this);
    m_script(conn);
  }
}

void CLoopbackFtpServer::Record(const std::string& strLine) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.push_back(strLine);
}

std::vector<std::string> CLoopbackFtpServer::Commands() {
  // The copy is made under the lock, as the server thread may still be adding lines.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

void CLoopbackFtpServer::RecordStored(const std::string& strPath, const std::string& strData) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A second STOR to the same path replaces the first.
  m_stored[strPath] = strData;
}

std::map<std::string, std::string> CLoopbackFtpServer::Stored() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stored;
}

std::vector<std::chrono::steady_clock::time_point> CLoopbackFtpServer::AcceptTimes() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_acceptTimes;
}
