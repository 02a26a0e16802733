// The engine's events delivered as the program's notifications: each one
// is posted to the window that receives it (WM_USER + n, the payload a
// heap copy), the status bar's slot calls go to the status bar model, the
// secretary's direct calls to the folder pane, and the end of an operation
// clears the stop flag. Nothing is posted while the program is
// closing, and the two local-file notices not while the content pane is
// being refreshed.
//
// The windowed program keeps one for the whole process (its window state);
// the tests of the engine keep one each, registered with windows, a status
// bar and a folder pane of their own.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPEngineEvents.h"
#include "app/shared/FTPStatusBar.h"
#include "platform/Window.h"

class CFTPAction;
class CFTPActionCallerDataRen;
class CFTPFile;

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

class CFTPPostedEvents : public CFTPStatusBarEvents, public CFTPConstants {
 public:
  CFTPPostedEvents() = default;
  ~CFTPPostedEvents() override = default;
  CFTPPostedEvents(const CFTPPostedEvents&) = delete;
  CFTPPostedEvents& operator=(const CFTPPostedEvents&) = delete;

  // Window handles (0 = none); each window sets its own.
  plat::HWND m_hMainFrame = 0;
  plat::HWND m_hFolderPane = 0;
  plat::HWND m_hContentPane = 0;
  plat::HWND m_hLogPane = 0;

  // Read and written by every thread without a lock.
  std::atomic<bool> m_bExiting{false};
  std::atomic<bool> m_bSuppressNotify{false};
  // A stop was asked for: set by Stop, reset by the end of the operation.
  std::atomic<bool> m_bStopPressed{false};

  IFTPFolderPane* m_pFolderPane = nullptr;  // not owned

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
  // The message carries the site's id.
  bool PostSessionEnded(CFTPSiteHandle hSite);
  // To the folder pane and to the status bar.
  bool PostSessionSecured(CFTPSiteHandle hSite);
  bool PostRemoteRenamed(const CFTPActionCallerDataRen& data);
  bool PostRefreshContent();
  bool PostRequestFinished();
  bool PostLogCommand(const std::string& strText);
  bool PostLogResponse(const std::string& strText);
  bool PostLogText(const std::string& strText);

  // The engine's events: the posts above, and the folder pane's calls on
  // m_pFolderPane (only when one is registered); the status bar's slot
  // calls go to m_pStatusBar (CFTPStatusBarEvents).
  void LocalFileAdded(const std::string& strPath) override { PostLocalFileAdded(strPath); }
  void LocalFileRemoved(const std::string& strPath) override { PostLocalFileRemoved(strPath); }
  void LocalFolderAdded(const std::string& strPath) override { PostLocalFolderAdded(strPath); }
  void LocalFolderRemoved(const std::string& strPath) override { PostLocalFolderRemoved(strPath); }
  void RemoteFileAdded(const CFTPFile& file) override { PostRemoteFileAdded(file); }
  void RemoteFileRemoved(const CFTPFile& file) override { PostRemoteFileRemoved(file); }
  void RemoteFolderAdded(const CFTPFile& file) override { PostRemoteFolderAdded(file); }
  void RemoteFolderRemoved(const CFTPFile& file) override { PostRemoteFolderRemoved(file); }
  void RemoteRenamed(const CFTPActionCallerDataRen& data) override { PostRemoteRenamed(data); }
  void SessionEnded(CFTPSiteHandle hSite) override { PostSessionEnded(hSite); }
  void SessionSecured(CFTPSiteHandle hSite) override { PostSessionSecured(hSite); }
  void RedrawNode(intptr_t hItem) override { PostRedrawNode(hItem); }
  void RefreshContent() override { PostRefreshContent(); }
  void UpdateToolbar() override { PostUpdateToolbar(); }
  void RequestFinished() override { PostRequestFinished(); }
  void LogCommand(const std::string& strLine) override { PostLogCommand(strLine); }
  void LogResponse(const std::string& strLine) override { PostLogResponse(strLine); }
  void LogText(const std::string& strLine) override { PostLogText(strLine); }
  void OnConnectDone(CFTPAction* pAction) override;
  void OnExploreDone(CFTPAction* pAction) override;
  void SetItemOverlay(intptr_t hItem, int nOverlay) override;
  // No stop is pending any more.
  void OperationEnded() override;

 private:
  bool PostString(plat::HWND hWnd, plat::UINT nMsg, const std::string& strText);
  bool PostItem(plat::HWND hWnd, plat::UINT nMsg, const CFTPFile& file);
};
