// Sockets whose notifications arrive on the thread that created them, as the
// session threads expect: OnReceive, OnAccept, OnClose and OnSend are called
// from that thread's CWinThread loop (POSIX sockets, IPv4 and IPv6, poll).
//
// The blocking calls of CSocket (Connect, Send, Receive, Accept) wait in
// short poll rounds and give up with an error as soon as the socket's stop
// predicate says so, so a stop request is never left waiting on the network.
// That includes the name lookup of a connect, which runs on a helper
// thread while the connect waits for it.
//
// A connected socket may take a TLS layer (StartTls, see Tls.h): its reads
// and writes are then encrypted, and all of the above holds unchanged.
#pragma once
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Tls.h"

struct addrinfo;

namespace plat {

class CWinThread;
class CTlsStream;

// Error numbers handed to the notifications (0 = none). The network-down
// value is kept because the program ignores notifications that carry it.
constexpr int SOCK_ENETDOWN = 10050;
// GetLastError() after a blocking call gave up because its stop predicate
// said so (other errors are errno values: ECONNREFUSED, ETIMEDOUT, ...).
constexpr int SOCK_ESTOPPED = ECANCELED;
// GetLastError() after Connect found no address for the host name; the
// lookup's own code (EAI_NONAME, EAI_AGAIN, ...) is GetLookupError().
constexpr int SOCK_ELOOKUP = 11001;

class CAsyncSocket {
 public:
  CAsyncSocket();
  virtual ~CAsyncSocket();
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;

  // Creates a stream socket bound to the given local port (0 = any) on the
  // calling thread; notifications go to that thread's loop. The socket is
  // IPv6 when the bind address is an IPv6 literal, else IPv4 (a connect
  // takes the family of the address it connects to).
  bool Create(uint16_t nPort = 0, const std::string& strBindAddress = std::string());
  // The same with the family given (AF_INET or AF_INET6); an empty bind
  // address with a port binds the family's wildcard.
  bool CreateFamily(int nFamily, uint16_t nPort = 0, const std::string& strBindAddress = std::string());
  // AF_INET or AF_INET6: the family of the open socket (of the last one
  // when closed).
  int GetFamily() const { return m_nFamily; }
  bool IsIPv6() const;
  bool IsOpen() const { return m_fd >= 0; }
  virtual void Close();

  bool Listen(int nBacklog = 5);
  // Accepts one pending connection into the unopened socket rConnected.
  bool Accept(CAsyncSocket& rConnected);

  // Local and peer names: address as text (IPv4 dotted, IPv6 in its
  // RFC 5952 form without brackets), port in host order.
  bool GetSockName(std::string& strAddress, uint16_t& nPort) const;
  bool GetPeerName(std::string& strAddress, uint16_t& nPort) const;

  // Non-blocking forms: return the byte count, 0 when the peer closed, or
  // -1 (with GetLastError() set; EWOULDBLOCK when nothing was ready).
  long long ReceiveNow(void* pBuf, size_t nLen);
  long long SendNow(const void* pBuf, size_t nLen);
  int GetLastError() const { return m_nLastError; }

  // Asks for OnSend when the socket can take more data (one-shot).
  void RequestSendNotification();

  // Notifications, called on the owning thread.
  virtual void OnReceive(int nErrorCode) { (void)nErrorCode; }
  virtual void OnSend(int nErrorCode) { (void)nErrorCode; }
  virtual void OnAccept(int nErrorCode) { (void)nErrorCode; }
  virtual void OnClose(int nErrorCode) { (void)nErrorCode; }

  int GetDescriptor() const { return m_fd; }

  // --- TLS (client side; see Tls.h) ---
  // Puts a TLS layer on the connected socket and sends the first message
  // of the handshake without waiting for the answer; the handshake then
  // completes in the reads and writes that follow (or in
  // CSocket::HandshakeTls). False (SOCK_ETLS) when no layer can be made.
  // With bBeginNow false nothing is sent yet: BeginTlsHandshake does that
  // (some servers drop a data connection whose handshake begins before
  // the transfer command reached them).
  bool StartTls(const CTlsOptions& options, bool bBeginNow = true);
  bool BeginTlsHandshake();
  bool IsTls() const { return m_pTls != nullptr; }
  bool IsTlsHandshakeDone() const;
  // The certificate and parameters of a finished handshake.
  bool GetTlsPeer(CTlsPeer& peer) const;
  // The newest session the server gave this connection (for resumption),
  // also after ShutdownTls ended the layer, until the socket closes.
  TlsSessionPtr GetTlsSession() const;
  // Every session the server gave the open layer, oldest first.
  std::vector<TlsSessionPtr> GetTlsSessions() const;
  // Read data that the TLS layer holds and poll cannot see.
  bool HasBufferedInput() const;

  // --- used by CWinThread's loop ---
  short PollEvents() const;
  void HandlePollResult(short revents);

