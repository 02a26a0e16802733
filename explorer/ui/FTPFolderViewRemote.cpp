// The folder tree's remote side: connecting sites and exploring remote
// folders through the manager, the results that the secretary hands back,
// disconnecting, and the notifications that sessions and local file
// operations post to the tree.
#include <wx/app.h>

#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"
#include "explorer/FTPVI.h"
#include "explorer/FTPVIMerge.h"
#include "explorer/FTPVISort.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"
#include "profile/ui/FTPSiteDlg.h"
#include "resources/ui/FTPImages.h"

namespace {

// The listing of a finished action, taken from it (no copy: a listing of
// 100,000 files is some 10 MB) so that the window thread can use it after
// the action is gone. Null when the action has none or lost its folder.
std::shared_ptr<CFTPFolderContent> TakeContent(CFTPAction& action) {
  std::shared_ptr<CFTPFolderContent> pContent = action.TakeFolderContent();
  if (!pContent || !pContent->m_pFolder) return nullptr;
  return pContent;
}

// A merged listing is not needed any more: its memory (allocated by the
// session thread) goes back to the system.
void ReleaseListing(std::shared_ptr<CFTPFolderContent>& pContent) {
  // A failed connect arrives here with no listing, and then there is no memory to give back.
  if (!pContent) return;
  pContent.reset();
  plat::ReturnFreedMemory();
}

// Fills in the first "%s" only and never treats the value as a format, so a percent sign in a site
// label stays as it is. With "Archive" the disconnect question ends in "from Archive ?"; a text
// without "%s" comes back unchanged.
std::string Replace(const char* pszFormat, const std::string& strValue) {
  const std::string str = pszFormat;
  const size_t n = str.find("%s");
  if (n == std::string::npos) return str;
  return str.substr(0, n) + strValue + str.substr(n + 2);
}

}  // namespace

CFTPSiteHandle CFTPFolderView::GetSiteHandle(const wxTreeItemId& site) const {
  const auto it = m_mapSiteOfItem.find(GetItem(site));
  return it == m_mapSiteOfItem.end() ? CFTPSiteHandle() : it->second;
}

int CFTPFolderView::NodeOverlay(const wxTreeItemId& id, const CFTPVI& item) const {
  if (item.GetOverlay() != CFTPVI::OVERLAY_NONE || item.GetKind() != CFTPVI::Site || !item.IsConnected())
    return item.GetOverlay();
  const CFTPSiteHandle hSite = GetSiteHandle(id);
  CFTPManager* pManager = Manager();
  return hSite && pManager && pManager->IsEncrypted(hSite) ? res::ui::kOverlaySecure : CFTPVI::OVERLAY_NONE;
}

wxTreeItemId CFTPFolderView::GetSiteNode(CFTPSiteHandle hSite) const {
  const auto it = m_mapItemOfSite.find(hSite);
  return it == m_mapItemOfSite.end() ? wxTreeItemId() : NodeOfHandle(it->second);
}

bool CFTPFolderView::GetRemotePath(const wxTreeItemId& id, CFTPSiteHandle& hSite,
                                   std::string& strRemote) const {
  const wxTreeItemId site = FindSiteNode(id);
  const CFTPVI* pSiteItem = GetItem(site);
  hSite = GetSiteHandle(site);
  if (!hSite || !pSiteItem || !pSiteItem->IsConnected()) return false;
  return explorer::RemotePathBelowSite(GetItemPath(id), GetItemPath(site), strRemote);
}

// The cursor waits from before the request goes out: its session may
// finish it, and end the wait, before the manager's call returns to the
// tree.
uint32_t CFTPFolderView::WithWaitCursor(const std::function<uint32_t()>& fnIssue) {
  plat::Ui().BeginWaitCursor();
  const uint32_t nID = fnIssue();
  if (nID == 0) plat::Ui().EndWaitCursor();
  return nID;
}

