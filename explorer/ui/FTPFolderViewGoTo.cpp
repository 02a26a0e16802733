// The folder tree's work that goes on when a request ends: the Go To walk,
// which connects and explores the remote folders on a typed path one after
// the other, and the explore again of the listed remote folder that the
// user's own request changed.
#include "app/shared/FTPHelpers.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/Drives.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"

namespace {

// The tree path of a typed text: a path of this computer goes to the drive
// that holds it; a drive-letter path may be typed with backslashes.
std::string TreePathOfTyped(const std::string& strTyped) {
  std::string strPath;
  if (plat::FromTypedSystemPath(strTyped, strPath)) return strPath;
  strPath = strTyped;
  if (IsLocalPathText(strPath)) ToForwardSlashes(strPath);
  return strPath;
}

}  // namespace

void CFTPFolderView::GoTo(const std::string& strTyped) {
  if (strTyped.empty() || m_pGoTo || IsBusy()) return;
  m_pGoTo = std::make_unique<CGoToWalk>();
  m_pGoTo->m_strTyped = strTyped;
  m_pGoTo->m_strRest = TreePathOfTyped(strTyped);
  if (!m_pGoTo->m_strRest.empty() && m_pGoTo->m_strRest.back() == '/') m_pGoTo->m_strRest.pop_back();
  m_pGoTo->m_hNode = HandleOf(m_root);
  ContinueGoTo();
}

void CFTPFolderView::ContinueGoTo() {
  while (m_pGoTo) {
    const wxTreeItemId cur = NodeOfHandle(m_pGoTo->m_hNode);
    const CFTPVI* pItem = GetItem(cur);
    if (!pItem) {
      EndGoTo(true);
      return;
    }
    // A site or remote folder is known once its request has ended: the walk
    // sends it and waits for that (OnRequestFinished). The nodes on the way
    // open as their content arrives; the last one, as SelectPath leaves it.
    if (IsRemoteNodeKind(pItem->GetKind()) && !pItem->IsExplored()) {
      const bool bExpand = !m_pGoTo->m_strRest.empty();
      const bool bSent = !IsBusy() && (pItem->GetKind() == CFTPVI::Site ? ConnectSite(cur, bExpand)
                                                                           : ExploreRemoteFolder(cur, bExpand));
      if (!bSent) {
        EndGoTo(true);
        return;
      }
      m_pGoTo->m_bWaiting = true;
      return;
    }
    if (m_pGoTo->m_strRest.empty()) {
      const std::string strTyped = m_pGoTo->m_strTyped;
      m_pGoTo.reset();
      SelectReached(cur);
      m_profile.AddGotoHistory(strTyped);
      return;
    }
    const wxTreeItemId found = OpenToChild(cur, explorer::TakeFirstSegment(m_pGoTo->m_strRest));
    if (!found.IsOk()) {
      EndGoTo(true);
      return;
    }
    m_pGoTo->m_hNode = HandleOf(found);
  }
}

void CFTPFolderView::EndGoTo(bool bFailed) {
  if (!m_pGoTo) return;
  const std::string strTyped = m_pGoTo->m_strTyped;
  m_pGoTo.reset();
  if (bFailed) plat::MessageBox(explorer::FormatMessage(kGoToFailed, {strTyped}));
}

void CFTPFolderView::NoteListedChange(const wxTreeItemId& id) {
  if (id.IsOk() && id == m_pTree->GetSelection()) m_hChangedListed = HandleOf(id);
}

void CFTPFolderView::OnRequestFinished() {
  if (m_pGoTo && m_pGoTo->m_bWaiting) {
    m_pGoTo->m_bWaiting = false;
    const CFTPVI* pItem = GetItem(NodeOfHandle(m_pGoTo->m_hNode));
    // A connect or explore that failed has shown its own message; one that
    // was stopped ends the walk as well.
    if (pItem && pItem->IsExplored()) ContinueGoTo();
    else EndGoTo(false);
  }
  // The listed folder that the request changed is read again once, when
  // no other request runs (the walk may have sent one).
  if (m_hChangedListed == 0 || IsBusy()) return;
  const wxTreeItemId id = NodeOfHandle(m_hChangedListed);
  m_hChangedListed = 0;
  const CFTPVI* pItem = GetItem(id);
  if (pItem && id == m_pTree->GetSelection() && IsRemoteNodeKind(pItem->GetKind()) && pItem->IsExplored())
    ExploreRemoteFolder(id, false);
}
