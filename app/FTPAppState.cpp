// The process-wide application state and the posting operations of the
// notifications. Every posting operation checks the closing flag and the
// target handle (and, for the two local-file messages, the refresh flag)
// before it allocates its payload, so nothing is allocated for a message
// that will not be posted.
#include "app/FTPAppState.h"

#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"
#include "app/FTPStatusBar.h"

CFTPAppState::CFTPAppState() = default;
CFTPAppState::~CFTPAppState() = default;

// The object is built on the first call. C++ makes that initialisation thread-safe, so threads
// that race on the first call all get the same object.
CFTPAppState& TheAppState() {
  static CFTPAppState s_state;
  return s_state;
}

// Duplicates are kept: a path added twice is handed out twice.
void CFTPAppState::AddOpenedDownload(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openedDownloads.push_back(strPath);
}

// Hands over the collected paths and leaves the list empty, so each entry is returned by one call
// only; a path added afterwards waits for the next call.
std::vector<std::string> CFTPAppState::TakeOpenedDownloads() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> paths;
  // The swap takes the whole list in constant time, which keeps the lock short however many paths
  // there are.
  paths.swap(m_openedDownloads);
  return paths;
}

namespace {

// The handle a message may go to now, or 0 when nothing is to be posted.
plat::HWND Target(const CFTPAppState& app, plat::HWND hWnd) { return app.m_bExiting ? 0 : hWnd; }

// For messages whose content fits in lParam. False means either that nothing was posted (closing,
// or no window) or that PostMessage itself returned false.
bool PostPlain(const CFTPAppState& app, plat::HWND hWnd, plat::UINT nMsg, plat::LPARAM lParam) {
  const plat::HWND hTarget = Target(app, hWnd);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, nMsg, 0, lParam);
}

}  // namespace

bool CFTPAppState::PostString(plat::HWND hWnd, plat::UINT nMsg, const std::string& strText) {
  const plat::HWND hTarget = Target(*this, hWnd);
  if (hTarget == 0) return false;
  // Ownership of the payload leaves with the unique_ptr, so nothing here frees it after the post.
  return plat::PostMessage(hTarget, nMsg, 0, 0, std::make_unique<CStringPayload>(strText));
}

bool CFTPAppState::PostItem(plat::HWND hWnd, plat::UINT nMsg, const CFTPFile& file) {
  const plat::HWND hTarget = Target(*this, hWnd);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, nMsg, 0, 0, std::make_unique<plat::CPayload<CFTPFile>>(file));
}

bool CFTPAppState::PostUpdateToolbar() { return PostPlain(*this, m_hMainFrame, WM_UPDATE_TOOLBAR, 0); }

bool CFTPAppState::PostLocalFileRemoved(const std::string& strPath) {
  // Tested before PostString, so a suppressed message allocates nothing.
  if (m_bSuppressNotify) return false;
  return PostString(m_hFolderPane, WM_LOCAL_FILE_REMOVED, strPath);
}

// Does not look at m_bSuppressNotify: folder messages still go out while the ones for local files
// are held back.
bool CFTPAppState::PostLocalFolderRemoved(const std::string& strPath) {
  return PostString(m_hFolderPane, WM_LOCAL_FOLDER_REMOVED, strPath);
}

bool CFTPAppState::PostRemoteFileRemoved(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FILE_REMOVED, file);
}

bool CFTPAppState::PostRemoteFolderRemoved(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FOLDER_REMOVED, file);
}

bool CFTPAppState::PostLocalFileAdded(const std::string& strPath) {
  if (m_bSuppressNotify) return false;
  return PostString(m_hFolderPane, WM_LOCAL_FILE_ADDED, strPath);
}

bool CFTPAppState::PostLocalFolderAdded(const std::string& strPath) {
  return PostString(m_hFolderPane, WM_LOCAL_FOLDER_ADDED, strPath);
}

bool CFTPAppState::PostRemoteFileAdded(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FILE_ADDED, file);
}

bool CFTPAppState::PostRemoteFolderAdded(const CFTPFile& file) {
  return PostItem(m_hFolderPane, WM_REMOTE_FOLDER_ADDED, file);
}

bool CFTPAppState::PostRedrawNode(intptr_t hItem) {
  return PostPlain(*this, m_hFolderPane, WM_REDRAW_NODE, hItem);
}

// The message carries the site's id and no pointer to the session, so handling it later does not
// need the session to be alive.
bool CFTPAppState::PostSessionEnded(CFTPSiteHandle hSite) {
  return PostPlain(*this, m_hFolderPane, WM_SESSION_ENDED, static_cast<plat::LPARAM>(hSite.GetID()));
}

// The result speaks only for the message to the folder pane. With the program closing or no pane
// window it is false, yet the status bar model, if there is one, has been marked.
bool CFTPAppState::PostSessionSecured(CFTPSiteHandle hSite) {
  const auto lParam = static_cast<plat::LPARAM>(hSite.GetID());
  // The status bar's slots are marked here, on the session's thread, in
  // order with the manager's ResetSlots at the request's end: a posted mark
  // could arrive after the slots were gone.
  if (m_pStatusBar) m_pStatusBar->MarkSecured(hSite);
  return PostPlain(*this, m_hFolderPane, WM_SESSION_SECURED, lParam);
}

void CFTPAppState::SetTrustStorePath(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strTrustStorePath = strPath;
}

// Returns by value under the lock; a reference would let another thread's SetTrustStorePath change
// the string while the caller reads it.
std::string CFTPAppState::GetTrustStorePath() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strTrustStorePath;
}

// Stores the whole structure under one lock, so a reader never sees old and new fields mixed.
// Changing one field through GetConnectionSettings and then this call takes the lock twice, and a
// change made by another thread in between is overwritten.
void CFTPAppState::SetConnectionSettings(const CFTPConnectionSettings& settings) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connectionSettings = settings;
}

CFTPConnectionSettings CFTPAppState::GetConnectionSettings() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connectionSettings;
}

// Only remembers the path; the file itself is neither read nor written here.
void CFTPAppState::SetConnectionSettingsPath(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strConnectionSettingsPath = strPath;
}

std::string CFTPAppState::GetConnectionSettingsPath() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strConnectionSettingsPath;
}

// Repeats the check of PostString and PostItem because its payload is of a third type, and the
// check has to come before make_unique.
bool CFTPAppState::PostRemoteRenamed(const CFTPActionCallerDataRen& data) {
  const plat::HWND hTarget = Target(*this, m_hFolderPane);
  if (hTarget == 0) return false;
  return plat::PostMessage(hTarget, WM_REMOTE_RENAMED, 0, 0,
                           std::make_unique<plat::CPayload<CFTPActionCallerDataRen>>(data));
}

bool CFTPAppState::PostRefreshContent() { return PostPlain(*this, m_hContentPane, WM_REFRESH_CONTENT, 0); }

bool CFTPAppState::PostRequestFinished() {
  return PostPlain(*this, m_hContentPane, WM_REQUEST_FINISHED, 0);
}

// Goes to the window m_hStatusBar and carries no data; the model m_pStatusBar is not touched.
bool CFTPAppState::PostStatusRefresh() { return PostPlain(*this, m_hStatusBar, WM_STATUS_REFRESH, 0); }

// Posts the text as given, so a password must be masked before this call, as
// CFTPSecretary::ComposeCommandLine does.
bool CFTPAppState::PostLogCommand(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_COMMAND, strText);
}

bool CFTPAppState::PostLogResponse(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_RESPONSE, strText);
}

bool CFTPAppState::PostLogText(const std::string& strText) {
  return PostString(m_hLogPane, WM_LOG_TEXT, strText);
}