void CFTPFolderView::ConnectOrExplore(wxTreeItemId id) {
  if (!id.IsOk()) id = m_pTree->GetSelection();
  CFTPVI* pItem = GetItem(id);
  if (!pItem || IsBusy()) return;
  // The node must be selected first, because BringSelectionIntoEffect below works on the selection
  // and not on this id.
  if (m_pTree->GetSelection() != id) m_pTree->SelectItem(id);
  if (m_profile.m_bAutoExplore) {
    // The selection explores it; without waiting when it is selected already.
    BringSelectionIntoEffect();
    return;
  }
  // Without automatic exploring only a remote node that has not been read is acted on; for a local
  // node this does no more than select it. The node is not opened, since the expand flag is false.
  if (IsRemoteNodeKind(pItem->GetKind()) && !pItem->IsExplored()) ExploreNode(id, false);
}

bool CFTPFolderView::ConnectSite(const wxTreeItemId& id, bool bExpand) {
  CFTPVI* pItem = GetItem(id);
  CFTPManager* pManager = Manager();
  CFTPSite* pSite = m_profile.FindSite(GetItemPath(id));
  if (!pItem || !pManager || !pSite) return false;
  const bool bUseFirewall = m_profile.m_bEnableFirewall && !pSite->m_bInsideFirewall;
  std::string strProxyAddress, strProxyUser, strProxyPassword;
  uint32_t nProxyPort = 21;
  uint16_t nFirewallType = m_profile.m_nFirewallType;
  if (bUseFirewall &&
      !m_profile.GetProxyLogin(strProxyAddress, nProxyPort, strProxyUser, strProxyPassword, nFirewallType))
    return false;
  std::string strUser = pSite->GetUserID();
  std::string strPassword = pSite->GetPassword(m_profile.m_strEmail);
  if (strUser.empty() || strPassword.empty()) {
    // Asked for this connect only; the site keeps what it holds.
    CFTPSiteDlg dlg(this, CFTPSiteDlg::MODE_LOGIN, pSite, m_profile.m_strEmail);
    if (dlg.DoModal() != plat::IDOK) return false;
    strUser = dlg.m_strUserID;
    strPassword = dlg.m_strPassword;
    if (strUser.empty() || strPassword.empty()) return false;
  }
  auto pData = std::make_shared<const CFTPActionCallerDataConnect>(HandleOf(id), bExpand);
  CFTPSiteHandle hSite;
  const uint16_t nOverlayBefore = pItem->GetOverlay();
  pItem->SetOverlay(CFTPVI::OVERLAY_CONNECTING);
  UpdateNodeLook(id);
  const uint32_t nID = WithWaitCursor([&] {
    return pManager->Connect(pSite->GetHostAddress(), strUser, strPassword, pSite->m_strLoginFolder, pSite->m_nPort,
                             std::move(pData), &hSite, bUseFirewall, nFirewallType, strProxyAddress, nProxyPort,
                             strProxyUser, strProxyPassword);
  });
  // A refused request leaves nothing behind: no site, no overlay.
  if (nID == 0 || !hSite) {
    pItem->SetOverlay(nOverlayBefore);
    UpdateNodeLook(id);
    return false;
  }
  m_mapSiteOfItem[pItem] = hSite;
  m_mapItemOfSite[hSite] = HandleOf(id);
  return true;
}

