// Data connections: the listening socket of active mode, the data socket of
// both modes, the PORT/PASV step of every machine that moves data, the two
// reply parsers (PASV address, expected size) and the hand-over to the
// session when the data of a transfer is complete.
//
// Passive mode connects to the server end of the control connection with
// the port of the reply; the address inside the reply is parsed but never
// used as a connection target, so a server cannot send the client to
// another host. Over IPv6 the extended commands of RFC 2428 take the place
// of PORT and PASV (EPRT |2|address|port|, EPSV); over IPv4 a PASV that the
// server refuses (5xx) is asked once more as EPSV.
#include "session/FTPDataSocket.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "actions/FTPAction.h"
#include "actions/FTPSecretary.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

// Sizes chosen for speed only: a receive takes what has arrived, up to
// this much, and a send hands the connection what it takes at once, so
// progress and the stop are seen after every step however large these are.
// Sends of 128 KiB copied from the file beat sendfile on loopback, against
// vsftpd and pyftpdlib alike (bench/transfer_bench.py), and work the same
// for text and TLS.
constexpr size_t kReceiveBuffer = 256 * 1024;
constexpr size_t kSendChunk = 128 * 1024;
constexpr size_t kArchiveBuffer = 4096;

// The file the storing archive writes into. It forwards to the transfer's
// file until it is cut off.
class CForwardSink : public plat::CFileBase {
 public:
  long long Read(void*, size_t) override { return -1; }
  bool Write(const void* pBuf, size_t nCount) override {
    return m_pTarget ? m_pTarget->Write(pBuf, nCount) : true;
  }
  bool Seek(int64_t nOffset) override { return m_pTarget && m_pTarget->Seek(nOffset); }
  int64_t GetPosition() const override { return m_pTarget ? m_pTarget->GetPosition() : 0; }
  int64_t GetLength() const override { return m_pTarget ? m_pTarget->GetLength() : 0; }
  void Close() override { m_pTarget = nullptr; }
  plat::CFileBase* m_pTarget = nullptr;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits as a number no larger than nMax; false when there are no
// digits or the value is larger.
bool DigitsToNumber(const std::string& strDigits, uint64_t nMax, uint64_t& nValue) {
  if (strDigits.empty()) return false;
  nValue = 0;
  for (char c : strDigits) {
    const uint64_t nDigit = static_cast<uint64_t>(c - '0');
    if (nValue > (nMax - nDigit) / 10) return false;
    nValue = nValue * 10 + nDigit;
  }
  return true;
}

int PercentOf(uint64_t nDone, uint64_t nTotal) {
  return static_cast<int>(static_cast<double>(nDone) * 100.0 / static_cast<double>(nTotal));
}

}  // namespace

// --- listening socket ---

CFTPListenSocket::CFTPListenSocket(CFTPRemoteManager* pSession) : m_pSession(pSession) {
  SetStopPredicate([pSession] { return pSession->IsStopping(); });
}

CFTPListenSocket::~CFTPListenSocket() = default;

bool CFTPListenSocket::Listen() {
  if (IsOpen() || m_bListening) return false;
  // Over IPv6 the socket listens on the address the control connection
  // came from; over IPv4 on every address, as before.
  const CFTPCtrlSocket* pCtrl = m_pSession->GetCtrlSocket();
  const bool bCreated = pCtrl && pCtrl->IsIPv6() ? CreateFamily(AF_INET6, 0, std::string()) : Create(0);
  if (!bCreated) return false;
  if (!plat::CAsyncSocket::Listen(5)) {
    Close();
    return false;
  }
  m_bListening = true;
  return true;
}

bool CFTPListenSocket::GetPortArgument(std::string& strArgument) {
  strArgument.clear();
  if (!IsOpen() || !m_bListening) return false;
  std::string strAddress;
  uint16_t nPort = 0;
  if (!GetSockName(strAddress, nPort)) return false;
  if (IsIPv6()) {
    const std::string& strLocal = m_pSession->GetCtrlSocket()->GetLocalIp();
    if (strLocal.empty()) return false;
    strArgument = "|2|" + strLocal + "|" + std::to_string(nPort) + "|";
    return true;
  }
  if (strAddress == "0.0.0.0") {
    std::string strResolved;
    if (!plat::ResolveLocalHostAddress(strResolved)) return false;
  }
  const std::string& strLocal = m_pSession->GetCtrlSocket()->GetLocalAddress();
  if (strLocal.empty()) return false;
  strArgument = strLocal + "," + std::to_string(nPort >> 8) + "," + std::to_string(nPort & 0xFF);
  return true;
}

