// The folder tree: its nodes, local exploring, selection and paths. The
// remote side (connect, explore, results, notifications) is in
// FTPFolderViewRemote.cpp.
#include "explorer/ui/FTPFolderView.h"

#include <wx/sizer.h>

#include <algorithm>

#include "app/ui/shared/FTPCommandIds.h"
#include "explorer/FTPVI.h"
#include "explorer/FTPVIMerge.h"
#include "explorer/FTPVINames.h"
#include "explorer/FTPVISort.h"
#include "explorer/ui/FTPDragDrop.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPPaste.h"
#include "localfs/LFSSystem.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"

// The data of one node: its view item, owned. The view keeps the handles of
// the nodes alive, so that a result naming a deleted node is recognised.
class CFTPFolderView::CNodeData : public wxTreeItemData {
 public:
  // The node takes the view item over for good, while GetItem hands out plain pointers to it. Such
  // a pointer is valid until the node is deleted and must not be kept beyond that.
  CNodeData(CFTPFolderView& view, std::unique_ptr<CFTPVI> pItem) : m_view(view), m_pItem(std::move(pItem)) {}
  ~CNodeData() override {
    // The tree control destroys this data when the node goes, whether directly, with its parent or
    // in DeleteAllItems. Both keys are erased here because the item still exists while the body
    // runs: m_pItem is released only afterwards.
    m_view.m_liveNodes.erase(HandleOf(GetId()));
    m_view.m_mapSiteOfItem.erase(m_pItem.get());
  }
  CFTPFolderView& m_view;
  std::unique_ptr<CFTPVI> m_pItem;
};

// The tree control with the sibling order of the view items.
class CFTPFolderView::CTree : public wxTreeCtrl {
 public:
  CTree(wxWindow* pParent)
      : wxTreeCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxTR_EDIT_LABELS | wxBORDER_NONE) {}
  // SortChildren of the control calls this for each pair of siblings. A node without data compares
  // as equal, so it is never dereferenced.
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override {
    auto* pA = static_cast<CNodeData*>(GetItemData(a));
    auto* pB = static_cast<CNodeData*>(GetItemData(b));
    if (!pA || !pB) return 0;
    return explorer::CompareSiblings(*pA->m_pItem, *pB->m_pItem);
  }
};

namespace {

// Maps "C:" to "C:/" and leaves "C:/dir" as it is. Only a two-character path with a colon second
// counts as a bare drive, so a folder path "ab" would pass through unchanged.
std::string LocalFolderPath(const std::string& strItemPath) {
  // A drive's item path is "C:"; the disk wants its root "C:/".
  if (strItemPath.size() == 2 && strItemPath[1] == ':') return strItemPath + "/";
  return strItemPath;
}

}  // namespace

CFTPFolderView::CFTPFolderView(wxWindow* pParent, IFTPAppServices& appServices, IFTPFrameServices& frameServices,
                               CFTPProfile& profile, wxImageList* pSmallImages)
    : wxPanel(pParent, wxID_ANY),
      m_appServices(appServices),
      m_frameServices(frameServices),
      m_profile(profile),
      m_timer(this),
      m_link([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM lParam, std::unique_ptr<plat::CMsgPayload> pPayload) {
               OnPosted(nMsg, lParam, std::move(pPayload));
             }) {
  // The parent panel owns the control and deletes it as a child window, so the plain pointer is
  // never deleted here.
  m_pTree = new CTree(this);
  // SetImageList does not take ownership, unlike AssignImageList, so the list has to outlive the
  // tree.
  if (pSmallImages) m_pTree->SetImageList(pSmallImages);
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(m_pTree, 1, wxEXPAND);
  SetSizer(pSizer);
  m_pTree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CFTPFolderView::OnExpanding, this);
  m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &CFTPFolderView::OnSelChanged, this);
  m_pTree->Bind(wxEVT_TREE_SEL_CHANGING, &CFTPFolderView::OnSelChanging, this);
  m_pTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CFTPFolderView::OnActivated, this);
  m_pTree->Bind(wxEVT_LEFT_DOWN, &CFTPFolderView::OnMouse, this);
  m_pTree->Bind(wxEVT_LEFT_DCLICK, &CFTPFolderView::OnMouse, this);
  m_pTree->Bind(wxEVT_SET_CURSOR, &CFTPFolderView::OnSetCursor, this);
  m_pTree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CFTPFolderView::OnBeginLabelEdit, this);
  m_pTree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CFTPFolderView::OnEndLabelEdit, this);
  m_pTree->Bind(wxEVT_RIGHT_DOWN, &CFTPFolderView::OnRightDown, this);
  m_pTree->Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});  // does nothing
  m_pTree->Bind(wxEVT_KEY_DOWN, &CFTPFolderView::OnTreeKeyDown, this);
  Bind(wxEVT_TIMER, &CFTPFolderView::OnTimer, this);

  // First update: the top node, explored and expanded.
  m_root = InsertNode(wxTreeItemId(), std::make_unique<CFTPVI>(CFTPVI::Root, CFTPProfile::kAppTitle,
                                                               plat::GetCurrentTime(), 0));
  // Exploring the top node also prepares its children: site folders are filled one level ahead,
  // while drives and sites get a place-holder. All of this is finished before the pane is
  // published in the application state below.
  ExploreNode(m_root, true);
  State().m_pFolderPane = this;
  State().m_hFolderPane = m_link.GetHandle();
  m_bInitialized = true;
}

