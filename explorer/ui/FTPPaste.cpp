// Cut, Copy and Paste of the explorer panes: see FTPPaste.h.
#include "explorer/ui/FTPPaste.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "actions/FTPManager.h"
#include "app/shared/FTPFile.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/FTPVISort.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "localfs/LFSFile.h"
#include "localfs/ui/FTPLocalOperations.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"
#include "profile/FTPSettings.h"

namespace {

// Turns chosen tree nodes or content rows into path entries of a clipboard, and turns such entries
// back into work once a paste names its target node. Paste is the meeting point: it lends this
// object to the clipboard as host, asks for a route, and hands over to the local, transfer or site
// method. Each of these opens the clipboard's walk, draws items from it, and ends it with
// EndPaste. A cut also leaves marks in one of the panes, and since the clipboard's flag and node
// handle are what lead back to them, marks must be withdrawn before the clipboard is emptied.
std::string LabelOf(const std::string& strPath) {
  const size_t nPos = strPath.rfind('/');
  return nPos == std::string::npos ? strPath : strPath.substr(nPos + 1);
}

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so a cut
// outlasts the short-lived paster that made it.
CFTPClipboard& TheEditClipboard() {
  static CFTPClipboard s_clip;
  return s_clip;
}

CFTPClipboard& TheDragClipboard() {
  static CFTPClipboard s_clip;
  return s_clip;
}

// Both panes are borrowed. The tree is required; the content pane may be null, and the methods
// that use it test for that.
CFTPPaster::CFTPPaster(CFTPFolderView& tree, CFTPFolderContentView* pContent) : m_tree(tree), m_pContent(pContent) {}

// --- the host of the clipboards' walk ---

bool CFTPPaster::ResolveRemoteParent(const std::string& strParentPath, CFTPSiteHandle& hSite,
                                     std::string& strParentRemote) {
  const wxTreeItemId node = m_tree.FindNodeByPath(strParentPath);
  const CFTPVI* pItem = m_tree.GetItem(node);
  // Other kinds of node, such as site folders or local folders, are turned down here, before
  // GetRemotePath is asked for a site and a path on it.
  if (!pItem || (pItem->GetKind() != CFTPVI::Site && pItem->GetKind() != CFTPVI::RemoteFolder)) return false;
  return m_tree.GetRemotePath(node, hSite, strParentRemote);
}

bool CFTPPaster::FindListedFileSize(const std::string& strParentPath, const std::string& strName,
                                    uint64_t& nSize) {
  const CFTPVI* pParent = m_tree.GetItem(m_tree.FindNodeByPath(strParentPath));
  const CFTPVI* pFile = pParent ? pParent->FindChildItem(strName) : nullptr;
  // A size that the item does not hold in bytes counts as unknown. On false, nSize keeps whatever
  // the caller had in it.
  if (!pFile || pFile->GetKind() != CFTPVI::RemoteFile || !pFile->IsSizeInBytes()) return false;
  nSize = pFile->GetSize();
  return true;
}

// Gives the handle of the node at the path, or 0 when there is none or it is of another kind, so a
// site is not taken for a site folder of the same path.
intptr_t CFTPPaster::FindSiteNode(const std::string& strPath, uint16_t nKind) {
  const wxTreeItemId node = m_tree.FindNodeByPath(strPath);
  const CFTPVI* pItem = m_tree.GetItem(node);
  return pItem && pItem->GetKind() == nKind ? CFTPFolderView::HandleOf(node) : 0;
}

// True means go on without the items named in the text; any other answer than OK counts as a stop.
bool CFTPPaster::AskCannotPaste(const std::string& strText) {
  return plat::MessageBox(strText, plat::MB_OKCANCEL | plat::MB_ICONWARNING) == plat::IDOK;
}

bool CFTPPaster::ConfirmMoveCopy(const std::string& strItems, const std::string& strFolder, bool bMove) {
  // The leading :: is needed: inside the class the plain name finds this three-argument member,
  // which hides the free function called here.
  return ::ConfirmMoveCopy(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, strItems, strFolder, bMove);
}

bool CFTPPaster::ConfirmDelete(const std::string& strItems) {
  return ::ConfirmDelete(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, strItems);
}

bool CFTPPaster::IsIdle() const { return m_tree.IsIdle(); }

const CFTPSettings* CFTPPaster::Settings() const { return m_tree.m_appServices.GetSettings(); }

// Without settings, this and the two queries below report that no confirmation is wanted.
bool CFTPPaster::IsMoveConfirmed() const { return Settings() && Settings()->m_bConfirmMove; }
bool CFTPPaster::IsCopyConfirmed() const { return Settings() && Settings()->m_bConfirmCopy; }
bool CFTPPaster::IsDeleteConfirmed() const { return Settings() && Settings()->m_bConfirmDelete; }

// --- putting items in ---

void CFTPPaster::DrawNodeCut(const wxTreeItemId& node, bool bCut) {
  if (!node.IsOk()) return;
  // wxNullColour takes the item's own colour away again, so an unmarked node goes back to the
  // control's default.
  m_tree.GetTree()->SetItemTextColour(node, bCut ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT) : wxNullColour);
}