void CFTPListenSocket::Close() {
  plat::CSocket::Close();
  m_bListening = false;
}

void CFTPListenSocket::OnAccept(int nErrorCode) {
  if (nErrorCode == plat::SOCK_ENETDOWN) return;
  AcceptPending();
}

bool CFTPListenSocket::AcceptPending() {
  if (!IsOpen() || !m_bListening) return false;
  CFTPDataSocket& data = *m_pSession->GetDataSocket();
  // A stale connection is dropped as it is; the prepared transfer stays.
  if (data.IsOpen()) data.plat::CSocket::Close();
  if (!plat::CAsyncSocket::Accept(data)) return false;
  // Only the server may deliver the data: a connection from any other
  // address (another program or host that found the port) is dropped and
  // the socket goes on listening for the real one.
  std::string strPeer;
  uint16_t nPeerPort = 0;
  const std::string strServer = m_pSession->GetCtrlSocket() ? m_pSession->GetCtrlSocket()->GetPeerAddress() : "";
  if (!data.GetPeerName(strPeer, nPeerPort) || strServer.empty() || strPeer != strServer) {
    data.plat::CSocket::Close();
    if (CFTPSecretary* pSecretary = m_pSession->GetSecretary())
      pSecretary->LogText("Data connection from " + strPeer + " refused: not the server");
    return false;
  }
  Close();
  // The TLS handshake of an encrypted session starts now; the client
  // speaks first in active mode too. A layer that cannot be made leaves
  // the transfer without its data.
  if (m_pSession->IsTlsControl() && !m_pSession->SecureDataConnection()) {
    data.m_bBroken = true;
    data.m_nTlsFault = plat::SOCK_ETLS;
    data.plat::CSocket::Close();
    return false;
  }
  data.m_bConnected = true;
  if (data.m_bSendPending) {
    data.SendData();
    data.Close();
    if (CFTPAction* pAction = m_pSession->GetCurAction()) Enter(*m_pSession, pAction, STATE_PUT_SENT);
  }
  return true;
}

// --- data socket ---

CFTPDataSocket::CFTPDataSocket(CFTPRemoteManager* pSession)
    : m_pSession(pSession), m_pSink(std::make_unique<CForwardSink>()) {
  // Every blocking connect, receive and send gives up once the session stops.
  SetStopPredicate([pSession] { return pSession->IsStopping(); });
}

CFTPDataSocket::~CFTPDataSocket() {
  // The file may already be destroyed with its action: drop what the
  // archive still buffers instead of writing it.
  m_pSink->Close();
  m_pWriter.reset();
}

void CFTPDataSocket::PrepareTransfer(plat::CFileBase* pFile, bool bIsSend, uint64_t nRestartOffset) {
  m_pWriter.reset();
  m_pReader.reset();
  m_pFile = pFile;
  m_bSending = bIsSend;
  m_bWriteFailed = false;
  m_bBroken = false;
  m_nMoved = 0;
  m_nAnnounced = 0;
  m_nTlsFault = 0;
  m_nDone = 0;
  if (pFile) pFile->Seek(0);
  if (bIsSend) {
    m_nTotal = pFile ? static_cast<uint64_t>(std::max<int64_t>(0, pFile->GetLength())) : 0;
  } else {
    m_nTotal = 0;
    if (pFile && nRestartOffset != 0) pFile->Seek(static_cast<int64_t>(nRestartOffset));
  }
}