CFTPFolderView::~CFTPFolderView() {
  // Drag and drop refers to both panes, so it goes first, while both still exist.
  m_pDragDrop.reset();
  m_timer.Stop();
  // The state is cleared only where it still points to this pane, so a pane that has registered
  // itself since then keeps its entry.
  if (State().m_pFolderPane == this) State().m_pFolderPane = nullptr;
  if (State().m_hFolderPane == m_link.GetHandle()) State().m_hFolderPane = 0;
  m_link.Close();
  // The nodes' data goes with the control; they must not reach the maps
  // after, nor the selection handlers this object.
  m_pTree->Unbind(wxEVT_TREE_SEL_CHANGED, &CFTPFolderView::OnSelChanged, this);
  // Deleting the nodes can move the selection, and these handlers would then start the timer again
  // and set the caption of a window being torn down.
  m_pTree->Unbind(wxEVT_TREE_SEL_CHANGING, &CFTPFolderView::OnSelChanging, this);
  m_pContent = nullptr;
  // The base class would destroy the tree only after the members of this class are gone, and each
  // node's destructor erases from m_liveNodes and m_mapSiteOfItem. Emptying the tree here makes
  // that happen while both maps exist.
  m_pTree->DeleteAllItems();
}

wxWindow* CFTPFolderView::GetFocusWindow() { return m_pTree; }

void CFTPFolderView::SetContentView(CFTPFolderContentView* pContent) {
  // The old drag and drop object refers to the previous content pane, so it is dropped before the
  // pointer changes. Passing null leaves the tree without a content pane, and the code that uses
  // one tests for that.
  m_pDragDrop.reset();
  m_pContent = pContent;
  if (m_pContent) {
    m_pContent->SetFolderView(this);
    m_pDragDrop = std::make_unique<CFTPDragDrop>(*this, *m_pContent);
  }
}

// ---------------------------------------------------------------- nodes

CFTPVI* CFTPFolderView::GetItem(const wxTreeItemId& id) const {
  // An invalid id and a node without data both give null, which callers take as "no such node".
  // The cast holds because InsertNode attaches a CNodeData to what it adds.
  if (!id.IsOk()) return nullptr;
  auto* pData = static_cast<CNodeData*>(m_pTree->GetItemData(id));
  return pData ? pData->m_pItem.get() : nullptr;
}

wxTreeItemId CFTPFolderView::NodeOfHandle(intptr_t hItem) const {
  // The set is consulted before the number is turned back into an id, because the control would
  // follow the pointer of a deleted node without noticing.
  if (hItem == 0 || !m_liveNodes.count(hItem)) return wxTreeItemId();
  return wxTreeItemId(reinterpret_cast<void*>(hItem));
}

wxTreeItemId CFTPFolderView::InsertNode(const wxTreeItemId& parent, std::unique_ptr<CFTPVI> pItem) {
  if (!pItem) return wxTreeItemId();
  // The item moves into the node's data on the next line, so its label is read through this
  // pointer afterwards.
  CFTPVI* pRaw = pItem.get();
  auto* pData = new CNodeData(*this, std::move(pItem));
  const wxString strText = wxString::FromUTF8(pRaw->GetDisplayName());
  // Without a valid parent the item becomes the root, of which a tree control has just one; the
  // constructor makes that call. Images start as -1 because the overlay depends on the node's id,
  // which exists only after the insertion.
  const wxTreeItemId id = parent.IsOk() ? m_pTree->AppendItem(parent, strText, -1, -1, pData)
                                        : m_pTree->AddRoot(strText, -1, -1, pData);
  m_liveNodes.insert(HandleOf(id));
  UpdateNodeLook(id);
  return id;
}

