// The control connection: blocking connect with the session's stop check,
// the local address for PORT, and the framing of received bytes into
// replies. A server that closes the connection, or a connection that
// breaks, is reported to the session, which fails the running action and
// ends. A server that sends more than a reply may hold, or floods the
// connection with replies faster than the session takes them, is treated
// the same way.
#include "session/FTPCtrlSocket.h"

#include <sys/socket.h>

#include <cerrno>

#include "session/FTPRemoteManager.h"

namespace {

using CReplyFramer = CFTPCtrlSocket::CReplyFramer;

// One notification reads at most this much, so that a server streaming
// text that frames into nothing (empty lines) cannot keep the session
// thread in OnReceive for ever; the rest waits for the next notification.
// A reply of the largest size is still taken in one notification.
constexpr size_t kMaxReadPerNotification = CReplyFramer::kMaxReplyBytes + CReplyFramer::kMaxLineBytes;

// Lines and characters of the replies waiting for the session. They are
// held to the limits of one reply: a server never has more than a couple
// of replies outstanding, and one that floods the connection with short
// replies would otherwise grow the session's queue without end.
struct CWaitingReplies {
  size_t nLines = 0;
  size_t nBytes = 0;
  void Add(const std::vector<std::string>& lines) {
    nLines += lines.size();
    for (const std::string& strLine : lines) nBytes += strLine.size();
  }
  bool TooMuch() const {
    return nLines > CReplyFramer::kMaxReplyLines || nBytes > CReplyFramer::kMaxReplyBytes;
  }
};

}  // namespace

CFTPCtrlSocket::CFTPCtrlSocket(CFTPRemoteManager* pSession) : m_pSession(pSession) {}

CFTPCtrlSocket::~CFTPCtrlSocket() { CFTPCtrlSocket::Close(); }

bool CFTPCtrlSocket::CReplyFramer::LineCode(const std::string& strLine, uint16_t& nCode,
                                            bool& bCompletes) {
  nCode = 0;
  bCompletes = false;
  if (strLine.size() < 3) return false;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (strLine[0] < '1' || strLine[0] > '5' || !isDigit(strLine[1]) || !isDigit(strLine[2]))
    return false;
  nCode = static_cast<uint16_t>((strLine[0] - '0') * 100 + (strLine[1] - '0') * 10 + (strLine[2] - '0'));
  bCompletes = strLine.size() == 3 || strLine[3] == ' ';
  return true;
}

void CFTPCtrlSocket::CReplyFramer::SetOverflow(const char* pszWhich) {
  m_bOverflow = true;
  m_pszOverflow = pszWhich;
  std::vector<std::string>().swap(m_replyBuffer);
  std::string().swap(m_strLine);
  m_nReplyBytes = 0;
}

bool CFTPCtrlSocket::ConnectTo(const std::string& strHost, uint32_t nPort) {
  if (IsOpen()) Close();
  m_strHost.clear();
  // A new connection starts with an empty framer and no loss pending.
  m_framer = CReplyFramer();
  m_pSession->ForgetConnectionLoss();
  m_strConnectError.clear();
  if (nPort == 0 || nPort > 65535) {
    m_strConnectError = "The port " + std::to_string(nPort) + " of " + strHost + " is not a port number.";
    return false;
  }

  // The connect (name lookup included) gives up on a stop, and so does a
  // later send that waits for a server that no longer reads; what the
  // connection takes at once still goes out (ABOR of a cancelled transfer).
  CFTPRemoteManager* pSession = m_pSession;
  SetStopPredicate([pSession] { return pSession->IsStopping(); });
  const bool bOk = Connect(strHost, static_cast<uint16_t>(nPort));
  if (!bOk) {
    m_strConnectError = ConnectFailureText(strHost, static_cast<uint16_t>(nPort));
    Close();
    return false;
  }
  m_strHost = strHost;

  std::string strAddress;
  uint16_t nLocalPort = 0;
  if (!GetSockName(strAddress, nLocalPort)) strAddress.clear();
  if (strAddress == "0.0.0.0" && !plat::ResolveLocalHostAddress(strAddress)) strAddress.clear();
  m_strLocalIp = strAddress;
  if (IsIPv6()) {
    m_strLocalAddress.clear();  // no PORT over IPv6: EPRT takes m_strLocalIp
    return true;
  }
  for (char& c : strAddress)
    if (c == '.') c = ',';
  m_strLocalAddress = strAddress;
  return true;
}

