// TLS on the platform's sockets against an in-process OpenSSL server with a
// self-signed certificate made by the test: the certificate's fields and
// the system's verdict, data both ways with the end of the session, a
// server that closes without close_notify, a certificate other than the one
// required, and a stop during a handshake that the peer never answers.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Socket.h"
#include "platform/Tls.h"

using namespace plat;

namespace {

struct CServerIdentity {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pKey{nullptr, EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> pCert{nullptr, X509_free};
  std::string strFingerprint;
};

CServerIdentity MakeIdentity(const char* pszName) {
  CServerIdentity id;
  id.pKey.reset(EVP_EC_gen("P-256"));
  id.pCert.reset(X509_new());
  X509* pCert = id.pCert.get();
  ASN1_INTEGER_set(X509_get_serialNumber(pCert), 1);
  X509_gmtime_adj(X509_getm_notBefore(pCert), 0);
  X509_gmtime_adj(X509_getm_notAfter(pCert), 3600);
  X509_NAME* pName = X509_get_subject_name(pCert);
  X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(pszName), -1, -1, 0);
  X509_set_issuer_name(pCert, pName);
  X509_set_pubkey(pCert, id.pKey.get());
  X509_sign(pCert, id.pKey.get(), EVP_sha256());
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int nLen = 0;
  X509_digest(pCert, EVP_sha256(), md, &nLen);
  std::string strHex;
  for (unsigned i = 0; i < nLen; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, i ? ":%02X" : "%02X", md[i]);
    strHex += buf;
  }
  id.strFingerprint = strHex;
  return id;
}

// One TLS connection served on a thread of its own (blocking OpenSSL).
class CTlsServer {
 public:
  // fnServe gets the accepted connection after the handshake.
  CTlsServer(const CServerIdentity& id, std::function<void(SSL*, int)> fnServe) : m_fnServe(std::move(fnServe)) {
    // The server's own writes go through OpenSSL's socket BIO, which raises
    // SIGPIPE at a client that has gone (the client side never does).
    ::signal(SIGPIPE, SIG_IGN);
    m_pContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_pContext, id.pCert.get());
    SSL_CTX_use_PrivateKey(m_pContext, id.pKey.get());
    ListenOnLoopback();
    m_thread = std::thread([this] { Serve(); });
  }
  ~CTlsServer() {
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listenFd);
    SSL_CTX_free(m_pContext);
  }
  uint16_t Port() const { return m_nPort; }
  void Join() { m_thread.join(); }

 private:
  void ListenOnLoopback() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listenFd, 1);
    socklen_t nLen = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &nLen);
    m_nPort = ntohs(addr.sin_port);
  }
  void Serve() {
    const int fd = ::accept(m_listenFd, nullptr, nullptr);
    if (fd < 0) return;
    timeval tv{10, 0};  // a guard against a test that hangs
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* pSsl = SSL_new(m_pContext);
    SSL_set_fd(pSsl, fd);
    if (SSL_accept(pSsl) == 1) m_fnServe(pSsl, fd);
    SSL_free(pSsl);
    ::close(fd);
  }
  SSL_CTX* m_pContext;
  int m_listenFd = -1;
  uint16_t m_nPort = 0;
  std::function<void(SSL*, int)> m_fnServe;
  std::thread m_thread;
};

std::string ReadAll(CSocket& socket, long long& nLast) {
  std::string strData;
  char buf[4096];
  for (;;) {
    nLast = socket.Receive(buf, sizeof buf);
    if (nLast <= 0) return strData;
    strData.append(buf, static_cast<size_t>(nLast));
  }
}