void CFTPFolderView::UpdateNodeLook(const wxTreeItemId& id) {
  const CFTPVI* pItem = GetItem(id);
  if (!pItem) return;
  m_pTree->SetItemText(id, wxString::FromUTF8(pItem->GetDisplayName()));
  const int nOverlay = NodeOverlay(id, *pItem);
  // Opening a node does not change its picture: the normal image also serves the expanded state,
  // and the selected image the selected and expanded one. The overlay is worked into the image
  // index, so a change of overlay needs this method again.
  const int nNormal = res::ui::ItemImageIndex(pItem->GetImage(), nOverlay);
  const int nSelected = res::ui::ItemImageIndex(pItem->GetSelectedImage(), nOverlay);
  m_pTree->SetItemImage(id, nNormal, wxTreeItemIcon_Normal);
  m_pTree->SetItemImage(id, nSelected, wxTreeItemIcon_Selected);
  m_pTree->SetItemImage(id, nNormal, wxTreeItemIcon_Expanded);
  m_pTree->SetItemImage(id, nSelected, wxTreeItemIcon_SelectedExpanded);
}

// Returns a copy of the ids, so callers can delete or insert children while they go through it.
// Walking with the control's cookie during such changes would not be reliable.
std::vector<wxTreeItemId> CFTPFolderView::GetChildNodes(const wxTreeItemId& id) const {
  std::vector<wxTreeItemId> arr;
  if (!id.IsOk()) return arr;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = m_pTree->GetFirstChild(id, cookie); child.IsOk();
       child = m_pTree->GetNextChild(id, cookie))
    arr.push_back(child);
  return arr;
}

// Keeps one entry per node in the same order, null included, since ExploreLocalFolder uses the
// merge's positions in this list as indexes into its node list.
std::vector<CFTPVI*> CFTPFolderView::ChildItems(const std::vector<wxTreeItemId>& nodes) const {
  std::vector<CFTPVI*> arr;
  arr.reserve(nodes.size());
  for (const wxTreeItemId& child : nodes) arr.push_back(GetItem(child));
  return arr;
}

void CFTPFolderView::SortChildren(const wxTreeItemId& id) {
  if (id.IsOk()) m_pTree->SortChildren(id);
}

void CFTPFolderView::InsertPlaceholder(const wxTreeItemId& id) { InsertNode(id, MakePlaceholderItem()); }

void CFTPFolderView::DeleteChildNodes(const wxTreeItemId& id) {
  // Goes through DeleteNode rather than the control's DeleteChildren, so that sites are
  // disconnected and the content pane gives up its rows.
  for (const wxTreeItemId& child : GetChildNodes(id)) DeleteNode(child);
}

void CFTPFolderView::DeleteNode(const wxTreeItemId& id) {
  CFTPVI* pItem = GetItem(id);
  // The top node stays for the life of the pane; m_root is used without a check elsewhere.
  if (!pItem || id == m_root) return;
  const wxTreeItemId sel = m_pTree->GetSelection();
  bool bSelectionInside = false;
  // Climbs from the selection to the top. With "C:/a/b" selected, deleting "C:/a" finds it on the
  // second step, while deleting "C:/c" climbs past the top and leaves the flag false.
  for (wxTreeItemId cur = sel; cur.IsOk() && !bSelectionInside; cur = m_pTree->GetItemParent(cur))
    bSelectionInside = cur == id;
  // The content pane never lists a node that is gone.
  if (bSelectionInside && m_pContent) m_pContent->SetRows({});
  // A row of the parent's listing must not outlive the item it shows.
  if (m_pContent) m_pContent->RemoveRowOfItem(HandleOf(m_pTree->GetItemParent(id)), pItem);
  // A connected site goes with its session, without asking; so do the
  // sites inside a site folder.
  if (pItem->GetKind() == CFTPVI::Site && m_mapSiteOfItem.count(pItem)) Disconnect(id, false);
  // The children are removed one by one so that each site in there, at whatever depth, passes
  // through the disconnect above. For other kinds the control removes the subtree by itself.
  if (pItem->GetKind() == CFTPVI::SiteFolder) DeleteChildNodes(id);
  // Deleting the selected node (or an ancestor of it) moves the selection
  // to the parent rather than to a sibling the user did not choose.
  if (bSelectionInside) m_pTree->SelectItem(m_pTree->GetItemParent(id));
  // This destroys the item, so pItem and the pointers to items below it are invalid from here on.
  // The selection has already left the subtree.
  m_pTree->Delete(id);
}

