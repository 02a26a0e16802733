// IPv4 and IPv6 stream sockets over non-blocking descriptors. Notifications come from
// the owning CWinThread's loop (Thread.cpp); the blocking calls of CSocket
// wait in short poll rounds, keep the thread's other sockets served, and
// give up as soon as the stop predicate says so.
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Thread.h"
#include "platform/TlsStream.h"

namespace plat {

namespace {

constexpr std::chrono::seconds kConnectLimit{30};

struct AddrInfoDeleter {
  void operator()(addrinfo* p) const { freeaddrinfo(p); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// A numeric address (IPv4 dotted or IPv6) or, with bPassive and an empty
// host, the wildcard of the family.
AddrInfoPtr ResolveNumeric(const std::string& strHost, uint16_t nPort, bool bPassive, int nFamily) {
  addrinfo hints{};
  hints.ai_family = nFamily;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (bPassive ? AI_PASSIVE : 0);
  addrinfo* pResult = nullptr;
  const std::string strPort = std::to_string(nPort);
  if (getaddrinfo(strHost.empty() ? nullptr : strHost.c_str(), strPort.c_str(), &hints, &pResult) != 0)
    return nullptr;
  return AddrInfoPtr(pResult);
}

std::atomic<NameLookup> g_fnLookup{nullptr};

int FamilyOfLiteral(const std::string& strHost) {
  in_addr addr{};
  if (inet_pton(AF_INET, strHost.c_str(), &addr) == 1) return AF_INET;
  in6_addr addr6{};
  if (inet_pton(AF_INET6, strHost.c_str(), &addr6) == 1) return AF_INET6;
  return AF_UNSPEC;
}

bool NameOf(const sockaddr_storage& addr, std::string& strAddress, uint16_t& nPort) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    if (!inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf)) return false;
    nPort = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    if (!inet_ntop(AF_INET6, &a.sin6_addr, buf, sizeof buf)) return false;
    nPort = ntohs(a.sin6_port);
  } else {
    return false;
  }
  strAddress = buf;
  return true;
}

// With more than one address to try, one that does not answer may keep
// the connect this long before the next is tried.
constexpr std::chrono::seconds kAddressLimit{10};

}  // namespace

void SetNameLookup(NameLookup fnLookup) { g_fnLookup = fnLookup; }

// One lookup, shared by the connect that waits for it and the helper thread
// that makes it: whichever ends last frees it, so a connect that gave up
// leaves nothing behind for the helper to write into.
struct CSocket::CLookup {
  std::mutex mutex;
  std::condition_variable cv;
  bool bDone = false;
  AddrInfoPtr pResult;
  int nError = 0;  // getaddrinfo's code
  int nErrno = 0;  // errno, for EAI_SYSTEM
};

CAsyncSocket::CAsyncSocket() : m_nFamily(AF_INET) {}

bool CAsyncSocket::IsIPv6() const { return m_nFamily == AF_INET6; }

int AddressFamilyOf(const std::string& strAddress) {
  const int nFamily = FamilyOfLiteral(strAddress);
  return nFamily == AF_UNSPEC ? 0 : nFamily;
}

CAsyncSocket::~CAsyncSocket() {
  Unregister();
  m_pTls.reset();
  if (m_fd >= 0) ::close(m_fd);
}

void CAsyncSocket::Register() {
  m_nCallbackDepth = 0;
  if (CWinThread* pThread = CWinThread::Current()) pThread->AddSocket(this);
}

void CAsyncSocket::Unregister() {
  std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
  if (m_pOwner) m_pOwner->RemoveSocket(this);
  m_pOwner = nullptr;
}

bool CAsyncSocket::OpenDescriptor(int nFamily) {
  m_fd = ::socket(nFamily, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_fd < 0) {
    m_nLastError = errno;
    return false;
  }
  m_nFamily = nFamily;
  m_bConnectTried = false;
  m_bListening = m_bConnected = m_bWantSend = m_bCloseReported = false;
  return true;
}

bool CAsyncSocket::Create(uint16_t nPort, const std::string& strBindAddress) {
  if (m_fd >= 0) {
    m_nLastError = EISCONN;
    return false;
  }
  // A socket bound to an IPv6 address speaks IPv6; any other, IPv4 until
  // a connect chooses (Connect opens the family of the address it tries).
  const int nFamily = FamilyOfLiteral(strBindAddress) == AF_INET6 ? AF_INET6 : AF_INET;
  return CreateFamily(nFamily, nPort, strBindAddress);
}