 protected:
  friend class CWinThread;
  void Attach(int fd);
  bool OpenDescriptor(int nFamily);
  void Register();
  void Unregister();
  bool m_bConnected = false;     // connected or accepted: worth polling
  short m_nBlockingEvents = 0;   // a blocking call waits for these; no callbacks
  int m_nCallbackDepth = 0;      // a callback of this socket is running
  uint16_t m_nBindPort = 0;
  std::string m_strBindAddress;
  int m_fd = -1;
  int m_nFamily;                 // AF_INET unless opened for IPv6
  bool m_bConnectTried = false;  // a connect was tried on this descriptor
  int m_nLastError = 0;
  bool m_bListening = false;
  bool m_bWantSend = false;
  bool m_bCloseReported = false;
  CWinThread* m_pOwner = nullptr;
  std::unique_ptr<CTlsStream> m_pTls;
  TlsSessionPtr m_pLastTlsSession;  // of a layer that ShutdownTls ended
  // The poll event that the TLS layer waits for, in place of ev.
  short TlsWant(short ev) const;
};

class CSocket : public CAsyncSocket {
 public:
  // Blocking connect to host (name, dotted IPv4 or IPv6 address) and port.
  // A name is looked up for both families, and its addresses are tried in
  // the order the system gives them until one connects. Waits in short
  // rounds; fails when the stop predicate turns true, also while the name
  // is still being looked up (the lookup is then left to finish on its own
  // thread, and its answer is dropped).
  bool Connect(const std::string& strHost, uint16_t nPort);
  // After a Connect that failed with SOCK_ELOOKUP: getaddrinfo's code
  // (and errno for EAI_SYSTEM).
  int GetLookupError() const { return m_nLookupError; }
  int GetLookupErrno() const { return m_nLookupErrno; }
  // Why the last Connect to strHost and nPort failed, as one sentence with
  // the system's reason ("The connection to 127.0.0.1 port 21 failed:
  // Connection refused."); empty after a stop.
  std::string ConnectFailureText(const std::string& strHost, uint16_t nPort) const;
  // Sends all bytes (blocking); returns the count sent, or -1 on error or
  // stop. What the connection takes at once goes out also while stopping
  // (an ABOR after a Stop); only a wait for a peer that does not read gives
  // up on the stop.
  long long Send(const void* pBuf, size_t nLen);
  // Waits until the connection takes some of the bytes and sends what it
  // takes at once: the count (at least 1), or -1 on error or stop. A caller
  // that sends a large block this way sees every step of it go out.
  long long SendSome(const void* pBuf, size_t nLen);
  // Waits until some data arrived, the peer closed (0) or an error/stop (-1).
  long long Receive(void* pBuf, size_t nLen);
  // Waits for a connection on a listening socket and accepts it into the
  // unopened socket rConnected. Fails on error or stop.
  bool Accept(CAsyncSocket& rConnected);

  // Completes the handshake that StartTls began (blocking). False on
  // failure, stop or time-out.
  bool HandshakeTls();
  // Writes what a layer that gathers writes still holds (blocking).
  bool FlushTls();
  // Ends the TLS session: sends close_notify (waiting a little for it to go
  // out) and, with bWaitForPeer, waits for the peer to end its side or to
  // close, so that nothing it sends is left unread when the socket closes
  // (which would reset the connection). The layer is then dropped; the
  // socket stays open. Never waits past a stop.
  void ShutdownTls(bool bWaitForPeer);

  // The longest that a blocking send or receive waits for the peer to move
  // any byte (zero: no limit); it then fails with ETIMEDOUT.
  void SetIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }
  std::chrono::milliseconds GetIdleLimit() const { return m_idleLimit; }

  // Checked before and during every blocking wait.
  void SetStopPredicate(std::function<bool()> fnStop) { m_fnStop = std::move(fnStop); }
  bool ShouldStop() const { return m_fnStop && m_fnStop(); }

  static constexpr std::chrono::milliseconds kPollPeriod{50};

 private:
  bool WaitFor(short events);
  bool WaitFor(short events, std::chrono::steady_clock::time_point deadline);
  bool ConnectTo(const void* pAddr, unsigned nAddrLen,
                 std::chrono::steady_clock::time_point deadline);
  // Waits (as the other blocking calls do) until the lookup has answered.
  struct CLookup;
  bool WaitForLookup(CLookup& lookup, std::chrono::steady_clock::time_point deadline);
  std::function<bool()> m_fnStop;
  std::chrono::milliseconds m_idleLimit{0};
  int m_nLookupError = 0;
  int m_nLookupErrno = 0;
  // The deadline of one wait for progress of a send or receive.
  std::chrono::steady_clock::time_point IdleDeadline() const;
};

// The name lookup of Connect: getaddrinfo, unless a test puts another in
// its place (null puts getaddrinfo back). Dotted addresses are never looked
// up this way.
using NameLookup = int (*)(const char* pHost, const char* pService, const addrinfo* pHints,
                           addrinfo** ppResult);
void SetNameLookup(NameLookup fnLookup);

// The sentence of ConnectFailureText for an error of Connect (an errno
// value, SOCK_ELOOKUP with the lookup's code and errno, or SOCK_ESTOPPED,
// which gives "").
std::string DescribeConnectError(const std::string& strHost, uint16_t nPort, int nError,
                                 int nLookupError = 0, int nLookupErrno = 0);

// Whether the text is a numeric address: AF_INET, AF_INET6 or 0 for none.
int AddressFamilyOf(const std::string& strAddress);

// The first IPv4 address that the local host name resolves to, dotted.
bool ResolveLocalHostAddress(std::string& strAddress);

}  // namespace plat
