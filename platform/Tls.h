// TLS for the platform's sockets (OpenSSL 3, client side only, TLS 1.2 or
// newer). A socket that has a TLS layer keeps working the way the program
// expects: its notifications come from the owning thread's poll loop, its
// non-blocking reads and writes return EWOULDBLOCK while the layer waits
// for the network (in either direction: a read may need to write and a
// write to read), and the blocking calls of CSocket wait for whichever
// direction the layer asked for, seeing the stop predicate as before.
//
// Certificates are not checked during the handshake: the handshake always
// completes and the caller decides on the result (CTlsPeer), because an
// untrusted certificate is a question for the user, not a failure. The
// verification against the system's trust store and the host name is done
// all the same, and its result is part of CTlsPeer.
#pragma once
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

struct ssl_session_st;  // OpenSSL's SSL_SESSION

namespace plat {

// GetLastError() values of a socket with a TLS layer.
constexpr int SOCK_ETLS = EPROTO;              // the TLS protocol failed (handshake, bad record)
constexpr int SOCK_ETRUNCATED = ECONNABORTED;  // the peer closed without ending its TLS session
constexpr int SOCK_ECERTCHANGED = EACCES;      // the peer's certificate is not the one required
constexpr int SOCK_EPLAIN = EBADMSG;           // the peer answered the handshake in plain text, not TLS

// A session that a later connection may resume (shared, immutable).
using TlsSessionPtr = std::shared_ptr<ssl_session_st>;

// What the client asks of one TLS connection.
struct CTlsOptions {
  // The server's name as the user gave it: sent as SNI (unless it is an
  // address) and checked against the certificate.
  std::string m_strHost;
  // A session to resume (data connections resume the control
  // connection's, which servers such as vsftpd require).
  TlsSessionPtr m_pResume;
  // When not empty, the handshake fails with SOCK_ECERTCHANGED unless the
  // peer's certificate has this SHA-256 fingerprint (as CTlsPeer gives it).
  std::string m_strRequiredFingerprint;
  // Gather small writes into records of up to 16 KiB (bulk data); the
  // owner then calls CSocket::FlushTls before it ends the connection.
  bool m_bGatherWrites = false;
};

// The peer's certificate and the connection's parameters.
struct CTlsPeer {
  std::string m_strSubject;
  std::string m_strIssuer;
  std::string m_strValidFrom;  // "YYYY-MM-DD HH:MM:SS UTC"
  std::string m_strValidTo;
  std::string m_strFingerprint;  // SHA-256, upper-case hex pairs joined by ":"
  // The system's trust store accepts the certificate for the host name.
  bool m_bTrusted = false;
  std::string m_strProblem;  // why not, when not (OpenSSL's verification text)
  std::string m_strVersion;  // "TLSv1.3"
  std::string m_strCipher;   // "TLS_AES_256_GCM_SHA384"
  bool m_bResumed = false;
};

// A SHA-256 fingerprint written by a user (hex, colons optional, any case)
// in the form CTlsPeer uses; false when it is not 32 bytes of hex.
bool NormaliseFingerprint(const std::string& strText, std::string& strFingerprint);

// The text of the last TLS error on this thread (for log lines), or "".
std::string LastTlsErrorText();

}  // namespace plat