bool CFTPFolderView::ExploreRemoteFolder(const wxTreeItemId& id, bool bExpand) {
  CFTPVI* pItem = GetItem(id);
  CFTPManager* pManager = Manager();
  CFTPSiteHandle hSite;
  std::string strRemote;
  if (!pItem || !pManager || !GetRemotePath(id, hSite, strRemote)) return false;
  CFTPFile folder(strRemote, hSite, false);
  // A link's explore that fails (a link to a file) says nothing: the
  // target is downloaded instead when the request ends.
  folder.m_strLinkTarget = pItem->GetLinkTarget();
  m_appServices.SetPendingView(pItem->GetLinkTarget(), hSite);
  auto pData = std::make_shared<const CFTPActionCallerDataDir>(HandleOf(id), bExpand);
  const uint16_t nOverlayBefore = pItem->GetOverlay();
  pItem->SetOverlay(CFTPVI::OVERLAY_EXPLORING);
  UpdateNodeLook(id);
  if (WithWaitCursor([&] { return pManager->Explore(&folder, std::move(pData)); }) == 0) {
    pItem->SetOverlay(nOverlayBefore);
    UpdateNodeLook(id);
    return false;
  }
  return true;
}

void CFTPFolderView::RefreshSelectedRemote() {
  const wxTreeItemId sel = m_pTree->GetSelection();
  CFTPVI* pItem = GetItem(sel);
  if (!pItem || IsBusy() || !IsRemoteNodeKind(pItem->GetKind())) return;
  // A site that has not been explored has no listing to refresh and must be connected first. An
  // explored site or a remote folder is listed again over its session.
  if (pItem->GetKind() == CFTPVI::Site && !pItem->IsExplored()) ConnectSite(sel, true);
  else ExploreRemoteFolder(sel, true);
}

// ---------------------------------------------------------------- results

void CFTPFolderView::OnConnectDone(CFTPAction* pAction) {
  const auto* pData = pAction ? pAction->CallerData<CFTPActionCallerDataDir>() : nullptr;
  if (!pData) return;
  auto* pConnect = dynamic_cast<CFTPActionConnect*>(pAction);
  const CFTPSiteHandle hSite = pConnect ? pConnect->m_hSite : CFTPSiteHandle();
  const bool bOk = pAction->Succeeded() && pAction->GetFolderContent() != nullptr;
  std::shared_ptr<CFTPFolderContent> pContent = bOk ? TakeContent(*pAction) : nullptr;
  const intptr_t hItem = pData->m_hItem;
  const bool bExpand = pData->m_bExpand;
  m_link.Post([this, hItem, bExpand, hSite, bOk, pContent]() mutable {
    ConnectDone(hItem, bExpand, hSite, bOk && pContent, pContent);
    ReleaseListing(pContent);
  });
}

void CFTPFolderView::OnExploreDone(CFTPAction* pAction) {
  const auto* pData = pAction ? pAction->CallerData<CFTPActionCallerDataDir>() : nullptr;
  if (!pData) return;
  // A failed explore changes nothing (the pending view stays for the content pane).
  if (!pAction->Succeeded() || !pAction->GetFolderContent()) return;
  std::shared_ptr<CFTPFolderContent> pContent = TakeContent(*pAction);
  if (!pContent) return;
  const intptr_t hItem = pData->m_hItem;
  const bool bExpand = pData->m_bExpand;
  m_link.Post([this, hItem, bExpand, pContent]() mutable {
    ExploreDone(hItem, bExpand, pContent);
    ReleaseListing(pContent);
  });
}

void CFTPFolderView::SetItemOverlay(intptr_t hItem, int nOverlay) {
  // On the window thread the overlay changes at once instead of waiting in the queue; other
  // threads must not touch the tree and so post the change.
  if (wxIsMainThread()) {
    ApplyOverlay(hItem, nOverlay);
    return;
  }
  m_link.Post([this, hItem, nOverlay] { ApplyOverlay(hItem, nOverlay); });
}

void CFTPFolderView::ApplyOverlay(intptr_t hItem, int nOverlay) {
  const wxTreeItemId id = NodeOfHandle(hItem);
  CFTPVI* pItem = GetItem(id);
  // The node may have been deleted while the call was queued; the overlay is then dropped.
  if (!pItem) return;
  pItem->SetOverlay(static_cast<uint16_t>(nOverlay));
  UpdateNodeLook(id);
}

