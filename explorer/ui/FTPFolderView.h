// The folder tree pane (top left): under the top node "Brisendal" the local
// drives with their folders, the profile's site folders and sites, and
// below each connected site the remote folders of its server.
//
// Every node's data is a view item (CFTPVI) owned by the node. Nodes are
// built lazily: a drive or local folder is read from the disk when it is
// explored (its subfolders one level ahead, so that the expand buttons are
// right), a site is connected and a remote folder explored through the
// manager, whose results come back later through the secretary. Nodes that
// may have children but have not been read carry a place-holder child
// (a RemoteFolder named "/").
//
// The secretary calls OnConnectDone, OnExploreDone and SetItemOverlay from
// the session thread that finished the action, under the manager's lock.
// Those calls copy what they need from the action there and then, and the
// tree's change runs later on the window thread through the pane's window
// link, in the order the calls came (the same queue as the notifications
// posted after them, so a WM_REFRESH_CONTENT that follows a result finds the
// result merged). A node named by a result that has been deleted meanwhile
// is recognised by its handle no longer being alive, and the result is
// dropped.
//
// The tree is the master of the explorer: its selection decides what the
// content pane lists (500 ms after the last selection change, so that quick
// moves through the tree bring only the last node into effect).
#pragma once
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "app/ui/shared/FTPAppServices.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPFrameServices.h"
#include "app/ui/shared/FTPPane.h"
#include "app/ui/shared/FTPWindowCall.h"

class CFTPAppState;
class CFTPDragDrop;
class CFTPFile;
class CFTPFolderContent;
class CFTPManager;
class CFTPProfile;
class CFTPVI;
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVIMerge.h"
#include "explorer/ui/FTPFolderContentView.h"

class CFTPFolderView : public wxPanel, public CFTPPane, public CFTPConstants, public IFTPFolderPane {
 public:
  // View item kinds, as the frame and the content pane test them.
  static constexpr int KIND_ROOT = 1;
  static constexpr int KIND_FIXED_DRIVE = 5;
  static constexpr int KIND_SITE_FOLDER = 9;
  static constexpr int KIND_SITE = 10;
  static constexpr int KIND_LOCAL_FOLDER = 11;
  static constexpr int KIND_REMOTE_FOLDER = 14;

  static constexpr int kSelectionDelayMs = 500;
  static constexpr const char* kDisconnectQuestion = "Are you sure you want to disconnect from %s ?";

  // The application's and the frame's services serve the pane for its
  // whole life.
  CFTPFolderView(wxWindow* pParent, IFTPAppServices& appServices, IFTPFrameServices& frameServices,
                 CFTPProfile& profile, wxImageList* pSmallImages);
  ~CFTPFolderView() override;
  // The content pane, which is given this tree; with it, drag and drop
  // between the two panes.
  void SetContentView(CFTPFolderContentView* pContent);
  CFTPDragDrop* GetDragDrop() const { return m_pDragDrop.get(); }

  // CFTPPane.
  wxWindow* GetFocusWindow() override;
  bool IsPaneCommandEnabled(int nID) override;
  void OnPaneCommand(int nID) override;
  void OnActivatePane(bool bActive) override { m_bActive = bActive; }

  // IFTPFolderPane: the secretary's calls (any thread).
  void OnConnectDone(CFTPAction* pAction) override;
  void OnExploreDone(CFTPAction* pAction) override;
  void SetItemOverlay(intptr_t hItem, int nOverlay) override;

