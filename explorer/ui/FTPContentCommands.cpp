// The content list's Delete, Properties and the rename of rows that are
// tree nodes: the same flows as the folder tree's commands
// (FTPTreeCommands.cpp), for the rows of the listed node.
#include <wx/menu.h>

#include "app/ui/shared/FTPCommandIds.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPTreeDialogs.h"

// Gives the handle of the tree node that stands for a row, found by walking the children of the
// listed node, so the cost grows with their number. 0 means no node: no item, no tree, a kind
// without nodes, or no child that matches. Callers pass the 0 on to NodeOfHandle and test the
// result with IsOk.
intptr_t CFTPFolderContentView::GetRowNode(long nRow) const {
  const CFTPVI* pItem = RowItem(nRow);
  CFTPFolderView* pTree = m_pFolderView;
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
  CFTPFolderView* pTree = m_pFolderView;
  if (!pTree || !m_bListed) return;
  // The basket takes kinds and paths, so what is handed to the tree names the entries without
  // pointing at rows. Selected rows that refuse deletion are left out and the others still go.
  explorer::CFTPDeleteBasket basket;
  for (const CFTPVI* pItem : SelectedItems())
    if (pItem->CanDelete()) basket.Add(pItem->GetKind(), RowPath(*pItem));
  pTree->DeleteBasket(basket);
}

// A negative row stands for the first selected one. With nothing selected there is no item and
// nothing opens.
void CFTPFolderContentView::ShowRowProperties(long nRow) {
  if (nRow < 0) nRow = GetFirstSelected();
  const CFTPVI* pItem = RowItem(nRow);
  CFTPFolderView* pTree = m_pFolderView;
  if (!pItem || !pTree || !IsIdle()) return;
  wxWindow* pParent = wxGetTopLevelParent(this);
  // Rows with a node get the tree's own dialog. The kind tests below serve the two file kinds,
  // which need the listed path as well; a folder row whose node is not found opens nothing.
  if (const intptr_t hNode = GetRowNode(nRow)) {
    pTree->ShowProperties(pTree->NodeOfHandle(hNode));
  } else if (pItem->GetKind() == CFTPVI::LocalFile) {
    treedlg::ShowLocalFile(pParent, pItem->GetName(), m_listed.m_strPath);
  } else if (pItem->GetKind() == CFTPVI::RemoteFile) {
    treedlg::ShowRemoteFile(pParent, m_listed.m_strPath, *pItem);
  }
}

// False means that the new name was refused; true covers both a rename that was applied and a row
// that has no node.
bool CFTPFolderContentView::RenameNodeRow(long nRow, const std::string& strNew) {
  CFTPFolderView* pTree = m_pFolderView;
  const wxTreeItemId node = pTree ? pTree->NodeOfHandle(GetRowNode(nRow)) : wxTreeItemId();
  // A row without its node (the tree changed meanwhile) keeps its name.
  if (!node.IsOk()) return true;
  // The order matters: ApplyRename may run only after ValidateAndRename has accepted the name.
  if (!pTree->ValidateAndRename(node, strNew)) return false;
  pTree->ApplyRename(node, strNew);
  return true;
}

// ---------------------------------------------------------------- context menus