bool CAsyncSocket::CreateFamily(int nFamily, uint16_t nPort, const std::string& strBindAddress) {
  if (m_fd >= 0) {
    m_nLastError = EISCONN;
    return false;
  }
  if (!OpenDescriptor(nFamily)) return false;
  m_nBindPort = nPort;
  m_strBindAddress = strBindAddress;
  // Lets a listening port be taken again while old connections linger.
  int one = 1;
  ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (nPort != 0 || !strBindAddress.empty()) {
    AddrInfoPtr addr = ResolveNumeric(strBindAddress, nPort, true, nFamily);
    if (!addr) {
      m_nLastError = EADDRNOTAVAIL;
      ::close(m_fd);
      m_fd = -1;
      return false;
    }
    if (::bind(m_fd, addr->ai_addr, addr->ai_addrlen) != 0) {
      m_nLastError = errno;
      ::close(m_fd);
      m_fd = -1;
      return false;
    }
  }
  Register();
  return true;
}

void CAsyncSocket::Attach(int fd) {
  m_pTls.reset();
  m_pLastTlsSession.reset();
  m_fd = fd;
  m_bListening = m_bWantSend = m_bCloseReported = false;
  m_bConnected = true;
  Register();
}

void CAsyncSocket::Close() {
  Unregister();
  m_pTls.reset();
  m_pLastTlsSession.reset();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_bListening = m_bConnected = m_bWantSend = m_bCloseReported = false;
}

bool CAsyncSocket::Listen(int nBacklog) {
  if (m_fd < 0) {
    m_nLastError = EBADF;
    return false;
  }
  if (::listen(m_fd, nBacklog) != 0) {
    m_nLastError = errno;
    return false;
  }
  m_bListening = true;
  return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& rConnected) {
  if (m_fd < 0 || rConnected.IsOpen()) {
    m_nLastError = EBADF;
    return false;
  }
  int fd;
  do {
    fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    m_nLastError = errno;
    return false;
  }
  rConnected.Attach(fd);
  return true;
}

bool CAsyncSocket::GetSockName(std::string& strAddress, uint16_t& nPort) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  return NameOf(addr, strAddress, nPort);
}

bool CAsyncSocket::GetPeerName(std::string& strAddress, uint16_t& nPort) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  return NameOf(addr, strAddress, nPort);
}