  // Calls of the main frame.
  bool IsTreeCommandEnabled(int nID);  // new site folder, site, file folder; Ctrl+F5
  void NewSiteFolder() { NewSiteFolder(m_pTree->GetSelection()); }
  void NewSite() { NewSite(m_pTree->GetSelection()); }
  void NewFileFolder() { NewFileFolder(m_pTree->GetSelection()); }
  void RefreshAllLocal();       // F5
  void RefreshSelectedRemote();  // Ctrl+F5
  // Enabled when idle and the selected node is not the top node.
  bool CanGoUpOneLevel();
  void GoUpOneLevel();
  // Selects the node of a path such as "C:/dir" or "Company Sites/Archive",
  // expanding (and so exploring) the nodes on the way; true when found.
  // Remote folders not explored yet are not found (see GoTo).
  bool SelectPath(const std::string& strPath);
  // Go To (Ctrl+G) of a typed text: a path of the tree ("C:/dir", "c:\dir",
  // "Company Sites/Archive/pub/linux") or of this computer ("/home/me/x",
  // "~/x", "~"), which goes to the drive whose root is the longest that
  // holds it. A site or remote folder on the way that is not known yet is
  // connected or explored, each request once the one before has ended, as
  // opening the tree by hand would; then the node is selected and listed
  // and the typed text goes into the Go To history. A segment that is not
  // there gives kGoToFailed, and the selection stays. A connect or explore
  // that fails (its own message was shown) or is stopped ends the walk.
  static constexpr const char* kGoToFailed = "Failed to goto\n%s";
  void GoTo(const std::string& strTyped);
  // The end of every request (WM_REQUEST_FINISHED, from the content pane):
  // the Go To walk goes on, and the listed remote folder that the request
  // changed (an upload, a new folder, a rename, a delete) is explored again.
  void OnRequestFinished();
  // Start-up: the selected node again, or the top node, brought into effect.
  void SelectCurrentOrFirst();

  // The tree's commands on one node (FTPTreeCommands.cpp): the selected
  // node's from the menus and keys, the context node's from the context
  // menu. Ids are the main menu's (explorer::ContextToMainCommand maps the
  // context menu's).
  bool IsNodeCommandEnabled(int nID, const wxTreeItemId& node);
  void RunNodeCommand(int nID, const wxTreeItemId& node);
  void NewSiteFolder(const wxTreeItemId& node);
  void NewSite(const wxTreeItemId& node);
  void NewFileFolder(const wxTreeItemId& node);
  // Starts editing the node's label; true when editing began.
  bool RenameNode(const wxTreeItemId& node);
  // Checks a new name and applies it where the node's kind keeps it (the
  // site tree, the disk) or sends it to the server; false refuses it (the
  // message was shown). ApplyRename shows an accepted name.
  bool ValidateAndRename(const wxTreeItemId& node, const std::string& strNew);
  void ApplyRename(const wxTreeItemId& node, const std::string& strNew);
  void DeleteItem(const wxTreeItemId& node);
  // Deletes what the basket holds, after the confirmation.
  void DeleteBasket(const explorer::CFTPDeleteBasket& basket);
  void ShowProperties(const wxTreeItemId& node);
  bool IsNameFreeInFolder(const wxTreeItemId& folder, const std::string& strName) const;
  // The context menu of a node at a point of the tree control.
  void ShowContextMenu(const wxTreeItemId& node, const wxPoint& ptClient);
  wxTreeItemId GetContextNode() const { return m_contextNode; }
  // The entries of the last context menu as it opened: id and enabled.
  const std::vector<std::pair<int, bool>>& GetLastContextMenu() const { return m_arrLastMenu; }
  bool IsContextMenuOpen() const { return m_bMenuOpen; }

