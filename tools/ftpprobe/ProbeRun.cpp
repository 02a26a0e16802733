#include "tools/ftpprobe/ProbeRun.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "actions/FTPManager.h"
#include "app/shared/FTPFile.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPSecurity.h"

namespace {

constexpr auto kStopGrace = std::chrono::seconds(10);
constexpr auto kThreadEndLimit = std::chrono::seconds(30);

std::string TrimBlanks(const std::string& strText) {
  const auto first = strText.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = strText.find_last_not_of(" \t");
  return strText.substr(first, last - first + 1);
}

// The reason a failure report gives: its first line that is not one of
// the actions' own "Failed to ..." sentences ("" when there is none).
std::string ReasonOf(const std::string& strReport) {
  size_t nStart = 0;
  while (nStart < strReport.size()) {
    size_t nEnd = strReport.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strReport.size();
    const std::string strLine = TrimBlanks(strReport.substr(nStart, nEnd - nStart));
    if (!strLine.empty() && strLine.rfind("Failed to ", 0) != 0) return strLine;
    nStart = nEnd + 1;
  }
  return std::string();
}

// yes/no boxes follow --answer; nothing is ever retried without end.
int ChooseAnswer(unsigned nStyle, bool bNo) {
  switch (nStyle & plat::MB_TYPEMASK) {
    case plat::MB_YESNO:
    case plat::MB_YESNOCANCEL:
      return bNo ? plat::IDNO : plat::IDYES;
    case plat::MB_OKCANCEL:
      return bNo ? plat::IDCANCEL : plat::IDOK;
    case plat::MB_RETRYCANCEL:
      return plat::IDCANCEL;
    case plat::MB_ABORTRETRYIGNORE:
      return plat::IDABORT;
    default:
      return plat::IDOK;
  }
}

}  // namespace

void CProbeRun::ManagerShutdown::operator()(CFTPManager* pManager) const {
  // Shutdown stops every queue, ends the manager thread and deletes the
  // manager object itself.
  if (pManager) pManager->Shutdown();
}

CProbeRun::CProbeRun(const CProbeSetup& setup, const CProbeTable& table)
    : m_setup(setup), m_table(table) {}

CProbeRun::~CProbeRun() { m_pManager.reset(); }

void CProbeRun::SetDialogAnswer(const std::string& strDialog, DialogAnswer answer) {
  m_mapDialogs[strDialog] = std::move(answer);
}

bool CProbeRun::IsUsable() const {
  return m_bConnected && !m_bSessionEnded && !m_bStopped && !m_bTimedOut && m_pManager &&
         m_pManager->HasSession(m_hSite);
}

int CProbeRun::Execute() {
  if (!Start()) return Finish(1);
  const bool bConnected = Connect();
  bool bAllOk = bConnected;
  if (bConnected) {
    bAllOk = RunCommands();
  } else if (!m_setup.m_arrCommands.empty()) {
    ProbeOut().Error("not connected: no command was run");
  }
  return Finish(bAllOk && !m_bStopped && !m_bTimedOut ? 0 : 1);
}

bool CProbeRun::Start() {
  m_pBackend = std::make_shared<plat::CHeadlessBackend>();
  plat::SetUiBackend(m_pBackend);
  m_pBackend->SetMessageBoxHandler(
      [this](const std::string& strText, unsigned nStyle) { return AnswerMessageBox(strText, nStyle); });
  m_pBackend->SetDialogHandler([this](plat::CDialogRequest& request) { return AnswerDialog(request); });
  SetDialogAnswer("Login Proxy Server",
                  [this](plat::CDialogRequest& request) { return AnswerProxyLogin(request); });
  SetDialogAnswer(CERT_DIALOG, [this](plat::CDialogRequest& request) { return AnswerCertificate(request); });
  m_config.SetTrustStorePath(m_setup.m_strTrustFile);
  m_config.SetConnectionSettings(m_setup.m_connection);
  m_config.SetSettings(&m_settings);

  m_statusBar.m_fnChanged = [this](int nSlot, const std::string& strText) {
    OnStatusChanged(nSlot, strText);
  };
  m_events.m_pStatusBar = &m_statusBar;
  m_events.m_pFolderPane = &m_folderPane;
  m_events.m_fnSessionEnded = [this](CFTPSiteHandle hSite) { OnSessionEnded(hSite); };
  m_events.m_fnRequestFinished = [this] { ++m_nRequestsFinished; };
  m_events.m_fnLogLine = [this](const char* pszMark, const std::string& strLine) { OnLogLine(pszMark, strLine); };
  m_pStatusBarWnd = std::make_unique<CProbeWindow>(
      [this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
        if (nMsg == WM_STATUS_REFRESH && !m_events.m_bClosing) m_statusBar.RefreshPanes();
      });
  m_statusBar.SetRefreshTarget(m_pStatusBarWnd->GetHandle(), &m_events.m_bClosing);

  m_pSecretary = std::make_unique<CProbeSecretary>(m_events, m_config);
  std::unique_ptr<CFTPManager> pManager = std::make_unique<CFTPManager>(&CFTPRemoteManager::Create, m_events, m_config);
  pManager->m_bAutoDelete = false;  // Shutdown deletes it
  if (!pManager->CreateThread()) {
    ProbeOut().Error("the manager thread could not be started");
    return false;
  }
  m_pManager.reset(pManager.release());
  m_pManager->SetThreadPriority(plat::ThreadPriority::BelowNormal);
  m_pManager->SetSecretary(m_pSecretary.get());
  m_pManager->SetBusyState(&m_busy);
  return true;
}