long long CAsyncSocket::ReceiveNow(void* pBuf, size_t nLen) {
  if (m_fd < 0) {
    m_nLastError = EBADF;
    return -1;
  }
  if (m_pTls) return m_pTls->Read(pBuf, nLen, m_nLastError);
  ssize_t n;
  do {
    n = ::recv(m_fd, pBuf, nLen, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) m_nLastError = errno;
  return n;
}

long long CAsyncSocket::SendNow(const void* pBuf, size_t nLen) {
  if (m_fd < 0) {
    m_nLastError = EBADF;
    return -1;
  }
  if (m_pTls) return m_pTls->Write(pBuf, nLen, m_nLastError);
  ssize_t n;
  do {
    // MSG_NOSIGNAL: a peer that went away gives EPIPE, never SIGPIPE.
    n = ::send(m_fd, pBuf, nLen, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) m_nLastError = errno;
  return n;
}

void CAsyncSocket::RequestSendNotification() {
  m_bWantSend = true;
  // The owner's loop may be asleep in a poll that does not watch POLLOUT.
  std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
  if (m_pOwner && !m_pOwner->IsOnThread()) m_pOwner->Wake();
}

short CAsyncSocket::PollEvents() const {
  if (m_fd < 0) return 0;
  if (m_bListening) return POLLIN;
  // An unconnected socket reports POLLHUP at once; one whose close was
  // reported would report readable for ever.
  if (!m_bConnected || m_bCloseReported) return 0;
  // A TLS layer that waits to write (to answer the peer within a read)
  // is served by the next OnReceive.
  const bool bTlsWrite = m_pTls && m_pTls->Want() == POLLOUT;
  return static_cast<short>(POLLIN | (m_bWantSend || bTlsWrite ? POLLOUT : 0));
}

short CAsyncSocket::TlsWant(short ev) const {
  if (!m_pTls || m_nLastError != EWOULDBLOCK) return ev;
  return m_pTls->Want() ? m_pTls->Want() : ev;
}

bool CAsyncSocket::StartTls(const CTlsOptions& options, bool bBeginNow) {
  if (m_fd < 0 || m_pTls) {
    m_nLastError = m_fd < 0 ? EBADF : EISCONN;
    return false;
  }
  int nError = 0;
  m_pTls = CTlsStream::Create(m_fd, options, nError);
  if (!m_pTls) {
    m_nLastError = nError;
    return false;
  }
  return !bBeginNow || BeginTlsHandshake();
}

bool CAsyncSocket::BeginTlsHandshake() {
  if (!m_pTls) {
    m_nLastError = EBADF;
    return false;
  }
  // The first flight goes out now; the answer is read later.
  int nError = 0;
  if (m_pTls->Handshake(nError) < 0) {
    m_nLastError = nError;
    return false;
  }
  return true;
}

bool CAsyncSocket::IsTlsHandshakeDone() const { return m_pTls && m_pTls->IsHandshakeDone(); }

bool CAsyncSocket::GetTlsPeer(CTlsPeer& peer) const {
  if (!m_pTls || !m_pTls->IsHandshakeDone()) return false;
  peer = m_pTls->Peer();
  return true;
}

TlsSessionPtr CAsyncSocket::GetTlsSession() const {
  if (m_pTls && m_pTls->LatestSession()) return m_pTls->LatestSession();
  return m_pLastTlsSession;
}

std::vector<TlsSessionPtr> CAsyncSocket::GetTlsSessions() const {
  return m_pTls ? m_pTls->Sessions() : std::vector<TlsSessionPtr>();
}

bool CAsyncSocket::HasBufferedInput() const { return m_fd >= 0 && m_pTls && m_pTls->HasPending(); }

// --- CSocket: blocking calls ---

bool CSocket::WaitFor(short events) { return WaitFor(events, std::chrono::steady_clock::time_point::max()); }

std::chrono::steady_clock::time_point CSocket::IdleDeadline() const {
  if (m_idleLimit.count() <= 0) return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::now() + m_idleLimit;
}

bool CSocket::WaitFor(short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (ShouldStop()) {
      m_nLastError = SOCK_ESTOPPED;
      return false;
    }
    if (m_fd < 0) {
      m_nLastError = EBADF;
      return false;
    }
    pollfd own{m_fd, events, 0};
    if (::poll(&own, 1, 0) > 0 && own.revents != 0) return true;  // the caller reads the result
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      m_nLastError = ETIMEDOUT;
      return false;
    }
    auto round = std::min<std::chrono::steady_clock::duration>(kPollPeriod, deadline - now);
    auto roundMs = std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(round).count());
    CWinThread* pOwner = m_pOwner;
    if (pOwner && pOwner->IsOnThread()) {
      // Serve the thread's other sockets while this one waits; this one is
      // polled too (so the wait ends early) but gets no callbacks. A
      // callback that throws (out of memory) leaves the mark as it was.
      struct CMark {
        short& nEvents;
        short nOld;
        ~CMark() { nEvents = nOld; }
      } mark{m_nBlockingEvents, m_nBlockingEvents};
      m_nBlockingEvents = events;
      pOwner->PumpSockets(std::chrono::milliseconds(roundMs));
    } else {
      ::poll(&own, 1, static_cast<int>(roundMs));
    }
  }
}

bool CSocket::ConnectTo(const void* pAddr, unsigned nAddrLen, std::chrono::steady_clock::time_point deadline) {
  if (::connect(m_fd, static_cast<const sockaddr*>(pAddr), nAddrLen) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) {
    m_nLastError = errno;
    return false;
  }
  if (!WaitFor(POLLOUT, deadline)) return false;
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    m_nLastError = err;
    return false;
  }
  return true;
}

bool CSocket::WaitForLookup(CLookup& lookup, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (ShouldStop()) {
      m_nLastError = SOCK_ESTOPPED;
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      m_nLastError = ETIMEDOUT;
      return false;
    }
    CWinThread* pOwner = m_pOwner;
    if (pOwner && pOwner->IsOnThread()) {
      // The thread's other sockets are served meanwhile, in short rounds,
      // since nothing wakes the poll when the lookup answers.
      {
        std::lock_guard<std::mutex> lock(lookup.mutex);
        if (lookup.bDone) return true;
      }
      pOwner->PumpSockets(std::chrono::milliseconds(5));
    } else {
      std::unique_lock<std::mutex> lock(lookup.mutex);
      if (lookup.cv.wait_for(lock, kPollPeriod, [&] { return lookup.bDone; })) return true;
    }
  }
}

