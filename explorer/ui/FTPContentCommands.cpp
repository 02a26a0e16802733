// The content list's Delete, Properties and the rename of rows that are
// tree nodes: the same flows as the folder tree's commands
// (FTPTreeCommands.cpp), for the rows of the listed node.
#include "app/FTPAppState.h"
#include "app/ui/FTPAppObject.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPTreeDialogs.h"

namespace {

CFTPFolderView* Tree() { return TheApp() ? TheApp()->m_pFolderView : nullptr; }

}  // namespace

intptr_t CFTPFolderContentView::GetRowNode(long nRow) const {
  const CFTPVI* pItem = RowItem(nRow);
  CFTPFolderView* pTree = Tree();
  if (!pItem || !pTree || !HasTreeNode(*pItem)) return 0;
  const wxTreeItemId listed = pTree->NodeOfHandle(m_listed.m_hNode);
  for (const wxTreeItemId& child : pTree->GetChildNodes(listed)) {
    const CFTPVI* pChild = pTree->GetItem(child);
    // The tree's own items stand in its listings; a local listing has
    // items of its own, named as the nodes are.
    if (pChild == pItem || (pChild && m_rows.IsLocalListing() && pChild->GetKind() == pItem->GetKind() &&
                            pChild->GetName() == pItem->GetName()))
      return CFTPFolderView::HandleOf(child);
  }
  return 0;
}

void CFTPFolderContentView::DeleteSelectedRows() {
  CFTPFolderView* pTree = Tree();
  if (!pTree || !m_bListed) return;
  explorer::CFTPDeleteBasket basket;
  for (const CFTPVI* pItem : SelectedItems())
    if (pItem->CanDelete()) basket.Add(pItem->GetKind(), RowPath(*pItem));
  pTree->DeleteBasket(basket);
}

void CFTPFolderContentView::ShowRowProperties(long nRow) {
  if (nRow < 0) nRow = GetFirstSelected();
  const CFTPVI* pItem = RowItem(nRow);
  CFTPFolderView* pTree = Tree();
  if (!pItem || !pTree || TheAppState().m_nCurrentOperation != OP_IDLE) return;
  wxWindow* pParent = wxGetTopLevelParent(this);
  if (const intptr_t hNode = GetRowNode(nRow)) {
    pTree->ShowProperties(pTree->NodeOfHandle(hNode));
  } else if (pItem->GetKind() == CFTPVI::LocalFile) {
    treedlg::ShowLocalFile(pParent, pItem->GetName(), m_listed.m_strPath);
  } else if (pItem->GetKind() == CFTPVI::RemoteFile) {
    treedlg::ShowRemoteFile(pParent, m_listed.m_strPath, *pItem);
  }
}

bool CFTPFolderContentView::RenameNodeRow(long nRow, const std::string& strNew) {
  CFTPFolderView* pTree = Tree();
  const wxTreeItemId node = pTree ? pTree->NodeOfHandle(GetRowNode(nRow)) : wxTreeItemId();
  // A row without its node (the tree changed meanwhile) keeps its name.
  if (!node.IsOk()) return true;
  if (!pTree->ValidateAndRename(node, strNew)) return false;
  pTree->ApplyRename(node, strNew);
  return true;
}