// The clipboard is emptied first, so a node without an item leaves it empty and not with its
// former content.
void CFTPPaster::PutNodeInClipboard(CFTPClipboard& clip, const wxTreeItemId& node, bool bCut) {
  clip.Clear();
  const CFTPVI* pItem = m_tree.GetItem(node);
  if (!pItem) return;
  clip.Add(pItem->GetKind(), m_tree.GetItemPath(node));
  if (bCut) {
    clip.SetCut(true);
    // The handle is kept so that WithdrawCut can find the greyed node later, from another paster
    // object.
    clip.SetCutNode(CFTPFolderView::HandleOf(node));
    DrawNodeCut(node, true);
  }
}

void CFTPPaster::AddSelectionToClipboard(CFTPClipboard& clip, bool bCut) {
  clip.Clear();
  if (!m_pContent || !m_pContent->HasListedNode()) return;
  const std::string& strFolder = m_pContent->GetListedNode().m_strPath;
  std::vector<std::string> arrNames;
  for (const CFTPVI* pItem : m_pContent->SelectedItems()) {
    const std::string strSegment = explorer::ItemPathSegment(*pItem);
    // The row's path is the listed folder plus its segment: "Work" and "ftp1" give "Work/ftp1",
    // while an empty folder path gives just "ftp1", with no leading slash. Only names of rows that
    // the clipboard accepted are collected, so a refused row is not marked as cut.
    if (clip.Add(pItem->GetKind(), strFolder.empty() ? strSegment : strFolder + "/" + strSegment))
      arrNames.push_back(pItem->GetName());
  }
  // An empty clipboard is not flagged as cut. No cut node is set here, and WithdrawCut takes a
  // missing handle to mean that the marks are on content rows.
  if (bCut && !clip.IsEmpty()) {
    clip.SetCut(true);
    m_pContent->SetCutRows(strFolder, arrNames);
  }
}

// Removes the marks of a pending cut from the pane that shows them. With bClear the items go too;
// PasteEditClipboard passes false because it decides about them afterwards.
void CFTPPaster::WithdrawCut(bool bClear) {
  CFTPClipboard& clip = TheEditClipboard();
  if (clip.IsCut()) {
    if (clip.GetCutNode()) DrawNodeCut(m_tree.NodeOfHandle(clip.GetCutNode()), false);
    else if (m_pContent) m_pContent->SetCutRows(std::string(), {});
  }
  // Clearing comes last, since the cut flag and the handle read above are in the same clipboard.
  if (bClear) clip.Clear();
}

// --- the commands ---