// ---------------------------------------------------------------- paths

std::string CFTPFolderView::GetItemPath(const wxTreeItemId& id) const {
  // Segments are gathered from the node upwards and joined in reverse: a folder b in a on drive C:
  // gives "b", "a", "C:" and so "C:/a/b". The top node adds no segment, so its own path is empty,
  // as is that of an invalid id.
  std::vector<std::string> arrSegments;
  for (wxTreeItemId cur = id; cur.IsOk() && cur != m_root; cur = m_pTree->GetItemParent(cur))
    if (const CFTPVI* pItem = GetItem(cur)) arrSegments.push_back(explorer::ItemPathSegment(*pItem));
  std::string strPath;
  for (auto it = arrSegments.rbegin(); it != arrSegments.rend(); ++it) {
    if (it != arrSegments.rbegin()) strPath += "/";
    strPath += *it;
  }
  return strPath;
}

std::string CFTPFolderView::GetParentPath(const wxTreeItemId& id) const {
  // An empty result has two meanings: the node lies directly below the top node, or it has no
  // parent at all.
  if (!id.IsOk() || id == m_root) return std::string();
  return GetItemPath(m_pTree->GetItemParent(id));
}

wxTreeItemId CFTPFolderView::FindChildBySegment(const wxTreeItemId& parent, const std::string& strSegment) const {
  // Two passes, so that the order of the children does not matter to an exact match. With "Data"
  // and "data" both present, "data" finds its own folder even when "Data" comes first, whereas
  // "DATA" takes the first of the two.
  const std::vector<wxTreeItemId> children = GetChildNodes(parent);
  for (const wxTreeItemId& child : children)
    if (const CFTPVI* pItem = GetItem(child); pItem && explorer::MatchesPathSegment(*pItem, strSegment)) return child;
  // Typed local paths may differ in letter case; an exact name wins when
  // the disk holds both spellings.
  for (const wxTreeItemId& child : children)
    if (const CFTPVI* pItem = GetItem(child);
        pItem && pItem->IsLocalContainer() && explorer::CompareNoCase(pItem->GetName(), strSegment) == 0)
      return child;
  return wxTreeItemId();
}

// A plain search that explores nothing: a folder that exists on the disk but has no node yet is
// not found. SelectPath opens the nodes on its way instead. An empty path gives the start node, or
// the top node when there is none.
wxTreeItemId CFTPFolderView::FindNodeByPath(const std::string& strPathIn, wxTreeItemId start) const {
  std::string strRest = strPathIn;
  if (!strRest.empty() && strRest.back() == '/') strRest.pop_back();
  wxTreeItemId cur = start.IsOk() ? start : m_root;
  while (!strRest.empty()) {
    // TakeFirstSegment cuts the segment off strRest, which is what ends the loop: "C:/dir" yields
    // "C:" and then "dir".
    const std::string strSegment = explorer::TakeFirstSegment(strRest);
    const wxTreeItemId found = FindChildBySegment(cur, strSegment);
    if (!found.IsOk()) return wxTreeItemId();
    cur = found;
  }
  return cur;
}

wxTreeItemId CFTPFolderView::FindParentNodeOfPath(const std::string& strPath) const {
  std::string str = strPath;
  if (!str.empty() && str.back() == '/') str.pop_back();
  // The trailing slash is removed first, as "C:/dir/" would otherwise name "C:/dir" as its own
  // parent. "C:" has no slash left, so the search gets an empty path and ends at the top node.
  const size_t nSlash = str.rfind('/');
  return FindNodeByPath(nSlash == std::string::npos ? std::string() : str.substr(0, nSlash));
}

wxTreeItemId CFTPFolderView::FindSiteNode(wxTreeItemId id) const {
  // The search begins with the node itself, so a site node is its own site.
  for (; id.IsOk(); id = m_pTree->GetItemParent(id))
    if (const CFTPVI* pItem = GetItem(id); pItem && pItem->GetKind() == CFTPVI::Site) return id;
  return wxTreeItemId();
}

std::string CFTPFolderView::GetSelectedPath() { return GetItemPath(m_pTree->GetSelection()); }

int CFTPFolderView::GetSelectedKind() {
  const CFTPVI* pItem = GetItem(m_pTree->GetSelection());
  return pItem ? pItem->GetKind() : 0;
}

// ---------------------------------------------------------------- exploring

bool CFTPFolderView::IsBusy() const { return State().m_busy.IsBusy(); }
bool CFTPFolderView::IsIdle() const { return State().m_busy.IsIdle(); }