TEST(TlsSocket, HandshakeShowsTheCertificateAndTheDataGoesBothWays) {
  const CServerIdentity id = MakeIdentity("tls.test");
  const std::string strBig(300000, 'x');
  std::string strGot;
  CTlsServer server(id, [&](SSL* pSsl, int) {
    char buf[8];
    int n = SSL_read(pSsl, buf, 5);
    strGot.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
    SSL_write(pSsl, strBig.data(), static_cast<int>(strBig.size()));
    SSL_shutdown(pSsl);
  });
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  CTlsOptions options;
  options.m_strHost = "127.0.0.1";
  ASSERT_TRUE(client.StartTls(options));
  ASSERT_TRUE(client.HandshakeTls());
  CTlsPeer peer;
  ASSERT_TRUE(client.GetTlsPeer(peer));
  EXPECT_EQ(peer.m_strFingerprint, id.strFingerprint);
  EXPECT_EQ(peer.m_strSubject, "CN=tls.test");
  EXPECT_EQ(peer.m_strIssuer, "CN=tls.test");
  EXPECT_FALSE(peer.m_bTrusted) << "self-signed";
  EXPECT_FALSE(peer.m_strProblem.empty());
  EXPECT_NE(peer.m_strVersion.find("TLSv1."), std::string::npos);
  EXPECT_FALSE(peer.m_strCipher.empty());
  EXPECT_EQ(peer.m_strValidFrom.size(), 23u) << peer.m_strValidFrom;
  ASSERT_EQ(client.Send("hello", 5), 5);
  long long nLast = -2;
  EXPECT_EQ(ReadAll(client, nLast), strBig);
  EXPECT_EQ(nLast, 0) << "close_notify reads as the end";
  client.ShutdownTls(false);
  server.Join();
  EXPECT_EQ(strGot, "hello");
}

TEST(TlsSocket, APeerThatClosesWithoutCloseNotifyIsATruncation) {
  const CServerIdentity id = MakeIdentity("tls.test");
  CTlsServer server(id, [](SSL* pSsl, int fd) {
    SSL_write(pSsl, "part of it", 10);
    ::shutdown(fd, SHUT_RDWR);  // no close_notify
  });
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(client.StartTls(CTlsOptions{}));
  long long nLast = -2;
  EXPECT_EQ(ReadAll(client, nLast), "part of it");
  EXPECT_EQ(nLast, -1);
  EXPECT_EQ(client.GetLastError(), SOCK_ETRUNCATED);
  char c;
  EXPECT_EQ(client.Receive(&c, 1), -1) << "and stays one";
  EXPECT_EQ(client.GetLastError(), SOCK_ETRUNCATED);
}

TEST(TlsSocket, ACertificateOtherThanTheRequiredOneFails) {
  const CServerIdentity id = MakeIdentity("tls.test");
  const CServerIdentity other = MakeIdentity("tls.test");
  CTlsServer server(id, [](SSL* pSsl, int) { SSL_write(pSsl, "secret", 6); });
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  CTlsOptions options;
  options.m_strRequiredFingerprint = other.strFingerprint;
  // On loopback the server's answer can already be there when the first
  // flight goes out, so the handshake (and its refusal) may end inside
  // StartTls; otherwise it ends in the first read.
  if (client.StartTls(options)) {
    char buf[16];
    EXPECT_EQ(client.Receive(buf, sizeof buf), -1) << "nothing is read from such a peer";
  }
  EXPECT_EQ(client.GetLastError(), SOCK_ECERTCHANGED);
}

TEST(TlsSocket, HandshakeGivesUpOnAStop) {
  // A peer that accepts and never answers the handshake.
  CAsyncSocket listener;
  ASSERT_TRUE(listener.Create(0, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());
  std::string strAddr;
  uint16_t nPort = 0;
  ASSERT_TRUE(listener.GetSockName(strAddr, nPort));
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", nPort));
  std::atomic<int> nAsked{0};
  client.SetStopPredicate([&] { return ++nAsked > 3; });
  ASSERT_TRUE(client.StartTls(CTlsOptions{}));
  EXPECT_FALSE(client.HandshakeTls());
  EXPECT_EQ(client.GetLastError(), SOCK_ESTOPPED);
}

}  // namespace
