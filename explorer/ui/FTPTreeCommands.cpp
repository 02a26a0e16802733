// The folder tree's commands: when each is enabled, the context menu and
// its keys, new site folders, sites and file folders, renaming nodes in
// place, deleting and properties. The rules without windows are in
// explorer/FTPTreeRules.cpp, the dialogs behind FTPTreeDialogs.h.
#include <wx/menu.h>

#include "actions/FTPManager.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"
#include "app/shared/FTPHelpers.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/FTPVIMerge.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "explorer/ui/FTPTreeDialogs.h"
#include "localfs/LFSFile.h"
#include "localfs/LFSSystem.h"
#include "localfs/ui/FTPLocalOperations.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"

using explorer::CFTPDeleteBasket;
using explorer::FormatMessage;
namespace menu = explorer::treemenu;

namespace {

// The item path in the failure texts: the program's name for the top node.
std::string ShownPath(const std::string& strPath) {
  return strPath.empty() ? std::string(CFTPProfile::kAppTitle) : strPath;
}

// The context menu in the order of its resource; 0 is a separator.
struct CMenuEntry {
  int nID;
  const char* pszText;
};
// These ids belong to the popup alone; ContextToMainCommand translates them before an enabling
// rule or a command sees them.
const CMenuEntry kContextMenu[] = {
    {menu::ID_CONNECT_EXPLORE, "C&onnect/Explore"},
    {menu::ID_DISCONNECT, "D&isconnect"},
    {0, nullptr},
    {menu::ID_CUT, "Cu&t"},
    {menu::ID_COPY, "&Copy"},
    {menu::ID_PASTE, "&Paste"},
    {0, nullptr},
    {menu::ID_DELETE, "&Delete"},
    {menu::ID_RENAME, "Rena&me"},
    {0, nullptr},
    {menu::ID_PROPERTIES, "P&roperties..."},
};
const CMenuEntry kNewSubmenu[] = {
    {menu::ID_NEW_SITE_FOLDER, "FTP &Site Folder..."},
    {menu::ID_NEW_SITE, "FTP S&ite..."},
    {menu::ID_NEW_FILE_FOLDER, "File &Folder..."},
};

}  // namespace

// ---------------------------------------------------------------- enabling

explorer::CTreeCommandFacts CFTPFolderView::FactsOf(const wxTreeItemId& id) {
  explorer::CTreeCommandFacts facts;
  facts.bIdle = IsIdle();
  facts.bInitialized = m_bInitialized;
  const CFTPVI* pItem = GetItem(id);
  if (!pItem) return facts;
  facts.bHasNode = true;
  facts.bSelected = m_pTree->GetSelection() == id;
  facts.nKind = pItem->GetKind();
  facts.bLocalContainer = pItem->IsLocalContainer();
  facts.bExplored = pItem->IsExplored();
  facts.bConnected = pItem->GetKind() == CFTPVI::Site && pItem->IsConnected() && GetSiteHandle(id);
  facts.bEditClipboardFilled = !TheEditClipboard().IsEmpty();
  return facts;
}

// The context menu and RunNodeCommand both ask here, so an entry shown as disabled is also one
// that would be refused.
bool CFTPFolderView::IsNodeCommandEnabled(int nID, const wxTreeItemId& node) {
  // The placeholder child stands for nothing the user could act on.
  const CFTPVI* pItem = GetItem(node);
  if (pItem && pItem->GetName() == CFTPVI::PLACEHOLDER_NAME) return false;
  return explorer::IsTreeCommandEnabled(nID, FactsOf(node));
}

void CFTPFolderView::RunNodeCommand(int nID, const wxTreeItemId& node) {
  // Asked again even after a menu choice, because the state may have changed between building the
  // menu and choosing from it.
  if (!IsNodeCommandEnabled(nID, node)) return;
  switch (nID) {
    case cmd::ID_CONNECT_EXPLORE: ConnectOrExplore(node); break;
    case cmd::ID_DISCONNECT: Disconnect(node, true); break;
    case cmd::ID_NEW_SITE_FOLDER: NewSiteFolder(node); break;
    case cmd::ID_NEW_SITE: NewSite(node); break;
    case cmd::ID_NEW_FILE_FOLDER: NewFileFolder(node); break;
    case cmd::ID_EDIT_CUT:
    case cmd::ID_EDIT_COPY:
    case cmd::ID_EDIT_PASTE: ClipboardCommandOnNode(nID, node); break;
    case cmd::ID_DELETE: DeleteItem(node); break;
    case cmd::ID_RENAME: RenameNode(node); break;
    case cmd::ID_PROPERTIES: ShowProperties(node); break;
    default: break;
  }
}