bool CFTPFolderView::PopulateRoot(const wxTreeItemId& id) {
  for (auto& pDrive : MakePresentDriveItems()) InsertNode(id, std::move(pDrive));
  // The profile is used here as the topmost site folder, whose folders and sites hang directly
  // below the top node beside the drives.
  const CFTPSiteFolder& top = m_profile;
  for (const auto& pFolder : top.GetFolders())
    InsertNode(id, std::make_unique<CFTPVI>(CFTPVI::SiteFolder, pFolder->GetLabel(), pFolder->m_timeCreated, 0));
  for (const auto& pSite : top.GetSites()) {
    InsertNode(id, std::make_unique<CFTPVI>(CFTPVI::Site, pSite->GetLabel(), pSite->m_timeCreated, 0));
    ++m_nSiteNodes;
  }
  SortChildren(id);
  // The existing children are not cleared in this method, so this flag is what keeps ExploreNode
  // from filling the top node a second time and doubling its entries.
  GetItem(id)->SetExplored(true);
  return true;
}

bool CFTPFolderView::PopulateSiteFolder(const wxTreeItemId& id) {
  // The item path is the key into the profile, so a folder node's path has to match the profile's
  // tree. When the folder is not found, the present children are left alone.
  const CFTPSiteFolder* pFolder = m_profile.FindFolder(GetItemPath(id));
  if (!pFolder) return false;
  DeleteChildNodes(id);
  for (const auto& pSub : pFolder->GetFolders())
    InsertNode(id, std::make_unique<CFTPVI>(CFTPVI::SiteFolder, pSub->GetLabel(), pSub->m_timeCreated, 0));
  for (const auto& pSite : pFolder->GetSites()) {
    InsertNode(id, std::make_unique<CFTPVI>(CFTPVI::Site, pSite->GetLabel(), pSite->m_timeCreated, 0));
    ++m_nSiteNodes;
  }
  SortChildren(id);
  // Only the listing is marked, not the node as explored. UpdateChildIndicator fills folders ahead
  // of time, and the explored flag follows when ExploreNode reaches the node itself.
  GetItem(id)->SetSubfoldersListed(true);
  return true;
}

// True means that the node's children are known on return. A site or remote folder that still
// needs its server gives false even when the request went out: the children come later with the
// result, and bExpand travels with the request.
bool CFTPFolderView::ExploreNode(const wxTreeItemId& id, bool bExpand) {
  CFTPVI* pItem = GetItem(id);
  if (!pItem) return false;
  bool bKnown = false;
  if (pItem->IsLocalDrive()) {
    wxBusyCursor wait;
    // The cast relies on the IsLocalDrive test. Drives are dealt with ahead of the switch, by that
    // test instead of by their kind.
    static_cast<CFTPVILocalDrive*>(pItem)->Refresh(true);
    UpdateNodeLook(id);  // the label may have been read
    ExploreLocalFolder(id);
    bKnown = true;
  } else {
    switch (pItem->GetKind()) {
      case CFTPVI::Root:
        // PopulateRoot runs only the first time, as the left side of the test ends it afterwards.
        bKnown = pItem->IsExplored() || PopulateRoot(id);
        break;
      case CFTPVI::SiteFolder:
        if (pItem->AreSubfoldersListed() || PopulateSiteFolder(id)) {
          pItem->SetExplored(true);
          bKnown = true;
        } else {
          pItem->SetExplored(false);
        }
        break;
      case CFTPVI::Site:
        // A second request is not started while the program is busy; the node then stays unknown
        // and the caller can try again later.
        if (pItem->IsExplored()) bKnown = true;
        else if (!IsBusy()) ConnectSite(id, bExpand);
        break;
      case CFTPVI::LocalFolder:
        ExploreLocalFolder(id);
        bKnown = true;
        break;
      case CFTPVI::RemoteFolder:
        if (pItem->IsExplored()) bKnown = true;
        else if (!IsBusy()) ExploreRemoteFolder(id, bExpand);
        break;
      default:
        break;
    }
  }
  if (!bKnown) return false;
  // Reading one level ahead lets each child show an expand button only when there is something to
  // open. Children already listed are skipped, so repeated exploring does not read them again.
  for (const wxTreeItemId& child : GetChildNodes(id)) UpdateChildIndicator(child);
  if (bExpand && !m_pTree->IsExpanded(id)) {
    // Expand sends the expanding event at once, and OnExpanding would explore the node again if
    // the flag did not tell it to stand aside.
    m_bInExpand = true;
    m_pTree->Expand(id);
    m_bInExpand = false;
  }
  return true;
}