void CFTPFolderView::InsertRemoteFolders(const wxTreeItemId& id, std::vector<std::unique_ptr<CFTPVI>>& arrItems) {
  // Each item passes to its new node, which leaves empty pointers in the vector. The indicator
  // comes second because it needs the node to be in the tree.
  for (auto& pNew : arrItems) {
    const wxTreeItemId child = InsertNode(id, std::move(pNew));
    UpdateChildIndicator(child);
  }
}

void CFTPFolderView::ConnectDone(intptr_t hItem, bool bExpand, CFTPSiteHandle hSite, bool bOk,
                                 const std::shared_ptr<CFTPFolderContent>& pContent) {
  const wxTreeItemId id = NodeOfHandle(hItem);
  CFTPVI* pItem = GetItem(id);
  if (!bOk || !pItem) {
    // The session ends (the manager ends a failed connect); the site keeps
    // its place-holder.
    if (pItem) m_mapSiteOfItem.erase(pItem);
    if (hSite) m_mapItemOfSite.erase(hSite);
    return;
  }
  m_pTree->Freeze();
  DeleteChildNodes(id);
  pItem->RemoveAllChildren();
  CFTPListingMerge merge = FillFromListing(*pItem, *pContent);
  FinishMerge(id, *pItem, merge, bExpand);
  if (m_pTree->GetSelection() == id) ListSelected();
}

// The end of a listing's merge: the new folders get their nodes, the node
// counts as explored, and it opens when asked to.
void CFTPFolderView::FinishMerge(const wxTreeItemId& id, CFTPVI& item, CFTPListingMerge& merge, bool bExpand) {
  InsertRemoteFolders(id, merge.m_newFolders);
  SortChildren(id);
  item.SetExplored(true);
  UpdateNodeLook(id);
  m_pTree->Thaw();
  if (bExpand) {
    // Expand raises the expanding event before it returns, so the flag has to be set only around
    // this call. Without it the handler would explore the node that has just been read.
    m_bInExpand = true;
    m_pTree->Expand(id);
    m_bInExpand = false;
  }
}

void CFTPFolderView::ExploreDone(intptr_t hItem, bool bExpand, const std::shared_ptr<CFTPFolderContent>& pContent) {
  const wxTreeItemId id = NodeOfHandle(hItem);
  CFTPVI* pItem = GetItem(id);
  if (!pItem || !pContent) return;
  m_appServices.ClearPendingView();
  const bool bSelected = m_pTree->GetSelection() == id;
  // The rows refer to items about to change; what the user sees of them
  // comes back where their names still are.
  CFTPFolderContentView::CView view;
  if (bSelected && m_pContent) {
    view = m_pContent->SaveView();
    m_pContent->ClearRows(false);
  }
  m_pTree->Freeze();
  const std::vector<wxTreeItemId> nodes = GetChildNodes(id);
  CFTPListingMerge merge = MergeListing(*pItem, ChildItems(nodes), *pContent);
  for (auto it = merge.m_nodesToDelete.rbegin(); it != merge.m_nodesToDelete.rend(); ++it) DeleteNode(nodes[*it]);
  for (const wxTreeItemId& child : GetChildNodes(id)) UpdateNodeLook(child);
  FinishMerge(id, *pItem, merge, bExpand);
  if (bSelected) {
    ListSelected();
    if (m_pContent) m_pContent->RestoreView(view);
  }
}

// ---------------------------------------------------------------- sessions