namespace {

namespace menu = explorer::treemenu;

struct CMenuEntry {
  int nID;  // 0: a separator
  const char* pszText;
};

// Menu 140, of a row.
const CMenuEntry kRowMenu[] = {
    {cmd::ID_VIEW_REMOTE_TEXT_ROW, "&View Remote Text"},
    {0, nullptr},
    {menu::ID_CONNECT_EXPLORE, "C&onnect/Explore"},
    {menu::ID_DISCONNECT, "D&isconnect"},
    {0, nullptr},
    {cmd::ID_EDIT_CUT, "Cu&t"},
    {cmd::ID_EDIT_COPY, "&Copy"},
    {menu::ID_PASTE, "&Paste"},
    {0, nullptr},
    {cmd::ID_DELETE, "&Delete"},
    {menu::ID_RENAME, "Rena&me"},
    {0, nullptr},
    {menu::ID_PROPERTIES, "P&roperties..."},
};

// Menu 141, of the empty area: its submenus, then Paste.
const CMenuEntry kViewMenu[] = {{cmd::ID_VIEW_LARGE_ICONS, "Lar&ge Icons"},
                                {cmd::ID_VIEW_SMALL_ICONS, "S&mall Icons"},
                                {cmd::ID_VIEW_LIST, "&List"},
                                {cmd::ID_VIEW_DETAILS, "&Details"}};
const CMenuEntry kSortMenu[] = {{cmd::ID_SORT_BY_NAME, "By &Name"},
                                {cmd::ID_SORT_BY_TIME, "By Modified &Time"},
                                {cmd::ID_SORT_BY_SIZE, "By &Size"}};
const CMenuEntry kNewMenu[] = {{cmd::ID_NEW_SITE_FOLDER, "FTP &Site Folder..."},
                               {cmd::ID_NEW_SITE, "FTP S&ite..."},
                               {cmd::ID_NEW_FILE_FOLDER, "File &Folder..."}};

// The commands of menu 141 that the main frame carries out.
bool IsFrameCommand(int nID) {
  // The tables that build the three submenus also decide the routing here, so an entry added to
  // one of them goes to the main frame without a change in RunContextCommand. The Paste of the
  // empty area stands in none of them and stays with this pane.
  for (const CMenuEntry& e : kViewMenu)
    if (e.nID == nID) return true;
  for (const CMenuEntry& e : kSortMenu)
    if (e.nID == nID) return true;
  for (const CMenuEntry& e : kNewMenu)
    if (e.nID == nID) return true;
  return false;
}

}  // namespace