bool CFTPDataSocket::ReceiveData() {
  if (!IsPrepared()) return false;
  if (m_pSession->IsStopping()) {
    m_pSession->AbortTransfer();
    Close();
    return false;
  }
  std::vector<char>& buffer = m_receiveBuffer;
  if (buffer.size() != kReceiveBuffer) buffer.resize(kReceiveBuffer);
  if (m_bSending) {
    // Nothing is expected from the server during an upload; whatever it
    // sends is read and dropped so that it cannot reach the file.
    while (ReceiveNow(buffer.data(), buffer.size()) > 0) {
    }
    return true;
  }
  if (!m_pWriter) {
    if (!m_pFile) return false;
    static_cast<CForwardSink*>(m_pSink.get())->m_pTarget = m_pFile;
    m_pWriter = std::make_unique<plat::CBufferedWriter>(*m_pSink, kArchiveBuffer);
  }
  for (;;) {
    const long long nCount = Receive(buffer.data(), buffer.size());
    // Checked after every receive, also a failed one: a receive that gave
    // up because of the stop must still abort the transfer.
    if (m_pSession->IsStopping()) {
      m_pSession->AbortTransfer();
      Close();
      return false;
    }
    // A failed receive (the connection was reset) ends the data as a close
    // does, but what arrived is not the whole of it.
    if (nCount < 0) {
      m_bBroken = true;
      NoteTlsError();
      if (GetLastError() == ETIMEDOUT) m_pSession->OnDataIdle();
    }
    if (nCount < 1) {
      // The server ended its TLS session: the data is complete, and the
      // server waits for the end of ours before it closes the connection
      // (vsftpd does), so the close cannot be waited for.
      if (nCount == 0 && IsTls()) Close();
      break;
    }
    if (!m_pWriter->Write(buffer.data(), static_cast<size_t>(nCount))) {
      m_bWriteFailed = true;
      // The rest of a listing past its limit is not read: an endless one
      // would never end.
      if (m_pSession->ListingOverflowed()) {
        m_pSession->AbortTransfer();
        Close();
        return false;
      }
    }
    m_nDone += static_cast<uint64_t>(nCount);
    m_pSession->ReportBytes(m_nDone);
    if (m_nTotal != 0) m_pSession->ReportPercent(PercentOf(m_nDone, m_nTotal));
  }
  return true;
}

bool CFTPDataSocket::StoppedSending() {
  if (!m_pSession->IsStopping()) return false;
  m_pSession->AbortTransfer();
  Close();
  return true;
}

void CFTPDataSocket::CountSent(long long nSent) {
  m_nDone += static_cast<uint64_t>(nSent);
  m_pSession->ReportBytes(m_nDone);
  if (m_nTotal != 0) m_pSession->ReportPercent(PercentOf(m_nDone, m_nTotal));
}

bool CFTPDataSocket::SendData() {
  if (StoppedSending()) return false;
  if (!IsPrepared() || !m_pFile) return false;
  if (!m_pReader) m_pReader = std::make_unique<plat::CBufferedReader>(*m_pFile, kSendChunk);
  std::vector<char> chunk(kSendChunk);
  while (m_nDone < m_nTotal) {
    const size_t nWant = static_cast<size_t>(std::min<uint64_t>(kSendChunk, m_nTotal - m_nDone));
    const long long nRead = m_pReader->Read(chunk.data(), nWant);
    // A file that ends early (or cannot be read) must not spin here.
    if (nRead <= 0) {
      m_bBroken = true;
      return false;
    }
    size_t nSent = 0;
    while (nSent < static_cast<size_t>(nRead)) {
      if (StoppedSending()) return false;
      const long long n = SendSome(chunk.data() + nSent, static_cast<size_t>(nRead) - nSent);
      if (StoppedSending()) return false;
      if (n < 0) {
        m_bBroken = true;
        NoteTlsError();
        if (GetLastError() == ETIMEDOUT) m_pSession->OnDataIdle();
        return false;
      }
      nSent += static_cast<size_t>(n);
      CountSent(n);
    }
  }
  return true;
}

void CFTPDataSocket::OnTransferCommandSent() {
  m_bCommandSent = true;
  if (IsTls() && IsOpen() && !BeginTlsHandshake()) {
    m_bBroken = true;
    NoteTlsError();
  }
}

void CFTPDataSocket::NoteTlsError() {
  const int nError = GetLastError();
  if (IsTls() && (nError == plat::SOCK_ETRUNCATED || nError == plat::SOCK_ECERTCHANGED || nError == plat::SOCK_ETLS ||
                  nError == plat::SOCK_EPLAIN))
    m_nTlsFault = nError;
}

std::string CFTPDataSocket::TlsFaultText() const {
  const std::string strAfter = " after " + std::to_string(m_nMoved) + " bytes";
  switch (m_nTlsFault) {
    case 0:
      return std::string();
    case plat::SOCK_ETRUNCATED:
      return "Data connection cut before the end of its secure session" + strAfter;
    case plat::SOCK_ECERTCHANGED:
      return "The data connection showed another certificate than the control connection";
    case plat::SOCK_EPLAIN:
      return "The server sent the data without encryption, though it had agreed to encrypt it (PROT P)";
    default:
      return "The secure data connection failed" + strAfter;
  }
}

