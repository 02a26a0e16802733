// CRealFtpServer: see RealFtpServer.h.
#include "tests/ui/support/RealFtpServer.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace treetest {

namespace {

// Start looks at this limit only between two tries, so a try in Greets that waits out its 2 s
// receive timeout can run past it.
constexpr auto kStartTime = std::chrono::seconds(15);
// How long the server may take to end after SIGTERM before Stop kills it.
constexpr auto kStopTime = std::chrono::seconds(5);

// Connects to the port and reads the greeting's first bytes.
bool Greets(uint16_t nPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(nPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool bOk = false;
  // A server that takes the connection and stays silent would otherwise block recv, and Start
  // would not get back to its deadline.
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    char buf[4] = {};
    // Fewer than three bytes in this one read count as no greeting; Start simply tries again with
    // a new connection.
    bOk = ::recv(fd, buf, 3, 0) == 3 && std::strncmp(buf, "220", 3) == 0;
  }
  ::close(fd);
  return bOk;
}

std::string ReplaceAll(std::string str, const std::string& strKey, const std::string& strValue) {
  // The search goes on behind the inserted value, so a value that contains its own key is not
  // expanded again: "a" to "aa" turns "aba" into "aabaa" and ends. The key must not be empty,
  // since an empty one matches at every position.
  for (size_t n = str.find(strKey); n != std::string::npos; n = str.find(strKey, n + strValue.size()))
    str.replace(n, strKey.size(), strValue);
  return str;
}

// Runs a command line through the shell; its standard output, or nothing
// when it fails.
bool RunCommand(const std::string& strCommand, std::string& strOut) {
  strOut.clear();
  FILE* pPipe = ::popen(strCommand.c_str(), "r");
  if (!pPipe) return false;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, pPipe)) strOut.append(buf, n);
  return ::pclose(pPipe) == 0;
}

// A self-signed certificate for 127.0.0.1 in strDir (server.crt, server.key);
// its SHA-256 fingerprint, or nothing when openssl failed.
std::string MakeCertificate(const std::string& strDir) {
  std::string strOut;
  const std::string strCrt = strDir + "/server.crt";
  if (!RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "
                  "'/O=Brisendal tests/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                      strDir + "/server.key' -out '" + strCrt + "' 2>/dev/null",
                  strOut) ||
      !RunCommand("openssl x509 -noout -fingerprint -sha256 -in '" + strCrt + "'", strOut))
    return {};
  // openssl prints a label, "=" and the colon-separated digest on one line; only the digest is
  // kept, without the line end that would spoil a comparison.
  const size_t nEq = strOut.find('=');
  if (nEq == std::string::npos) return {};
  std::string strFinger = strOut.substr(nEq + 1);
  while (!strFinger.empty() && (strFinger.back() == '\n' || strFinger.back() == '\r')) strFinger.pop_back();
  return strFinger;
}

// A file that cannot be opened gives an empty text, not an error.
std::string ReadText(const std::string& strPath) {
  std::ifstream in(strPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The configuration of ProFTPD (tests/servers/proftpd.conf.in) and its one
// login (proftpd.passwd.in) in strWorkDir, with or without the targets of
// links in MLSD; its command line, or nothing when the server is not there.
std::vector<std::string> ProftpdCommand(const std::string& strServers, const std::string& strWorkDir,
                                        const std::string& strRoot, uint16_t nPort, int nPasvMin, int nPasvMax,
                                        bool bTargets) {
  // Where scripts/deps.sh unpacks Debian's proftpd-core.
  const char* pszDir = std::getenv("BRISENDAL_PROFTPD_DIR");
  const std::string strBinary = std::string(pszDir ? pszDir : "/opt/brisendal/proftpd") + "/usr/sbin/proftpd";
  const passwd* pUser = ::getpwuid(::getuid());
  const group* pGroup = ::getgrgid(::getgid());
  // Checked before any file is written; Start takes the empty result as its sign to return false
  // without a fork.
  if (::access(strBinary.c_str(), X_OK) != 0 || !pUser || !pGroup) return {};
  // The ids and names are those of the process that runs the test. The names are copied into
  // strings here because getpwuid and getgrgid return storage that later calls may overwrite.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"@PORT@", std::to_string(nPort)},         {"@PASV_MIN@", std::to_string(nPasvMin)},
      {"@PASV_MAX@", std::to_string(nPasvMax)},  {"@DIR@", strWorkDir},
      {"@LOG_FILE@", strWorkDir + "/proftpd.log"}, {"@ROOT@", strRoot},
      {"@UID@", std::to_string(::getuid())},      {"@GID@", std::to_string(::getgid())},
      {"@SERVER_USER@", pUser->pw_name},          {"@SERVER_GROUP@", pGroup->gr_name},
      {"@FACTS_OPTIONS@", bTargets ? "FactsOptions UseSlink" : ""}};
  const auto fill = [&](std::string str) {
    for (const auto& [strKey, strValue] : fields) str = ReplaceAll(str, strKey, strValue);
    return str;
  };
  std::istringstream passwdLines(fill(ReadText(strServers + "proftpd.passwd.in")));
  std::string strPasswd;
  for (std::string strLine; std::getline(passwdLines, strLine);)
    if (!strLine.empty() && strLine[0] != '#') strPasswd += strLine + "\n";
  const std::string strPasswdPath = strWorkDir + "/proftpd.passwd";
  // The unnamed stream closes at the end of the statement, so the text is in the file before chmod
  // and before the server starts.
  std::ofstream(strPasswdPath) << strPasswd;
  ::chmod(strPasswdPath.c_str(), 0600);
  std::ofstream(strWorkDir + "/proftpd.group") << pGroup->gr_name << ":x:" << ::getgid() << ":\n";
  const std::string strConfPath = strWorkDir + "/proftpd.conf";
  std::ofstream(strConfPath) << fill(ReadText(strServers + "proftpd.conf.in"));
  // -n keeps ProFTPD in the foreground, so the forked process stays the server itself and Stop can
  // signal and reap it by m_pid.
  return {strBinary, "-n", "-q", "-c", strConfPath};
}

}  // namespace

