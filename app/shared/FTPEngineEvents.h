// The engine's one way out: every notification that the manager, the
// secretary, the sessions and the local operations give the program that
// runs them. The engine is handed one of these (the manager when it is made,
// the local operations when they start) and never reaches a window any
// other way. The windowed program implements it with posted messages to its
// panes and its status bar; the command-line tools and the tests have their
// own.
//
// Every call may come on any thread unless it says otherwise; an
// implementation returns at once and never calls back into the engine.
#pragma once
#include <cstdint>
#include <string>

#include "app/shared/FTPSiteHandle.h"

class CFTPAction;
class CFTPActionCallerDataRen;
class CFTPFile;

class IFTPEngineEvents {
 public:
  virtual ~IFTPEngineEvents() = default;

  // --- local and remote items that came, went or were renamed ---
  virtual void LocalFileAdded(const std::string& strPath) = 0;
  virtual void LocalFileRemoved(const std::string& strPath) = 0;
  virtual void LocalFolderAdded(const std::string& strPath) = 0;
  virtual void LocalFolderRemoved(const std::string& strPath) = 0;
  virtual void RemoteFileAdded(const CFTPFile& file) = 0;
  virtual void RemoteFileRemoved(const CFTPFile& file) = 0;
  virtual void RemoteFolderAdded(const CFTPFile& file) = 0;
  virtual void RemoteFolderRemoved(const CFTPFile& file) = 0;
  virtual void RemoteRenamed(const CFTPActionCallerDataRen& data) = 0;

  // --- sessions ---
  // The site's session has left the manager's list (stopped by
  // disconnect, or its connection was lost).
  virtual void SessionEnded(CFTPSiteHandle hSite) = 0;
  // The control connection of the site's session is encrypted now
  // (session thread).
  virtual void SessionSecured(CFTPSiteHandle hSite) = 0;

  // --- the panes ---
  virtual void RedrawNode(intptr_t hItem) = 0;
  virtual void RefreshContent() = 0;
  virtual void UpdateToolbar() = 0;
  // The request is closed, after everything else its end gives.
  virtual void RequestFinished() = 0;

  // --- the activity log, one composed line each ---
  virtual void LogCommand(const std::string& strLine) = 0;
  virtual void LogResponse(const std::string& strLine) = 0;
  virtual void LogText(const std::string& strLine) = 0;

  // --- the folder tree's direct calls, from the thread that finished the
  // action or the request, with the manager's lock held ---
  virtual void OnConnectDone(CFTPAction* pAction) = 0;
  virtual void OnExploreDone(CFTPAction* pAction) = 0;
  virtual void SetItemOverlay(intptr_t hItem, int nOverlay) = 0;

  // --- the status bar's slots (1 or 2): the site or sites of the request
  // that runs. BeginSlots, SetSlotSites and a refused request's
  // ResetSlots come on the thread that issued the request; the rest on
  // session threads, and the request's last ResetSlots on the thread that
  // closed it. The sites name the slots, for comparison with SessionSecured.
  virtual void BeginSlots(const std::string& strLabel1, const std::string& strLabel2) = 0;
  virtual void SetSlotSites(CFTPSiteHandle hSite1, bool bSecure1, CFTPSiteHandle hSite2, bool bSecure2) = 0;
  virtual void ResetSlots() = 0;
  virtual void SetSlotText(int nSlot, const std::string& strText, bool bRefresh) = 0;
  virtual void SetSlotPercent(int nSlot, int nPercent, bool bRefresh) = 0;
  virtual void SetSlotBytes(int nSlot, uint64_t nBytes, bool bRefresh) = 0;

  // --- the end of an operation: the request the program was busy with is
  // over and no stop is pending any more; given before the request leaves
  // the busy state, before the toolbar update, the slots' reset and
  // RequestFinished ---
  virtual void OperationEnded() = 0;
};
