// The folder content pane (top right): the content of the node selected in
// the folder tree, in the four view modes of the profile (large icons,
// details, small icons, list), sorted by name, modification time or size
// with the reverse flag.
//
// The rows are a CFTPContentRows model: a local folder or drive is read
// from the disk (the rows own their items), any other node shows the items
// the tree holds (its child nodes' items, then its file items). In details
// mode the list control is virtual and asks for the texts and images of
// the rows on screen only, so 100,000 rows cost nothing to show or scroll;
// the other modes hold their rows in the control, and in large and small
// icons the icon grid (FTPIconGrid.h) draws them in rows across the pane.
// Details' Name column takes the width the other columns leave; the
// sorted column's header shows the direction.
//
// From the list the user opens rows (a folder, drive, site or site folder
// selects its node in the tree; a local file opens with the desktop's
// program), views remote text files (downloaded to a file in the user's
// private temporary folder, opened, and deleted at exit), and renames a
// local or remote file in place; the rows that are tree nodes are renamed,
// and all rows deleted and shown in their properties, as the folder tree's
// commands do it. Cut, Copy and Paste go through the explorer's paster
// (FTPPaste.h).
//
// Messages: WM_REFRESH_CONTENT lists the node again, WM_REQUEST_FINISHED
// opens the pending view of a failed explore of a link.
//
// A local folder that is listed is watched for the changes that other
// programs make in it (FTPContentWatch.cpp): after a burst of them has
// quietened down, it is read again (with the tree's node of it), keeping
// the selected rows, the focused row and the scroll position where their
// names still are.
#pragma once
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "app/ui/shared/FTPAppServices.h"
#include "app/ui/shared/FTPFrameServices.h"
#include "app/ui/shared/FTPPane.h"
#include "app/ui/shared/FTPWindowCall.h"
#include "explorer/FTPContentRows.h"
#include "platform/FolderWatch.h"

class CFTPAppState;
class CFTPFile;
class CFTPFolderView;
class CFTPIconGrid;
class CFTPProfile;
class CFTPVI;

class CFTPFolderContentView : public wxPanel, public CFTPPane, public CFTPConstants {
 public:
  // A row as the stand-in tree hands it (the selected node's children).
  struct CRow {
    std::string m_strName;
    bool m_bFolder = false;
    uint64_t m_nSize = 0;
    int64_t m_timeModified = 0;
    int m_nImage = 0;
  };

  // What the list shows: the node's handle in the tree (0 when the caller
  // has none), its item path ("C:/dir", "Sites/Archive/pub"), its item (null
  // for a plain local folder), and for a node at or below a site the site
  // and the remote path of the node.
  struct CListedNode {
    intptr_t m_hNode = 0;
    std::string m_strPath;
    const CFTPVI* m_pItem = nullptr;
    CFTPSiteHandle m_hSite;
    std::string m_strRemotePath;
  };

  // The messages of the rename in place.
  static constexpr const char* kNoName = "You must type a name!";
  static constexpr const char* kNameTaken = "An item named \"%s\" already exists in the same folder!";
  static constexpr const char* kRenameFailed = "Failed to rename\n%s\nto\n%s";
  // The background texts of a node that is not explored.
  static constexpr const char* kDisconnected = "Disconnected!";
  static constexpr const char* kNotExplored = "Not Yet Explored!";
  // Details: the Name column's width is what Modified and Size leave of the
  // list's client width, at least this.
  static constexpr int kMinNameWidth = 60;

  // The application's and the frame's services serve the pane for its
  // whole life.
  CFTPFolderContentView(wxWindow* pParent, IFTPAppServices& appServices, IFTPFrameServices& frameServices,
                        CFTPProfile& profile, wxImageList* pSmallImages, wxImageList* pLargeImages);
  ~CFTPFolderContentView() override;
  // The folder tree whose selected node the pane lists (the tree gives
  // itself when it is given the pane); null: none, or no longer.
  void SetFolderView(CFTPFolderView* pTree) { m_pFolderView = pTree; }

  // CFTPPane.
  wxWindow* GetFocusWindow() override { return m_pList; }
  bool IsPaneCommandEnabled(int nID) override;
  void OnPaneCommand(int nID) override;
  void OnActivatePane(bool bActive) override;

