// The TLS layer of one socket (used by Socket.cpp only): an OpenSSL
// connection in client mode over the socket's non-blocking descriptor.
// Every call returns at once; when OpenSSL needs the network it reports
// EWOULDBLOCK and Want() tells which poll event it waits for.
#pragma once
#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Tls.h"

namespace plat {

class CTlsStream {
 public:
  // A layer over the connected descriptor fd; null (nError set) when
  // OpenSSL cannot make one.
  static std::unique_ptr<CTlsStream> Create(int fd, const CTlsOptions& options, int& nError);
  ~CTlsStream();
  CTlsStream(const CTlsStream&) = delete;
  CTlsStream& operator=(const CTlsStream&) = delete;

  // As recv/send: a count, 0 for the peer's close_notify (reads), or -1
  // with nError (EWOULDBLOCK, SOCK_ETLS, SOCK_ETRUNCATED, a socket error).
  long long Read(void* pBuf, size_t nLen, int& nError);
  long long Write(const void* pBuf, size_t nLen, int& nError);
  // Writes what gathered writes hold: true when all went out; false with
  // EWOULDBLOCK when the socket takes no more now, or with an error.
  bool Flush(int& nError);
  // Drives the handshake: 1 done, 0 not yet (nError EWOULDBLOCK), -1 failed.
  int Handshake(int& nError);
  // Sends close_notify: 1 sent, 0 not yet (EWOULDBLOCK), -1 failed.
  int SendCloseNotify(int& nError);

  bool IsHandshakeDone() const { return m_bHandshakeDone; }
  short Want() const { return m_nWant; }
  // Decrypted or raw bytes that OpenSSL holds and poll cannot see.
  bool HasPending() const;
  bool PeerClosed() const { return m_bPeerClosed; }
  CTlsPeer Peer() const;
  TlsSessionPtr LatestSession() const { return m_pLatestSession; }
  // Every session received, oldest first (a few at most).
  const std::vector<TlsSessionPtr>& Sessions() const { return m_sessions; }

  // OpenSSL's new-session callback stores the sessions it hands out here.
  void OnNewSession(SSL_SESSION* pSession);
  // The socket's read hands over the first bytes that came from the peer:
  // a TLS peer's first byte is a record type (20 to 24); anything else is
  // plain text (an FTP reply, a listing), and the handshake then fails
  // with SOCK_EPLAIN.
  void NoteReceived(const char* pBytes, long nCount);

 private:
  explicit CTlsStream(SSL* pSsl) : m_pSsl(pSsl) {}
  // Maps an OpenSSL result to nError and m_nWant; always -1.
  long long Failed(int nResult, int& nError);
  long long Classify(int nResult, int& nError);
  // After the handshake: the certificate that the options require.
  bool CheckRequiredCertificate(int& nError);
  // Marks the end of the handshake once OpenSSL has finished it.
  bool NoteHandshake(int& nError);
  long long WriteDirect(const void* pBuf, size_t nLen, int& nError);

  SSL* m_pSsl;
  short m_nWant = 0;
  bool m_bHandshakeDone = false;
  bool m_bPeerClosed = false;
  bool m_bFailed = false;
  bool m_bReceivedAny = false;
  bool m_bPlainAnswer = false;
  int m_nFailure = SOCK_ETLS;  // what made it fail, given again to later calls
  bool m_bGather = false;
  std::string m_strRequiredFingerprint;
  std::string m_strGathered;  // plain bytes of gathered writes, not yet written
  TlsSessionPtr m_pLatestSession;
  std::vector<TlsSessionPtr> m_sessions;
};

}  // namespace plat