void CFTPPaster::TreeCut(wxTreeItemId node) {
  // An invalid node, the default argument, stands for the selected one.
  if (!node.IsOk()) node = m_tree.GetTree()->GetSelection();
  // The old cut must be withdrawn before PutNodeInClipboard clears the clipboard; otherwise the
  // earlier node or rows would stay marked with nothing left to lead back to them.
  WithdrawCut(true);
  PutNodeInClipboard(TheEditClipboard(), node, true);
}

void CFTPPaster::TreeCopy(wxTreeItemId node) {
  if (!node.IsOk()) node = m_tree.GetTree()->GetSelection();
  // A copy ends a pending cut as well, because both commands share the one edit clipboard.
  WithdrawCut(true);
  PutNodeInClipboard(TheEditClipboard(), node, false);
}

bool CFTPPaster::TreePaste(wxTreeItemId node) {
  if (!node.IsOk()) node = m_tree.GetTree()->GetSelection();
  return PasteEditClipboard(node);
}

void CFTPPaster::ContentCut() {
  // As in TreeCut, the marks of the last cut go before the clipboard is refilled, even if that cut
  // was made in the tree.
  WithdrawCut(true);
  AddSelectionToClipboard(TheEditClipboard(), true);
}

void CFTPPaster::ContentCopy() {
  WithdrawCut(true);
  AddSelectionToClipboard(TheEditClipboard(), false);
}

bool CFTPPaster::ContentPaste() { return PasteEditClipboard(ListedNode()); }

bool CFTPPaster::PasteEditClipboard(const wxTreeItemId& target) {
  CFTPClipboard& clip = TheEditClipboard();
  // Returning before anything is touched keeps a pending cut, with its marks, for a later try.
  if (!IsIdle() || !target.IsOk()) return false;
  // The flag is read once up front: it makes the paste a move, and it still has to be known after
  // the paste.
  const bool bCut = clip.IsCut();
  const bool bStarted = Paste(clip, target, bCut);
  if (bCut) {
    // WithdrawCut tests the cut flag and the handle itself, so it has to run before either branch
    // below resets them.
    WithdrawCut(false);
    // Moved items cannot be pasted twice; a failed move keeps its items.
    if (bStarted) {
      clip.Clear();
    } else {
      // The marks are gone, so a later paste of these items copies.
      clip.SetCutNode(0);
      clip.SetCut(false);
    }
  }
  return bStarted;
}

// Only tells whether a paste may be tried. Whether the items suit the kind of target is settled
// later by RoutePaste, which can answer with a message.
bool CFTPPaster::CanTreePaste(const wxTreeItemId& node) const {
  return IsIdle() && node.IsOk() && !TheEditClipboard().IsEmpty();
}

bool CFTPPaster::CanContentPaste() const {
  return IsIdle() && m_pContent && m_pContent->HasListedNode() && !TheEditClipboard().IsEmpty();
}

// Prefers the stored handle and falls back to the path when the handle is zero or gives no valid
// node. An empty path stands for the root node.
wxTreeItemId CFTPPaster::ListedNode() const {
  if (!m_pContent || !m_pContent->HasListedNode()) return wxTreeItemId();
  const CFTPFolderContentView::CListedNode& listed = m_pContent->GetListedNode();
  wxTreeItemId node = listed.m_hNode ? m_tree.NodeOfHandle(listed.m_hNode) : wxTreeItemId();
  if (!node.IsOk()) node = listed.m_strPath.empty() ? m_tree.GetRootNode() : m_tree.FindNodeByPath(listed.m_strPath);
  return node;
}