// Port 0 in the zeroed address lets the system choose, and getsockname tells what it chose. The
// socket is closed before the return, so the port is not reserved and another program can take it
// before the server binds it; 0 means that none was found.
uint16_t CRealFtpServer::FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLen = sizeof addr;
  uint16_t nPort = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen) == 0)
    nPort = ntohs(addr.sin_port);
  ::close(fd);
  return nPort;
}

bool CRealFtpServer::Start() {
  namespace fs = std::filesystem;
  fs::create_directories(m_strWorkDir);
  m_nPort = FreePort();
  std::mt19937 rng(std::random_device{}());
  // Below the system's ephemeral range (32768 and up), where no outgoing
  // connection or port-0 listener of another test can sit.
  const int nPasvMin = 10000 + static_cast<int>(rng() % 21900);
  // rng() % 21900 is at most 21899, so the range starts at 31899 at the latest and ends at 31939,
  // still below 32768.
  const int nPasvMax = nPasvMin + 40;
  const std::string strServers = std::string(BRISENDAL_SOURCE_DIR) + "/tests/servers/";
  std::vector<std::string> arrArgs;
  if (m_nKind == EKind::Pyftpdlib) {
    arrArgs = {"/usr/bin/python3", strServers + "run_pyftpdlib.py", "--root", m_strRoot, "--port",
               std::to_string(m_nPort), "--pasv-min", std::to_string(nPasvMin), "--pasv-max",
               std::to_string(nPasvMax), "--anon-dir", ""};
  } else if (m_nKind == EKind::Proftpd || m_nKind == EKind::ProftpdNoTargets) {
    arrArgs = ProftpdCommand(strServers, m_strWorkDir, m_strRoot, m_nPort, nPasvMin, nPasvMax,
                             m_nKind == EKind::Proftpd);
    if (arrArgs.empty()) return false;
  } else {
    const std::string strEmpty = m_strWorkDir + "/empty";
    fs::create_directories(strEmpty);
    std::string strConf = ReadText(strServers + "vsftpd.conf.in");
    strConf = ReplaceAll(strConf, "@LISTEN@", "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1");
    strConf = ReplaceAll(strConf, "@PORT@", std::to_string(m_nPort));
    strConf = ReplaceAll(strConf, "@ROOT@", m_strRoot);
    strConf = ReplaceAll(strConf, "@PASV_MIN@", std::to_string(nPasvMin));
    strConf = ReplaceAll(strConf, "@PASV_MAX@", std::to_string(nPasvMax));
    strConf = ReplaceAll(strConf, "@EMPTY_DIR@", strEmpty);
    strConf = ReplaceAll(strConf, "@LOG_FILE@", m_strWorkDir + "/vsftpd.log");
    strConf = ReplaceAll(strConf, "@MAX_RATE@", "0");
    if (m_nKind == EKind::VsftpdTls) {
      m_strFingerprint = MakeCertificate(m_strWorkDir);
      if (m_strFingerprint.empty()) return false;
      strConf += "\nssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                 "require_ssl_reuse=YES\nssl_ciphers=HIGH\nrsa_cert_file=" +
                 m_strWorkDir + "/server.crt\nrsa_private_key_file=" + m_strWorkDir + "/server.key\n";
    }
    const std::string strConfPath = m_strWorkDir + "/vsftpd.conf";
    std::ofstream(strConfPath) << strConf;
    arrArgs = {"/usr/sbin/vsftpd", strConfPath};
  }
  m_pid = ::fork();
  // The child's argv points into its own copy of arrArgs and ends with the null that execv needs.
  // If execv fails, _exit ends the child without running the test program's exit handlers, and the
  // parent sees it as a server that ended early.
  if (m_pid == 0) {
    std::vector<char*> argv;
    for (std::string& str : arrArgs) argv.push_back(str.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (m_pid < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + kStartTime;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Greets(m_nPort)) return true;
    int nStatus = 0;
    // The server ended before it greeted, so waiting longer is pointless. waitpid has reaped it,
    // and m_pid is cleared so that Stop cannot signal a process that got the same id later.
    if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // m_pid stays set here: the silent server is still running, and Stop or the destructor ends it.
  return false;
}

void CRealFtpServer::Stop() {
  // Also keeps kill away from -1, which would signal every process the user may reach.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopTime;
  int nStatus = 0;
  // 0 means still running; the process id (reaped) or -1 (nothing to wait for) ends the loop.
  while (::waitpid(m_pid, &nStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &nStatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  m_pid = -1;
}

}  // namespace treetest