bool CProbeRun::PrepareFirewall(bool& bUseFirewall, uint16_t& nType, std::string& strAddress,
                                uint32_t& nPort, std::string& strUser, std::string& strPassword) {
  bUseFirewall = false;
  nType = 0;
  nPort = 0;
  if (m_setup.m_bPassive || m_setup.m_nFirewallType == FIREWALL_PASV) {
    bUseFirewall = true;
    nType = FIREWALL_PASV;
    return true;
  }
  if (m_setup.m_nFirewallType == 0) return true;
  // The proxy comes from the settings as the Firewall page would store
  // it; its login is typed into the "Login Proxy Server" dialog.
  m_settings.m_bEnableFirewall = true;
  m_settings.m_nFirewallType = m_setup.m_nFirewallType;
  m_settings.m_strProxyAddress = m_setup.m_strProxyHost;
  m_settings.m_nProxyPort = m_setup.m_nProxyPort;
  m_settings.m_strProxyUserID.clear();
  m_settings.m_strProxyPassword.clear();
  if (!m_settings.GetProxyLogin(strAddress, nPort, strUser, strPassword, nType)) {
    ProbeOut().Error(
        "the \"Login Proxy Server\" dialog was cancelled (firewall types 1 and 2 need "
        "--proxy-user and --proxy-pass)");
    return false;
  }
  bUseFirewall = true;
  return true;
}

bool CProbeRun::Connect() {
  const CProbeUrl& url = m_setup.m_url;
  // A user is required by the command line parser to bring a password,
  // except the anonymous names, which log in with the e-mail address.
  const std::string strUser = url.m_bUserGiven ? url.m_strUser : "anonymous";
  const std::string strPassword =
      url.m_bPasswordGiven && !url.m_strPassword.empty() ? url.m_strPassword : m_settings.m_strEmail;

  bool bUseFirewall = false;
  uint16_t nType = 0;
  std::string strProxyAddress, strProxyUser, strProxyPassword;
  uint32_t nProxyPort = 0;
  if (!PrepareFirewall(bUseFirewall, nType, strProxyAddress, nProxyPort, strProxyUser,
                       strProxyPassword))
    return false;

  const bool bOk = RunRequest(OP_CONNECT, "connect", [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
    return manager.Connect(SiteHostAddress(url, m_setup.m_bTryTls), strUser, strPassword, url.m_strFolder, url.m_nPort, pData,
                           &m_hSite, bUseFirewall, nType, strProxyAddress, nProxyPort,
                           strProxyUser, strProxyPassword);
  });
  const CProbeFolderPane::ConnectResult result = m_folderPane.GetConnectResult();
  m_folderPane.TakeListing();  // the login folder's content is not printed
  m_bConnected = bOk && result.m_bDone && result.m_bSucceeded && !m_bSessionEnded;
  if (!m_bConnected && !m_bStopped && !m_bTimedOut) {
    std::string strWhy;
    const std::string strReason = ReasonOf(result.m_strReport);
    if (result.m_bDone && !strReason.empty()) strWhy = ": " + strReason;
    else if (result.m_bDone && result.m_nResult == RESULT_NO_CONNECTION) strWhy = ": no connection";
    else if (result.m_bDone && result.m_nResult == RESULT_NO_LOGIN_CONTENT)
      strWhy = ": the login folder could not be read";
    ProbeOut().Error("could not connect to " + url.m_strHost + ":" + std::to_string(url.m_nPort) +
                     strWhy);
  }
  return m_bConnected;
}

