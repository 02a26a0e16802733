#include "tools/ftpprobe/ProbeArgs.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "platform/Tls.h"
#include "session/FTPHostAddress.h"

namespace {

bool ParseNumber(const std::string& strText, uint32_t nMin, uint32_t nMax, uint32_t& nValue) {
  if (strText.empty()) return false;
  uint32_t n = 0;
  const char* pEnd = strText.data() + strText.size();
  const auto res = std::from_chars(strText.data(), pEnd, n);
  if (res.ec != std::errc() || res.ptr != pEnd) return false;
  if (n < nMin || n > nMax) return false;
  nValue = n;
  return true;
}

// "host", "host:port", "[v6]" or "[v6]:port", as the engine splits them
// (FTPHostAddress.h); strError says why a text was refused.
bool ReadHostPort(const std::string& strText, std::string& strHost, uint32_t& nPort,
                  std::string& strError, bool* pPortGiven = nullptr) {
  CHostPort split;
  switch (SplitHostPort(strText, split)) {
    case EHostPortError::None: break;
    case EHostPortError::NoHost: strError = "no host"; return false;
    case EHostPortError::UnclosedBracket: strError = "unclosed \"[\" in the host"; return false;
    case EHostPortError::TextAfterBracket: strError = "unexpected text after the host"; return false;
    case EHostPortError::BadHost:
      strError = "the host \"" + split.m_strHost + "\" is not a host name or address";
      return false;
    case EHostPortError::BadPort:
      strError = "the port \"" + split.m_strPortText + "\" is not a number from 1 to 65535";
      return false;
  }
  strHost = split.m_strHost;
  if (split.m_bPortGiven) nPort = split.m_nPort;
  if (pPortGiven) *pPortGiven = split.m_bPortGiven;
  return true;
}

}  // namespace