void CFTPFolderContentView::ShowContextMenu(long nRow, const wxPoint& ptScreen) {
  CFTPFolderView* pTree = m_pFolderView;
  if (!pTree || !IsIdle()) return;
  const CFTPVI* pItem = RowItem(nRow);
  // -1 marks the empty area. GetRowNode then gives 0 and the node below is not valid, which
  // disables the node commands.
  m_nContextRow = pItem ? nRow : -1;
  const wxTreeItemId node = pTree->NodeOfHandle(GetRowNode(m_nContextRow));
  // There are two Paste commands: menu::ID_PASTE pastes into the row's node and is asked of the
  // tree, cmd::ID_EDIT_PASTE belongs to the pane.
  const auto isEnabled = [&](int nID) -> bool {
    switch (nID) {
      case cmd::ID_VIEW_REMOTE_TEXT_ROW: return pItem && pItem->GetKind() == CFTPVI::RemoteFile;
      case menu::ID_CONNECT_EXPLORE: return pItem && HasTreeNode(*pItem);
      case menu::ID_DISCONNECT: return node.IsOk() && pTree->IsNodeCommandEnabled(cmd::ID_DISCONNECT, node);
      case menu::ID_PASTE: return node.IsOk() && pTree->IsNodeCommandEnabled(cmd::ID_EDIT_PASTE, node);
      case menu::ID_RENAME: return pItem && pItem->CanRename();
      case menu::ID_PROPERTIES: return pItem != nullptr;
      case cmd::ID_EDIT_CUT:
      case cmd::ID_EDIT_COPY:
      case cmd::ID_DELETE: return IsPaneCommandEnabled(nID);
      case cmd::ID_EDIT_PASTE: return IsPaneCommandEnabled(nID);
      default: {
        // The frame's View, Sort and New commands, as its menus enable them.
        return m_frameServices.IsFrameCommandEnabled(nID);
      }
    }
  };
  // Keeps the id and enabled state of the entries in the order they are added, without the
  // separators.
  m_arrLastMenu.clear();
  const auto add = [&](wxMenu& target, const CMenuEntry& entry) {
    if (entry.nID == 0) {
      target.AppendSeparator();
      return;
    }
    target.Append(WxCommandId(entry.nID), wxString::FromUTF8(entry.pszText));
    const bool bEnabled = isEnabled(entry.nID);
    target.Enable(WxCommandId(entry.nID), bEnabled);
    m_arrLastMenu.emplace_back(entry.nID, bEnabled);
  };
  wxMenu popup;
  if (pItem) {
    for (const CMenuEntry& entry : kRowMenu) add(popup, entry);
  } else {
    // AppendSubMenu hands the submenu to the popup, which deletes it, so the bare new has no
    // matching delete.
    auto* pView = new wxMenu;
    for (const CMenuEntry& entry : kViewMenu) add(*pView, entry);
    popup.AppendSubMenu(pView, "&View");
    auto* pSort = new wxMenu;
    for (const CMenuEntry& entry : kSortMenu) add(*pSort, entry);
    popup.AppendSubMenu(pSort, "&Sort");
    auto* pNew = new wxMenu;
    for (const CMenuEntry& entry : kNewMenu) add(*pNew, entry);
    popup.AppendSubMenu(pNew, "Ne&w");
    popup.AppendSeparator();
    add(popup, {cmd::ID_EDIT_PASTE, "&Paste"});
  }
  // Marks the row that the menu belongs to, which need not be a selected one.
  if (pItem) m_pList->SetItemState(nRow, wxLIST_STATE_DROPHILITED, wxLIST_STATE_DROPHILITED);
  m_ptMenu = ptScreen;
  // CanListAgainNow reads this flag: a change of the watched folder waits until the menu is
  // closed, since a new listing would replace the rows under it.
  m_bMenuOpen = true;
  const int nChosen = m_pList->GetPopupMenuSelectionFromUser(popup, m_pList->ScreenToClient(ptScreen));
  m_bMenuOpen = false;
  // Events are handled while the menu is up, so the row may hold another item by now; the mark is
  // taken off only where it was put.
  if (pItem && RowItem(nRow) == pItem) m_pList->SetItemState(nRow, 0, wxLIST_STATE_DROPHILITED);
  if (nChosen == wxID_NONE) return;
  // WxCommandId translated the ids when the menu was built, so the choice is translated back
  // before it is compared with the program's ids.
  RunContextCommand(ProgramCommandId(nChosen), m_nContextRow);
}

// Frame commands are sorted out first because they need no row. The idle test is repeated here, as
// the state may have changed while the menu was open.
void CFTPFolderContentView::RunContextCommand(int nID, long nRow) {
  CFTPFolderView* pTree = m_pFolderView;
  if (!pTree || !IsIdle()) return;
  if (IsFrameCommand(nID)) {
    m_frameServices.RunFrameCommand(nID);
    return;
  }
  const CFTPVI* pItem = RowItem(nRow);
  switch (nID) {
    case cmd::ID_VIEW_REMOTE_TEXT_ROW: ViewRemoteText(nRow); break;
    case menu::ID_CONNECT_EXPLORE: OpenRow(nRow); break;
    // The menu's own id is exchanged for the tree's command id, and the node is looked up afresh
    // from the row.
    case menu::ID_DISCONNECT: pTree->RunNodeCommand(cmd::ID_DISCONNECT, pTree->NodeOfHandle(GetRowNode(nRow))); break;
    case menu::ID_PASTE: pTree->RunNodeCommand(cmd::ID_EDIT_PASTE, pTree->NodeOfHandle(GetRowNode(nRow))); break;
    case menu::ID_RENAME:
      if (pItem) BeginRename(nRow);
      break;
    case menu::ID_PROPERTIES: ShowRowProperties(nRow); break;
    case cmd::ID_EDIT_CUT:
    case cmd::ID_EDIT_COPY:
    case cmd::ID_EDIT_PASTE:
    case cmd::ID_DELETE:
      // Tested again at the time of running, not taken from the state the menu showed.
      if (IsPaneCommandEnabled(nID)) OnPaneCommand(nID);
      break;
    default: break;
  }
}
