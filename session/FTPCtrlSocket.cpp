// The control connection: blocking connect with the session's stop check,
// the local address for PORT, and the framing of received bytes into
// replies. A server that closes the connection, or a connection that
// breaks, is reported to the session, which fails the running action and
// ends.
#include "session/FTPCtrlSocket.h"

#include <cerrno>

#include "session/FTPRemoteManager.h"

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

bool CFTPCtrlSocket::ConnectTo(const std::string& strHost, uint32_t nPort) {
  if (IsOpen()) Close();
  m_strHost.clear();
  // A new connection starts with an empty framer and no loss pending.
  m_framer = CReplyFramer();
  m_pSession->m_bConnectionLost = false;
  if (nPort == 0 || nPort > 65535) return false;

  CFTPRemoteManager* pSession = m_pSession;
  SetStopPredicate([pSession] { return pSession->IsStopping(); });
  const bool bOk = Connect(strHost, static_cast<uint16_t>(nPort));
  // Later sends (ABOR of a cancelled transfer among them) must not be
  // refused because the action is stopping.
  SetStopPredicate(nullptr);
  if (!bOk) {
    Close();
    return false;
  }
  m_strHost = strHost;

  std::string strAddress;
  uint16_t nLocalPort = 0;
  if (!GetSockName(strAddress, nLocalPort)) strAddress.clear();
  if (strAddress == "0.0.0.0" && !plat::ResolveLocalHostAddress(strAddress)) strAddress.clear();
  for (char& c : strAddress)
    if (c == '.') c = ',';
  m_strLocalAddress = strAddress;
  return true;
}

void CFTPCtrlSocket::Close() {
  m_strHost.clear();
  m_strLocalAddress.clear();
  plat::CSocket::Close();
}

std::string CFTPCtrlSocket::GetPeerAddress() const {
  std::string strAddress;
  uint16_t nPort = 0;
  if (!GetPeerName(strAddress, nPort)) return std::string();
  return strAddress;
}

void CFTPCtrlSocket::OnReceive(int nErrorCode) {
  if (nErrorCode == plat::SOCK_ENETDOWN) return;
  CFTPRemoteManager* pSession = m_pSession;
  auto sink = [pSession](std::vector<std::string>&& lines, uint16_t nCode) {
    pSession->QueueReply(std::move(lines), nCode);
  };
  char buf[1024];
  bool bLost = false;
  for (;;) {
    const long long n = ReceiveNow(buf, sizeof buf);
    if (n > 0) m_framer.Feed(buf, static_cast<size_t>(n), sink);
    if (n == static_cast<long long>(sizeof buf)) continue;
    if (n == 0) bLost = true;  // the server closed the connection
    if (n < 0 && GetLastError() != EAGAIN && GetLastError() != EWOULDBLOCK) bLost = true;
    break;
  }
  // The replies that came before the end are handled first; the session
  // deals with the loss once they are through.
  if (bLost) pSession->m_bConnectionLost = true;
  pSession->PostThreadMessage(WM_SESSION_REPLY);
}

void CFTPCtrlSocket::OnClose(int nErrorCode) {
  (void)nErrorCode;
  m_pSession->m_bConnectionLost = true;
  m_pSession->PostThreadMessage(WM_SESSION_REPLY);
}