void CFTPFolderView::Disconnect(const wxTreeItemId& id, bool bAsk) {
  const wxTreeItemId site = FindSiteNode(id);
  const CFTPSiteHandle hSite = GetSiteHandle(site);
  if (!hSite) return;
  CFTPManager* pManager = Manager();
  const std::string strLabel = pManager ? pManager->GetSiteLabel(hSite) : std::string();
  if (bAsk && m_profile.m_bConfirmDisconnect &&
      plat::MessageBox(Replace(kDisconnectQuestion, strLabel), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  if (pManager) pManager->RemoveSession(hSite);
  ForgetSite(hSite);
}

void CFTPFolderView::ForgetSite(CFTPSiteHandle hSite) {
  const auto it = m_mapItemOfSite.find(hSite);
  if (it == m_mapItemOfSite.end()) return;
  const wxTreeItemId site = NodeOfHandle(it->second);
  m_mapItemOfSite.erase(it);
  CFTPVI* pItem = GetItem(site);
  if (!pItem) return;
  m_mapSiteOfItem.erase(pItem);
  const wxTreeItemId sel = m_pTree->GetSelection();
  bool bSelectionBelow = false;
  for (wxTreeItemId cur = sel; cur.IsOk(); cur = m_pTree->GetItemParent(cur))
    if (cur == site && cur != sel) bSelectionBelow = true;
  if (bSelectionBelow) m_pTree->SelectItem(site);
  m_pTree->Collapse(site);
  DeleteChildNodes(site);
  pItem->RemoveAllChildren();
  pItem->SetConnected(false);
  pItem->SetSubfoldersListed(false);
  pItem->SetOverlay(CFTPVI::OVERLAY_NONE);
  UpdateChildIndicator(site);
  UpdateNodeLook(site);
  if (m_pTree->GetSelection() == site) ListSelected();
}

// ---------------------------------------------------------------- notifications

void CFTPFolderView::SuppressIfSelected(const wxTreeItemId& id) {
  if (id.IsOk() && m_pTree->GetSelection() == id) State().m_bSuppressNotify = true;
}

wxTreeItemId CFTPFolderView::RemoteParentNode(const CFTPFile& file, std::string& strName) const {
  const wxTreeItemId site = GetSiteNode(file.m_hSite);
  if (!site.IsOk()) return wxTreeItemId();
  std::string strPath = file.GetPath();
  if (!strPath.empty() && strPath.back() == '/') strPath.pop_back();
  const size_t nSlash = strPath.rfind('/');
  strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
  return FindNodeByPath(nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash), site);
}

void CFTPFolderView::OnPosted(plat::UINT nMsg, plat::LPARAM lParam, std::unique_ptr<plat::CMsgPayload> pPayload) {
  if (State().m_bExiting) return;
  auto* pString = dynamic_cast<CStringPayload*>(pPayload.get());
  auto* pFile = dynamic_cast<plat::CPayload<CFTPFile>*>(pPayload.get());
  switch (nMsg) {
    case WM_LOCAL_FILE_REMOVED:
    case WM_LOCAL_FILE_ADDED:
      if (pString) SuppressIfSelected(FindParentNodeOfPath(pString->Get()));
      break;
    case WM_LOCAL_FOLDER_REMOVED:
      if (pString) {
        const wxTreeItemId id = FindNodeByPath(pString->Get());
        if (id.IsOk() && id != m_root) {
          const wxTreeItemId parent = m_pTree->GetItemParent(id);
          DeleteNode(id);
          SuppressIfSelected(parent);
        }
      }
      break;
    case WM_LOCAL_FOLDER_ADDED:
      if (pString) {
        std::string strPath = pString->Get();
        if (!strPath.empty() && strPath.back() == '/') strPath.pop_back();
        const std::string strName = strPath.substr(strPath.rfind('/') + 1);
        const wxTreeItemId parent = FindParentNodeOfPath(strPath);
        if (parent.IsOk() && !strName.empty() && strPath.find('/') != std::string::npos &&
            !FindNodeByPath(strName, parent).IsOk()) {
          const wxTreeItemId child = InsertNode(
              parent, std::make_unique<CFTPVI>(CFTPVI::LocalFolder, strName, plat::GetCurrentTime(), 0));
          if (CFTPVI* pItem = GetItem(child)) pItem->SetSubfoldersListed(true);
          SortChildren(parent);
          SuppressIfSelected(parent);
        }
      }
      break;
    case WM_REMOTE_FILE_REMOVED:
    case WM_REMOTE_FOLDER_REMOVED:
    case WM_REMOTE_FILE_ADDED:
    case WM_REMOTE_FOLDER_ADDED:
      if (pFile) {
        std::string strName;
        const wxTreeItemId parent = RemoteParentNode(pFile->Get(), strName);
        CFTPVI* pParent = GetItem(parent);
        if (!pParent || !pParent->IsExplored() || strName.empty()) break;
        const wxTreeItemId existing = [&] {
          for (const wxTreeItemId& child : GetChildNodes(parent))
            if (const CFTPVI* pChild = GetItem(child); pChild && pChild->GetName() == strName) return child;
          return wxTreeItemId();
        }();
        if (nMsg == WM_REMOTE_FILE_REMOVED) {
          pParent->RemoveChild(strName);
        } else if (nMsg == WM_REMOTE_FOLDER_REMOVED) {
          if (existing.IsOk()) DeleteNode(existing);
        } else if (nMsg == WM_REMOTE_FILE_ADDED) {
          pParent->AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, strName, plat::GetCurrentTime(),
                                                     CFTPVI::SIZE_UNKNOWN),
                            true);
        } else {
          if (existing.IsOk()) DeleteNode(existing);
          const wxTreeItemId child = InsertNode(parent, std::make_unique<CFTPVI>(CFTPVI::RemoteFolder, strName,
                                                                                 plat::GetCurrentTime(),
                                                                                 CFTPVI::SIZE_UNKNOWN));
          SortChildren(parent);
          UpdateChildIndicator(child);
        }
        SuppressIfSelected(parent);
        NoteListedChange(parent);
        if (m_pTree->GetSelection() == parent) ListSelected();
      }
      break;
    case WM_REDRAW_NODE: {
      const wxTreeItemId id = NodeOfHandle(lParam);
      if (id.IsOk()) UpdateNodeLook(id);
      else m_pTree->Refresh();
      break;
    }
    case WM_SESSION_SECURED: {
      // The site's connection (or its new one after a reconnect) is encrypted.
      const wxTreeItemId site = GetSiteNode(CFTPSiteHandle(static_cast<uint64_t>(lParam)));
      if (site.IsOk()) UpdateNodeLook(site);
      break;
    }
    case WM_SESSION_ENDED:
      ForgetSite(CFTPSiteHandle(static_cast<uint64_t>(lParam)));
      break;
    case WM_REMOTE_RENAMED:
      if (auto* pRen = dynamic_cast<plat::CPayload<CFTPActionCallerDataRen>*>(pPayload.get())) {
        const CFTPActionCallerDataRen& data = pRen->Get();
        const wxTreeItemId parent = NodeOfHandle(data.m_hParentItem);
        CFTPVI* pParent = GetItem(parent);
        if (!pParent) break;
        CFTPVI* pRenamed = nullptr;
        for (const wxTreeItemId& child : GetChildNodes(parent))
          if (CFTPVI* pChild = GetItem(child); pChild && pChild->GetName() == data.m_strOldName) {
            pChild->SetName(data.m_strNewName);
            SortChildren(parent);
            UpdateNodeLook(child);
            if (m_pTree->GetSelection() == child) SetCaption();
            pRenamed = pChild;
            break;
          }
        if (!pRenamed)
          if (CFTPVI* pChild = pParent->FindChildItem(data.m_strOldName)) {
            pChild->SetName(data.m_strNewName);
            pRenamed = pChild;
          }
        if (pRenamed) NoteListedChange(parent);
        // The listed row shows the item itself: it is drawn again where it
        // stands (the selection and the scroll position stay).
        if (pRenamed && m_pContent && m_pTree->GetSelection() == parent && CFTPVI::IsRemoteKind(pRenamed->GetKind()))
          m_pContent->UpdateRowOfItem(pRenamed);
      }
      break;
    default:
      break;
  }
}