// Cut, Copy and Paste of a node: the explorer's paster (FTPPaste.cpp).
void CFTPFolderView::ClipboardCommandOnNode(int nID, const wxTreeItemId& node) {
  CFTPPaster paster(*this, m_pContent);
  if (nID == cmd::ID_EDIT_CUT) paster.TreeCut(node);
  else if (nID == cmd::ID_EDIT_COPY) paster.TreeCopy(node);
  else if (nID == cmd::ID_EDIT_PASTE) paster.TreePaste(node);
}

// ---------------------------------------------------------------- context menu and keys

void CFTPFolderView::ShowContextMenu(const wxTreeItemId& node, const wxPoint& ptClient) {
  if (!GetItem(node) || !IsIdle()) return;
  m_contextNode = node;
  m_arrLastMenu.clear();
  wxMenu popup;
  // Adds one entry with its state as it is at this moment, and records id and state in
  // m_arrLastMenu. Separators are not recorded.
  const auto add = [&](wxMenu& target, const CMenuEntry& entry) {
    if (entry.nID == 0) {
      target.AppendSeparator();
      return;
    }
    target.Append(WxCommandId(entry.nID), wxString::FromUTF8(entry.pszText));
    const bool bEnabled = IsNodeCommandEnabled(explorer::ContextToMainCommand(entry.nID), node);
    target.Enable(WxCommandId(entry.nID), bEnabled);
    m_arrLastMenu.emplace_back(entry.nID, bEnabled);
  };
  add(popup, kContextMenu[0]);
  add(popup, kContextMenu[1]);
  popup.AppendSeparator();
  auto* pNew = new wxMenu;
  for (const CMenuEntry& entry : kNewSubmenu) add(*pNew, entry);
  popup.AppendSubMenu(pNew, "Ne&w");
  // Starts at index 2, which is a separator, so the submenu stands between two lines: Connect,
  // Disconnect, line, New, line, Cut and so on.
  for (size_t i = 2; i < sizeof kContextMenu / sizeof kContextMenu[0]; ++i) add(popup, kContextMenu[i]);

  // The highlight marks the node the menu acts on, which need not be the selected one: a right
  // press does not change the selection here.
  m_pTree->SetItemDropHighlight(node, true);
  m_bMenuOpen = true;
  // This call handles events until the menu closes, so the tree can change inside it. m_bMenuOpen
  // is true for just that time.
  const int nChosen = m_pTree->GetPopupMenuSelectionFromUser(popup, ptClient);
  m_bMenuOpen = false;
  // The highlight is removed only if the handle still leads to a node; a node deleted meanwhile
  // must not be touched.
  if (NodeOfHandle(HandleOf(node)).IsOk()) m_pTree->SetItemDropHighlight(node, false);
  if (nChosen == wxID_NONE) return;
  // The choice comes back as a wxWidgets id and is translated twice, first to the popup's id and
  // then to the main command. A result of 0 runs nothing.
  const int nMain = explorer::ContextToMainCommand(ProgramCommandId(nChosen));
  // The node may have gone while the menu was open (a session that ended).
  if (nMain != 0 && NodeOfHandle(HandleOf(m_contextNode)).IsOk()) RunNodeCommand(nMain, m_contextNode);
}

void CFTPFolderView::OnRightDown(wxMouseEvent& event) {
  // While a name is edited the press is the editor's.
  if (State().m_busy.GetCurrent() == OP_EDIT_LABEL) {
    event.Skip();
    return;
  }
  if (!IsIdle()) return;
  int nFlags = 0;
  const wxTreeItemId hit = m_pTree->HitTest(event.GetPosition(), nFlags);
  if (!hit.IsOk() ||
      !(nFlags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMSTATEICON)))
    return;
  ShowContextMenu(hit, event.GetPosition());
}