void CFTPDataSocket::EndTls() {
  if (!IsTls()) return;
  const bool bWholeUpload = m_bSending && IsPrepared() && !m_bBroken && m_nDone == m_nTotal &&
                            !m_pSession->IsStopping();
  if (!bWholeUpload) {
    ShutdownTls(false);
    return;
  }
  // An empty file sends nothing: the handshake is still to be completed.
  if (!HandshakeTls() || !FlushTls()) {
    m_bBroken = true;
    NoteTlsError();
    ShutdownTls(false);
    return;
  }
  ShutdownTls(true);
}

void CFTPDataSocket::Close() {
  const bool bWasTls = IsTls();
  EndTls();
  if (bWasTls)
    if (plat::TlsSessionPtr pSession = GetTlsSession()) m_pSession->KeepResumeSession(std::move(pSession));
  plat::CSocket::Close();
  m_pSession->ReportBytes(0);
  m_pSession->ReportPercent(-1);
  if (m_pWriter) {
    if (!m_pWriter->Close()) m_bWriteFailed = true;
    m_pWriter.reset();
  }
  m_pReader.reset();
  m_pSink->Close();
  const bool bWasPrepared = IsPrepared();
  if (bWasPrepared) m_nMoved = m_nDone;
  m_pFile = nullptr;
  m_nDone = 0;
  m_nTotal = kNoTransfer;
  m_bConnected = false;
  m_bSendPending = false;
  m_bSending = false;
  // Nothing was prepared: there is no data to complete.
  if (bWasPrepared) m_pSession->OnDataComplete();
}

void CFTPDataSocket::OnReceive(int nErrorCode) {
  if (nErrorCode == plat::SOCK_ENETDOWN) return;
  ReceiveData();
}

void CFTPDataSocket::OnClose(int nErrorCode) {
  if (nErrorCode == plat::SOCK_ENETDOWN) return;
  // Closed with an error (a reset that no receive has seen yet).
  if (nErrorCode != 0 && IsPrepared() && !m_bSending) m_bBroken = true;
  Close();
}

// --- session side ---

bool CFTPRemoteManager::IsPassive() const {
  return m_setup.bUseFirewall && m_setup.nFirewallType == FIREWALL_PASV;
}

bool CFTPRemoteManager::SendDataConnectionCommand() {
  m_pDataSocket->m_bCommandSent = false;
  const bool bIPv6 = m_pCtrlSocket && m_pCtrlSocket->IsIPv6();
  if (IsPassive()) {
    m_nDataCommand = bIPv6 || m_bPasvRefused ? CMD_EPSV : CMD_PASV;
    return SendCommand(m_nDataCommand, std::string());
  }
  m_pListenSocket->Listen();  // a failure shows as an empty PORT, which the server refuses
  std::string strArgument;
  m_pListenSocket->GetPortArgument(strArgument);
  m_nDataCommand = bIPv6 ? CMD_EPRT : CMD_PORT;
  return SendCommand(m_nDataCommand, strArgument);
}

void CFTPRemoteManager::SendTypeStep(CFTPAction* pAction, const std::string& strType,
                                     uint16_t nTypeState, uint16_t nDataState) {
  if (!m_strWireType.empty() && m_strWireType == strType) {
    if (SendDataConnectionCommand()) Enter(*this, pAction, nDataState);
    return;
  }
  if (SendCommand(CMD_TYPE, strType)) Enter(*this, pAction, nTypeState);
}

void CFTPRemoteManager::NoteTypeReply(uint16_t nCode) {
  m_strWireType = nCode == 200 ? m_strTypeSent : std::string();
}

