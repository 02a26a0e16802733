// CFTPPostedEvents: see FTPPostedEvents.h. Every posting operation checks
// the closing flag and the target handle (and, for the two local-file
// messages, the refresh flag) before it allocates its payload, so nothing
// is allocated for a message that will not be posted.
#include "app/FTPPostedEvents.h"

#include <memory>

#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"

namespace {

// The handle a message may go to now, or 0 when nothing is to be posted.
plat::HWND Target(const CFTPPostedEvents& app, plat::HWND hWnd) { return app.m_bExiting ? 0 : hWnd; }

bool PostPlain(const CFTPPostedEvents& app, plat::HWND hWnd, plat::UINT nMsg, plat::LPARAM lParam) {
  const plat::HWND hTarget = Target(app, hWnd);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, nMsg, 0, lParam);
}

}  // namespace

bool CFTPPostedEvents::PostString(plat::HWND hWnd, plat::UINT nMsg, const std::string& strText) {
  const plat::HWND hTarget = Target(*this, hWnd);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, nMsg, 0, 0, std::make_unique<CStringPayload>(strText));
}

bool CFTPPostedEvents::PostItem(plat::HWND hWnd, plat::UINT nMsg, const CFTPFile& file) {
  const plat::HWND hTarget = Target(*this, hWnd);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, nMsg, 0, 0, std::make_unique<plat::CPayload<CFTPFile>>(file));
}

bool CFTPPostedEvents::PostUpdateToolbar() { return PostPlain(*this, m_hMainFrame, WM_UPDATE_TOOLBAR, 0); }

bool CFTPPostedEvents::PostLocalFileRemoved(const std::string& strPath) {
  if (m_bSuppressNotify) return false;
  return PostString(m_hFolderPane, WM_LOCAL_FILE_REMOVED, strPath);
}

bool CFTPPostedEvents::PostLocalFolderRemoved(const std::string& strPath) {
  return PostString(m_hFolderPane, WM_LOCAL_FOLDER_REMOVED, strPath);
}

bool CFTPPostedEvents::PostRemoteFileRemoved(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FILE_REMOVED, file);
}

bool CFTPPostedEvents::PostRemoteFolderRemoved(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FOLDER_REMOVED, file);
}

bool CFTPPostedEvents::PostLocalFileAdded(const std::string& strPath) {
  if (m_bSuppressNotify) return false;
  return PostString(m_hFolderPane, WM_LOCAL_FILE_ADDED, strPath);
}

bool CFTPPostedEvents::PostLocalFolderAdded(const std::string& strPath) {
  return PostString(m_hFolderPane, WM_LOCAL_FOLDER_ADDED, strPath);
}

bool CFTPPostedEvents::PostRemoteFileAdded(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FILE_ADDED, file);
}

bool CFTPPostedEvents::PostRemoteFolderAdded(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FOLDER_ADDED, file);
}

bool CFTPPostedEvents::PostRedrawNode(intptr_t hItem) {
  return PostPlain(*this, m_hFolderPane, WM_REDRAW_NODE, hItem);
}

bool CFTPPostedEvents::PostSessionEnded(CFTPSiteHandle hSite) {
  return PostPlain(*this, m_hFolderPane, WM_SESSION_ENDED, static_cast<plat::LPARAM>(hSite.GetID()));
}

bool CFTPPostedEvents::PostSessionSecured(CFTPSiteHandle hSite) {
  const auto lParam = static_cast<plat::LPARAM>(hSite.GetID());
  // The status bar's slots are marked here, on the session's thread, in
  // order with the manager's ResetSlots at the request's end: a posted mark
  // could arrive after the slots were gone.
  if (m_pStatusBar) m_pStatusBar->MarkSecured(hSite);
  return PostPlain(*this, m_hFolderPane, WM_SESSION_SECURED, lParam);
}

bool CFTPPostedEvents::PostRemoteRenamed(const CFTPActionCallerDataRen& data) {
  const plat::HWND hTarget = Target(*this, m_hFolderPane);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, WM_REMOTE_RENAMED, 0, 0,
                           std::make_unique<plat::CPayload<CFTPActionCallerDataRen>>(data));
}

bool CFTPPostedEvents::PostRefreshContent() { return PostPlain(*this, m_hContentPane, WM_REFRESH_CONTENT, 0); }

bool CFTPPostedEvents::PostRequestFinished() {
  return PostPlain(*this, m_hContentPane, WM_REQUEST_FINISHED, 0);
}

bool CFTPPostedEvents::PostLogCommand(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_COMMAND, strText);
}

bool CFTPPostedEvents::PostLogResponse(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_RESPONSE, strText);
}

bool CFTPPostedEvents::PostLogText(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_TEXT, strText);
}

void CFTPPostedEvents::OnConnectDone(CFTPAction* pAction) {
  if (IFTPFolderPane* pPane = m_pFolderPane) pPane->OnConnectDone(pAction);
}

void CFTPPostedEvents::OnExploreDone(CFTPAction* pAction) {
  if (IFTPFolderPane* pPane = m_pFolderPane) pPane->OnExploreDone(pAction);
}

void CFTPPostedEvents::SetItemOverlay(intptr_t hItem, int nOverlay) {
  if (IFTPFolderPane* pPane = m_pFolderPane) pPane->SetItemOverlay(hItem, nOverlay);
}

void CFTPPostedEvents::OperationEnded() { m_bStopPressed = false; }
