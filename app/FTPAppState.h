// The application object's state that the engine reads and writes: the
// window handles that notifications go to, the busy state, the closing
// and refresh flags, the settings, the status bar model, the folder pane's
// direct-call interface, and the posting operations of every notification.
// The windowed program and the command-line tools each fill one of these.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shared/FTPBusyState.h"
#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "platform/Window.h"
#include "profile/FTPConnectionSettings.h"

class CFTPAction;
class CFTPFile;
class CFTPSettings;
class CFTPStatusBar;
class CFTPActionCallerDataRen;

// What the secretary calls directly on the folder pane (from the thread
// that finished the action or request; the pane makes that safe).
class IFTPFolderPane {
 public:
  virtual ~IFTPFolderPane() = default;
  virtual void OnConnectDone(CFTPAction* pAction) = 0;
  virtual void OnExploreDone(CFTPAction* pAction) = 0;
  virtual void SetItemOverlay(intptr_t hItem, int nOverlay) = 0;
};

// Payload types of the notifications.
using CStringPayload = plat::CPayload<std::string>;

class CFTPAppState : public CFTPConstants {
 public:
  CFTPAppState();
  ~CFTPAppState();

  // Window handles (0 = none); each window sets its own.
  plat::HWND m_hMainFrame = 0;
  plat::HWND m_hFolderPane = 0;
  plat::HWND m_hContentPane = 0;
  plat::HWND m_hLogPane = 0;
  plat::HWND m_hStatusBar = 0;

  // Read and written by every thread without a lock.
  std::atomic<bool> m_bExiting{false};
  std::atomic<bool> m_bSuppressNotify{false};
  std::atomic<bool> m_bStopPressed{false};

  // What the program is busy with: the open requests with their
  // operations (the manager enters them), start-up and in-place editing.
  CFTPBusyState m_busy;

  CFTPSettings* m_pSettings = nullptr;    // not owned
  CFTPStatusBar* m_pStatusBar = nullptr;  // not owned
  IFTPFolderPane* m_pFolderPane = nullptr;  // not owned

  // The file of certificates trusted by the user ("Always Trust"), beside
  // the profile (CFTPTrustStore::PathBeside); empty: none is kept. Any thread.
  void SetTrustStorePath(const std::string& strPath);
  std::string GetTrustStorePath();

  // The connection settings (idle timeout, keep-alive, MLSD) that new
  // connects take, and the file beside the profile that keeps them (empty:
  // none is kept). Any thread.
  void SetConnectionSettings(const CFTPConnectionSettings& settings);
  CFTPConnectionSettings GetConnectionSettings();
  void SetConnectionSettingsPath(const std::string& strPath);
  std::string GetConnectionSettingsPath();

  // Files downloaded for viewing; deleted when the program ends.
  void AddOpenedDownload(const std::string& strPath);
  std::vector<std::string> TakeOpenedDownloads();

  // Posting operations (any thread). Each checks m_bExiting and the
  // handle first, and allocates the payload only when it will post.
  bool PostUpdateToolbar();
  bool PostLocalFileRemoved(const std::string& strPath);
  bool PostLocalFolderRemoved(const std::string& strPath);
  bool PostRemoteFileRemoved(const CFTPFile& file);
  bool PostRemoteFolderRemoved(const CFTPFile& file);
  bool PostLocalFileAdded(const std::string& strPath);
  bool PostLocalFolderAdded(const std::string& strPath);
  bool PostRemoteFileAdded(const CFTPFile& file);
  bool PostRemoteFolderAdded(const CFTPFile& file);
  bool PostRedrawNode(intptr_t hItem);
  // The site's session has ended (the message carries the site's id).
  bool PostSessionEnded(CFTPSiteHandle hSite);
  // The site's connection became encrypted: to the folder pane and to the
  // status bar.
  bool PostSessionSecured(CFTPSiteHandle hSite);
  bool PostRemoteRenamed(const CFTPActionCallerDataRen& data);
  bool PostRefreshContent();
  bool PostRequestFinished();
  bool PostStatusRefresh();
  bool PostLogCommand(const std::string& strText);
  bool PostLogResponse(const std::string& strText);
  bool PostLogText(const std::string& strText);

 private:
  bool PostString(plat::HWND hWnd, plat::UINT nMsg, const std::string& strText);
  bool PostItem(plat::HWND hWnd, plat::UINT nMsg, const CFTPFile& file);
  std::mutex m_mutex;
  std::vector<std::string> m_openedDownloads;
  std::string m_strTrustStorePath;
  CFTPConnectionSettings m_connectionSettings;
  std::string m_strConnectionSettingsPath;
};

// The one application state of the process.
CFTPAppState& TheAppState();
