// The connect action: opens the control connection (to the server, or to a
// proxy for firewall types 1 to 4), secures it as the host address asks
// (FTPHostAddress.h; the TLS steps are in FTPSecurity.cpp), logs in,
// reads the server's features (FEAT; OPTS UTF8 ON where offered, see
// FTPFeatures.cpp), protects the data connections (PBSZ 0, PROT P) when it is secured,
// changes to the site's initial folder, probes REST, learns the server type
// from SYST and the login folder from PWD, and finally explores the login
// folder through a child.
//
// Through a proxy login (firewall types 1 to 4) no TLS is tried: the proxy
// speaks to the server, so TLS with the proxy would not reach it. An
// address that asks for TLS there fails the connect with a message.
#include <memory>

#include "actions/FTPAction.h"
#include "actions/FTPEngineConfig.h"
#include "platform/Window.h"
#include "profile/FTPSettings.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

// The state names, for the helpers here as for the session's own members.
using enum res::EState;

bool IsPositive(uint16_t nCode) { return nCode >= 200 && nCode <= 399; }

}  // namespace

// The proxy login is recorded in the settings on the window thread, which
// reads the same fields.
void CFTPRemoteManager::RecordProxyLogin() const {
  Config().PostToSettings([setup = m_setup](CFTPSettings& settings) {
    settings.RememberProxyLogin(setup.strProxyAddress, setup.nProxyPort, setup.strProxyUserID,
                                setup.strProxyPassword);
  });
}