  // The tree's operations.
  wxTreeItemId GetRootNode() const { return m_root; }
  CFTPVI* GetItem(const wxTreeItemId& id) const;
  std::string GetItemPath(const wxTreeItemId& id) const;
  std::string GetParentPath(const wxTreeItemId& id) const;
  wxTreeItemId FindNodeByPath(const std::string& strPath, wxTreeItemId start = wxTreeItemId()) const;
  wxTreeItemId FindParentNodeOfPath(const std::string& strPath) const;
  // The child that a path segment names: exactly, or for a local folder
  // without regard to letter case.
  wxTreeItemId FindChildBySegment(const wxTreeItemId& parent, const std::string& strSegment) const;
  wxTreeItemId FindSiteNode(wxTreeItemId id) const;
  // The node's site and the node's remote path; false when the site is not
  // connected or the node lies below no site.
  bool GetRemotePath(const wxTreeItemId& id, CFTPSiteHandle& hSite, std::string& strRemote) const;
  bool ExploreNode(const wxTreeItemId& id, bool bExpand);
  void UpdateChildIndicator(const wxTreeItemId& id);
  void ConnectOrExplore(wxTreeItemId id = wxTreeItemId());
  // False when no connect request went out.
  bool ConnectSite(const wxTreeItemId& id, bool bExpand);
  bool ExploreRemoteFolder(const wxTreeItemId& id, bool bExpand);
  void Disconnect(const wxTreeItemId& id, bool bAsk);
  // The site's session has ended: its node shows it disconnected.
  void ForgetSite(CFTPSiteHandle hSite);
  void DeleteNode(const wxTreeItemId& id);
  void SortChildren(const wxTreeItemId& id);
  std::vector<wxTreeItemId> GetChildNodes(const wxTreeItemId& id) const;

  // Reading the tree (tests and the content pane).
  // The item path of the selected node ("" for the top node or none).
  std::string GetSelectedPath();
  int GetSelectedKind();
  wxTreeCtrl* GetTree() { return m_pTree; }
  // The handle of a connected site's node (empty for any other node).
  CFTPSiteHandle GetSiteHandle(const wxTreeItemId& site) const;
  // The overlay a node shows: connecting or exploring while they last,
  // else the padlock on a site whose connection is encrypted.
  int NodeOverlay(const wxTreeItemId& id, const CFTPVI& item) const;
  // The node of a connected site; an invalid id for any other handle.
  wxTreeItemId GetSiteNode(CFTPSiteHandle hSite) const;
  static intptr_t HandleOf(const wxTreeItemId& id) { return reinterpret_cast<intptr_t>(id.GetID()); }
  // The node of a handle while it is in the tree; an invalid id otherwise.
  wxTreeItemId NodeOfHandle(intptr_t hItem) const;
  size_t GetSiteNodeCount() const { return m_nSiteNodes; }
  // Brings the selection into effect now instead of after the delay.
  void BringSelectionIntoEffect();
  bool IsSelectionPending() const { return m_timer.IsRunning(); }

 private:
  class CNodeData;
  class CTree;
  friend class CNodeData;
  friend class CFTPPaster;
  friend class CFTPDragDrop;

  // A site or remote folder: its content comes from a server.
  static bool IsRemoteNodeKind(uint16_t nKind) { return nKind == KIND_SITE || nKind == KIND_REMOTE_FOLDER; }
  wxTreeItemId InsertNode(const wxTreeItemId& parent, std::unique_ptr<CFTPVI> pItem);
  void UpdateNodeLook(const wxTreeItemId& id);
  void InsertPlaceholder(const wxTreeItemId& id);
  void DeleteChildNodes(const wxTreeItemId& id);
  std::vector<CFTPVI*> ChildItems(const std::vector<wxTreeItemId>& nodes) const;
  CFTPFolderContentView::CListedNode ListedNode(const wxTreeItemId& id) const;
  bool PopulateRoot(const wxTreeItemId& id);
  bool PopulateSiteFolder(const wxTreeItemId& id);
  void ExploreLocalFolder(const wxTreeItemId& id);
  void ListSubfoldersAhead(const wxTreeItemId& id);
  void ListSelected();
  void SetCaption();
  // The windows' state, and what it says the program is busy with.
  CFTPAppState& State() const { return m_appServices.GetState(); }
  bool IsBusy() const;
  bool IsIdle() const;
  // The manager of the requests, or null.
  CFTPManager* Manager() const { return m_appServices.GetManager(); }
  // Issues a request (its caller data names its operation) with the wait
  // cursor on until the request ends; the request's id, or 0 when refused.
  uint32_t WithWaitCursor(const std::function<uint32_t()>& fnIssue);