wxTreeItemId CFTPPaster::NodeOfRow(long nRow) const {
  if (!m_pContent || nRow < 0) return wxTreeItemId();
  const CFTPVI* pItem = m_pContent->GetRows().GetAt(static_cast<size_t>(nRow));
  // Files have no node of their own in the tree, so their rows end here.
  if (!pItem || pItem->GetKind() == CFTPVI::LocalFile || pItem->GetKind() == CFTPVI::RemoteFile) return wxTreeItemId();
  const wxTreeItemId listed = ListedNode();
  if (!listed.IsOk()) return wxTreeItemId();
  const std::string strSegment = explorer::ItemPathSegment(*pItem);
  // The direct child is tried first; only if that fails is the row's full path, built as in
  // AddSelectionToClipboard, looked up from the top.
  wxTreeItemId node = m_tree.FindChildBySegment(listed, strSegment);
  if (!node.IsOk()) {
    const std::string& strFolder = m_pContent->GetListedNode().m_strPath;
    node = m_tree.FindNodeByPath(strFolder.empty() ? strSegment : strFolder + "/" + strSegment);
  }
  return node;
}

// --- the dispatcher ---

bool CFTPPaster::Paste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove) {
  const CFTPVI* pTarget = m_tree.GetItem(target);
  if (!pTarget) return false;
  // The clipboard calls back into this object during its walk, for node lookups and questions, so
  // the host must be set before the route is asked for.
  clip.SetHost(this);
  const CFTPClipboard::CPasteRoute route =
      clip.RoutePaste(pTarget->GetKind(), pTarget->IsExplored(), pTarget->IsLocalContainer());
  // The message does not decide the route: the switch below runs whatever route came with it.
  if (route.pszMessage) plat::MessageBox(route.pszMessage, plat::MB_OK | plat::MB_ICONERROR);
  bool bStarted = false;
  switch (route.nRoute) {
    case CFTPClipboard::EPaste::Local: bStarted = LocalPaste(clip, target, bMove); break;
    case CFTPClipboard::EPaste::Transfer: bStarted = TransferPaste(clip, target, bMove); break;
    case CFTPClipboard::EPaste::Sites: bStarted = SitePaste(clip, target, bMove); break;
    case CFTPClipboard::EPaste::None: break;
  }
  // The clipboards outlive this object, so the host pointer must not stay behind in them.
  clip.SetHost(nullptr);
  return bStarted;
}

bool CFTPPaster::LocalPaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove) {
  const CFTPVI* pTarget = m_tree.GetItem(target);
  const std::string strTarget = m_tree.GetItemPath(target);
  // An empty site handle makes this a local folder. It is a local object handed to BeginPaste by
  // address, and it lives until after EndPaste.
  const CFTPFile folder(strTarget, CFTPSiteHandle(), false);
  if (!pTarget || !pTarget->IsLocalContainer()) return false;
  if (!clip.BeginPaste(&folder, pTarget->GetKind(), strTarget, bMove)) return false;
  CFTPAppState& state = m_tree.State();
  CLFSFileArray items;
  bool bContinue = true;
  while (auto pItem = clip.NextLocalItem(bContinue)) items.Add(std::move(pItem));
  bool bStarted = false;
  // A cleared bContinue means that the walk was stopped, and then nothing runs, not even for items
  // already collected.
  if (bContinue && !items.IsEmpty()) {
    // The "Copying..." or "Moving..." window, modal over the main window.
    const std::string strSource = items.GetFront()->GetParentPath();
    // The items are moved away here, which is why their source folder was read beforehand.
    RunLocalCopy(state, nullptr, std::move(items), strSource, strTarget, bMove);
    bStarted = true;
  }
  clip.EndPaste();
  // Both panes are refreshed even if nothing was copied.
  state.PostRedrawNode(0);
  state.PostRefreshContent();
  return bStarted;
}