bool CProbeRun::RunCommands() {
  bool bAllOk = true;
  for (const CProbeCommandLine& line : m_setup.m_arrCommands) {
    if (!IsUsable()) {
      const char* pWhy = m_bTimedOut ? "a request timed out"
                         : m_bStopped ? "the run was stopped"
                                      : "the session has ended";
      ProbeOut().Error("skipped \"" + line.m_strName + "\": " + pWhy);
      bAllOk = false;
      continue;
    }
    const CProbeCommand* pCommand = m_table.FindCommand(line.m_strName);
    if (!pCommand || !pCommand->m_fnRun || !pCommand->m_fnRun(*this, line.m_arrArgs)) bAllOk = false;
  }
  return bAllOk;
}

bool CProbeRun::RunRequest(uint16_t nOperation, const std::string& strWhat,
                           const std::function<uint32_t(CFTPManager& manager, const CFTPCallerDataPtr& pData)>& fnIssue) {
  if (!m_pManager) return false;
  const uint64_t nFinishedBefore = m_nRequestsFinished;
  m_bStopPressed = false;
  const uint32_t nID = fnIssue(*m_pManager, MakeCallerData(nOperation));
  if (nID == 0) {
    ProbeOut().Error(strWhat + ": the request was refused");
    return false;
  }
  const auto ended = [&] { return m_nRequestsFinished > nFinishedBefore || m_bSessionEnded; };
  if (!m_pBackend->PumpUntil(ended, std::chrono::seconds(m_setup.m_nTimeoutSeconds))) {
    m_bTimedOut = true;
    ProbeOut().Error(strWhat + ": no result after " + std::to_string(m_setup.m_nTimeoutSeconds) +
                     " s; stopping by breaking the connections");
    m_pManager->SetThreadPriority(plat::ThreadPriority::Highest);
    m_pManager->PostThreadMessage(WM_MANAGER_STOP, 1);
    m_pBackend->PumpUntil(ended, kStopGrace);
    return false;
  }
  const CProbeSecretary::Outcome outcome = m_pSecretary->GetOutcome(nID);
  const bool bFinished = m_nRequestsFinished > nFinishedBefore;
  if (m_bStopPressed) ProbeOut().Error(strWhat + ": stopped");
  return bFinished && outcome.m_nDone > 0 && outcome.m_nFailed == 0 && !m_bStopPressed;
}

bool CProbeRun::Explore(const std::string& strPath, CProbeListing& listing) {
  const CFTPFile folder(strPath, m_hSite, false);
  m_folderPane.TakeListing();  // nothing older may pass for this result
  const bool bOk = RunRequest(OP_EXPLORE, "ls " + strPath, [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
    return manager.Explore(&folder, pData);
  });
  listing = m_folderPane.TakeListing();
  return bOk && listing.m_bValid;
}

int CProbeRun::Finish(int nExitCode) {
  if (m_pBackend) m_pBackend->Pump();  // log lines still queued
  bool bStuck = !ShutdownManager();
  const auto deadline = std::chrono::steady_clock::now() + kThreadEndLimit;
  while (!bStuck && !plat::CWinThread::WaitAllEnded(std::chrono::milliseconds(50))) {
    if (std::chrono::steady_clock::now() > deadline) bStuck = true;
    else if (m_pBackend) m_pBackend->Pump();
  }
  if (m_pBackend) m_pBackend->Pump();
  if (m_setup.m_bStatus && !bStuck) {
    for (const auto& [nSlot, strText] : m_statusBar.TakeStoredTexts())
      ProbeOut().Line("STATE " + std::to_string(nSlot) + ": " + strText);
  }
  m_events.m_bClosing = true;
  if (m_pBackend) m_pBackend->SetClosing(true);
  ProbeOut().Flush();
  if (bStuck) {
    // Threads still run on objects of this run: leave without tearing
    // anything down under them.
    ProbeOut().Error("the session threads did not end in time");
    std::_Exit(nExitCode != 0 ? nExitCode : 1);
  }
  return nExitCode;
}

bool CProbeRun::ShutdownManager() {
  if (!m_pManager) return true;
  // Shutdown waits for every session thread to end. A session may be in
  // the middle of a message box, which is answered on this thread, so
  // the shutdown runs beside it while this thread goes on pumping.
  CFTPManager* pManager = m_pManager.release();
  auto pDone = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<plat::CHeadlessBackend> pBackend = m_pBackend;
  std::thread worker([pManager, pDone, pBackend] {
    pManager->Shutdown();
    pDone->store(true);
    pBackend->Wake();  // the pump below waits for this, not for its next round
  });
  const bool bDone = m_pBackend->PumpUntil([&] { return pDone->load(); }, kThreadEndLimit);
  if (bDone) worker.join();
  else worker.detach();
  return bDone;
}

int CProbeRun::AnswerMessageBox(const std::string& strText, unsigned nStyle) {
  const int nAnswer = ChooseAnswer(nStyle, m_setup.m_strAnswer == "no");
  // Printed on the window thread, so the text comes out after the log
  // lines that were posted before the box was asked for.
  if (!plat::CallOnUiThread([&] { ProbeOut().Line("MESSAGE: " + strText); }))
    ProbeOut().Line("MESSAGE: " + strText);
  return nAnswer;
}