void CFTPFolderView::ExploreLocalFolder(const wxTreeItemId& id) {
  wxBusyCursor wait;
  std::vector<lfs::CLocalEntry> entries;
  lfs::ListFolder(LocalFolderPath(GetItemPath(id)), entries);
  // Entries with names no path can carry are left out, as the disk's
  // calls could not reach them.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const lfs::CLocalEntry& e) { return !e.bNameUsable; }),
                entries.end());
  // This list is taken before the merge and does not change while nodes are deleted, so the
  // positions in m_nodesToDelete stay right. Nodes that the merge does not name are kept, along
  // with their expansion and their children.
  const std::vector<wxTreeItemId> nodes = GetChildNodes(id);
  CFTPListingMerge merge = MergeLocalFolders(ChildItems(nodes), entries);
  for (auto it = merge.m_nodesToDelete.rbegin(); it != merge.m_nodesToDelete.rend(); ++it) DeleteNode(nodes[*it]);
  for (auto& pNew : merge.m_newFolders) InsertNode(id, std::move(pNew));
  SortChildren(id);
  GetItem(id)->SetSubfoldersListed(true);
  // Only the selected folder is shown in the content pane; exploring another one, as F5 does,
  // leaves the pane alone. BringSelectionIntoEffect counts on this call for local nodes.
  if (m_pContent && m_pTree->GetSelection() == id) m_pContent->ListLocalFolder(ListedNode(id));
}

// Replaces the children outright instead of merging, as its caller comes here only for folders not
// listed before. A folder without subfolders ends up with no child and so with no expand button.
void CFTPFolderView::ListSubfoldersAhead(const wxTreeItemId& id) {
  DeleteChildNodes(id);
  std::vector<lfs::CLocalEntry> entries;
  lfs::ListFolder(LocalFolderPath(GetItemPath(id)), entries);
  for (const lfs::CLocalEntry& entry : entries)
    if (entry.bIsFolder && entry.bNameUsable)
      InsertNode(id, std::make_unique<CFTPVI>(CFTPVI::LocalFolder, entry.strName, entry.nTime, 0));
  SortChildren(id);
  GetItem(id)->SetSubfoldersListed(true);
}

void CFTPFolderView::UpdateChildIndicator(const wxTreeItemId& id) {
  CFTPVI* pItem = GetItem(id);
  // The flag limits the disk read or the place-holder to one time per node, until someone resets
  // it as RefreshAllLocal does.
  if (!pItem || pItem->AreSubfoldersListed()) return;
  // The place-holder itself is never given children.
  if (pItem->GetName() == CFTPVI::PLACEHOLDER_NAME) return;
  const uint16_t nKind = pItem->GetKind();
  if (nKind == CFTPVI::SiteFolder) {
    PopulateSiteFolder(id);
  } else if (nKind == CFTPVI::LocalFolder) {
    ListSubfoldersAhead(id);
  } else if (pItem->IsLocalDrive() || IsRemoteNodeKind(nKind)) {
    // These kinds are not read ahead: the place-holder gives them an expand button, and their
    // content is fetched when they are explored. Marking them as listed keeps a later call from
    // replacing real children.
    DeleteChildNodes(id);
    InsertPlaceholder(id);
    pItem->SetSubfoldersListed(true);
  }
}

void CFTPFolderView::OnExpanding(wxTreeEvent& event) {
  const wxTreeItemId id = event.GetItem();
  CFTPVI* pItem = GetItem(id);
  if (m_bInExpand || !pItem || pItem->IsExplored()) return;
  wxBusyCursor wait;
  // A site or remote folder is refused now and expands when its content
  // arrives.
  if (!ExploreNode(id, IsRemoteNodeKind(pItem->GetKind()))) event.Veto();
}

// ---------------------------------------------------------------- selection

void CFTPFolderView::SetCaption() {
  wxWindow* pTop = wxGetTopLevelParent(this);
  if (!pTop) return;
  std::string strCaption = CFTPProfile::kAppTitle;
  const wxTreeItemId sel = m_pTree->GetSelection();
  if (sel.IsOk()) {
    strCaption += " - ";
    // The top node has an empty path, so its title stands in and the caption does not end in a
    // bare dash.
    strCaption += sel == m_root ? std::string(CFTPProfile::kAppTitle) : GetItemPath(sel);
  }
  pTop->SetLabel(wxString::FromUTF8(strCaption));
}

