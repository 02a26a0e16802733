// The TLS layer of the sockets: one client context for the process (TLS
// 1.2 or newer, the system's trust store, no renegotiation) and one
// OpenSSL connection per socket, driven without ever blocking.
//
// No read-ahead: OpenSSL reads one record at a time from the descriptor,
// so what it holds back (SSL_pending) is always decrypted data of the
// record being read, and anything further is still in the kernel, where
// poll sees it.
#include "platform/TlsStream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>

namespace plat {

namespace {

// Plain bytes gathered into one record (the largest a record holds).
constexpr size_t kGatherBytes = 16384;

int OnNewSessionCallback(SSL* pSsl, SSL_SESSION* pSession) {
  auto* pStream = static_cast<CTlsStream*>(SSL_get_app_data(pSsl));
  if (!pStream) return 0;
  pStream->OnNewSession(pSession);
  return 1;  // the stream keeps the reference
}

// The socket BIO of OpenSSL writes with write(), which raises SIGPIPE when
// the peer has gone: this one sends with MSG_NOSIGNAL (and receives with
// recv), so a broken connection is an error, never the end of the program.
int NoSignalWrite(BIO* pBio, const char* pBuf, int nLen) {
  const int fd = static_cast<int>(BIO_get_fd(pBio, nullptr));
  BIO_clear_retry_flags(pBio);
  ssize_t n;
  do {
    n = ::send(fd, pBuf, static_cast<size_t>(nLen), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(pBio);
  return static_cast<int>(n);
}

int NoSignalRead(BIO* pBio, char* pBuf, int nLen) {
  const int fd = static_cast<int>(BIO_get_fd(pBio, nullptr));
  BIO_clear_retry_flags(pBio);
  ssize_t n;
  do {
    n = ::recv(fd, pBuf, static_cast<size_t>(nLen), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(pBio);
  if (n == 0) BIO_set_flags(pBio, BIO_FLAGS_IN_EOF);
  if (n > 0)
    if (auto* pStream = static_cast<CTlsStream*>(BIO_get_app_data(pBio))) pStream->NoteReceived(pBuf, static_cast<long>(n));
  return static_cast<int>(n);
}

BIO_METHOD* NoSignalSocketMethod() {
  static BIO_METHOD* s_pMethod = [] {
    const BIO_METHOD* pBase = BIO_s_socket();
    BIO_METHOD* pMethod = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                       "brisendal socket");
    if (!pMethod) return pMethod;
    BIO_meth_set_write(pMethod, NoSignalWrite);
    BIO_meth_set_read(pMethod, NoSignalRead);
    BIO_meth_set_puts(pMethod, BIO_meth_get_puts(pBase));
    BIO_meth_set_ctrl(pMethod, BIO_meth_get_ctrl(pBase));
    BIO_meth_set_create(pMethod, BIO_meth_get_create(pBase));
    BIO_meth_set_destroy(pMethod, BIO_meth_get_destroy(pBase));
    return pMethod;
  }();
  return s_pMethod;
}

SSL_CTX* ClientContext() {
  static SSL_CTX* s_pContext = [] {
    SSL_CTX* pContext = SSL_CTX_new(TLS_client_method());
    if (!pContext) return pContext;
    SSL_CTX_set_min_proto_version(pContext, TLS1_2_VERSION);
    SSL_CTX_set_options(pContext, SSL_OP_NO_RENEGOTIATION);
    // The result of the verification is read after the handshake.
    SSL_CTX_set_verify(pContext, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_default_verify_paths(pContext);
    SSL_CTX_set_mode(pContext, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Sessions are kept by the connection that received them (the control
    // connection's are resumed by its data connections), not in a cache.
    SSL_CTX_set_session_cache_mode(pContext, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(pContext, OnNewSessionCallback);
    return pContext;
  }();
  return s_pContext;
}

bool IsAddress(const std::string& strHost) {
  in_addr addr4{};
  in6_addr addr6{};
  return inet_pton(AF_INET, strHost.c_str(), &addr4) == 1 || inet_pton(AF_INET6, strHost.c_str(), &addr6) == 1;
}

std::string NameText(const X509_NAME* pName) {
  if (!pName) return std::string();
  BIO* pBio = BIO_new(BIO_s_mem());
  if (!pBio) return std::string();
  const unsigned long nFlags = (XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SPC_EQ) | ASN1_STRFLGS_UTF8_CONVERT;
  X509_NAME_print_ex(pBio, pName, 0, nFlags);
  char* pData = nullptr;
  const long nLen = BIO_get_mem_data(pBio, &pData);
  std::string strText(pData ? pData : "", nLen > 0 ? static_cast<size_t>(nLen) : 0);
  BIO_free(pBio);
  return strText;
}

std::string TimeText(const ASN1_TIME* pTime) {
  std::tm tm{};
  if (!pTime || ASN1_TIME_to_tm(pTime, &tm) != 1) return std::string();
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm) == 0) return std::string();
  return buf;
}

std::string HexPairs(const unsigned char* pBytes, size_t nLen) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string strText;
  for (size_t i = 0; i < nLen; ++i) {
    if (i) strText += ':';
    strText += kHex[pBytes[i] >> 4];
    strText += kHex[pBytes[i] & 0x0F];
  }
  return strText;
}

std::string FingerprintOf(const X509* pCert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int nLen = 0;
  if (!pCert || X509_digest(pCert, EVP_sha256(), md, &nLen) != 1) return std::string();
  return HexPairs(md, nLen);
}

}  // namespace

bool NormaliseFingerprint(const std::string& strText, std::string& strFingerprint) {
  std::string strHex;
  for (char c : strText) {
    if (c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    strHex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (strHex.size() != 64) return false;
  strFingerprint.clear();
  for (size_t i = 0; i < strHex.size(); i += 2) {
    if (i) strFingerprint += ':';
    strFingerprint += strHex.substr(i, 2);
  }
  return true;
}

std::string LastTlsErrorText() {
  const unsigned long nError = ERR_peek_last_error();
  if (nError == 0) return std::string();
  char buf[256];
  ERR_error_string_n(nError, buf, sizeof buf);
  return buf;
}

std::unique_ptr<CTlsStream> CTlsStream::Create(int fd, const CTlsOptions& options, int& nError) {
  nError = SOCK_ETLS;
  SSL_CTX* pContext = ClientContext();
  if (!pContext) return nullptr;
  SSL* pSsl = SSL_new(pContext);
  if (!pSsl) return nullptr;
  std::unique_ptr<CTlsStream> pStream(new CTlsStream(pSsl));
  BIO_METHOD* pMethod = NoSignalSocketMethod();
  BIO* pBio = pMethod ? BIO_new(pMethod) : nullptr;
  if (!pBio) return nullptr;
  BIO_set_fd(pBio, fd, BIO_NOCLOSE);
  BIO_set_app_data(pBio, pStream.get());
  SSL_set_bio(pSsl, pBio, pBio);
  SSL_set_connect_state(pSsl);
  SSL_set_app_data(pSsl, pStream.get());
  const std::string& strHost = options.m_strHost;
  if (!strHost.empty()) {
    X509_VERIFY_PARAM* pParam = SSL_get0_param(pSsl);
    X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (IsAddress(strHost)) {
      X509_VERIFY_PARAM_set1_ip_asc(pParam, strHost.c_str());
    } else {
      SSL_set_tlsext_host_name(pSsl, strHost.c_str());
      SSL_set1_host(pSsl, strHost.c_str());
    }
  }
  if (options.m_pResume) SSL_set_session(pSsl, options.m_pResume.get());
  pStream->m_bGather = options.m_bGatherWrites;
  pStream->m_strRequiredFingerprint = options.m_strRequiredFingerprint;
  nError = 0;
  return pStream;
}

CTlsStream::~CTlsStream() {
  if (m_pSsl) {
    SSL_set_app_data(m_pSsl, nullptr);
    SSL_free(m_pSsl);
  }
}

void CTlsStream::OnNewSession(SSL_SESSION* pSession) {
  m_pLatestSession = TlsSessionPtr(pSession, [](SSL_SESSION* p) { SSL_SESSION_free(p); });
  constexpr size_t kMaxSessions = 8;
  if (m_sessions.size() == kMaxSessions) m_sessions.erase(m_sessions.begin());
  m_sessions.push_back(m_pLatestSession);
}

void CTlsStream::NoteReceived(const char* pBytes, long nCount) {
  if (m_bReceivedAny || nCount <= 0) return;
  m_bReceivedAny = true;
  const auto nFirst = static_cast<unsigned char>(pBytes[0]);
  m_bPlainAnswer = nFirst < 20 || nFirst > 24;
}

long long CTlsStream::Failed(int nResult, int& nError) {
  const long long n = Classify(nResult, nError);
  // However OpenSSL names it ("wrong version number", "packet length too
  // long", an end of the data before a whole record), a handshake that
  // got plain text failed for that.
  if (m_bFailed && !m_bHandshakeDone && m_bPlainAnswer) nError = SOCK_EPLAIN;
  if (m_bFailed) m_nFailure = nError;
  return n;
}

long long CTlsStream::Classify(int nResult, int& nError) {
  const int nKind = SSL_get_error(m_pSsl, nResult);
  switch (nKind) {
    case SSL_ERROR_WANT_READ:
      m_nWant = POLLIN;
      nError = EWOULDBLOCK;
      return -1;
    case SSL_ERROR_WANT_WRITE:
      m_nWant = POLLOUT;
      nError = EWOULDBLOCK;
      return -1;
    case SSL_ERROR_ZERO_RETURN:
      // close_notify where a write was wanted: the peer ends the session.
      m_bPeerClosed = true;
      nError = EPIPE;
      return -1;
    case SSL_ERROR_SYSCALL: {
      // A socket error, or (errno 0) the peer closed the connection
      // without ending its TLS session.
      const int nErrno = errno;
      m_bFailed = true;
      m_bPeerClosed = true;
      nError = (nErrno == 0 || ERR_peek_error() != 0) ? SOCK_ETRUNCATED : nErrno;
      return -1;
    }
    default: {
      m_bFailed = true;
      const unsigned long nErr = ERR_peek_error();
      if (ERR_GET_LIB(nErr) == ERR_LIB_SSL && ERR_GET_REASON(nErr) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        m_bPeerClosed = true;
        nError = SOCK_ETRUNCATED;
      } else {
        nError = SOCK_ETLS;
      }
      return -1;
    }
  }
}

bool CTlsStream::CheckRequiredCertificate(int& nError) {
  m_bHandshakeDone = true;
  if (m_strRequiredFingerprint.empty()) return true;
  if (FingerprintOf(SSL_get0_peer_certificate(m_pSsl)) == m_strRequiredFingerprint) return true;
  m_bFailed = true;
  nError = m_nFailure = SOCK_ECERTCHANGED;
  return false;
}

bool CTlsStream::NoteHandshake(int& nError) {
  // Also a read that brings no data (the peer's close_notify right after
  // the handshake) may have completed the handshake.
  if (m_bHandshakeDone || !SSL_is_init_finished(m_pSsl)) return true;
  return CheckRequiredCertificate(nError);
}

long long CTlsStream::Read(void* pBuf, size_t nLen, int& nError) {
  if (m_bFailed) {
    nError = m_nFailure;
    return -1;
  }
  if (m_bPeerClosed) return 0;
  ERR_clear_error();
  errno = 0;
  const int n = SSL_read(m_pSsl, pBuf, static_cast<int>(std::min<size_t>(nLen, INT_MAX)));
  const int nKind = n > 0 ? SSL_ERROR_NONE : SSL_get_error(m_pSsl, n);
  if (nKind == SSL_ERROR_NONE || nKind == SSL_ERROR_ZERO_RETURN || nKind == SSL_ERROR_WANT_READ ||
      nKind == SSL_ERROR_WANT_WRITE) {
    if (!NoteHandshake(nError)) return -1;
  }
  if (n > 0) {
    m_nWant = 0;  // what an earlier call waited for has come
    return n;
  }
  if (nKind == SSL_ERROR_ZERO_RETURN) {
    m_nWant = 0;
    m_bPeerClosed = true;
    return 0;
  }
  return Failed(n, nError);
}

long long CTlsStream::WriteDirect(const void* pBuf, size_t nLen, int& nError) {
  if (m_bFailed) {
    nError = m_nFailure;
    return -1;
  }
  ERR_clear_error();
  errno = 0;
  const int n = SSL_write(m_pSsl, pBuf, static_cast<int>(std::min<size_t>(nLen, INT_MAX)));
  if (n > 0) {
    m_nWant = 0;
    if (!NoteHandshake(nError)) return -1;
    return n;
  }
  const long long nResult = Failed(n, nError);
  if (nError == EWOULDBLOCK && !NoteHandshake(nError)) return -1;
  return nResult;
}

long long CTlsStream::Write(const void* pBuf, size_t nLen, int& nError) {
  if (!m_bGather) return WriteDirect(pBuf, nLen, nError);
  if (m_strGathered.size() >= kGatherBytes && !Flush(nError)) return -1;
  const size_t nTake = std::min(nLen, kGatherBytes - m_strGathered.size());
  m_strGathered.append(static_cast<const char*>(pBuf), nTake);
  if (m_strGathered.size() >= kGatherBytes) {
    // What does not go out now goes with the next write or the flush.
    int nIgnored = 0;
    Flush(nIgnored);
  }
  return static_cast<long long>(nTake);
}

bool CTlsStream::Flush(int& nError) {
  while (!m_strGathered.empty()) {
    const long long n = WriteDirect(m_strGathered.data(), m_strGathered.size(), nError);
    if (n < 0) return false;
    m_strGathered.erase(0, static_cast<size_t>(n));
  }
  return true;
}

int CTlsStream::Handshake(int& nError) {
  if (m_bFailed) {
    nError = m_nFailure;
    return -1;
  }
  if (m_bHandshakeDone) return 1;
  ERR_clear_error();
  errno = 0;
  const int n = SSL_do_handshake(m_pSsl);
  if (n == 1) {
    m_nWant = 0;
    return CheckRequiredCertificate(nError) ? 1 : -1;
  }
  Failed(n, nError);
  return nError == EWOULDBLOCK ? 0 : -1;
}

int CTlsStream::SendCloseNotify(int& nError) {
  // A session that failed, or never began, has nothing to end.
  if (m_bFailed || !m_bHandshakeDone) return 1;
  ERR_clear_error();
  errno = 0;
  const int n = SSL_shutdown(m_pSsl);
  if (n >= 0) return 1;
  Failed(n, nError);
  return nError == EWOULDBLOCK ? 0 : -1;
}

bool CTlsStream::HasPending() const { return !m_bFailed && SSL_pending(m_pSsl) > 0; }

CTlsPeer CTlsStream::Peer() const {
  CTlsPeer peer;
  peer.m_strVersion = SSL_get_version(m_pSsl);
  if (const char* pCipher = SSL_get_cipher_name(m_pSsl)) peer.m_strCipher = pCipher;
  peer.m_bResumed = SSL_session_reused(m_pSsl) == 1;
  const X509* pCert = SSL_get0_peer_certificate(m_pSsl);
  if (!pCert) {
    peer.m_strProblem = "the server sent no certificate";
    return peer;
  }
  peer.m_strSubject = NameText(X509_get_subject_name(pCert));
  peer.m_strIssuer = NameText(X509_get_issuer_name(pCert));
  peer.m_strValidFrom = TimeText(X509_get0_notBefore(pCert));
  peer.m_strValidTo = TimeText(X509_get0_notAfter(pCert));
  peer.m_strFingerprint = FingerprintOf(pCert);
  const long nResult = SSL_get_verify_result(m_pSsl);
  peer.m_bTrusted = nResult == X509_V_OK;
  if (!peer.m_bTrusted) peer.m_strProblem = X509_verify_cert_error_string(nResult);
  return peer;
}

}  // namespace plat