bool CSocket::Connect(const std::string& strHost, uint16_t nPort) {
  const auto deadline = std::chrono::steady_clock::now() + kConnectLimit;
  m_nLookupError = m_nLookupErrno = 0;
  if (ShouldStop()) {
    m_nLastError = SOCK_ESTOPPED;
    return false;
  }
  if (!IsOpen() && !Create(m_nBindPort, m_strBindAddress)) return false;
  AddrInfoPtr addrs;
  NameLookup fnLookup = g_fnLookup;
  if (FamilyOfLiteral(strHost) != AF_UNSPEC || strHost.empty()) {
    addrs = ResolveNumeric(strHost.empty() ? "127.0.0.1" : strHost, nPort, false, AF_UNSPEC);
  } else {
    // getaddrinfo cannot be interrupted, and a name server that does not
    // answer keeps it for many seconds: it runs on a helper thread.
    auto pLookup = std::make_shared<CLookup>();
    auto lookUp = [pLookup, strHost, nPort, fnLookup] {
      // Both families, in the order the system prefers (RFC 6724); the
      // first address that connects wins. No AI_ADDRCONFIG: it drops IPv4
      // on a machine whose only interface is the loopback.
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* pResult = nullptr;
      const std::string strPort = std::to_string(nPort);
      const NameLookup fn = fnLookup ? fnLookup : ::getaddrinfo;
      const int nErr = fn(strHost.c_str(), strPort.c_str(), &hints, &pResult);
      const int nErrno = errno;
      std::lock_guard<std::mutex> lock(pLookup->mutex);
      if (nErr == 0) pLookup->pResult.reset(pResult);
      pLookup->nError = nErr;
      pLookup->nErrno = nErrno;
      pLookup->bDone = true;
      pLookup->cv.notify_all();
    };
    try {
      std::thread(lookUp).detach();
    } catch (const std::system_error&) {
      lookUp();  // no thread to be had: looked up here, as before
    }
    if (!WaitForLookup(*pLookup, deadline)) return false;
    std::lock_guard<std::mutex> lock(pLookup->mutex);
    addrs = std::move(pLookup->pResult);
    m_nLookupError = pLookup->nError;
    m_nLookupErrno = pLookup->nErrno;
  }
  if (!addrs) {
    m_nLastError = SOCK_ELOOKUP;
    if (m_nLookupError == 0) m_nLookupError = EAI_NONAME;
    return false;
  }
  // A name whose addresses are all of other families has nothing to try.
  m_nLastError = EAFNOSUPPORT;
  for (addrinfo* p = addrs.get(); p; p = p->ai_next) {
    if (p->ai_family != AF_INET && p->ai_family != AF_INET6) continue;
    // A socket whose connect failed cannot be used again, and one of the
    // other family cannot connect at all: take a new one. A bind address
    // of the other family is not used for this address.
    if (m_bConnectTried || p->ai_family != m_nFamily) {
      const uint16_t nBindPort = m_nBindPort;
      const std::string strBind = m_strBindAddress;
      const bool bBindFits = FamilyOfLiteral(strBind) == p->ai_family || strBind.empty();
      Close();
      if (!CreateFamily(p->ai_family, bBindFits ? nBindPort : 0, bBindFits ? strBind : std::string()))
        return false;
      m_nBindPort = nBindPort;
      m_strBindAddress = strBind;
    }
    m_bConnectTried = true;
    const auto limit = p->ai_next ? std::min(deadline, std::chrono::steady_clock::now() + kAddressLimit) : deadline;
    if (ConnectTo(p->ai_addr, p->ai_addrlen, limit)) {
      m_bConnectTried = false;
      m_bConnected = true;
      m_bCloseReported = false;
      return true;
    }
    if (m_nLastError == SOCK_ESTOPPED || std::chrono::steady_clock::now() >= deadline) break;
  }
  return false;
}

std::string CSocket::ConnectFailureText(const std::string& strHost, uint16_t nPort) const {
  return DescribeConnectError(strHost, nPort, m_nLastError, m_nLookupError, m_nLookupErrno);
}

std::string DescribeConnectError(const std::string& strHost, uint16_t nPort, int nError, int nLookupError,
                                 int nLookupErrno) {
  if (nError == SOCK_ESTOPPED) return std::string();
  if (nError == SOCK_ELOOKUP) {
    const char* pszWhy = nLookupError == EAI_SYSTEM ? std::strerror(nLookupErrno) : gai_strerror(nLookupError);
    return "The host name \"" + strHost + "\" could not be found: " + pszWhy + ".";
  }
  // ECONNREFUSED, ETIMEDOUT (the system's, or the connect's own limit),
  // ENETUNREACH, EHOSTUNREACH, ...
  return "The connection to " + strHost + " port " + std::to_string(nPort) + " failed: " +
         std::strerror(nError) + ".";
}