void CFTPFolderView::OnSelChanging(wxTreeEvent& event) {
  // While a long operation runs the tree keeps its selection.
  if (IsBusy() && State().m_busy.GetCurrent() != OP_STARTUP) event.Veto();
}

void CFTPFolderView::OnSelChanged(wxTreeEvent&) {
  SetCaption();
  // Each change starts the delay afresh. Three moves 200 ms apart therefore list only the last
  // node, 500 ms after the third move.
  m_timer.StartOnce(kSelectionDelayMs);
}

void CFTPFolderView::OnTimer(wxTimerEvent&) {
  BringSelectionIntoEffect();
  wxSetCursor(wxNullCursor);
}

void CFTPFolderView::BringSelectionIntoEffect() {
  // SelectReached and SelectCurrentOrFirst come here directly while their own selection change has
  // just started the timer. Stopping it prevents a second round for the same node.
  m_timer.Stop();
  SetCaption();
  const wxTreeItemId sel = m_pTree->GetSelection();
  CFTPVI* pItem = GetItem(sel);
  if (!pItem) return;
  // Local nodes, site folders and the top node are explored whenever they are selected. Sites and
  // remote folders need the server, so that happens only with the profile's automatic exploring
  // on.
  if (!IsRemoteNodeKind(pItem->GetKind())) {
    const std::string strName = pItem->GetName();
    ExploreNode(sel, false);
    if (pItem->GetName() != strName) UpdateNodeLook(sel);
  } else if (m_profile.m_bAutoExplore) {
    ExploreNode(sel, false);
  }
  // Drives and local folders were listed by ExploreLocalFolder during the exploring above; listing
  // them here as well would read the disk twice.
  if (!pItem->IsLocalContainer()) ListSelected();
}

void CFTPFolderView::ListSelected() {
  if (!m_pContent) return;
  const wxTreeItemId sel = m_pTree->GetSelection();
  const CFTPVI* pItem = GetItem(sel);
  if (!pItem) return;
  // The tree holds only folders, so a local listing has to come from the disk. Since this node is
  // the selected one, ExploreLocalFolder passes it on to the content pane.
  if (pItem->IsLocalContainer()) {
    ExploreLocalFolder(sel);
    return;
  }
  std::vector<CFTPVI*> arrChildren;
  // The place-holder exists for the expand button alone and must not appear as a row.
  for (CFTPVI* pChild : ChildItems(GetChildNodes(sel)))
    if (pChild && pChild->GetName() != CFTPVI::PLACEHOLDER_NAME) arrChildren.push_back(pChild);
  m_pContent->ListTreeItems(ListedNode(sel), arrChildren);
}

// What the content pane keeps of the node it lists: its handle, item path,
// item and, below a connected site, the site and the server path.
CFTPFolderContentView::CListedNode CFTPFolderView::ListedNode(const wxTreeItemId& id) const {
  CFTPFolderContentView::CListedNode node;
  node.m_hNode = reinterpret_cast<intptr_t>(id.GetID());
  node.m_strPath = GetItemPath(id);
  node.m_pItem = GetItem(id);
  if (node.m_pItem && !node.m_pItem->IsLocalContainer()) GetRemotePath(id, node.m_hSite, node.m_strRemotePath);
  return node;
}

void CFTPFolderView::OnActivated(wxTreeEvent& event) {
  // Enter (and a double click) on a site or remote folder is Connect/Explore;
  // on other nodes the tree opens or closes the node as usual.
  const CFTPVI* pItem = GetItem(event.GetItem());
  // Returning without Skip keeps the tree from opening or closing the node during a request.
  if (IsBusy()) return;
  if (pItem && IsRemoteNodeKind(pItem->GetKind())) {
    ConnectOrExplore(event.GetItem());
    return;
  }
  event.Skip();
}

void CFTPFolderView::OnMouse(wxMouseEvent& event) {
  // While a request runs, double clicks are ignored, and presses while the
  // tree is the active pane (they would move the selection).
  if (IsBusy() && (event.ButtonDClick() || m_bActive)) return;
  event.Skip();
}

void CFTPFolderView::OnSetCursor(wxSetCursorEvent& event) {
  if (IsBusy()) {
    event.SetCursor(wxCursor(wxCURSOR_WAIT));
    return;
  }
  event.Skip();
}

void CFTPFolderView::SelectCurrentOrFirst() {
  wxTreeItemId sel = m_pTree->GetSelection();
  if (!sel.IsOk()) sel = m_root;
  if (!sel.IsOk()) return;
  // Selecting the node again is avoided. The call below is made in either case, so a selection
  // that was already there is brought into effect too.
  if (m_pTree->GetSelection() != sel) m_pTree->SelectItem(sel);
  BringSelectionIntoEffect();
}