  // Results on the window thread.
  void ConnectDone(intptr_t hItem, bool bExpand, CFTPSiteHandle hSite, bool bOk,
                   const std::shared_ptr<CFTPFolderContent>& pContent);
  void FinishMerge(const wxTreeItemId& id, CFTPVI& item, CFTPListingMerge& merge, bool bExpand);
  void ExploreDone(intptr_t hItem, bool bExpand, const std::shared_ptr<CFTPFolderContent>& pContent);
  void ApplyOverlay(intptr_t hItem, int nOverlay);
  void InsertRemoteFolders(const wxTreeItemId& id, std::vector<std::unique_ptr<CFTPVI>>& arrItems);

  // Opens the node as a user would (exploring it when it is not known, or
  // when it is local) and gives its child of that path segment, if any.
  wxTreeItemId OpenToChild(const wxTreeItemId& id, const std::string& strSegment);
  // Selects the node a path led to and brings it into effect now.
  void SelectReached(const wxTreeItemId& id);
  // Go To (FTPFolderViewGoTo.cpp).
  struct CGoToWalk {
    std::string m_strTyped;   // the history's entry and the message's text
    std::string m_strRest;    // the segments still to go
    intptr_t m_hNode = 0;     // the node reached so far
    bool m_bWaiting = false;  // for the request on that node to end
  };
  void ContinueGoTo();
  void EndGoTo(bool bFailed);
  // A remote change in the listed node: it is explored again when the
  // request ends.
  void NoteListedChange(const wxTreeItemId& id);

  // Notifications.
  void OnPosted(plat::UINT nMsg, plat::LPARAM lParam, std::unique_ptr<plat::CMsgPayload> pPayload);
  wxTreeItemId RemoteParentNode(const CFTPFile& file, std::string& strName) const;
  void SuppressIfSelected(const wxTreeItemId& id);

  // Commands (FTPTreeCommands.cpp).
  explorer::CTreeCommandFacts FactsOf(const wxTreeItemId& id);
  void ClipboardCommandOnNode(int nID, const wxTreeItemId& node);
  void DeleteLocalItems(const explorer::CFTPDeleteBasket& basket);
  void DeleteRemoteItems(const explorer::CFTPDeleteBasket& basket);
  void DeleteSiteItems(const explorer::CFTPDeleteBasket& basket);
  bool RenameLocalFolder(const wxTreeItemId& node, const std::string& strNew);
  bool RenameRemoteFolder(const wxTreeItemId& node, const std::string& strNew);
  void InsertSiteTreeNode(const wxTreeItemId& parent, uint16_t nKind, const std::string& strLabel, int64_t nCreated);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnTreeKeyDown(wxKeyEvent& event);

  void OnExpanding(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnSelChanging(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);

  IFTPAppServices& m_appServices;
  IFTPFrameServices& m_frameServices;
  CFTPProfile& m_profile;
  CFTPFolderContentView* m_pContent = nullptr;
  wxTreeCtrl* m_pTree = nullptr;  // a CTree
  wxTreeItemId m_root;
  wxTimer m_timer;
  bool m_bActive = false;
  bool m_bInitialized = false;
  bool m_bInExpand = false;  // an expansion of our own: no second explore
  std::unordered_set<intptr_t> m_liveNodes;
  // The connected sites: the handle of each site node, and its node.
  std::unordered_map<const CFTPVI*, CFTPSiteHandle> m_mapSiteOfItem;
  std::unordered_map<CFTPSiteHandle, intptr_t> m_mapItemOfSite;
  size_t m_nSiteNodes = 0;
  wxTreeItemId m_contextNode;
  std::vector<std::pair<int, bool>> m_arrLastMenu;
  bool m_bMenuOpen = false;
  CFTPWindowCall m_link;
  std::unique_ptr<CFTPDragDrop> m_pDragDrop;
  std::unique_ptr<CGoToWalk> m_pGoTo;
  intptr_t m_hChangedListed = 0;  // the listed remote node a request changed
};