void CFTPRemoteManager::StartLoginFolder(CFTPActionConnect* pAction, const std::string& strPwdLine) {
  if (pAction->m_bReconnect) {
    FinishReconnect(strPwdLine);
    return;
  }
  m_pLoginFolder = std::make_unique<CFTPFile>(FolderFromPwdReply(strPwdLine), m_hSite, false);
  m_pWorkFolder = std::make_unique<CFTPFile>(std::string(), m_hSite, false);
  StartChild(pAction,
             new CFTPActionDir(pAction->m_nID, pAction->m_pCallerData, m_pWorkFolder.get(), true, false),
             STATE_LOGIN_CONTENT);
  // The child runs from the next WM_SESSION_RUN (this runs from a reply).
  PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::NoteRestProbeReply(uint16_t nCode) {
  // The probe runs in the login's text mode, where some servers refuse
  // any REST (pyftpdlib does); one that lists REST STREAM among its
  // features restarts binary transfers, the only ones that resume.
  m_bResumeSupported = nCode == 350 || m_features.m_bRestStream;
}

void CFTPRemoteManager::NoteSystReply(const std::string& strLine) {
  m_nServerType = ServerTypeFromSyst(strLine.size() > 4 ? strLine.substr(4) : "");
}

bool CFTPRemoteManager::UsesProxy() const {
  return m_setup.bUseFirewall && m_setup.nFirewallType >= FIREWALL_SITE && m_setup.nFirewallType <= FIREWALL_OPEN;
}

void CFTPRemoteManager::StartConnect(CFTPActionConnect* pAction) {
  switch (pAction->m_nState) {
    case STATE_TRY_CONNECT: {
      if (m_pCtrlSocket->IsOpen()) m_pCtrlSocket->Close();
      if (!pAction->m_bReconnect) {
        // What a reconnect of this session logs in with.
        m_connectData = {pAction->m_strHostAddress, pAction->m_strUserID, pAction->m_strPassword,
                         pAction->m_strLoginFolder, pAction->m_nPort};
        m_strLostFingerprint.clear();
      }
      const bool bProxy = UsesProxy();
      Enter(*this, pAction, bProxy ? STATE_CONTACT_PROXY : STATE_CONTACT_HOST);
      m_bTlsControl = false;
      m_bEncrypted = false;
      m_strCertFingerprint.clear();
      m_features = CFTPServerFeatures();
      m_bUtf8Names = false;
      m_bPasvRefused = false;
      TakeConnectionSettings();
      std::string strError;
      if (!ParseHostAddress(pAction->m_strHostAddress, pAction->m_nPort, m_address, strError)) {
        ReportFailure(RESULT_FAILED, {strError}, EReport::IfWanted);
        return;
      }
      const bool bWantsTls = m_address.m_eMode == ETlsMode::Explicit || m_address.m_eMode == ETlsMode::Implicit;
      if (bProxy && bWantsTls) {
        ReportFailure(RESULT_FAILED,
                      {"A secure connection (ftpes:// or ftps://) cannot be made through a proxy login "
                       "(firewall types 1 to 4): the proxy, not the server, would be secured."},
                      EReport::IfWanted);
        return;
      }
      const bool bConnected =
          bProxy ? m_pCtrlSocket->ConnectTo(m_setup.strProxyAddress, m_setup.nProxyPort)
                 : m_pCtrlSocket->ConnectTo(m_address.m_strHost, m_address.m_nPort);
      if (!bConnected) {
        // Why, below "Failed to connect!" and in the log (nothing after a stop).
        const std::string strWhy = m_pCtrlSocket->GetConnectError();
        if (strWhy.empty() || IsStopping()) {
          FailAction(RESULT_NO_CONNECTION);
          return;
        }
        LogText(strWhy);
        FailAction(RESULT_NO_CONNECTION, 0, {strWhy});
        return;
      }
      if (IsStopping()) {
        FinishAction();
        return;
      }
      NoteCommandSent();  // the greeting is awaited
      if (bProxy && m_address.m_eMode == ETlsMode::Auto)
        LogText("The connection is not encrypted: no secure connection is tried through a proxy login.");
      if (!bProxy && m_address.m_eMode == ETlsMode::Implicit && !SecureControlConnection(pAction)) return;
      Enter(*this, pAction, bProxy ? STATE_PROXY_WELCOME : STATE_WELCOME);
      return;
    }
    case STATE_LOGIN_CONTENT:
      // The login folder's explore has run; the window needs its content.
      // An explore that failed says why (a refused listing, data that came
      // unencrypted on a secured session): the connect fails with that.
      if (!pAction->GetFolderContent() && pAction->m_pChild && !pAction->m_pChild->m_arrMessages.empty()) {
        ReportFailure(RESULT_NO_LOGIN_CONTENT, {}, EReport::IfWanted);
        return;
      }
      if (!pAction->GetFolderContent()) pAction->m_nResult = RESULT_NO_LOGIN_CONTENT;
      FinishAction();
      return;
    default:
      FailAction(RESULT_FAILED);
      return;
  }
}

namespace {

// What follows the protection of the data connections: the initial
// folder, or the REST probe.
void AfterProtection(CFTPRemoteManager& session, CFTPActionConnect* pAction) {
  if (!pAction->m_strLoginFolder.empty()) {
    if (!session.SendCommand(CFTPRemoteManager::CMD_CWD_INITIAL, pAction->m_strLoginFolder)) return;
    Enter(session, pAction, STATE_LOGIN_FOLDER);
    return;
  }
  if (!session.SendCommandValue(CFTPRemoteManager::CMD_REST, 100)) return;
  Enter(session, pAction, STATE_REST_PROBE);
}

// What follows the features: on a secured connection the data
// connections are protected first (before any of them is made).
void AfterFeatures(CFTPRemoteManager& session, CFTPActionConnect* pAction) {
  if (!session.IsTlsControl()) {
    AfterProtection(session, pAction);
    return;
  }
  if (session.SendCommand(CFTPRemoteManager::CMD_PBSZ, "0")) Enter(session, pAction, STATE_PBSZ);
}

// What follows a successful login: the server's features (FEAT).
void AfterLogin(CFTPRemoteManager& session, CFTPActionConnect* pAction) {
  if (session.SendCommand(CFTPRemoteManager::CMD_FEAT, std::string())) Enter(session, pAction, STATE_FEAT);
}

// A server that will not encrypt the data connections of a secured
// session would send the files in the clear: the connect fails.
void FailUnprotected(CFTPRemoteManager& session, const std::vector<std::string>& lines, uint16_t nCode) {
  std::vector<std::string> report{"The server refused to encrypt the data connections (PBSZ 0, PROT P)."};
  report.insert(report.end(), lines.begin(), lines.end());
  session.FailAction(CFTPConstants::RESULT_FAILED, nCode, report);
}

// States 8 to 14, the same with and without a proxy.
void ReplyLogin(CFTPRemoteManager& session, CFTPActionConnect* pAction,
                const std::vector<std::string>& lines, uint16_t nCode) {
  switch (pAction->m_nState) {
    case STATE_USER:
      if (nCode == 230) {
        AfterLogin(session, pAction);
        return;
      }
      if (nCode == 331) {
        if (session.SendCommand(CFTPRemoteManager::CMD_PASS, pAction->m_strPassword)) Enter(session, pAction, STATE_PASS);
        return;
      }
      break;
    case STATE_PASS:
      if (nCode != 230) break;
      AfterLogin(session, pAction);
      return;
    case STATE_FEAT:
    case STATE_OPTS_UTF8:
      session.ReplyFeatures(pAction, lines, nCode, AfterFeatures);
      return;
    case STATE_PBSZ:
      if (nCode < 200 || nCode > 299) {
        FailUnprotected(session, lines, nCode);
        return;
      }
      if (session.SendCommand(CFTPRemoteManager::CMD_PROT, "P")) Enter(session, pAction, STATE_PROT);
      return;
    case STATE_PROT:
      if (nCode < 200 || nCode > 299) {
        FailUnprotected(session, lines, nCode);
        return;
      }
      AfterProtection(session, pAction);
      return;
    case STATE_LOGIN_FOLDER:
      if (nCode != 250) {
        plat::MessageBox("Failed to change initial remote folder!\n" +
                             (lines.empty() ? std::string() : lines.front()),
                         plat::MB_OK | plat::MB_ICONWARNING);
      }
      if (session.SendCommandValue(CFTPRemoteManager::CMD_REST, 100)) Enter(session, pAction, STATE_REST_PROBE);
      return;
    case STATE_REST_PROBE:
      session.NoteRestProbeReply(nCode);
      // Only an accepted probe left a restart point to take back.
      if (nCode == 350) {
        if (session.SendCommandValue(CFTPRemoteManager::CMD_REST, 0)) Enter(session, pAction, STATE_REST_RESET);
      } else if (session.SendCommand(CFTPRemoteManager::CMD_SYST, std::string())) {
        Enter(session, pAction, STATE_SYST);
      }
      return;
    case STATE_REST_RESET:
      if (session.SendCommand(CFTPRemoteManager::CMD_SYST, std::string())) Enter(session, pAction, STATE_SYST);
      return;
    case STATE_SYST:
      // A multi-line answer, or a refusal, leaves the type as it is.
      if (nCode >= 200 && nCode <= 299 && lines.size() == 1)
        session.NoteSystReply(lines.front());
      if (session.SendCommand(CFTPRemoteManager::CMD_PWD, std::string())) Enter(session, pAction, STATE_PWD);
      return;
    case STATE_PWD:
      if (nCode != 257) break;
      session.StartLoginFolder(pAction, lines.empty() ? std::string() : lines.front());
      return;
    default:
      break;
  }
  session.FailAction(CFTPConstants::RESULT_FAILED, nCode, lines);
}

}  // namespace

void CFTPRemoteManager::ReplyConnect(CFTPActionConnect* pAction,
                                     const std::vector<std::string>& lines, uint16_t nCode) {
  const uint16_t nState = pAction->m_nState;
  const bool bProxy = UsesProxy();
  const std::string& strHost = m_address.m_strHost;
  const std::string strUserAtHost = pAction->m_strUserID + "@" + strHost;

  // The proxy's own steps, and the states whose accepted codes differ.
  if (bProxy) {
    switch (nState) {
      case STATE_PROXY_WELCOME:
        if (!IsPositive(nCode)) break;
        if (m_setup.nFirewallType == FIREWALL_SITE || m_setup.nFirewallType == FIREWALL_USER_AT_HOST_PROXY) {
          if (SendCommand(CMD_USER, m_setup.strProxyUserID)) Enter(*this, pAction, STATE_PROXY_USER);
        } else if (m_setup.nFirewallType == FIREWALL_USER_AT_HOST) {
          m_pCtrlSocket->m_strHost = strHost;
          if (SendCommand(CMD_USER, strUserAtHost)) Enter(*this, pAction, STATE_USER);
        } else {
          m_pCtrlSocket->m_strHost = strHost;
          if (SendCommand(CMD_OPEN, strHost)) Enter(*this, pAction, STATE_WELCOME);
        }
        return;
      case STATE_PROXY_USER:
        if (!IsPositive(nCode)) break;
        if (SendCommand(CMD_PASS, m_setup.strProxyPassword)) Enter(*this, pAction, STATE_PROXY_PASS);
        return;
      case STATE_PROXY_PASS:
        if (!IsPositive(nCode)) break;
        if (m_setup.nFirewallType != FIREWALL_SITE && m_setup.nFirewallType != FIREWALL_USER_AT_HOST_PROXY)
          break;
        RecordProxyLogin();
        m_pCtrlSocket->m_strHost = strHost;
        if (m_setup.nFirewallType == FIREWALL_SITE) {
          if (SendCommand(CMD_SITE, strHost)) Enter(*this, pAction, STATE_WELCOME);
        } else {
          if (SendCommand(CMD_USER, strUserAtHost)) Enter(*this, pAction, STATE_USER);
        }
        return;
      case STATE_WELCOME:
        // The reply to OPEN or SITE.
        if (!IsPositive(nCode)) break;
        if (SendCommand(CMD_USER, pAction->m_strUserID)) Enter(*this, pAction, STATE_USER);
        return;
      default:
        ReplyLogin(*this, pAction, lines, nCode);
        return;
    }
    FailAction(RESULT_FAILED, nCode, lines);
    return;
  }
  if (nState == STATE_WELCOME) {
    if (nCode != 220) {
      FailAction(RESULT_FAILED, nCode, lines);
      return;
    }
    const bool bTryTls = m_address.m_eMode == ETlsMode::Explicit || m_address.m_eMode == ETlsMode::Auto;
    if (bTryTls) {
      if (SendCommand(CMD_AUTH, "TLS")) Enter(*this, pAction, STATE_AUTH_TLS);
      return;
    }
    if (SendCommand(CMD_USER, pAction->m_strUserID)) Enter(*this, pAction, STATE_USER);
    return;
  }
  if (nState == STATE_AUTH_TLS) {
    if (nCode == 234) {
      if (!SecureControlConnection(pAction)) return;
    } else if (m_address.m_eMode == ETlsMode::Auto && nCode >= 400 && nCode <= 599) {
      // A bare host falls back to plain FTP only when the server refuses.
      LogText("The connection is not encrypted: the server refused AUTH TLS.");
    } else {
      std::vector<std::string> report{"The server refused to secure the connection (AUTH TLS)."};
      report.insert(report.end(), lines.begin(), lines.end());
      FailAction(RESULT_FAILED, nCode, report);
      return;
    }
    if (SendCommand(CMD_USER, pAction->m_strUserID)) Enter(*this, pAction, STATE_USER);
    return;
  }
  ReplyLogin(*this, pAction, lines, nCode);
}

// The test order matters: "UNIX Type: L8 MAC-OS MachTen" also contains
// "UNIX", and the MachTen test comes first.
uint32_t CFTPRemoteManager::ServerTypeFromSyst(const std::string& strText) {
  auto startsWith = [&strText](const char* pszPrefix) { return strText.rfind(pszPrefix, 0) == 0; };
  auto contains = [&strText](const char* pszPart) {
    return strText.find(pszPart) != std::string::npos;
  };
  if (startsWith("UNIX Type: L8 MAC-OS MachTen")) return SERVER_MACHTEN;
  if (contains("UNIX")) return SERVER_UNIX;
  if (contains("Windows_NT")) return SERVER_WINDOWS_NT;
  if (startsWith("VMS")) return SERVER_VMS;
  if (startsWith("VM/CMS")) return SERVER_VMCMS;
  if (startsWith("DCTS")) return SERVER_DCTS;
  if (contains("MAC-OS TCP/Connect II")) return SERVER_TCPCONNECT2;
  if (startsWith("MACOS Peter's Server")) return SERVER_MACOS_PETER;
  if (startsWith("MACOS WebSTAR FTP")) return SERVER_WEBSTAR;
  return SERVER_DEFAULT;
}

// "257 "/home/user" is the current directory"; a doubled double quote in
// the name stands for one ("257 "/a ""b"" c" created").
std::string CFTPRemoteManager::FolderFromPwdReply(const std::string& strLine) {
  const size_t nOpen = strLine.find('"');
  if (nOpen == std::string::npos) return std::string();
  std::string strFolder;
  for (size_t i = nOpen + 1; i < strLine.size(); ++i) {
    if (strLine[i] == '"') {
      if (i + 1 < strLine.size() && strLine[i + 1] == '"') {
        strFolder.push_back('"');
        ++i;
        continue;
      }
      break;
    }
    strFolder.push_back(strLine[i]);
  }
  if (!strFolder.empty() && strFolder.back() == '/') strFolder.pop_back();
  return strFolder;
}