  // Listing. A local folder or drive ("C:/dir") is read from the disk; a
  // folder that cannot be read lists empty.
  void ListLocalFolder(const CListedNode& node);
  // A node that is not a local container: the rows are the tree's items.
  void ListTreeItems(const CListedNode& node, const std::vector<CFTPVI*>& childNodeItems);
  // The stand-in tree's call: the selected node's rows. A local node is read
  // from the disk at the tree's selected path.
  void SetRows(std::vector<CRow> arrRows);
  // Lists the listed node again (hNode 0 or the listed node); with row only
  // set, only redraws the row of that node's item.
  void ListNode(intptr_t hNode, bool bRowOnly);
  // Deletes every row; with forget the listed node is forgotten too.
  void ClearRows(bool bForget);
  void RemoveRowOfItem(intptr_t hParent, const CFTPVI* pItem);
  void RemoveRowByName(intptr_t hParent, const std::string& strName);
  void UpdateRowOfItem(const CFTPVI* pItem);
  void RenameRow(const std::string& strOldName, const std::string& strNewName);

  // 0 large icons, 1 details, 2 small icons, 3 list; stored in the profile.
  // Large and small icons sort again.
  void SetViewMode(int nMode);
  // Sorts with the profile's sort word (key in the low two bits: 0 name,
  // 1 modified time, 2 size; bit 15 descending).
  void SortRows();
  // A sort command or a click on column nKey: the same key reverses.
  void SortByKey(uint16_t nKey);
  void SelectAll();
  void InvertSelection();

  // -1: the first selected row.
  void OpenRow(long nRow = -1);
  void ViewRemoteText(long nRow = -1);
  // Starts editing the row's name when that is allowed; true when it began.
  bool BeginRename(long nRow = -1);
  // The commands that the tree's commands carry out (FTPContentCommands.cpp):
  // Delete of the selected rows, Properties of a row (-1: the first
  // selected), and the tree node of a row (none for files).
  void DeleteSelectedRows();
  void ShowRowProperties(long nRow = -1);
  intptr_t GetRowNode(long nRow) const;
  // The context menu of a row (menu 140), or of the empty area (141) for
  // row -1, at a point of the screen.
  void ShowContextMenu(long nRow, const wxPoint& ptScreen);
  long GetContextRow() const { return m_nContextRow; }
  // The entries of the last context menu as it opened: id and enabled.
  const std::vector<std::pair<int, bool>>& GetLastContextMenu() const { return m_arrLastMenu; }
  bool IsContextMenuOpen() const { return m_bMenuOpen; }
  // Where the last context menu opened, on the screen.
  wxPoint GetLastContextMenuPoint() const { return m_ptMenu; }

  // A row's rectangle in the list control's client coordinates, as
  // wxListCtrl::GetItemRect gives them (nCode: wxLIST_RECT_*), in every
  // view mode.
  bool GetRowRect(long nRow, wxRect& rc, int nCode = wxLIST_RECT_BOUNDS) const;
  // The row whose rectangle holds this point of the list control's client
  // area, or -1.
  long RowAtPoint(const wxPoint& ptList) const;
  // The editor of a name being edited in place, or null.
  wxTextCtrl* GetEditControl() const;

  // The first free "Brisendal000.txt" ... "Brisendal999.txt" in the
  // user's private temporary folder as a drive-letter path; empty when
  // none is free or the folder lies on no drive.
  static std::string MakeViewFileName();

  // Reading the list (tests and the frame).
  std::vector<std::string> GetRowNames() const;
  std::vector<bool> GetSelection() const;
  std::vector<std::string> GetColumnTexts(long nRow) const;
  long GetFirstSelected() const;
  wxListCtrl* GetList() { return m_pList; }
  const CFTPContentRows& GetRows() const { return m_rows; }
  const CListedNode& GetListedNode() const { return m_listed; }
  bool HasListedNode() const { return m_bListed; }

  // What the user sees of the rows: the names of the selected rows, of the
  // focused row and of the row at the top. RestoreView gives them back to
  // the rows of the same folder made again, where the names still are.
  struct CView {
    std::string m_strPath;
    std::vector<std::string> m_arrSelected;
    std::string m_strFocused, m_strTop;
  };
  CView SaveView() const;
  void RestoreView(const CView& view);
  // The watch of the listed local folder (none before the first), and how
  // many times the rows have been read from the disk.
  const plat::CFolderWatch* GetFolderWatch() const { return m_pWatch.get(); }
  size_t GetDiskReads() const { return m_nDiskReads; }