int CProbeRun::AnswerDialog(plat::CDialogRequest& request) {
  if (!plat::Ui().IsUiThread()) {
    int nAnswer = plat::IDCANCEL;
    plat::CallOnUiThread([&] { nAnswer = AnswerDialog(request); });
    return nAnswer;
  }
  ProbeOut().Line("DIALOG: " + request.strDialog);
  const auto it = m_mapDialogs.find(request.strDialog);
  if (it == m_mapDialogs.end()) return plat::IDCANCEL;
  return it->second(request);
}

int CProbeRun::AnswerProxyLogin(plat::CDialogRequest& request) {
  // What a user would type: the address and port come filled in from the
  // settings; user id and password from the command line. The dialog's OK
  // is enabled only with an address and, for types 1 and 2, a user id and
  // a password; types 3 and 4 keep those two read-only.
  int nType = 0;
  try {
    nType = std::stoi(request.fields["type"]);
  } catch (...) {
    nType = 0;
  }
  const bool bNeedsLogin = nType == FIREWALL_SITE || nType == FIREWALL_USER_AT_HOST_PROXY;
  request.fields["address"] = TrimBlanks(request.fields["address"]);
  if (bNeedsLogin) {
    request.fields["userid"] = TrimBlanks(m_setup.m_strProxyUser);
    request.fields["password"] = TrimBlanks(m_setup.m_strProxyPassword);
  }
  const bool bOk = !request.fields["address"].empty() &&
                   (!bNeedsLogin ||
                    (!request.fields["userid"].empty() && !request.fields["password"].empty()));
  return bOk ? plat::IDOK : plat::IDCANCEL;
}

int CProbeRun::AnswerCertificate(plat::CDialogRequest& request) {
  // The fields as the dialog shows them, so that a user can check the
  // fingerprint and pass it with --trust.
  for (const char* pszField : {"server", "subject", "issuer", "validFrom", "validTo", "fingerprint", "reason"})
    ProbeOut().Line(std::string("CERTIFICATE ") + pszField + ": " + request.fields[pszField]);
  const std::string& strFingerprint = request.fields["fingerprint"];
  if (!m_setup.m_strTrust.empty() && strFingerprint == m_setup.m_strTrust)
    return m_setup.m_strTrustFile.empty() ? CERT_TRUST_ONCE : CERT_TRUST_ALWAYS;
  ProbeOut().Error("the certificate of " + request.fields["server"] + " was refused: " + request.fields["reason"] +
                   (m_setup.m_strTrust.empty() ? " (--trust FINGERPRINT accepts it)"
                                               : " (its fingerprint is not the one given with --trust)"));
  return plat::IDCANCEL;
}

void CProbeRun::OnStatusChanged(int nSlot, const std::string& strText) {
  if (m_setup.m_bStatus) ProbeOut().Line("STATUS " + std::to_string(nSlot) + ": " + strText);
  if (m_bStopped) return;
  // The stop runs after the status bar has finished composing, as a
  // command of the window would.
  if (!m_setup.m_strStopAt.empty() && strText.find(m_setup.m_strStopAt) != std::string::npos)
    m_pBackend->Post([this] { PressStop(false); });
  else if (!m_setup.m_strDisconnectAt.empty() &&
           strText.find(m_setup.m_strDisconnectAt) != std::string::npos)
    m_pBackend->Post([this] { PressStop(true); });
}

void CProbeRun::PressStop(bool bDisconnect) {
  if (m_bStopped || !m_pManager || m_busy.IsIdle()) return;
  m_bStopped = true;
  m_bStopPressed = true;
  // As the Stop command does: a stop during a connect breaks the
  // connection, other stops cancel the queues; stop by breaking the
  // connections leaves the stop flag alone.
  if (!bDisconnect) m_statusBar.ShowCancelling();
  const bool bBreak = bDisconnect || m_busy.IsRunning(OP_CONNECT);
  m_pManager->SetThreadPriority(plat::ThreadPriority::Highest);
  m_pManager->PostThreadMessage(WM_MANAGER_STOP, bBreak ? 1 : 0);
  ProbeOut().Error(bDisconnect ? "stop by breaking the connections pressed" : "stop pressed");
}

void CProbeRun::OnLogLine(const char* pszMark, const std::string& strLine) {
  if (m_setup.m_bLog) ProbeOut().Line(pszMark + strLine);
}

void CProbeRun::OnSessionEnded(CFTPSiteHandle hSite) {
  if (m_hSite && hSite == m_hSite) m_bSessionEnded = true;
}
