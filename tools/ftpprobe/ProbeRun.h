// One ftpprobe session run. The main thread plays the window thread: it
// installs the headless backend, sets up the stand-ins of the panes, starts
// the manager thread with them and the secretary, connects one session and
// then issues one request at a time, pumping the backend until the end of
// the request reaches it (or the session ends, or the time limit passes).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "actions/FTPEngineConfig.h"
#include "app/shared/FTPBusyState.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "platform/Headless.h"
#include "profile/FTPSettings.h"
#include "tools/ftpprobe/ProbeArgs.h"
#include "tools/ftpprobe/ProbeWindows.h"

class CFTPManager;

class CProbeRun : public CFTPConstants {
 public:
  CProbeRun(const CProbeSetup& setup, const CProbeTable& table);
  ~CProbeRun();
  CProbeRun(const CProbeRun&) = delete;
  CProbeRun& operator=(const CProbeRun&) = delete;

  // Connects, runs every command, shuts down; returns the exit status.
  int Execute();

  // Issues one request (fnIssue runs on the window thread, is given caller
  // data naming the operation, and returns the manager's request id, 0
  // when refused) and waits for it. True when every action of the request
  // that finished on its own succeeded and no stop came between.
  bool RunRequest(uint16_t nOperation, const std::string& strWhat,
                  const std::function<uint32_t(CFTPManager& manager, const CFTPCallerDataPtr& pData)>& fnIssue);
  // Explores PATH (relative to the login folder) and hands back its content.
  bool Explore(const std::string& strPath, CProbeListing& listing);

  // False once the session has ended, a stop was pressed or a request
  // timed out: later commands are then skipped.
  bool IsUsable() const;

  // The site the run connected.
  CFTPSiteHandle GetSite() const { return m_hSite; }
  CFTPManager& GetManager() { return *m_pManager; }
  CFTPSettings& GetSettings() { return m_settings; }
  CProbeEvents& GetEvents() { return m_events; }
  const CProbeSetup& GetSetup() const { return m_setup; }
  plat::CHeadlessBackend& GetBackend() { return *m_pBackend; }

  // Answers a named dialog (window thread or any thread that asks one).
  using DialogAnswer = std::function<int(plat::CDialogRequest& request)>;
  void SetDialogAnswer(const std::string& strDialog, DialogAnswer answer);

 private:
  struct ManagerShutdown {
    void operator()(CFTPManager* pManager) const;
  };

  bool Start();
  bool Connect();
  bool PrepareFirewall(bool& bUseFirewall, uint16_t& nType, std::string& strAddress,
                       uint32_t& nPort, std::string& strUser, std::string& strPassword);
  bool RunCommands();
  int Finish(int nExitCode);
  // Shuts the manager down; false when that did not end in time.
  bool ShutdownManager();
  int AnswerMessageBox(const std::string& strText, unsigned nStyle);
  int AnswerDialog(plat::CDialogRequest& request);
  int AnswerProxyLogin(plat::CDialogRequest& request);
  int AnswerCertificate(plat::CDialogRequest& request);
  void OnStatusChanged(int nSlot, const std::string& strText);
  void PressStop(bool bDisconnect);
  void OnLogLine(const char* pszMark, const std::string& strLine);
  void OnSessionEnded(CFTPSiteHandle hSite);

  const CProbeSetup& m_setup;
  const CProbeTable& m_table;
  std::shared_ptr<plat::CHeadlessBackend> m_pBackend;
  // The engine's events and configuration of this run, and the busy state
  // its manager enters the requests in.
  CProbeEvents m_events;
  CFTPEngineConfig m_config;
  CFTPBusyState m_busy;
  CFTPSettings m_settings;
  CProbeStatusBar m_statusBar;
  CProbeFolderPane m_folderPane;
  std::unique_ptr<CProbeSecretary> m_pSecretary;
  std::unique_ptr<CProbeWindow> m_pStatusBarWnd;
  std::unique_ptr<CFTPManager, ManagerShutdown> m_pManager;
  std::map<std::string, DialogAnswer> m_mapDialogs;

  CFTPSiteHandle m_hSite;
  bool m_bConnected = false;
  bool m_bSessionEnded = false;
  bool m_bStopped = false;
  bool m_bStopPressed = false;
  bool m_bTimedOut = false;
  uint64_t m_nRequestsFinished = 0;
};