bool CFTPRemoteManager::AcceptDataConnectionReply(const std::vector<std::string>& lines,
                                                  uint16_t nCode, bool bConnectNow) {
  if (!IsPassive()) {
    if (nCode != 200) {
      FailAction(RESULT_FAILED, nCode, lines);
      return false;
    }
    return true;
  }
  if (m_nDataCommand == CMD_PASV && nCode >= 500 && nCode <= 599) {
    // The action stays in its state: the reply to EPSV comes to it.
    LogText("The server refused PASV: asking for EPSV.");
    m_nDataCommand = CMD_EPSV;
    m_bPasvRefused = true;  // the session's later data connections ask for EPSV at once
    SendCommand(CMD_EPSV, std::string());
    return false;
  }
  if (nCode < 200 || nCode > 299) {
    FailAction(RESULT_FAILED, nCode, lines);
    return false;
  }
  bool bOk;
  if (bConnectNow) {
    bOk = OpenPassive(lines);
  } else {
    // REST comes first: keep the address for the connect after it.
    std::string strHost;
    uint16_t nPort = 0;
    m_strPassiveHost = m_pCtrlSocket->GetPeerAddress();
    bOk = (m_nDataCommand == CMD_EPSV ? ParseExtendedPassiveReply(lines, nPort)
                                      : ParsePassiveReply(lines, strHost, nPort)) &&
          !m_strPassiveHost.empty();
    m_nPassivePort = bOk ? nPort : 0;
  }
  if (!bOk) {
    FailAction(RESULT_FAILED, nCode, lines);
    return false;
  }
  return true;
}

bool CFTPRemoteManager::OpenPassive(const std::vector<std::string>& lines) {
  std::string strHost;
  uint16_t nPort = 0;
  const bool bParsed = m_nDataCommand == CMD_EPSV ? ParseExtendedPassiveReply(lines, nPort)
                                                  : ParsePassiveReply(lines, strHost, nPort);
  if (!bParsed) return false;
  // Only the port is taken from the reply (see the file comment).
  m_strPassiveHost = m_pCtrlSocket->GetPeerAddress();
  m_nPassivePort = nPort;
  if (m_strPassiveHost.empty()) return false;
  return OpenPassiveTo(m_strPassiveHost, m_nPassivePort);
}

bool CFTPRemoteManager::OpenPassiveTo(const std::string& strHost, uint16_t nPort) {
  CFTPDataSocket& data = *m_pDataSocket;
  if (data.IsOpen()) data.Close();
  if (!data.Create(0)) return false;
  if (!data.Connect(strHost, nPort) || (m_bTlsControl && !SecureDataConnection())) {
    data.plat::CSocket::Close();
    return false;
  }
  return true;
}

// Replies met in the wild:
//   "227 Entering Passive Mode (127,0,0,1,4,51)"
//   "227 Entering Passive Mode 127,0,0,1,4,51"
//   "227 Data transfer will passively listen to 127,0,0,1,4,51"
//   "227 =127,0,0,1,4,51"
// The port is the last two numbers; the four before them are the address.
bool CFTPRemoteManager::ParsePassiveReply(const std::vector<std::string>& lines,
                                          std::string& strHost, uint16_t& nPort) {
  strHost.clear();
  nPort = 0;
  if (lines.empty()) return false;
  const std::string& strLine = lines.front();
  const size_t nLast = strLine.rfind(',');
  if (nLast == std::string::npos) return false;

  std::string strP2;
  for (size_t i = nLast + 1; i < strLine.size(); ++i)
    if (IsDigit(strLine[i])) strP2.push_back(strLine[i]);
  size_t nP1Start = nLast;
  while (nP1Start > 0 && IsDigit(strLine[nP1Start - 1])) --nP1Start;
  const std::string strP1 = strLine.substr(nP1Start, nLast - nP1Start);
  uint64_t nP1 = 0;
  uint64_t nP2 = 0;
  if (!DigitsToNumber(strP1, 255, nP1) || !DigitsToNumber(strP2, 255, nP2)) return false;

  // The address part ends at the comma before the high port byte.
  if (nP1Start == 0) return false;
  const size_t nAddressEnd = strLine.rfind(',', nP1Start - 1);
  if (nAddressEnd == std::string::npos) return false;
  const std::string strAddressText = strLine.substr(0, nAddressEnd);
  std::string strRest = strAddressText;
  for (int i = 0; i < 3; ++i) {
    const size_t nComma = strRest.rfind(',');
    if (nComma == std::string::npos) return false;
    strRest.resize(nComma);
  }
  size_t nStart = strRest.size();
  while (nStart > 0 && IsDigit(strRest[nStart - 1])) --nStart;
  strHost = strAddressText.substr(nStart);
  std::replace(strHost.begin(), strHost.end(), ',', '.');
  nPort = static_cast<uint16_t>(nP1 * 256 + nP2);
  return true;
}