wxTreeItemId CFTPFolderView::OpenToChild(const wxTreeItemId& id, const std::string& strSegment) {
  const CFTPVI* pItem = GetItem(id);
  // A local node is read again even when it is already open, so that a folder created since the
  // last reading is found. A known node of another kind only needs to be expanded.
  if (pItem && (!pItem->IsExplored() || pItem->IsLocalContainer())) {
    ExploreNode(id, true);
  } else if (!m_pTree->IsExpanded(id)) {
    m_bInExpand = true;
    m_pTree->Expand(id);
    m_bInExpand = false;
  }
  // For a site or remote folder not explored before, the request has only just gone out, so its
  // children are normally not found yet and the result is an invalid id.
  return FindChildBySegment(id, strSegment);
}

void CFTPFolderView::SelectReached(const wxTreeItemId& id) {
  m_pTree->SelectItem(id);
  m_pTree->EnsureVisible(id);
  // The user asked for this node: it comes into effect now, not after the
  // delay that only spares quick moves through the tree.
  BringSelectionIntoEffect();
}

bool CFTPFolderView::SelectPath(const std::string& strPathIn) {
  std::string strRest = strPathIn;
  if (!strRest.empty() && strRest.back() == '/') strRest.pop_back();
  wxTreeItemId cur = m_root;
  while (!strRest.empty()) {
    const wxTreeItemId found = OpenToChild(cur, explorer::TakeFirstSegment(strRest));
    // The selection is still the old one at this point, since it moves only when the whole path is
    // found. Nodes opened on the way stay open.
    if (!found.IsOk()) return false;
    cur = found;
  }
  SelectReached(cur);
  return true;
}

bool CFTPFolderView::CanGoUpOneLevel() {
  const wxTreeItemId sel = m_pTree->GetSelection();
  return !IsBusy() && sel.IsOk() && sel != m_root;
}

void CFTPFolderView::GoUpOneLevel() {
  if (!CanGoUpOneLevel()) return;
  // Only the selection moves; the parent is listed through OnSelChanged after the usual delay.
  // From a drive or a top-level site this leads to the top node.
  m_pTree->SelectItem(m_pTree->GetItemParent(m_pTree->GetSelection()));
}

void CFTPFolderView::RefreshAllLocal() {
  wxBusyCursor wait;
  // Depth first from the top node through the local containers: an
  // expanded one is read again and visited, a collapsed one loses its
  // children and is explored again without expanding.
  std::vector<wxTreeItemId> arrStack{m_root};
  while (!arrStack.empty()) {
    const wxTreeItemId id = arrStack.back();
    arrStack.pop_back();
    CFTPVI* pItem = GetItem(id);
    if (!pItem) continue;
    if (id != m_root) {
      // Sites, remote folders and site folders are passed over, and with them their whole
      // subtrees. The top node is not read again either; only its children are visited.
      if (!pItem->IsLocalContainer()) continue;
      if (!m_pTree->IsExpanded(id)) {
        // Clearing a collapsed folder also drops the nodes opened deeper down. If the selection
        // was among them, DeleteNode moves it up to this folder.
        DeleteChildNodes(id);
        pItem->SetSubfoldersListed(false);
        ExploreNode(id, false);
        continue;
      }
      ExploreNode(id, false);
    }
    // The children are pushed only after the folder was read again. Pushed earlier, the stack
    // could hold ids of nodes that the merge then deletes.
    for (const wxTreeItemId& child : GetChildNodes(id)) arrStack.push_back(child);
  }
}

// ---------------------------------------------------------------- commands

// The commands of the selection; the rules and the work are in
// FTPTreeCommands.cpp.
bool CFTPFolderView::IsPaneCommandEnabled(int nID) { return IsNodeCommandEnabled(nID, m_pTree->GetSelection()); }

void CFTPFolderView::OnPaneCommand(int nID) { RunNodeCommand(nID, m_pTree->GetSelection()); }

bool CFTPFolderView::IsTreeCommandEnabled(int nID) {
  if (IsBusy()) return false;
  // The refresh command is decided by the kind of the selected node alone; GetSelectedKind gives 0
  // without a selection, which is no remote kind.
  if (nID == cmd::ID_REFRESH_SELECTED_REMOTE) return IsRemoteNodeKind(static_cast<uint16_t>(GetSelectedKind()));
  return IsNodeCommandEnabled(nID, m_pTree->GetSelection());
}