  // The rows drawn in the cut state: these names while the listed node is
  // the folder of that item path (none for an empty list).
  void SetCutRows(const std::string& strFolderPath, const std::vector<std::string>& arrNames);
  bool IsRowCut(const CFTPVI& item) const;
  // The row drawn as the drop target of a drag (-1: none).
  void SetDropHighlightRow(long nRow);
  long GetDropHighlightRow() const { return m_nDropRow; }

 private:
  class CList;
  friend class CList;
  friend class CFTPPaster;
  friend class CFTPDragDrop;

  // The windows' state, and what it says the program is busy with.
  CFTPAppState& State() const { return m_appServices.GetState(); }
  bool IsBusy() const;
  bool IsIdle() const;
  void CreateList(int nMode);
  static int ModifiedColumnWidth(const wxWindow& list);
  void FitNameColumn();
  // The header of the sorted column shows the direction of the sort word.
  void ShowSortIndicator();
  void Fill();
  void FinishListing();
  void RedrawRow(size_t nRow);
  std::vector<const CFTPVI*> SelectedItems() const;
  void Reselect(const std::vector<const CFTPVI*>& arrItems);
  CFTPVI* RowItem(long nRow) const;
  std::string RowPath(const CFTPVI& item) const;
  std::unique_ptr<CFTPFile> RemoteFileOf(const CFTPVI& item) const;
  bool HasTreeNode(const CFTPVI& item) const;
  void StartViewDownload(const CFTPFile& source, uint16_t nOperation);

  // Label editing.
  void OnBeginLabelEdit(wxListEvent& event);
  void OnEndLabelEdit(wxListEvent& event);
  // False refuses the name (editing starts again).
  bool RenameLocalFile(CFTPVI& item, const std::string& strNew);
  bool RenameRemoteFile(CFTPVI& item, const std::string& strNew);
  bool RenameNodeRow(long nRow, const std::string& strNew);

  void OnActivated(wxListEvent& event);
  void OnColumnClick(wxListEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  // Shift+F10 and the menu key: the context menu of the selected row at
  // the row, or of the empty area when no row is selected.
  void ShowKeyboardContextMenu();
  static constexpr int kMenuMargin = 8;
  // A row under a point of the rows window (GetRowsWindow), with
  // wxLIST_HITTEST_* flags.
  long HitTestRow(const wxPoint& ptRows, int& nFlags) const;
  void EnsureRowVisible(long nRow);
  // The grid of large and small icons, null in the other modes.
  CFTPIconGrid* Grid() const;
  void EditRowLabel(long nRow);
  void OnMouse(wxMouseEvent& event);
  void ShowBackgroundText();
  void OnPosted(plat::UINT nMsg);

  IFTPAppServices& m_appServices;
  IFTPFrameServices& m_frameServices;
  CFTPFolderView* m_pFolderView = nullptr;
  CFTPProfile& m_profile;
  wxImageList* m_pSmallImages;
  wxImageList* m_pLargeImages;
  wxListCtrl* m_pList = nullptr;  // a CList
  CFTPContentRows m_rows;
  CListedNode m_listed;
  bool m_bListed = false;
  // The stand-in tree's rows of a node that is not local, owned here.
  std::vector<std::unique_ptr<CFTPVI>> m_arrGiven;
  std::unique_ptr<CFTPVI> m_pGivenNode;
  long m_nEditRow = -1;
  long m_nContextRow = -1;
  std::vector<std::pair<int, bool>> m_arrLastMenu;
  bool m_bMenuOpen = false;
  wxPoint m_ptMenu;
  void RunContextCommand(int nID, long nRow);
  std::string m_strCutFolder;
  std::unordered_set<std::string> m_setCutNames;
  long m_nDropRow = -1;
  wxStaticText* m_pBackText = nullptr;
  CFTPWindowCall m_link;

  // The watch of the listed local folder (FTPContentWatch.cpp).
  void WatchListedFolder();
  void StopWatching();
  void OnWatchedChange();
  bool CanListAgainNow() const;
  size_t m_nDiskReads = 0;
  wxTimer m_watchRetry;  // a change that came while the rows had to stay
  std::unique_ptr<plat::CFolderWatch> m_pWatch;  // after m_link: it posts there
};