// "229 Entering Extended Passive Mode (|||6446|)": the delimiter is the
// character after "(" (any of 33 to 126, "|" in practice), the network
// and address fields are empty, the port is a number from 1 to 65535.
bool CFTPRemoteManager::ParseExtendedPassiveReply(const std::vector<std::string>& lines, uint16_t& nPort) {
  nPort = 0;
  if (lines.empty()) return false;
  const std::string& strLine = lines.front();
  const size_t nOpen = strLine.find('(');
  if (nOpen == std::string::npos || nOpen + 1 >= strLine.size()) return false;
  const char cDelim = strLine[nOpen + 1];
  if (cDelim < 33 || cDelim > 126 || IsDigit(cDelim)) return false;
  // (d d d port d)
  size_t i = nOpen + 1;
  for (int nDelims = 0; nDelims < 3; ++nDelims, ++i)
    if (i >= strLine.size() || strLine[i] != cDelim) return false;
  std::string strDigits;
  while (i < strLine.size() && IsDigit(strLine[i])) strDigits.push_back(strLine[i++]);
  if (i + 1 >= strLine.size() || strLine[i] != cDelim || strLine[i + 1] != ')') return false;
  uint64_t nValue = 0;
  if (!DigitsToNumber(strDigits, 65535, nValue) || nValue == 0) return false;
  nPort = static_cast<uint16_t>(nValue);
  return true;
}

bool CFTPRemoteManager::ParseSizeReply(const std::vector<std::string>& lines, uint64_t& nSize) {
  if (lines.size() != 1 || lines.front().size() < 5 || lines.front().compare(0, 4, "213 ") != 0) return false;
  std::string strDigits = lines.front().substr(4);
  while (!strDigits.empty() && (strDigits.back() == ' ' || strDigits.back() == '\t')) strDigits.pop_back();
  for (char c : strDigits)
    if (!IsDigit(c)) return false;
  return DigitsToNumber(strDigits, UINT64_MAX, nSize);
}

// "150 Opening BINARY mode data connection for a.zip (512 bytes)."
uint64_t CFTPRemoteManager::ParseExpectedSize(const std::vector<std::string>& lines) {
  if (lines.size() != 1) return 0;
  std::string strLine = lines.front();
  std::transform(strLine.begin(), strLine.end(), strLine.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const size_t nOpen = strLine.rfind('(');
  const size_t nClose = strLine.rfind(')');
  if (nOpen == std::string::npos || nClose == std::string::npos || nOpen > nClose) return 0;
  const std::string strInner = strLine.substr(nOpen + 1, nClose - nOpen - 1);
  const size_t nBytes = strInner.find("BYTES");
  if (nBytes == std::string::npos) return 0;
  std::string strDigits;
  for (size_t i = 0; i < nBytes; ++i)
    if (IsDigit(strInner[i])) strDigits.push_back(strInner[i]);
  uint64_t nValue = 0;
  // Too many digits for 64 bits: the size is unknown.
  if (!DigitsToNumber(strDigits, UINT64_MAX, nValue)) return 0;
  return nValue;
}

void CFTPRemoteManager::OnDataComplete() {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  switch (pAction->m_nKind) {
    case ACTION_DIR: {
      auto* pDir = static_cast<CFTPActionDir*>(pAction);
      // A listing whose action already failed is not shown as the folder's
      // content.
      if (!IsStopping() && pDir->m_nResult == RESULT_OK) ParseListing();
      if (pDir->m_pFile) {
        pDir->m_pFile->Close();
        pDir->m_pFile.reset();
        // The listing's text (megabytes for a large folder) is parsed.
        plat::ReturnFreedMemory();
      }
      break;
    }
    case ACTION_COPY: {
      auto* pCopy = static_cast<CFTPActionCopy*>(pAction);
      if (!pCopy->m_pSource || !pCopy->m_pSource->m_bIsFile) break;
      const uint32_t nDirection = pCopy->m_nDirection & ~DIR_MOVE;
      std::unique_ptr<plat::CFile>* pFile = nullptr;
      if (nDirection == DIR_LOCAL_TO_REMOTE) pFile = &pCopy->m_pFile1;
      if (nDirection == DIR_REMOTE_TO_LOCAL) pFile = &pCopy->m_pFile2;
      // The remote-to-remote directions keep their temporary file for the
      // upload that follows.
      if (pFile && *pFile) {
        (*pFile)->Close();
        pFile->reset();
      }
      // A stopped download keeps what arrived for a resume, as every
      // download that ends short does.
      if (nDirection == DIR_REMOTE_TO_LOCAL && IsStopping()) SettleIncompleteDownload(pCopy);
      break;
    }
    default:
      break;
  }
}