void CFTPCtrlSocket::Close() {
  m_strHost.clear();
  m_strLocalAddress.clear();
  m_strLocalIp.clear();
  // A secured connection ends its TLS session first (close_notify), so
  // that the server sees an orderly end.
  if (IsTls()) ShutdownTls(false);
  plat::CSocket::Close();
}

std::string CFTPCtrlSocket::GetPeerAddress() const {
  std::string strAddress;
  uint16_t nPort = 0;
  if (!GetPeerName(strAddress, nPort)) return std::string();
  return strAddress;
}

bool CFTPCtrlSocket::ServerHasClosed() const {
  if (!IsOpen()) return false;
  char ch = 0;
  return ::recv(GetDescriptor(), &ch, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void CFTPCtrlSocket::OnReceive(int nErrorCode) {
  if (nErrorCode == plat::SOCK_ENETDOWN) return;
  CFTPRemoteManager* pSession = m_pSession;
  CWaitingReplies waiting;
  for (const std::vector<std::string>& reply : pSession->GetWaitingReplies()) waiting.Add(reply);
  auto sink = [pSession, &waiting](std::vector<std::string>&& lines, uint16_t nCode) {
    waiting.Add(lines);
    pSession->QueueReply(std::move(lines), nCode);
  };
  char buf[1024];
  bool bLost = false;
  bool bBroken = false;
  size_t nRead = 0;
  for (;;) {
    const long long n = ReceiveNow(buf, sizeof buf);
    if (n > 0) {
      m_framer.Feed(buf, static_cast<size_t>(n), sink);
      nRead += static_cast<size_t>(n);
    }
    if (m_framer.Overflowed() || waiting.TooMuch()) {
      bBroken = true;
      break;
    }
    if (n == static_cast<long long>(sizeof buf)) {
      if (nRead < kMaxReadPerNotification) continue;
      break;  // the rest comes with the next notification
    }
    if (n == 0) bLost = true;  // the server closed the connection
    if (n < 0 && GetLastError() != EAGAIN && GetLastError() != EWOULDBLOCK) bLost = true;
    break;
  }
  if (bBroken) {
    // Past the limits the connection counts as broken: nothing more is
    // read (the socket layer stops notifying, as after the server's close)
    // and the replies still waiting are dropped unhandled, so the running
    // action fails with the lost connection rather than on whatever such a
    // server sent. The socket stays open until the session has made its
    // report, so that the report's paths still carry the host.
    m_bCloseReported = true;
    bLost = true;
    // The client ends the connection here, not the server: the report
    // says which limit the server went past.
    const std::string strWhich = m_framer.Overflowed() ? m_framer.OverflowText()
                                                      : "more replies at once than the client keeps waiting";
    pSession->BreakOffReplies("The server sent " + strWhich + "; the client closed the connection.");
  }
  // The replies that came before the end are handled first; the session
  // deals with the loss once they are through.
  if (bLost) pSession->NoteConnectionLost();
  if (nRead > 0) pSession->NoteActivity();
  pSession->PostThreadMessage(WM_SESSION_REPLY);
}

void CFTPCtrlSocket::OnClose(int nErrorCode) {
  (void)nErrorCode;
  m_pSession->NoteConnectionLost();
  m_pSession->PostThreadMessage(WM_SESSION_REPLY);
}
