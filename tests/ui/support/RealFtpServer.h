// Real FTP servers on loopback for the window tests: Debian's
// pyftpdlib (through tests/servers/run_pyftpdlib.py, user "user" with
// password "secret"), vsftpd (tests/servers/vsftpd.conf.in, anonymous
// only; VsftpdTls the same with explicit FTP over TLS required, on a
// self-signed certificate that openssl makes at start) and ProFTPD
// (tests/servers/proftpd.conf.in, user "user" with password "secret", its
// MLSD listing symbolic links as "OS.unix=slink:TARGET"; ProftpdNoTargets
// as "OS.unix=symlink", without the target), each on a free port
// of 127.0.0.1 with a root folder of the test's own. Start waits (bounded) for the greeting; the destructor stops the
// server and waits (bounded) for it to end.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace treetest {

class CRealFtpServer {
 public:
  enum class EKind { Pyftpdlib, Vsftpd, VsftpdTls, Proftpd, ProftpdNoTargets };
  CRealFtpServer(EKind nKind, std::string strRoot, std::string strWorkDir)
      : m_nKind(nKind), m_strRoot(std::move(strRoot)), m_strWorkDir(std::move(strWorkDir)) {}
  ~CRealFtpServer() { Stop(); }
  CRealFtpServer(const CRealFtpServer&) = delete;
  CRealFtpServer& operator=(const CRealFtpServer&) = delete;

  // False when the server did not greet within the start time.
  bool Start();
  void Stop();
  uint16_t Port() const { return m_nPort; }
  // VsftpdTls: the SHA-256 fingerprint of its certificate as openssl
  // prints it ("AB:CD:..."), after Start.
  const std::string& Fingerprint() const { return m_strFingerprint; }

  // A TCP port of 127.0.0.1 that nothing listens on right now.
  static uint16_t FreePort();

 private:
  EKind m_nKind;
  std::string m_strRoot;
  std::string m_strWorkDir;
  uint16_t m_nPort = 0;
  std::string m_strFingerprint;
  pid_t m_pid = -1;
};

}  // namespace treetest