bool CFTPPaster::TransferPaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove) {
  const CFTPVI* pTarget = m_tree.GetItem(target);
  CFTPManager* pManager = m_tree.Manager();
  if (!pTarget || !pManager) return false;
  const std::string strTarget = m_tree.GetItemPath(target);
  // Holds the target as a local folder or as a folder on a site, depending on the node. It has to
  // last through the manager's call, which gets a bare pointer.
  std::unique_ptr<CFTPFile> pFolder;
  if (pTarget->IsLocalContainer()) {
    pFolder = std::make_unique<CFTPFile>(strTarget, CFTPSiteHandle(), false);
  } else if (pTarget->GetKind() == CFTPVI::Site || pTarget->GetKind() == CFTPVI::RemoteFolder) {
    CFTPSiteHandle hSite;
    std::string strRemote;
    if (!m_tree.GetRemotePath(target, hSite, strRemote)) return false;
    pFolder = std::make_unique<CFTPFile>(strRemote, hSite, false);
  } else {
    return false;
  }
  if (!clip.BeginPaste(pFolder.get(), pTarget->GetKind(), strTarget, bMove)) return false;
  std::vector<std::unique_ptr<CFTPFile>> arrItems;
  bool bContinue = true;
  while (auto pItem = clip.NextTransferItem(bContinue)) arrItems.push_back(std::move(pItem));
  bool bStarted = false;
  if (bContinue && !arrItems.empty()) {
    // These are borrowed pointers; arrItems owns the files and must stay unchanged while the
    // request is made.
    std::vector<const CFTPFile*> arrSources;
    for (const auto& pItem : arrItems) arrSources.push_back(pItem.get());
    // The cursor is set before the request goes out: a request that ends
    // at once resets it from the manager's side.
    plat::Ui().BeginWaitCursor();
    const CFTPCallerDataPtr pData = MakeCallerData(bMove ? CFTPConstants::OP_MOVE : CFTPConstants::OP_COPY);
    const uint32_t nID = bMove ? pManager->MoveItems(arrSources, pFolder.get(), pData)
                               : pManager->CopyItems(arrSources, pFolder.get(), pData, false);
    // An ID of 0 means that no request was started, so nothing will end the wait cursor later and
    // it is ended here.
    if (nID == 0) {
      plat::Ui().EndWaitCursor();
    } else {
      bStarted = true;
    }
  }
  clip.EndPaste();
  return bStarted;
}

// Copies or moves entries inside the profile and mirrors each change in the tree. Site folders are
// walked before sites.
bool CFTPPaster::SitePaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove) {
  const CFTPVI* pTarget = m_tree.GetItem(target);
  const std::string strTarget = m_tree.GetItemPath(target);
  if (!pTarget || !m_tree.m_profile.FindFolder(strTarget)) {
    plat::MessageBox(kNoTargetFolder, plat::MB_OK | plat::MB_ICONERROR);
    clip.EndPaste();
    return false;
  }
  if (!clip.BeginSitePaste(strTarget, pTarget->GetKind(), bMove)) {
    clip.EndPaste();
    return false;
  }
  // Two flags can stop the work: bContinue is the clipboard's, bGoOn the answer of PasteSiteEntry.
  // The sites are reached only if neither was cleared during the folders.
  bool bContinue = true, bGoOn = true, bStarted = false, bTouchedSelection = false;
  while (bGoOn) {
    const intptr_t hNode = clip.NextSiteFolder(bContinue);
    if (!hNode) break;
    bGoOn = PasteSiteEntry(m_tree.NodeOfHandle(hNode), target, bMove, bTouchedSelection, bStarted);
  }
  while (bGoOn && bContinue) {
    const intptr_t hNode = clip.NextSite(bContinue);
    if (!hNode) break;
    bGoOn = PasteSiteEntry(m_tree.NodeOfHandle(hNode), target, bMove, bTouchedSelection, bStarted);
  }
  // Sorting once after both walks covers all new nodes, including those added before a Cancel.
  m_tree.SortChildren(target);
  // The content pane is listed again only if the selected node is the target or lost a child to
  // the move.
  if (bTouchedSelection || m_tree.GetTree()->GetSelection() == target) m_tree.ListSelected();
  clip.EndPaste();
  // True as soon as one entry was added, even if a later one was cancelled; PasteEditClipboard
  // then empties a cut clipboard.
  return bStarted;
}