void CFTPFolderView::OnTreeKeyDown(wxKeyEvent& event) {
  const int nKey = event.GetKeyCode();
  // The modifiers must be exactly Shift, so Ctrl+Shift+F10 is passed on like any other key.
  const bool bMenuKey = nKey == WXK_MENU || (nKey == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
  const wxTreeItemId sel = m_pTree->GetSelection();
  if (!bMenuKey || !sel.IsOk()) {
    event.Skip();
    return;
  }
  wxRect rc;
  // Scrolled into view first, because GetBoundingRect fails for an item that is not visible. The
  // menu opens at the middle of the label: x 40 and width 60 give 70. Without a rectangle it opens
  // at 0, 0.
  m_pTree->EnsureVisible(sel);
  if (!m_pTree->GetBoundingRect(sel, rc, true)) rc = wxRect();
  ShowContextMenu(sel, wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
}

// ---------------------------------------------------------------- new items

void CFTPFolderView::InsertSiteTreeNode(const wxTreeItemId& parent, uint16_t nKind, const std::string& strLabel,
                                        int64_t nCreated) {
  // Mirrors an entry the profile has already accepted. The parent is sorted after the insertion so
  // that the new node finds its place, and the list is read again only if it shows that parent.
  const wxTreeItemId id = InsertNode(parent, std::make_unique<CFTPVI>(nKind, strLabel, nCreated, 0));
  if (nKind == CFTPVI::Site) ++m_nSiteNodes;
  UpdateChildIndicator(id);
  SortChildren(parent);
  if (m_pTree->GetSelection() == parent) ListSelected();
}

void CFTPFolderView::NewSiteFolder(const wxTreeItemId& node) {
  if (!IsNodeCommandEnabled(cmd::ID_NEW_SITE_FOLDER, node)) return;
  // Declared outside the loop so that a Retry hands the dialog the texts of the last round.
  std::string strLabel, strComments;
  for (;;) {
    if (!treedlg::AskNewSiteFolder(wxGetTopLevelParent(this), strLabel, strComments)) return;
    // The target is looked up after the dialog closes, and again in each round, rather than kept
    // across a modal dialog.
    const std::string strPath = GetItemPath(node);
    CFTPSiteFolder* pTarget = m_profile.FindFolder(strPath);
    if (!pTarget) {
      plat::MessageBox(explorer::kTargetFolderMissing);
      return;
    }
    auto pFolder = std::make_unique<CFTPSiteFolder>(strLabel, strComments);
    // Read before the move below, after which pFolder can no longer be relied on; the tree node
    // needs the same creation time.
    const int64_t nCreated = pFolder->m_timeCreated;
    if (pTarget->AddFolder(std::move(pFolder))) {
      InsertSiteTreeNode(node, CFTPVI::SiteFolder, strLabel, nCreated);
      return;
    }
    if (plat::MessageBox(FormatMessage(explorer::kSiteFolderTaken, {strLabel, ShownPath(strPath)}),
                         plat::MB_RETRYCANCEL | plat::MB_ICONWARNING) != plat::IDRETRY)
      return;
  }
}

// Goes through the same rounds as NewSiteFolder: ask, look up the target, add, and on a taken name
// offer a Retry. A dialog that ends without a site counts as cancelled.
void CFTPFolderView::NewSite(const wxTreeItemId& node) {
  if (!IsNodeCommandEnabled(cmd::ID_NEW_SITE, node)) return;
  std::unique_ptr<CFTPSite> pSite;
  for (;;) {
    if (!treedlg::AskNewSite(wxGetTopLevelParent(this), pSite) || !pSite) return;
    const std::string strPath = GetItemPath(node);
    CFTPSiteFolder* pTarget = m_profile.FindFolder(strPath);
    if (!pTarget) {
      plat::MessageBox(explorer::kTargetFolderMissing);
      return;
    }
    const std::string strLabel = pSite->GetLabel();
    const int64_t nCreated = pSite->m_timeCreated;
    // The values stay for a Retry: the profile takes a copy.
    if (pTarget->AddSite(std::make_unique<CFTPSite>(*pSite))) {
      InsertSiteTreeNode(node, CFTPVI::Site, strLabel, nCreated);
      return;
    }
    if (plat::MessageBox(FormatMessage(explorer::kSiteTaken, {strLabel, ShownPath(strPath)}),
                         plat::MB_RETRYCANCEL | plat::MB_ICONWARNING) != plat::IDRETRY)
      return;
  }
}

void CFTPFolderView::NewFileFolder(const wxTreeItemId& node) {
  if (!IsNodeCommandEnabled(cmd::ID_NEW_FILE_FOLDER, node)) return;
  CFTPVI* pItem = GetItem(node);
  if (pItem->IsLocalContainer()) {
    std::string strName;
    std::string strLocation = GetItemPath(node);
    if (!treedlg::CreateLocalFolder(wxGetTopLevelParent(this), strLocation, strName)) return;
    ExploreLocalFolder(node);
    UpdateNodeLook(node);
    return;
  }
  CFTPSiteHandle hSite;
  std::string strRemote;
  if (!GetRemotePath(node, hSite, strRemote)) {
    plat::MessageBox(explorer::kTargetDisconnected);
    return;
  }
  std::string strName;
  const intptr_t hNode = HandleOf(node);
  const auto fnIsNameFree = [this, hNode](const std::string& strTyped) {
    return IsNameFreeInFolder(NodeOfHandle(hNode), strTyped);
  };
  if (!treedlg::AskNewRemoteFolder(wxGetTopLevelParent(this), GetItemPath(node), *pItem, fnIsNameFree, strName))
    return;
  // The site may have gone while the dialog was open.
  if (!NodeOfHandle(hNode).IsOk() || !GetRemotePath(node, hSite, strRemote)) return;
  CFTPManager* pManager = Manager();
  if (!pManager || !IsIdle()) return;
  const CFTPFile folder(explorer::JoinPath(strRemote, strName), hSite, false);
  WithWaitCursor([&] { return pManager->CreateFolder(&folder, MakeCallerData(OP_CREATE_FOLDER)); });
}

// ---------------------------------------------------------------- rename

bool CFTPFolderView::IsNameFreeInFolder(const wxTreeItemId& folder, const std::string& strName) const {
  // Child nodes are compared first, by exact name. A site or remote folder also asks its item,
  // because its files have no nodes in the tree.
  for (const wxTreeItemId& child : GetChildNodes(folder))
    if (const CFTPVI* pChild = GetItem(child); pChild && pChild->GetName() == strName) return false;
  const CFTPVI* pItem = GetItem(folder);
  if (pItem && (pItem->GetKind() == CFTPVI::Site || pItem->GetKind() == CFTPVI::RemoteFolder))
    return pItem->IsNameFree(strName);
  return true;
}

bool CFTPFolderView::RenameNode(const wxTreeItemId& node) {
  const CFTPVI* pItem = GetItem(node);
  if (!pItem || !IsIdle() || !pItem->CanRename()) return false;
  m_pTree->EnsureVisible(node);
  m_pTree->EditLabel(node);
  return State().m_busy.GetCurrent() == OP_EDIT_LABEL;
}

void CFTPFolderView::OnBeginLabelEdit(wxTreeEvent& event) {
  const CFTPVI* pItem = GetItem(event.GetItem());
  if (!pItem || !IsIdle() || !pItem->CanRename() || pItem->GetName() == CFTPVI::PLACEHOLDER_NAME) {
    event.Veto();
    return;
  }
  State().m_busy.SetProgramState(OP_EDIT_LABEL);
}

void CFTPFolderView::OnEndLabelEdit(wxTreeEvent& event) {
  // The label always comes from the view item: the control keeps nothing.
  event.Veto();
  State().m_busy.EndProgramState(OP_EDIT_LABEL);
  const wxTreeItemId node = event.GetItem();
  if (event.IsEditCancelled() || !GetItem(node)) return;
  std::string strNew = event.GetLabel().utf8_string();
  TrimSpaces(strNew);
  if (ValidateAndRename(node, strNew)) {
    ApplyRename(node, strNew);
    return;
  }
  // A refused name: the editor opens again on the node, with the text.
  const intptr_t hNode = HandleOf(node);
  const wxString strTyped = event.GetLabel();
  CallAfter([this, hNode, strTyped] {
    const wxTreeItemId again = NodeOfHandle(hNode);
    if (!again.IsOk() || !RenameNode(again)) return;
    if (wxTextCtrl* pEdit = m_pTree->GetEditControl()) {
      pEdit->SetValue(strTyped);
      pEdit->SelectAll();
    }
  });
}

bool CFTPFolderView::ValidateAndRename(const wxTreeItemId& node, const std::string& strNew) {
  CFTPVI* pItem = GetItem(node);
  if (!pItem || node == m_root) return false;
  const wxTreeItemId parent = m_pTree->GetItemParent(node);
  std::string strMessage;
  // Only Proceed goes on to the actual rename; each other result returns from here. CheckNewName
  // supplies the message, and an empty one is not shown.
  switch (explorer::CheckNewName(pItem->GetKind(), pItem->GetName(), strNew, IsNameFreeInFolder(parent, strNew),
                                 &strMessage)) {
    case explorer::ERenameCheck::Unchanged: return true;
    case explorer::ERenameCheck::Empty:
    case explorer::ERenameCheck::Taken:
    case explorer::ERenameCheck::BadName:
      if (!strMessage.empty()) plat::MessageBox(strMessage);
      return false;
    case explorer::ERenameCheck::Proceed: break;
  }
  // The profile finds its entry by the old label. The item itself gets the new name later, in
  // ApplyRename.
  const std::string strOld = pItem->GetName();
  switch (pItem->GetKind()) {
    case CFTPVI::SiteFolder:
    case CFTPVI::Site: {
      CFTPSiteFolder* pParent = m_profile.FindFolder(GetItemPath(parent));
      if (!pParent) return true;
      return pItem->GetKind() == CFTPVI::SiteFolder ? pParent->RenameFolder(strOld, strNew)
                                                    : pParent->RenameSite(strOld, strNew);
    }
    case CFTPVI::LocalFolder: return RenameLocalFolder(node, strNew);
    case CFTPVI::RemoteFolder: return RenameRemoteFolder(node, strNew);
    default: return true;
  }
}

bool CFTPFolderView::RenameLocalFolder(const wxTreeItemId& node, const std::string& strNew) {
  const std::string strFrom = GetItemPath(node);
  std::string strParent = GetParentPath(node);
  // The folder stays in its parent: with the parent path "/home/a" and the new name "docs", strTo
  // is "/home/a/docs".
  const std::string strTo = strParent + "/" + strNew;
  // A folder that came to the disk after the tree read it is not replaced
  // (the system would put an empty one aside without a word).
  if (lfs::EntryExists(strTo)) {
    plat::MessageBox(FormatMessage(explorer::kNameTaken, {strNew}));
    return false;
  }
  if (!lfs::RenamePath(strFrom, strTo)) {
    plat::MessageBox(FormatMessage(explorer::kLocalRenameFailed, {strFrom, strTo}));
    return false;
  }
  return true;
}

bool CFTPFolderView::RenameRemoteFolder(const wxTreeItemId& node, const std::string& strNew) {
  CFTPVI* pItem = GetItem(node);
  CFTPManager* pManager = Manager();
  CFTPSiteHandle hSite;
  std::string strRemote;
  if (!pItem || !pManager || !GetRemotePath(node, hSite, strRemote)) return true;
  const CFTPFile folder(strRemote, hSite, false);
  // The node keeps its old name until the session reports the rename
  // (WM_REMOTE_RENAMED).
  auto pData = std::make_shared<const CFTPActionCallerDataRen>(pItem->GetName(), strNew,
                                                               HandleOf(m_pTree->GetItemParent(node)));
  WithWaitCursor([&] { return pManager->Rename(&folder, strNew, std::move(pData)); });
  return true;
}

void CFTPFolderView::ApplyRename(const wxTreeItemId& node, const std::string& strNew) {
  CFTPVI* pItem = GetItem(node);
  if (!pItem || CFTPVI::IsRemoteKind(pItem->GetKind())) return;
  // Copied before SetName, since RenameRow below finds the row by its old name.
  const std::string strOld = pItem->GetName();
  if (strOld == strNew) return;
  pItem->SetName(strNew);
  const wxTreeItemId parent = m_pTree->GetItemParent(node);
  SortChildren(parent);
  UpdateNodeLook(node);
  const wxTreeItemId sel = m_pTree->GetSelection();
  bool bSelectionInside = false;
  // Climbs from the selection to the top and stops at the renamed node. With c selected in a/b/c
  // and b renamed, c does not match, then b does, so the shown path has changed.
  for (wxTreeItemId cur = sel; cur.IsOk() && !bSelectionInside; cur = m_pTree->GetItemParent(cur))
    bSelectionInside = cur == node;
  if (bSelectionInside) {
    SetCaption();
    // The list shows a folder whose path has just changed: it is read
    // again under the new path, or later operations on its rows would
    // name the old one.
    if (pItem->IsLocalContainer()) ListSelected();
  }
  // With the parent selected, the renamed node is a row in the list. A local folder's row is found
  // by name, the others by their item.
  if (m_pContent && sel == parent) {
    if (pItem->GetKind() == CFTPVI::LocalFolder) m_pContent->RenameRow(strOld, strNew);
    else m_pContent->UpdateRowOfItem(pItem);
  }
}

// ---------------------------------------------------------------- delete

void CFTPFolderView::DeleteItem(const wxTreeItemId& node) {
  const CFTPVI* pItem = GetItem(node);
  if (!pItem || !IsIdle() || !pItem->CanDelete()) return;
  // A single node also goes through a basket, so it gets the same confirmation and dispatch as
  // several items.
  CFTPDeleteBasket basket;
  basket.Add(pItem->GetKind(), GetItemPath(node));
  DeleteBasket(basket);
}

void CFTPFolderView::DeleteBasket(const CFTPDeleteBasket& basket) {
  const CFTPDeleteBasket::EGroup group = basket.GetGroup();
  // Each group is deleted in its own way, so a mixed basket is refused as a whole, before any
  // question is asked.
  if (group == CFTPDeleteBasket::EGroup::Empty || group == CFTPDeleteBasket::EGroup::Mixed || !IsIdle()) return;
  if (m_profile.m_bConfirmDelete) {
    std::string strText;
    basket.Describe(strText);
    if (!ConfirmDelete(wxGetTopLevelParent(this), strText)) return;
  }
  switch (group) {
    case CFTPDeleteBasket::EGroup::Local: DeleteLocalItems(basket); break;
    case CFTPDeleteBasket::EGroup::Remote: DeleteRemoteItems(basket); break;
    case CFTPDeleteBasket::EGroup::Sites: DeleteSiteItems(basket); break;
    default: break;
  }
}

void CFTPFolderView::DeleteLocalItems(const CFTPDeleteBasket& basket) {
  CLFSFileArray items;
  for (const std::string& strPath : basket.LocalFiles()) items.Add(std::make_unique<CLFSFile>(true, strPath));
  for (const std::string& strPath : basket.LocalFolders()) items.Add(std::make_unique<CLFSFile>(false, strPath));
  // The "Deleting..." dialog, modal, over the worker that deletes them.
  CFTPAppState& state = State();
  RunLocalDelete(state, wxGetTopLevelParent(this), std::move(items));
  state.PostRedrawNode(0);
  state.PostRefreshContent();
}

void CFTPFolderView::DeleteRemoteItems(const CFTPDeleteBasket& basket) {
  std::vector<std::unique_ptr<CFTPFile>> arrItems;
  const auto collect = [&](const std::vector<std::string>& arrPaths, bool bFile) {
    for (const std::string& strPath : arrPaths) {
      // The item through its parent node: its site and the parent's remote
      // path. One that cannot be found ends the walk.
      CFTPSiteHandle hSite;
      std::string strParent;
      if (!GetRemotePath(FindParentNodeOfPath(strPath), hSite, strParent)) return false;
      arrItems.push_back(
          std::make_unique<CFTPFile>(explorer::JoinPath(strParent, explorer::LastSegment(strPath)), hSite, bFile));
    }
    return true;
  };
  if (collect(basket.RemoteFiles(), true)) collect(basket.RemoteFolders(), false);
  CFTPManager* pManager = Manager();
  if (arrItems.empty() || !pManager) return;
  std::vector<const CFTPFile*> arrPointers;
  for (const auto& pFile : arrItems) arrPointers.push_back(pFile.get());
  WithWaitCursor([&] { return pManager->Delete(arrPointers, MakeCallerData(OP_DELETE)); });
}

void CFTPFolderView::DeleteSiteItems(const CFTPDeleteBasket& basket) {
  const auto remove = [&](const std::vector<std::string>& arrPaths, bool bFolder) {
    for (const std::string& strPath : arrPaths) {
      const wxTreeItemId node = FindNodeByPath(strPath);
      const CFTPVI* pItem = GetItem(node);
      // The parent is asked for only when the node exists and is not the top node, which has no
      // parent folder to be removed from.
      const wxTreeItemId parent = node.IsOk() && node != m_root ? m_pTree->GetItemParent(node) : wxTreeItemId();
      CFTPSiteFolder* pParent = parent.IsOk() ? m_profile.FindFolder(GetItemPath(parent)) : nullptr;
      if (!pItem || !pParent) {
        plat::MessageBox(bFolder ? explorer::kDeletingFolderMissing : explorer::kDeletingSiteMissing);
        return false;
      }
      // The label is copied and the parent found before DeleteNode, because the view item goes
      // with its node and the profile still needs the name.
      const std::string strLabel = pItem->GetName();
      DeleteNode(node);
      if (!(bFolder ? pParent->RemoveFolder(strLabel) : pParent->RemoveSite(strLabel))) return false;
    }
    return true;
  };
  // Folders go first, and sites follow only if each folder was removed; the first failure ends the
  // whole delete.
  if (remove(basket.SiteFolders(), true)) remove(basket.Sites(), false);
}

// ---------------------------------------------------------------- properties

void CFTPFolderView::ShowProperties(const wxTreeItemId& node) {
  CFTPVI* pItem = GetItem(node);
  if (!pItem || !IsIdle()) return;
  wxWindow* pParent = wxGetTopLevelParent(this);
  if (pItem->IsLocalDrive()) {
    ExploreNode(node, false);
    auto* pDrive = static_cast<CFTPVILocalDrive*>(pItem);
    std::string strLabel;
    if (treedlg::ShowLocalDrive(pParent, *pDrive, strLabel) && strLabel != pDrive->GetVolumeLabel()) {
      pDrive->SetVolumeLabel(strLabel);
      UpdateNodeLook(node);
      if (m_pContent && m_pTree->GetSelection() == m_root) m_pContent->UpdateRowOfItem(pItem);
    }
    return;
  }
  switch (pItem->GetKind()) {
    case CFTPVI::Root: m_frameServices.RunFrameCommand(cmd::ID_APP_ABOUT); break;
    case CFTPVI::SiteFolder:
      if (CFTPSiteFolder* pFolder = m_profile.FindFolder(GetItemPath(node))) treedlg::EditSiteFolder(pParent, *pFolder);
      break;
    case CFTPVI::Site:
      if (CFTPSite* pSite = m_profile.FindSite(GetItemPath(node))) treedlg::EditSite(pParent, *pSite);
      break;
    case CFTPVI::LocalFolder: {
      const std::string strLocation = GetParentPath(node);
      if (!pItem->GetName().empty() && !strLocation.empty())
        treedlg::ShowLocalFolder(pParent, pItem->GetName(), strLocation);
      break;
    }
    case CFTPVI::RemoteFolder: treedlg::ShowRemoteFolder(pParent, GetParentPath(node), *pItem); break;
    default: plat::MessageBox(explorer::kPropertiesText); break;
  }
}