long long CSocket::Send(const void* pBuf, size_t nLen) {
  const char* p = static_cast<const char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nLen) {
    long long n = SendNow(p + nDone, nLen - nDone);
    if (n > 0) {
      nDone += static_cast<size_t>(n);
    } else if (n < 0 && (m_nLastError == EAGAIN || m_nLastError == EWOULDBLOCK)) {
      // The peer does not take more: the wait sees the stop, and a peer
      // that takes nothing for the idle limit fails the send.
      if (!WaitFor(TlsWant(POLLOUT), IdleDeadline())) return -1;
    } else {
      if (n == 0) m_nLastError = EPIPE;
      return -1;
    }
  }
  return static_cast<long long>(nDone);
}

long long CSocket::SendSome(const void* pBuf, size_t nLen) {
  if (nLen == 0) return 0;
  for (;;) {
    const long long n = SendNow(pBuf, nLen);
    if (n > 0) return n;
    if (n == 0) {
      m_nLastError = EPIPE;
      return -1;
    }
    if (m_nLastError != EAGAIN && m_nLastError != EWOULDBLOCK) return -1;
    if (!WaitFor(TlsWant(POLLOUT))) return -1;
  }
}

long long CSocket::Receive(void* pBuf, size_t nLen) {
  for (;;) {
    long long n = ReceiveNow(pBuf, nLen);
    if (n >= 0) return n;
    if (m_nLastError != EAGAIN && m_nLastError != EWOULDBLOCK) return -1;
    if (!WaitFor(TlsWant(POLLIN), IdleDeadline())) return -1;
  }
}

namespace {
// The most a TLS step waits for the network (the handshake as the
// connect does; the end of a session for less, since nothing depends on it).
constexpr std::chrono::seconds kHandshakeLimit{30};
constexpr std::chrono::seconds kShutdownLimit{10};
}  // namespace

bool CSocket::HandshakeTls() {
  if (!m_pTls) {
    m_nLastError = EBADF;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kHandshakeLimit;
  for (;;) {
    int nError = 0;
    const int nResult = m_pTls->Handshake(nError);
    if (nResult == 1) return true;
    m_nLastError = nError;
    if (nResult < 0) return false;
    if (!WaitFor(m_pTls->Want() ? m_pTls->Want() : POLLIN, deadline)) return false;
  }
}

bool CSocket::FlushTls() {
  if (!m_pTls) return true;
  for (;;) {
    int nError = 0;
    if (m_pTls->Flush(nError)) return true;
    m_nLastError = nError;
    if (nError != EWOULDBLOCK) return false;
    if (!WaitFor(m_pTls->Want() ? m_pTls->Want() : POLLOUT)) return false;
  }
}

void CSocket::ShutdownTls(bool bWaitForPeer) {
  if (!m_pTls) return;
  const auto deadline = std::chrono::steady_clock::now() + kShutdownLimit;
  bool bSent = false;
  for (;;) {
    int nError = 0;
    const int nResult = m_pTls->SendCloseNotify(nError);
    if (nResult == 1) {
      bSent = true;
      break;
    }
    if (nResult < 0 || !WaitFor(m_pTls->Want() ? m_pTls->Want() : POLLOUT, deadline)) break;
  }
  if (bSent && bWaitForPeer) {
    // Whatever the peer still sends (its close_notify, tickets) is read
    // and dropped until it ends.
    char buf[4096];
    for (;;) {
      int nError = 0;
      const long long n = m_pTls->Read(buf, sizeof buf, nError);
      if (n > 0) continue;
      if (n == 0 || nError != EWOULDBLOCK) break;
      if (!WaitFor(m_pTls->Want() ? m_pTls->Want() : POLLIN, deadline)) break;
    }
  }
  if (m_pTls->LatestSession()) m_pLastTlsSession = m_pTls->LatestSession();
  m_pTls.reset();
}

bool CSocket::Accept(CAsyncSocket& rConnected) {
  for (;;) {
    if (CAsyncSocket::Accept(rConnected)) return true;
    if (m_nLastError != EAGAIN && m_nLastError != EWOULDBLOCK) return false;
    if (!WaitFor(POLLIN)) return false;
  }
}

bool ResolveLocalHostAddress(std::string& strAddress) {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pResult = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &pResult) != 0) return false;
  AddrInfoPtr addrs(pResult);
  sockaddr_storage addr{};
  std::memcpy(&addr, addrs->ai_addr, std::min<size_t>(addrs->ai_addrlen, sizeof addr));
  uint16_t nPort = 0;
  return NameOf(addr, strAddress, nPort);
}

}  // namespace plat