bool PercentDecode(const std::string& strIn, std::string& strOut) {
  std::string strResult;
  strResult.reserve(strIn.size());
  for (size_t i = 0; i < strIn.size(); ++i) {
    if (strIn[i] != '%') {
      strResult += strIn[i];
      continue;
    }
    if (i + 2 >= strIn.size() || !std::isxdigit(static_cast<unsigned char>(strIn[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(strIn[i + 2])))
      return false;
    strResult += static_cast<char>(std::stoi(strIn.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  strOut = std::move(strResult);
  return true;
}

std::string SiteHostAddress(const CProbeUrl& url, bool bTryTls) {
  const std::string strPort = url.m_bPortGiven ? ":" + std::to_string(url.m_nPort) : std::string();
  // An IPv6 address keeps its brackets, so that a port can follow it.
  const std::string strHost = FormatHostForUrl(url.m_strHost);
  if (url.m_strScheme == "ftp" && bTryTls) return strHost;
  return url.m_strScheme + "://" + strHost + strPort;
}

bool ParseProbeUrl(const std::string& strUrl, CProbeUrl& url, std::string& strError) {
  CProbeUrl result;
  ETlsMode eMode = ETlsMode::Plain;
  size_t nPrefix = 0;
  if (!FindScheme(strUrl, eMode, nPrefix)) {
    strError = "the address must start with ftp://, ftpes:// or ftps://";
    return false;
  }
  result.m_strScheme = eMode == ETlsMode::Explicit ? "ftpes" : eMode == ETlsMode::Implicit ? "ftps" : "ftp";
  const std::string strRest = strUrl.substr(nPrefix);
  const auto slash = strRest.find('/');
  std::string strAuthority = strRest.substr(0, slash);
  const std::string strPath = slash == std::string::npos ? "" : strRest.substr(slash);

  // The user part ends at the last "@" (an "@" in a password must be %40,
  // but an unescaped one still works this way).
  const auto at = strAuthority.rfind('@');
  if (at != std::string::npos) {
    const std::string strUserInfo = strAuthority.substr(0, at);
    strAuthority = strAuthority.substr(at + 1);
    const auto colon = strUserInfo.find(':');
    if (!PercentDecode(strUserInfo.substr(0, colon), result.m_strUser)) {
      strError = "malformed %-escape in the user name";
      return false;
    }
    result.m_bUserGiven = true;
    if (colon != std::string::npos) {
      if (!PercentDecode(strUserInfo.substr(colon + 1), result.m_strPassword)) {
        strError = "malformed %-escape in the password";
        return false;
      }
      result.m_bPasswordGiven = true;
    }
    if (result.m_strUser.empty()) {
      strError = "empty user name before \"@\"";
      return false;
    }
  }
  if (!ReadHostPort(strAuthority, result.m_strHost, result.m_nPort, strError, &result.m_bPortGiven))
    return false;
  // "/x" goes to the server as written; a bare "/" names no folder.
  if (!PercentDecode(strPath, result.m_strFolder)) {
    strError = "malformed %-escape in the folder";
    return false;
  }
  if (result.m_strFolder == "/") result.m_strFolder.clear();
  url = std::move(result);
  return true;
}

bool NormaliseRemotePath(const std::string& strIn, std::string& strOut, bool& bTrailingSlash,
                         std::string& strError) {
  if (!strIn.empty() && strIn[0] == '/') {
    strError = "remote paths are relative to the login folder (no leading \"/\"): " + strIn;
    return false;
  }
  std::string strPath = strIn;
  bTrailingSlash = false;
  while (!strPath.empty() && strPath.back() == '/') {
    strPath.pop_back();
    bTrailingSlash = true;
  }
  strOut = std::move(strPath);
  return true;
}

CProbeTable::CProbeTable() {
  m_setAnswers = {"yes", "no"};
  AddOption({"--passive", "", "passive data connections (firewall type 5)",
             [](CProbeSetup& s, const std::string&) {
               s.m_bPassive = true;
               return std::string();
             }});
  AddOption({"--firewall", "N",
             "log in through firewall type N (1 SITE, 2 USER user@host after a proxy login, "
             "3 USER user@host, 4 OPEN host, 5 = --passive)",
             [](CProbeSetup& s, const std::string& v) {
               uint32_t n = 0;
               if (!ParseNumber(v, 1, 5, n)) return "--firewall takes a type from 1 to 5, not \"" + v + "\"";
               s.m_nFirewallType = static_cast<uint16_t>(n);
               return std::string();
             }});
  AddOption({"--proxy", "HOST[:PORT]", "the proxy of firewall types 1 to 4 (port 21 by default)",
             [](CProbeSetup& s, const std::string& v) {
               std::string strError;
               if (!ReadHostPort(v, s.m_strProxyHost, s.m_nProxyPort, strError))
                 return "--proxy: " + strError;
               s.m_bProxyGiven = true;
               return std::string();
             }});
  AddOption({"--proxy-user", "U", "user id typed into the \"Login Proxy Server\" dialog",
             [](CProbeSetup& s, const std::string& v) {
               s.m_strProxyUser = v;
               return std::string();
             }});
  AddOption({"--proxy-pass", "P", "password typed into the \"Login Proxy Server\" dialog",
             [](CProbeSetup& s, const std::string& v) {
               s.m_strProxyPassword = v;
               return std::string();
             }});
  AddOption({"--try-tls", "", "with ftp://: try AUTH TLS first and use plain FTP only when the server "
             "refuses it (what a site's bare host address does)",
             [](CProbeSetup& s, const std::string&) {
               s.m_bTryTls = true;
               return std::string();
             }});
  AddOption({"--trust", "FINGERPRINT",
             "accept the server certificate with this SHA-256 fingerprint (hex, colons optional, any "
             "case) when the system does not trust it",
             [](CProbeSetup& s, const std::string& v) {
               if (!plat::NormaliseFingerprint(v, s.m_strTrust))
                 return "--trust takes a SHA-256 fingerprint (64 hex digits, colons optional), not \"" + v + "\"";
               return std::string();
             }});
  AddOption({"--trust-file", "FILE",
             "the file of trusted certificates (as beside a profile): certificates trusted there "
             "pass, and one accepted by --trust is stored there (Always Trust)",
             [](CProbeSetup& s, const std::string& v) {
               if (v.empty()) return std::string("--trust-file needs a file name");
               s.m_strTrustFile = v;
               return std::string();
             }});
  AddOption({"--log", "", "print every activity log line", [](CProbeSetup& s, const std::string&) {
               s.m_bLog = true;
               return std::string();
             }});
  AddOption({"--status", "", "print each change of a status bar slot as \"STATUS n: text\", and at the end every state text the sessions set as \"STATE n: text\"",
             [](CProbeSetup& s, const std::string&) {
               s.m_bStatus = true;
               return std::string();
             }});
  AddOption({"--answer", "ANSWER", "answer to questions: yes or no for yes/no questions (default yes)",
             [this](CProbeSetup& s, const std::string& v) {
               if (!IsAnswer(v)) return "--answer does not take \"" + v + "\"";
               s.m_strAnswer = v;
               return std::string();
             }});
  AddOption({"--timeout", "SECONDS",
             "give up on a request that has not finished after SECONDS (default 600): stop by "
             "disconnecting and exit with status 1",
             [](CProbeSetup& s, const std::string& v) {
               uint32_t n = 0;
               if (!ParseNumber(v, 1, 86400, n)) return "--timeout takes seconds from 1 to 86400, not \"" + v + "\"";
               s.m_nTimeoutSeconds = n;
               return std::string();
             }});
  AddOption({"--settings", "FILE",
             "take the connection settings (idle timeout, keep-alive, MLSD) from FILE, the "
             "program's Brisendal.ini; the options below that come after it change them",
             [](CProbeSetup& s, const std::string& v) {
               std::string strError;
               if (v.empty()) return std::string("--settings needs a file name");
               if (!s.m_connection.Load(v, strError)) return "--settings: " + strError;
               return std::string();
             }});
  AddOption({"--idle-timeout", "SECONDS",
             "fail an action when its connections move nothing for SECONDS (default 120; 0: never)",
             [](CProbeSetup& s, const std::string& v) {
               uint32_t n = 0;
               if (!ParseNumber(v, 0, CFTPConnectionSettings::kMaxSeconds, n))
                 return "--idle-timeout takes seconds from 0 to 86400, not \"" + v + "\"";
               s.m_connection.m_nIdleTimeoutSeconds = n;
               return std::string();
             }});
  AddOption({"--keep-alive", "SECONDS",
             "send NOOP every SECONDS while the connected session is idle (off by default)",
             [](CProbeSetup& s, const std::string& v) {
               uint32_t n = 0;
               if (!ParseNumber(v, 1, CFTPConnectionSettings::kMaxSeconds, n))
                 return "--keep-alive takes seconds from 1 to 86400, not \"" + v + "\"";
               s.m_connection.m_bKeepAlive = true;
               s.m_connection.m_nKeepAliveSeconds = n;
               return std::string();
             }});
  AddOption({"--no-mlsd", "", "list folders with LIST also where the server offers MLSD",
             [](CProbeSetup& s, const std::string&) {
               s.m_connection.m_bUseMlsd = false;
               return std::string();
             }});
  AddOption({"--stop-at", "TEXT",
             "press Stop once, when a status bar slot's text first contains TEXT",
             [](CProbeSetup& s, const std::string& v) {
               if (v.empty()) return std::string("--stop-at needs a text");
               s.m_strStopAt = v;
               return std::string();
             }});
  AddOption({"--disconnect-at", "TEXT",
             "stop by breaking the connections once, when a status bar slot's text first "
             "contains TEXT",
             [](CProbeSetup& s, const std::string& v) {
               if (v.empty()) return std::string("--disconnect-at needs a text");
               s.m_strDisconnectAt = v;
               return std::string();
             }});
}

void CProbeTable::AddOption(CProbeOption option) {
  for (auto& o : m_arrOptions) {
    if (o.m_strName == option.m_strName) {
      o = std::move(option);
      return;
    }
  }
  m_arrOptions.push_back(std::move(option));
}

void CProbeTable::AddCommand(CProbeCommand command) {
  for (auto& c : m_arrCommands) {
    if (c.m_strName == command.m_strName) {
      c = std::move(command);
      return;
    }
  }
  m_arrCommands.push_back(std::move(command));
}

void CProbeTable::AddAnswers(const std::vector<std::string>& arrAnswers) {
  m_setAnswers.insert(arrAnswers.begin(), arrAnswers.end());
}

const CProbeOption* CProbeTable::FindOption(const std::string& strName) const {
  for (const auto& o : m_arrOptions)
    if (o.m_strName == strName) return &o;
  return nullptr;
}

const CProbeCommand* CProbeTable::FindCommand(const std::string& strName) const {
  for (const auto& c : m_arrCommands)
    if (c.m_strName == strName) return &c;
  return nullptr;
}

bool CProbeTable::Parse(const std::vector<std::string>& arrArgs, CProbeSetup& setup,
                        std::string& strError) const {
  size_t i = 0;
  bool bHaveUrl = false;
  // Options and the address, in any order, up to the first command.
  for (; i < arrArgs.size(); ++i) {
    const std::string& strArg = arrArgs[i];
    if (strArg.rfind("--", 0) == 0 && strArg != "--") {
      std::string strName = strArg, strValue;
      bool bInline = false;
      const auto eq = strArg.find('=');
      if (eq != std::string::npos) {
        strName = strArg.substr(0, eq);
        strValue = strArg.substr(eq + 1);
        bInline = true;
      }
      const CProbeOption* pOption = FindOption(strName);
      if (!pOption) {
        strError = "unknown option " + strName;
        return false;
      }
      if (pOption->m_strValueName.empty()) {
        if (bInline) {
          strError = strName + " takes no value";
          return false;
        }
      } else if (!bInline) {
        if (i + 1 >= arrArgs.size()) {
          strError = strName + " needs a value (" + pOption->m_strValueName + ")";
          return false;
        }
        strValue = arrArgs[++i];
      }
      const std::string strProblem = pOption->m_fnApply(setup, strValue);
      if (!strProblem.empty()) {
        strError = strProblem;
        return false;
      }
      continue;
    }
    if (!bHaveUrl) {
      if (!ParseProbeUrl(strArg, setup.m_url, strError)) {
        strError = "bad address: " + strError;
        return false;
      }
      setup.m_strUrl = strArg;
      bHaveUrl = true;
      continue;
    }
    break;  // the first command
  }
  if (!bHaveUrl) {
    strError = "no ftp://, ftpes:// or ftps:// address given";
    return false;
  }
  // Commands, separated by "--".
  while (i < arrArgs.size()) {
    if (arrArgs[i] == "--") {
      ++i;
      continue;
    }
    CProbeCommandLine line;
    line.m_strName = arrArgs[i++];
    const CProbeCommand* pCommand = FindCommand(line.m_strName);
    if (!pCommand) {
      strError = "unknown command \"" + line.m_strName + "\"";
      return false;
    }
    while (i < arrArgs.size() && arrArgs[i] != "--") line.m_arrArgs.push_back(arrArgs[i++]);
    const size_t n = line.m_arrArgs.size();
    if (n < pCommand->m_nMinArgs || n > pCommand->m_nMaxArgs) {
      strError = "usage: " + pCommand->m_strName +
                 (pCommand->m_strArgs.empty() ? "" : " " + pCommand->m_strArgs);
      return false;
    }
    if (pCommand->m_fnCheck) {
      const std::string strProblem = pCommand->m_fnCheck(line.m_arrArgs);
      if (!strProblem.empty()) {
        strError = pCommand->m_strName + ": " + strProblem;
        return false;
      }
    }
    setup.m_arrCommands.push_back(std::move(line));
  }
  strError = CheckSetup(setup);
  return strError.empty();
}

std::string CProbeTable::CheckSetup(const CProbeSetup& setup) const {
  if (setup.m_bPassive && setup.m_nFirewallType != 0 && setup.m_nFirewallType != 5)
    return "--passive is firewall type 5; it cannot be combined with --firewall " +
           std::to_string(setup.m_nFirewallType);
  if (setup.m_nFirewallType >= 1 && setup.m_nFirewallType <= 4 && !setup.m_bProxyGiven)
    return "--firewall " + std::to_string(setup.m_nFirewallType) + " needs --proxy HOST:PORT";
  if (setup.m_bProxyGiven && (setup.m_nFirewallType < 1 || setup.m_nFirewallType > 4))
    return "--proxy is used only with --firewall 1 to 4";
  const CProbeUrl& url = setup.m_url;
  if (setup.m_bTryTls && url.m_strScheme != "ftp")
    return "--try-tls goes with ftp:// addresses (ftpes:// and ftps:// always use TLS)";
  const bool bAnonymousName = url.m_strUser == "anonymous" || url.m_strUser == "ftp";
  if (url.m_bUserGiven && !bAnonymousName && (!url.m_bPasswordGiven || url.m_strPassword.empty()))
    return "user \"" + url.m_strUser + "\" needs a password in the address (ftp://user:password@host)";
  return "";
}

std::string CProbeTable::Usage() const {
  std::ostringstream out;
  out << "Usage:\n"
         "  ftpprobe [options] ftp[es|s]://[user[:password]@]host[:port][/folder] [COMMAND [ARGS]...]"
         " [-- COMMAND [ARGS]...]...\n"
         "  ftpprobe parse TYPE FILE [--today YYYY-MM-DD] [--login PATH] [--work PATH]\n"
         "  ftpprobe --help\n"
         "\n"
         "Connects to the FTP server through the program's own session engine, runs the\n"
         "commands one after the other in that one session, then disconnects. Without a\n"
         "command it only connects and logs in.\n"
         "\n"
         "Address: user, password and folder may hold %XX escapes (%40 for \"@\", %3A for\n"
         "\":\"). Without a user the login is \"anonymous\" with the e-mail address of the\n"
         "settings (" "guest@example.com" ") as password; \"anonymous\" or \"ftp\" without a\n"
         "password log in the same way. Any other user needs a password. The folder after\n"
         "the host is the initial folder, sent to the server exactly as written (\"/x\" is\n"
         "CWD /x); a bare \"/\" names none. The port is 21 unless given.\n"
         "\n"
         "ftp:// is plain FTP (with --try-tls: AUTH TLS first, plain only when refused);\n"
         "ftpes:// is explicit TLS (AUTH TLS, then PBSZ 0 and PROT P), ftps:// implicit TLS\n"
         "(port 990 unless given). A certificate that the system does not trust for the host\n"
         "is refused (exit status 1, with the reason) unless --trust names its fingerprint;\n"
         "its fields are printed as \"CERTIFICATE name: value\" lines.\n"
         "\n"
         "Options:\n";
  for (const auto& o : m_arrOptions) {
    std::string strLeft = "  " + o.m_strName + (o.m_strValueName.empty() ? "" : " " + o.m_strValueName);
    if (strLeft.size() < 26) strLeft.resize(26, ' ');
    else strLeft += "\n" + std::string(26, ' ');
    out << strLeft << o.m_strHelp << "\n";
  }
  out << "\nCommands (PATH is relative to the login folder; \"\" is the login folder):\n";
  for (const auto& c : m_arrCommands) {
    std::string strLeft = "  " + c.m_strName + (c.m_strArgs.empty() ? "" : " " + c.m_strArgs);
    if (strLeft.size() < 26) strLeft.resize(26, ' ');
    else strLeft += "\n" + std::string(26, ' ');
    out << strLeft << c.m_strHelp << "\n";
  }
  out << "\n"
         "Output (standard output):\n"
         "  entries of ls: F or D, TAB, name, TAB, size, TAB, time YYYY-MM-DD HH:MM:SS, TAB,\n"
         "    link target; first the files in listing order, then the folders\n"
         "  --log lines, marked by kind:  \"> \" command sent (PASS masked with X),\n"
         "    \"< \" reply line received, \"* \" text line\n"
         "  \"STATUS n: text\" (with --status): slot n (1 or 2) of the status bar changed\n"
         "  \"STATE n: text\" (with --status, at the end): a state text a session set in slot n,\n"
         "    also one too short-lived to be drawn\n"
         "  \"MESSAGE: text\": a message box (further lines of its text follow as they are)\n"
         "  \"DIALOG: name\": a dialog was asked for; \"Login Proxy Server\" is answered with\n"
         "    --proxy-user and --proxy-pass (OK only when, for types 1 and 2, both are given);\n"
         "    \"Server Certificate\" with Trust Once (Always Trust with --trust-file) when its\n"
         "    fingerprint is the one --trust gives, otherwise Cancel\n"
         "  \"CERTIFICATE name: value\": the fields of that question (server, subject, issuer,\n"
         "    validFrom, validTo, fingerprint, reason)\n"
         "\n"
         "Questions: yes/no message boxes are answered by --answer (default yes), OK boxes\n"
         "with OK, retry/cancel boxes with Cancel and abort/retry/ignore boxes with Abort.\n"
         "\n"
         "Local paths are drive-letter paths (c:/dir/file); BRISENDAL_DRIVES=\"C=/dir;D=/other\"\n"
         "maps the letters (default: C: is the home folder, Z: is /).\n"
         "\n"
         "Exit status: 0 when every request succeeded, 1 when one failed, was stopped or\n"
         "timed out, or the session ended, 2 for a bad command line, 3 from parse for an\n"
         "unsupported server type. Standard input is never read.\n";
  for (const auto& strNote : m_arrNotes) out << "\n" << strNote << "\n";
  return out.str();
}
