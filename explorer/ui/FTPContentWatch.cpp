// The content list's watch of the local folder it lists, and what the user
// sees of the rows kept across a new listing of the same folder: see
// FTPFolderContentView.h.
#include <wx/dialog.h>

#include <unordered_map>

#include "explorer/FTPVI.h"
#include "explorer/ui/FTPDragDrop.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/Drives.h"

namespace {

// A change that comes while the rows must stay is looked at again after this.
constexpr int kRetryMs = 300;

bool IsModalDialogOpen() {
  for (const wxWindow* pWindow : wxTopLevelWindows)
    if (const auto* pDialog = dynamic_cast<const wxDialog*>(pWindow); pDialog && pDialog->IsModal()) return true;
  return false;
}

}  // namespace

CFTPFolderContentView::CView CFTPFolderContentView::SaveView() const {
  CView view;
  if (!m_bListed || !m_pList) return view;
  view.m_strPath = m_listed.m_strPath;
  for (long i = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_pList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (const CFTPVI* pItem = RowItem(i)) view.m_arrSelected.push_back(pItem->GetName());
  if (const CFTPVI* pItem = RowItem(m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)))
    view.m_strFocused = pItem->GetName();
  // Only the details view tells which row is at the top.
  if (m_pList->InReportView() && m_pList->GetItemCount() > 0)
    if (const CFTPVI* pItem = RowItem(m_pList->GetTopItem())) view.m_strTop = pItem->GetName();
  return view;
}

void CFTPFolderContentView::RestoreView(const CView& view) {
  if (!m_bListed || !m_pList || view.m_strPath.empty() || view.m_strPath != m_listed.m_strPath) return;
  std::unordered_map<std::string, long> mapRows;
  mapRows.reserve(m_rows.GetCount());
  for (size_t i = 0; i < m_rows.GetCount(); ++i) mapRows.emplace(m_rows.GetAt(i)->GetName(), static_cast<long>(i));
  const auto rowOf = [&](const std::string& strName) {
    const auto it = mapRows.find(strName);
    return it == mapRows.end() ? -1L : it->second;
  };
  for (const std::string& strName : view.m_arrSelected)
    if (const long nRow = rowOf(strName); nRow >= 0)
      m_pList->SetItemState(nRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  const long nFocused = rowOf(view.m_strFocused);
  if (nFocused >= 0) m_pList->SetItemState(nFocused, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  const long nTop = rowOf(view.m_strTop);
  if (nTop > 0) {
    // To the end, then back to that row: it becomes the top row.
    EnsureRowVisible(m_pList->GetItemCount() - 1);
    EnsureRowVisible(nTop);
  } else if (nTop < 0 && nFocused >= 0) {
    // The icon views: the focused row is in view at least.
    EnsureRowVisible(nFocused);
  }
}

void CFTPFolderContentView::WatchListedFolder() {
  ++m_nDiskReads;
  std::string strSystem;
  if (!plat::ToSystemPath(m_listed.m_strPath, strSystem)) {
    StopWatching();
    return;
  }
  if (!m_pWatch) {
    m_pWatch = std::make_unique<plat::CFolderWatch>([this] { m_link.Post([this] { OnWatchedChange(); }); });
    m_watchRetry.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnWatchedChange(); });
  }
  // A folder that cannot be watched (gone, or the system's limit reached)
  // simply is not: it lists as it is.
  m_pWatch->Watch(strSystem);
}

void CFTPFolderContentView::StopWatching() {
  m_watchRetry.Stop();
  if (m_pWatch) m_pWatch->Stop();
}

bool CFTPFolderContentView::CanListAgainNow() const {
  // Not while a request runs or a name is edited, a menu is open, a drag is
  // on its way or a dialog waits for an answer: their rows must stay.
  if (!IsIdle() || m_bMenuOpen || IsModalDialogOpen()) return false;
  const CFTPFolderView* pTree = m_pFolderView;
  return !pTree || (!pTree->IsContextMenuOpen() && !(pTree->GetDragDrop() && pTree->GetDragDrop()->IsDragging()));
}

void CFTPFolderContentView::OnWatchedChange() {
  if (!m_bListed || !m_rows.IsLocalListing()) return;
  if (!CanListAgainNow()) {
    if (!m_watchRetry.IsRunning()) m_watchRetry.StartOnce(kRetryMs);
    return;
  }
  const CView view = SaveView();
  // The tree reads its selected node, so that its subfolder nodes follow,
  // and lists it here.
  CFTPFolderView* pTree = m_pFolderView;
  const wxTreeItemId node = pTree ? pTree->NodeOfHandle(m_listed.m_hNode) : wxTreeItemId();
  if (node.IsOk() && node == pTree->GetTree()->GetSelection()) pTree->ExploreNode(node, false);
  else ListLocalFolder(m_listed);
  RestoreView(view);
}