bool CFTPPaster::PasteSiteEntry(const wxTreeItemId& node, const wxTreeItemId& target, bool bMove,
                                bool& bTouchedSelection, bool& bAdded) {
  const CFTPVI* pItem = m_tree.GetItem(node);
  // An entry whose node has gone is passed over and the paste goes on.
  if (!pItem) return true;
  const bool bFolder = pItem->GetKind() == CFTPVI::SiteFolder;
  const std::string strPath = m_tree.GetItemPath(node);
  const std::string strTarget = m_tree.GetItemPath(target);
  // The root has an empty path, so messages name it by the application's title.
  const std::string strTargetText = strTarget.empty() ? std::string(CFTPProfile::kAppTitle) : strTarget;
  CFTPProfile& profile = m_tree.m_profile;
  CFTPSiteFolder* pTargetFolder = profile.FindFolder(strTarget);
  CFTPSiteFolder* pSourceParent = profile.FindFolder(CFTPClipboard::FolderOf(strPath));
  const CFTPSiteFolder* pSourceFolder = bFolder ? profile.FindFolder(strPath) : nullptr;
  const CFTPSite* pSourceSite = bFolder ? nullptr : profile.FindSite(strPath);
  // Everything is looked up before anything changes. OK in the message skips this entry and goes
  // on, Cancel ends the paste.
  if (!pTargetFolder || !pSourceParent || (bFolder ? !pSourceFolder : !pSourceSite))
    return plat::MessageBox(explorer::FormatMessage(bFolder ? kNoSourceFolder : kNoSourceSite, {strPath}),
                            plat::MB_OKCANCEL) == plat::IDOK;
  // The last path segment is the label: "Work/Mirrors" gives "Mirrors", and a path without a slash
  // is its own label.
  const std::string strLabel = LabelOf(strPath);
  // The copy is added before the source is removed, so a refused label leaves a moved entry where
  // it was.
  if (!(bFolder ? pTargetFolder->AddFolderCopy(*pSourceFolder) : pTargetFolder->AddSiteCopy(*pSourceSite)))
    return plat::MessageBox(
               explorer::FormatMessage(bFolder ? kFolderLabelTaken : kSiteLabelTaken, {strLabel, strTargetText}),
               plat::MB_OKCANCEL) == plat::IDOK;
  bAdded = true;
  if (bMove) {
    const wxTreeItemId sel = m_tree.GetTree()->GetSelection();
    // Must be found out before DeleteNode, while the node still has its parent. SitePaste uses it
    // to relist a pane that showed the moved entry.
    if (sel == m_tree.GetTree()->GetItemParent(node)) bTouchedSelection = true;
    if (bFolder) pSourceParent->RemoveFolder(strLabel);
    else pSourceParent->RemoveSite(strLabel);
    m_tree.DeleteNode(node);
  }
  // The target shows the copy once its own children are known; a target
  // not yet listed reads it from the profile when it is.
  const CFTPVI* pTarget = m_tree.GetItem(target);
  // The item is fetched again because the move may have deleted a node since. The root takes the
  // new node without the test for listed subfolders.
  if (pTarget && (pTarget->GetKind() == CFTPVI::Root || pTarget->AreSubfoldersListed())) {
    const CFTPSiteFolder* pCopyFolder = bFolder ? pTargetFolder->FindFolder(strLabel) : nullptr;
    const CFTPSite* pCopySite = bFolder ? nullptr : pTargetFolder->FindSite(strLabel);
    // The time is read from the copy in the target folder, not from the source, which a move has
    // already removed.
    const int64_t timeCreated = bFolder ? (pCopyFolder ? pCopyFolder->m_timeCreated : 0)
                                        : (pCopySite ? pCopySite->m_timeCreated : 0);
    const wxTreeItemId copy = m_tree.InsertNode(
        target, std::make_unique<CFTPVI>(bFolder ? CFTPVI::SiteFolder : CFTPVI::Site, strLabel, timeCreated, 0));
    if (!bFolder) ++m_tree.m_nSiteNodes;
    m_tree.UpdateChildIndicator(copy);
  }
  return true;
}
