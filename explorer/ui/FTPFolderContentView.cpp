// The folder content list: see FTPFolderContentView.h.
#include "explorer/ui/FTPFolderContentView.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "actions/FTPManager.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"
#include "app/shared/FTPHelpers.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/FTPVINames.h"
#include "explorer/FTPVISort.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPIconGrid.h"
#include "explorer/ui/FTPPaste.h"
#include "localfs/LFSSystem.h"
#include "platform/Drives.h"
#include "platform/File.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"

namespace {


// The stand-in tree's rows carry an image; the kind follows from it.
uint16_t KindOfImage(int nImage, bool bFolder) {
  // Drive images 1 to 7 map to the kind one higher, so image 3 gives kind 4. This holds as long as
  // the drive kinds are numbered in the same order as their images; renumbering either side breaks
  // it. Images not named here, such as 8 or 12, leave the choice to the folder flag.
  if (nImage >= 1 && nImage <= 7) return static_cast<uint16_t>(nImage + 1);  // drives
  switch (nImage) {
    case 0: return CFTPVI::Root;
    case 14: return CFTPVI::SiteFolder;
    case 15:
    case 16: return CFTPVI::Site;
    case 9:
    case 10: return CFTPVI::LocalFolder;
    case 11: return CFTPVI::LocalFile;
    default: return bFolder ? CFTPVI::RemoteFolder : CFTPVI::RemoteFile;
  }
}

bool IsLocalNodeKind(int nKind) {
  return CFTPVI::IsDriveKind(static_cast<uint16_t>(nKind)) || nKind == CFTPVI::LocalFolder;
}

// A drive row's segment in item paths: its letter and colon. A row that
// stands for a drive without being a drive item (the stand-in tree's) has
// it at the end of its name: "DATA (C:)".
std::string RowSegment(const CFTPVI& item) {
  // For "DATA (C:)", nine characters long, the two characters from index 6 are "C:". The shortest
  // name that passes is "(C:)", which the length test guarantees before the indexes are used. A
  // drive name of another form falls through to the general segment.
  if (CFTPVI::IsDriveKind(item.GetKind()) && !item.IsLocalDrive()) {
    const std::string& strName = item.GetName();
    if (strName.size() >= 4 && strName.back() == ')' && strName[strName.size() - 2] == ':')
      return strName.substr(strName.size() - 3, 2);
  }
  return explorer::ItemPathSegment(item);
}

// Mode 0 is large icons, 1 details, 2 small icons and 3 the plain list; another number is treated
// as details. Details alone is virtual, and the IsVirtual branches further down rest on that:
// there the control holds no texts of its own, while in the other modes it holds copies.
long ListStyle(int nMode) {
  switch (nMode) {
    case 0: return wxLC_ICON | wxLC_AUTOARRANGE;
    case 2: return wxLC_SMALL_ICON | wxLC_AUTOARRANGE;
    case 3: return wxLC_LIST;
    case 1:
    default: return wxLC_REPORT | wxLC_VIRTUAL;
  }
}

}  // namespace

// The list control: in details mode it is virtual and draws from the rows.
class CFTPFolderContentView::CList : public wxListCtrl {
 public:
  CList(CFTPFolderContentView* pOwner, long nStyle)
      : wxListCtrl(pOwner, wxID_ANY, wxDefaultPosition, wxDefaultSize, nStyle | wxLC_EDIT_LABELS | wxBORDER_NONE),
        m_pOwner(pOwner) {}

  // wx asks for a cell's text while it paints, so a changed item shows as soon as its row is
  // redrawn. The column numbers must match the order in which CreateList appends the columns.
  // GetColumnTexts calls this directly as well.
  wxString OnGetItemText(long nItem, long nColumn) const override {
    const CFTPVI* pItem = m_pOwner->m_rows.GetAt(static_cast<size_t>(nItem));
    if (!pItem) return wxString();
    switch (nColumn) {
      case 0: return wxString::FromUTF8(pItem->GetDisplayName());
      case 1: return wxString::FromUTF8(pItem->GetModifiedText());
      case 2: return wxString::FromUTF8(pItem->GetSizeText());
      default: return wxString();
    }
  }
  // The inner window that draws the rows and takes the mouse: the grid in
  // large and small icons, else the control's own.
  wxWindow* GetRowsWindow() const {
    // The child is compared by plain address because wx's header merely declares the class of
    // m_mainWin, which therefore cannot be converted to wxWindow. The matching child is returned
    // under the type it already has in the child list.
    if (m_pGrid) return m_pGrid;
    for (wxWindow* pChild : GetChildren())
      if (static_cast<void*>(pChild) == static_cast<void*>(m_mainWin)) return pChild;
    return const_cast<CList*>(this);
  }
  // Large and small icons: the grid takes the place of the control's own
  // rows window, which stays hidden with the control's scroll bars.
  void AttachGrid(CFTPIconGrid* pGrid) {
    // The control's own rows window must be fetched before m_pGrid is set: afterwards
    // GetRowsWindow returns the grid, and the grid itself would be hidden. A hidden window takes
    // no room in the sizer, so the grid gets the whole area.
    wxWindow* pOwn = GetRowsWindow();
    m_pGrid = pGrid;
    if (pOwn != this) pOwn->Hide();
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    GetSizer()->Add(pGrid, 1, wxEXPAND);
    Layout();
  }
  CFTPIconGrid* GetGrid() const { return m_pGrid; }
  bool IsVisible(long nItem) const override {
    // With a grid the control's own rows window is hidden and its scroll position means nothing,
    // so the grid has to answer. Focus and redrawing are passed on to it for the same reason.
    return m_pGrid ? m_pGrid->IsItemVisible(nItem) : wxListCtrl::IsVisible(nItem);
  }
  void SetFocus() override {
    if (m_pGrid) m_pGrid->SetFocus();
    else wxListCtrl::SetFocus();
  }
  void Refresh(bool bErase = true, const wxRect* pRect = nullptr) override {
    wxListCtrl::Refresh(bErase, pRect);
    if (m_pGrid) m_pGrid->Refresh(bErase);
  }
  int OnGetItemImage(long nItem) const override {
    const CFTPVI* pItem = m_pOwner->m_rows.GetAt(static_cast<size_t>(nItem));
    return pItem ? pItem->GetImage() : -1;
  }
  // Cut rows are drawn dimmed, the drop target of a drag highlighted.
  wxItemAttr* OnGetItemAttr(long nItem) const override {
    const CFTPVI* pItem = m_pOwner->m_rows.GetAt(static_cast<size_t>(nItem));
    if (!pItem) return nullptr;
    // The drop target is tested before the cut state, so a cut row under the pointer shows the
    // highlight and not the dimmed text.
    if (nItem == m_pOwner->m_nDropRow) {
      m_attr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
      m_attr.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
      return &m_attr;
    }
    if (!m_pOwner->IsRowCut(*pItem)) return nullptr;
    m_attr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // One attribute object serves every row, so each branch has to set both colours. Without this
    // reset, a cut row drawn after the drop target would keep the highlight background.
    m_attr.SetBackgroundColour(wxNullColour);
    return &m_attr;
  }

 protected:
  // Menus open over the rows window, at the control's client point given.
  bool DoPopupMenu(wxMenu* pMenu, int nX, int nY) override {
    // Callers give the point in the control's client area, but the menu is opened by the rows
    // window, whose origin can differ, for instance below the column headers. The point is
    // therefore converted by way of screen coordinates. Default coordinates mean the mouse
    // position and are passed on as such.
    wxWindow* pRows = GetRowsWindow();
    if (pRows == this) return wxListCtrl::DoPopupMenu(pMenu, nX, nY);
    if (nX == wxDefaultCoord && nY == wxDefaultCoord) return pRows->PopupMenu(pMenu);
    return pRows->PopupMenu(pMenu, pRows->ScreenToClient(ClientToScreen(wxPoint(nX, nY))));
  }

 private:
  CFTPFolderContentView* m_pOwner;
  // Null in details and list mode. The grid is a child window, so wx destroys it together with the
  // control.
  CFTPIconGrid* m_pGrid = nullptr;
  // Mutable because wx asks for attributes through a const method and gets a pointer to this
  // object. Its content holds until the next row is asked for.
  mutable wxItemAttr m_attr;
};

CFTPFolderContentView::CFTPFolderContentView(wxWindow* pParent, IFTPAppServices& appServices,
                                             IFTPFrameServices& frameServices, CFTPProfile& profile,
                                             wxImageList* pSmallImages, wxImageList* pLargeImages)
    : wxPanel(pParent, wxID_ANY),
      m_appServices(appServices),
      m_frameServices(frameServices),
      m_profile(profile),
      m_pSmallImages(pSmallImages),
      m_pLargeImages(pLargeImages),
      m_link([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
               OnPosted(nMsg);
             }) {
  // The sizer has to exist before CreateList, which adds the new control to it.
  SetSizer(new wxBoxSizer(wxVERTICAL));
  int nMode = static_cast<int>(profile.m_nContentStyle);
  // A stored style outside 0 to 3 opens as details: 7 becomes 1, and so does a value so large that
  // the cast makes it negative.
  if (nMode < 0 || nMode > 3) nMode = 1;
  CreateList(nMode);
  State().m_hContentPane = m_link.GetHandle();
}

CFTPFolderContentView::~CFTPFolderContentView() {
  m_pWatch.reset();
  // The shared handle is cleared before the link closes, so that no closed link can be found under
  // it. It is left alone when it is no longer this pane's, since another pane may have put its own
  // there.
  if (State().m_hContentPane == m_link.GetHandle()) State().m_hContentPane = 0;
  m_link.Close();
}

// The Modified column is 150 pixels wide, or wider where the desktop's font
// and the locale's date ("%c") would not fit in that: a cut date hides the
// year and the seconds.
bool CFTPFolderContentView::IsBusy() const { return State().m_busy.IsBusy(); }
bool CFTPFolderContentView::IsIdle() const { return State().m_busy.IsIdle(); }

int CFTPFolderContentView::ModifiedColumnWidth(const wxWindow& list) {
  constexpr int kWidth = 150, kPadding = 16;
  const wxString strSample = wxString::FromUTF8(plat::FormatTimeLocale(plat::GetCurrentTime()));
  // A sample 170 pixels wide gives 186 with the padding; one of 120 gives 136, and the minimum of
  // 150 applies.
  return std::max(kWidth, list.GetTextExtent(strSample).GetWidth() + kPadding);
}

void CFTPFolderContentView::FitNameColumn() {
  if (!m_pList || !m_pList->InReportView() || m_pList->GetColumnCount() < 3) return;
  int nOthers = 0;
  for (int i = 1; i < m_pList->GetColumnCount(); ++i) nOthers += m_pList->GetColumnWidth(i);
  // With a client width of 600, Modified at 150 and Size at 100, Name gets 350. In a narrow pane
  // it stops shrinking at kMinNameWidth, and the columns together are then wider than the client
  // area.
  const int nWidth = std::max(kMinNameWidth, m_pList->GetClientSize().x - nOthers);
  // Setting the width just when it differs ends the chain if the change itself leads to another
  // size event.
  if (m_pList->GetColumnWidth(0) != nWidth) m_pList->SetColumnWidth(0, nWidth);
}

void CFTPFolderContentView::ShowSortIndicator() {
  if (!m_pList || !m_pList->InReportView()) return;
  const uint16_t nWord = m_profile.m_nSortOrder;
  // The key part of the sort word doubles as the column number: key 1 with the descending bit set
  // puts a descending arrow on Modified. A key with no column behind it becomes -1, which removes
  // the arrow.
  const int nKey = nWord & explorer::SORT_KEY_MASK;
  m_pList->ShowSortIndicator(nKey < m_pList->GetColumnCount() ? nKey : -1, (nWord & explorer::SORT_DESCENDING) == 0);
}

void CFTPFolderContentView::CreateList(int nMode) {
  // wx cannot turn a list control virtual or back after creation, and the
  // icon modes have their grid: each mode gets a new control.
  bool bHadFocus = false;
  // The focus is normally in a window inside the control, such as the rows window, the grid or a
  // name editor, so the parents are walked up to the list. This has to happen before the old
  // control is destroyed. On the first call there is no list and the loop does not run.
  for (wxWindow* p = wxWindow::FindFocus(); m_pList && p && !bHadFocus; p = p->GetParent()) bHadFocus = p == m_pList;
  if (m_pList) {
    GetSizer()->Detach(m_pList);
    m_pList->Destroy();
    // The background text is a child of the old rows window and has gone with it. Clearing the
    // pointer lets ShowBackgroundText make a new one in the new control.
    m_pBackText = nullptr;
  }
  m_pList = new CList(this, ListStyle(nMode));
  // SetImageList, unlike AssignImageList, leaves the images with their owner, so they outlive this
  // control and can be given to the next one.
  if (m_pSmallImages) m_pList->SetImageList(m_pSmallImages, wxIMAGE_LIST_SMALL);
  if (m_pLargeImages) m_pList->SetImageList(m_pLargeImages, wxIMAGE_LIST_NORMAL);
  // wx's generic list (GTK) stacks icons in columns, small labels under them, and cannot Arrange: the grid draws these.
  if (nMode == 0 || nMode == 2) static_cast<CList*>(m_pList)->AttachGrid(new CFTPIconGrid(m_pList, nMode == 2));
  if (nMode == 1) {
    m_pList->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
    m_pList->AppendColumn("Modified", wxLIST_FORMAT_RIGHT, ModifiedColumnWidth(*m_pList));
    m_pList->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 100);
    ShowSortIndicator();
    // The Name column takes the width the others leave, whenever the
    // list's client area changes (the pane, or the vertical scroll bar that
    // comes and goes with the rows), or the user drags Modified or Size.
    m_pList->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      event.Skip();
      FitNameColumn();
    });
    m_pList->Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
      event.Skip();
      // Put off until the event has been handled, so that the widths read are those after the
      // drag. Name is excluded, otherwise the width the user has just given it would be undone at
      // once.
      if (event.GetColumn() != 0) CallAfter([this] { FitNameColumn(); });
    });
  }
  GetSizer()->Add(m_pList, 1, wxEXPAND);
  Layout();
  FitNameColumn();
  m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CFTPFolderContentView::OnActivated, this);
  m_pList->Bind(wxEVT_LIST_COL_CLICK, &CFTPFolderContentView::OnColumnClick, this);
  m_pList->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CFTPFolderContentView::OnBeginLabelEdit, this);
  m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, &CFTPFolderContentView::OnEndLabelEdit, this);
  // Mouse input reaches the control's inner window.
  wxWindow* pMain = static_cast<CList*>(m_pList)->GetRowsWindow();
  // These bindings go to the grid in the icon modes and so must come after AttachGrid. They belong
  // to this control's window and are made anew for each mode.
  pMain->Bind(wxEVT_LEFT_DOWN, &CFTPFolderContentView::OnMouse, this);
  pMain->Bind(wxEVT_LEFT_DCLICK, &CFTPFolderContentView::OnMouse, this);
  pMain->Bind(wxEVT_RIGHT_DOWN, &CFTPFolderContentView::OnMouse, this);
  pMain->Bind(wxEVT_KEY_DOWN, &CFTPFolderContentView::OnKeyDown, this);
  // While an operation runs the window shows the wait cursor.
  pMain->Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& event) {
    if (IsBusy()) event.SetCursor(wxCursor(wxCURSOR_WAIT));
    else event.Skip();
  });
  // The rows live in m_rows and outlast the control, so the new control is filled from them
  // without a new listing. Selection marks do not carry over; SetViewMode restores them.
  Fill();
  if (bHadFocus) m_pList->SetFocus();
}

// --- CFTPPane ---

bool CFTPFolderContentView::IsPaneCommandEnabled(int nID) {
  if (!IsIdle()) return false;
  const int nSelected = m_pList->GetSelectedItemCount();
  const CFTPVI* pFirst = RowItem(GetFirstSelected());
  const std::vector<const CFTPVI*> arrSelected = nSelected > 0 ? SelectedItems() : std::vector<const CFTPVI*>();
  // A command on several rows is enabled when each of them allows it; one refusing row disables it
  // for the whole selection. The test for an empty selection is needed because std::all_of is true
  // for an empty range.
  const auto all = [&](bool (CFTPVI::*pTest)() const) {
    return !arrSelected.empty() &&
           std::all_of(arrSelected.begin(), arrSelected.end(), [&](const CFTPVI* p) { return (p->*pTest)(); });
  };
  switch (nID) {
    case cmd::ID_CONNECT_EXPLORE: return nSelected == 1 && pFirst && HasTreeNode(*pFirst);
    case cmd::ID_DISCONNECT: {
      // Whether a site can be disconnected is known to the tree, so the row is translated to its
      // node and the tree is asked. A row without a node, or several selected rows, gives handle 0
      // and leaves the command disabled.
      CFTPFolderView* pTree = m_pFolderView;
      const intptr_t hNode = nSelected == 1 ? GetRowNode(GetFirstSelected()) : 0;
      return pTree && hNode && pTree->IsNodeCommandEnabled(nID, pTree->NodeOfHandle(hNode));
    }
    case cmd::ID_EDIT_CUT:
    case cmd::ID_EDIT_COPY: return all(&CFTPVI::CanCutCopy);
    case cmd::ID_DELETE: return all(&CFTPVI::CanDelete);
    case cmd::ID_RENAME: return nSelected == 1 && pFirst && pFirst->CanRename();
    case cmd::ID_PROPERTIES: return nSelected == 1;
    case cmd::ID_VIEW_REMOTE_TEXT:
    case cmd::ID_VIEW_REMOTE_TEXT_ROW: return nSelected == 1 && pFirst && pFirst->GetKind() == CFTPVI::RemoteFile;
    // Paste goes into the listed folder, so it depends on a folder being listed and not on the
    // selection.
    case cmd::ID_EDIT_PASTE: return m_bListed && !TheEditClipboard().IsEmpty();
    default: return false;
  }
}

void CFTPFolderContentView::OnPaneCommand(int nID) {
  switch (nID) {
    // In the row methods called here, -1 stands for the first selected row.
    case cmd::ID_CONNECT_EXPLORE: OpenRow(-1); break;
    case cmd::ID_RENAME: BeginRename(-1); break;
    case cmd::ID_DELETE: DeleteSelectedRows(); break;
    case cmd::ID_DISCONNECT:
      if (CFTPFolderView* pTree = m_pFolderView)
        pTree->RunNodeCommand(nID, pTree->NodeOfHandle(GetRowNode(GetFirstSelected())));
      break;
    case cmd::ID_PROPERTIES: ShowRowProperties(-1); break;
    case cmd::ID_VIEW_REMOTE_TEXT:
    case cmd::ID_VIEW_REMOTE_TEXT_ROW: ViewRemoteText(-1); break;
    case cmd::ID_EDIT_CUT:
    case cmd::ID_EDIT_COPY:
    case cmd::ID_EDIT_PASTE:
      if (CFTPFolderView* pTree = m_pFolderView) {
        CFTPPaster paster(*pTree, this);
        if (nID == cmd::ID_EDIT_CUT) paster.ContentCut();
        else if (nID == cmd::ID_EDIT_COPY) paster.ContentCopy();
        else paster.ContentPaste();
      }
      break;
    default: break;
  }
}

void CFTPFolderContentView::OnActivatePane(bool bActive) {
  // A list that becomes active with rows but no selection focuses row 0.
  if (bActive && m_rows.GetCount() > 0 && m_pList->GetSelectedItemCount() == 0)
    m_pList->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

// --- listing ---

void CFTPFolderContentView::ListLocalFolder(const CListedNode& node) {
  wxBusyCursor wait;
  // ListNode passes m_listed itself to list the same folder again; the assignment is then to
  // itself and changes nothing, and node stays valid for the lines below.
  m_listed = node;
  m_bListed = true;
  m_arrGiven.clear();
  m_pGivenNode.reset();
  m_rows.ReadLocalFolder(node.m_strPath);
  WatchListedFolder();
  FinishListing();
}

void CFTPFolderContentView::ListTreeItems(const CListedNode& node, const std::vector<CFTPVI*>& childNodeItems) {
  StopWatching();
  // The listed node is set before FinishListing on each path, because filling the list reads it,
  // both for the dimming of cut rows and for the background text.
  m_listed = node;
  m_bListed = true;
  if (!node.m_pItem) {
    m_rows.Clear();
    FinishListing();
    return;
  }
  // Not explored: the list stays empty and the background says why.
  const bool bExplored = node.m_pItem->IsExplored() || node.m_pItem->IsLocalContainer() ||
                         node.m_pItem->GetKind() == CFTPVI::Root;
  // An unexplored site or remote folder ends up with no rows, and FinishListing leads through Fill
  // to ShowBackgroundText, which names the reason. Other kinds, such as a site folder, show their
  // items even when not marked as explored.
  if (!bExplored && (node.m_pItem->GetKind() == CFTPVI::Site || node.m_pItem->GetKind() == CFTPVI::RemoteFolder)) {
    m_rows.Clear();
    FinishListing();
    return;
  }
  wxBusyCursor wait;
  m_rows.ShowTreeItems(childNodeItems, *node.m_pItem);
  FinishListing();
}

void CFTPFolderContentView::SetRows(std::vector<CRow> arrRows) {
  CListedNode node;
  CFTPFolderView* pTree = m_pFolderView;
  if (pTree) node.m_strPath = pTree->GetSelectedPath();
  const int nKind = pTree ? pTree->GetSelectedKind() : 0;
  // For a drive or local folder the given rows are ignored and the disk is read.
  if (pTree && IsLocalNodeKind(nKind)) {
    ListLocalFolder(node);
    return;
  }
  // The stand-in tree's nodes hold no view items: the rows get their own.
  std::vector<std::unique_ptr<CFTPVI>> arrItems;
  // The rows work with plain pointers to these items, so m_arrGiven has to keep the items for as
  // long as they are listed. Moving the vector leaves the pointers valid, as each item has its own
  // allocation.
  std::vector<CFTPVI*> arrChildren;
  for (const CRow& row : arrRows) {
    arrItems.push_back(std::make_unique<CFTPVI>(KindOfImage(row.m_nImage, row.m_bFolder), row.m_strName,
                                                row.m_timeModified, row.m_nSize));
    arrChildren.push_back(arrItems.back().get());
  }
  // The old rows must go before m_arrGiven and m_pGivenNode are replaced, because that frees the
  // items they point to. ClearRows also refills the list, and this reads the old m_listed.m_pItem,
  // which may be the old given node; it must still exist at this point.
  ClearRows(false);
  m_arrGiven = std::move(arrItems);
  // With no tree or no selected kind the node counts as the root, which is listed as explored, so
  // the given rows are shown.
  const uint16_t nNodeKind = nKind > 0 ? static_cast<uint16_t>(nKind) : CFTPVI::Root;
  m_pGivenNode = std::make_unique<CFTPVI>(nNodeKind, std::string(), plat::CTime(0), 0);
  // The stand-in tree connects no site: a site lists as not connected.
  m_pGivenNode->SetExplored(nNodeKind != CFTPVI::Site && nNodeKind != CFTPVI::RemoteFolder);
  node.m_pItem = m_pGivenNode.get();
  ListTreeItems(node, arrChildren);
}

void CFTPFolderContentView::ListNode(intptr_t hNode, bool bRowOnly) {
  // Handle 0 stands for whatever is listed now, as OnPosted passes it for a refresh; another
  // handle has an effect on the listing just when it is that of the listed node.
  if (!m_bListed) return;
  if (hNode != 0 && hNode != m_listed.m_hNode) {
    // Another node changed: its row (if the list shows one) is drawn again
    // from its item; the rows on screen are redrawn, which costs no more.
    if (bRowOnly) m_pList->Refresh();
    return;
  }
  // The same folder again: the selection and the scroll position stay.
  const CView view = SaveView();
  if (m_rows.IsLocalListing()) {
    ListLocalFolder(m_listed);
  } else if (CFTPFolderView* pTree = m_pFolderView) {
    // The tree's items: the tree lists its selected node again.
    pTree->SelectCurrentOrFirst();
  }
  RestoreView(view);
}

// Without bForget the list is emptied but still belongs to the same folder, so later notices for
// that folder are accepted. With it the pane lists nothing, and the node is reset before Fill so
// that a background text disappears too.
void CFTPFolderContentView::ClearRows(bool bForget) {
  m_rows.Clear();
  if (bForget) {
    StopWatching();
    m_listed = CListedNode();
    m_bListed = false;
  }
  Fill();
}

void CFTPFolderContentView::RemoveRowOfItem(intptr_t hParent, const CFTPVI* pItem) {
  if (!m_bListed || m_rows.IsLocalListing() || hParent != m_listed.m_hNode) return;
  const size_t nRow = m_rows.FindItem(pItem);
  if (nRow != CFTPContentRows::NO_ROW && m_rows.RemoveAt(nRow)) Fill();
}

void CFTPFolderContentView::RemoveRowByName(intptr_t hParent, const std::string& strName) {
  // The parent test matters here because names are not unique across folders: without it, removing
  // "a.txt" elsewhere would take away the row of the same name in this list. Rows of a local
  // listing come from the disk and have no part in the tree's notices.
  if (!m_bListed || m_rows.IsLocalListing() || hParent != m_listed.m_hNode) return;
  const size_t nRow = m_rows.FindName(strName);
  if (nRow != CFTPContentRows::NO_ROW && m_rows.RemoveAt(nRow)) Fill();
}

void CFTPFolderContentView::UpdateRowOfItem(const CFTPVI* pItem) {
  const size_t nRow = m_rows.FindItem(pItem);
  if (nRow != CFTPContentRows::NO_ROW) RedrawRow(nRow);
}

// The row is found by name alone, so the caller has to know that the list shows the right folder.
// The row keeps its place after the new name is set; it moves to its sorted position at the next
// sort.
void CFTPFolderContentView::RenameRow(const std::string& strOldName, const std::string& strNewName) {
  const size_t nRow = m_rows.FindName(strOldName);
  if (nRow == CFTPContentRows::NO_ROW) return;
  m_rows.GetAt(nRow)->SetName(strNewName);
  RedrawRow(nRow);
}

void CFTPFolderContentView::FinishListing() {
  // Sorting comes before Fill because row n of the control must be item n of m_rows: RowItem,
  // SelectedItems and the redraw methods all go from one to the other by number.
  m_rows.Sort(m_profile.m_nSortOrder);
  ShowSortIndicator();
  Fill();
  if (m_rows.GetCount() > 0 && m_pList->GetSelectedItemCount() == 0)
    m_pList->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CFTPFolderContentView::Fill() {
  const size_t nCount = m_rows.GetCount();
  if (m_pList->IsVirtual()) {
    // Selection marks belong to the rows that were there before.
    m_pList->SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // A virtual list needs just the row count and asks for the texts while painting. The other
    // branch inserts a copy of each name and image, so later changes to an item must be passed on
    // through RedrawRow.
    m_pList->SetItemCount(static_cast<long>(nCount));
    m_pList->Refresh();
  } else {
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    for (size_t i = 0; i < nCount; ++i) {
      const CFTPVI* pItem = m_rows.GetAt(i);
      m_pList->InsertItem(static_cast<long>(i), wxString::FromUTF8(pItem->GetDisplayName()), pItem->GetImage());
      if (IsRowCut(*pItem)) m_pList->SetItemTextColour(static_cast<long>(i), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    }
    m_pList->Thaw();
    // The grid is told once, after the last row is in, and not for each insertion.
    if (CFTPIconGrid* pGrid = Grid()) pGrid->ItemsChanged();
  }
  ShowBackgroundText();
}

CFTPIconGrid* CFTPFolderContentView::Grid() const {
  return m_pList ? static_cast<CList*>(m_pList)->GetGrid() : nullptr;
}

bool CFTPFolderContentView::GetRowRect(long nRow, wxRect& rc, int nCode) const {
  if (!m_pList) return false;
  if (CFTPIconGrid* pGrid = Grid()) {
    if (!pGrid->GetItemRect(nRow, rc, nCode)) return false;
    // The grid reports rectangles in its own coordinates, while callers expect the list control's.
    // With the grid at (2, 2), an item at (10, 20) is returned at (12, 22). RowAtPoint makes the
    // opposite shift.
    rc.Offset(pGrid->GetPosition());
    return true;
  }
  return m_pList->GetItemRect(nRow, rc, nCode);
}

long CFTPFolderContentView::RowAtPoint(const wxPoint& ptList) const {
  if (!m_pList) return -1;
  if (CFTPIconGrid* pGrid = Grid()) {
    int nFlags = 0;
    return pGrid->HitTest(ptList - pGrid->GetPosition(), nFlags);
  }
  // The rows on the screen, by their rectangles.
  const long nCount = m_pList->GetItemCount();
  const long nTop = m_pList->InReportView() ? std::max(0L, m_pList->GetTopItem()) : 0;
  // In details just the rows on the screen are tested: with top row 40 and 20 rows per page, rows
  // 40 to 61. The two extra cover rows partly visible at the lower edge. In list mode the rows run
  // in columns, so each one is tested.
  const long nEnd = m_pList->InReportView() ? std::min(nCount, nTop + m_pList->GetCountPerPage() + 2) : nCount;
  for (long i = nTop; i < nEnd; ++i) {
    wxRect rc;
    if (m_pList->GetItemRect(i, rc, wxLIST_RECT_BOUNDS) && rc.Contains(ptList)) return i;
  }
  return -1;
}

long CFTPFolderContentView::HitTestRow(const wxPoint& ptRows, int& nFlags) const {
  // The point is in the coordinates of the rows window, as its mouse events give them, and not in
  // those of the control, which RowAtPoint takes.
  if (CFTPIconGrid* pGrid = Grid()) return pGrid->HitTest(ptRows, nFlags);
  return m_pList->HitTest(ptRows, nFlags);
}

void CFTPFolderContentView::EnsureRowVisible(long nRow) {
  if (nRow < 0 || nRow >= m_pList->GetItemCount()) return;
  if (CFTPIconGrid* pGrid = Grid()) pGrid->EnsureVisible(nRow);
  else m_pList->EnsureVisible(nRow);
}

void CFTPFolderContentView::EditRowLabel(long nRow) {
  if (CFTPIconGrid* pGrid = Grid()) pGrid->EditLabel(nRow);
  else m_pList->EditLabel(nRow);
}

wxTextCtrl* CFTPFolderContentView::GetEditControl() const {
  if (CFTPIconGrid* pGrid = Grid()) return pGrid->GetEditControl();
  return m_pList ? m_pList->GetEditControl() : nullptr;
}

void CFTPFolderContentView::SetCutRows(const std::string& strFolderPath, const std::vector<std::string>& arrNames) {
  // The cut is remembered as a folder path and names, not as items, so the rows are dimmed again
  // when the folder is listed anew with new items. An empty list of names withdraws the marking.
  m_strCutFolder = strFolderPath;
  m_setCutNames = std::unordered_set<std::string>(arrNames.begin(), arrNames.end());
  if (m_pList->IsVirtual()) {
    m_pList->Refresh();
    return;
  }
  for (size_t i = 0; i < m_rows.GetCount(); ++i)
    m_pList->SetItemTextColour(static_cast<long>(i), IsRowCut(*m_rows.GetAt(i))
                                                         ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)
                                                         : m_pList->GetForegroundColour());
  if (CFTPIconGrid* pGrid = Grid()) pGrid->Refresh();
}

void CFTPFolderContentView::SetDropHighlightRow(long nRow) {
  const long nOld = m_nDropRow;
  // The new row is stored before the redraw, since virtual rows take their highlight from
  // m_nDropRow. Going from row 3 to row 5 restores 3 and highlights 5; -1 just clears the old one.
  // A row number past the end, as after the list has shrunk, is skipped.
  m_nDropRow = nRow;
  for (long nChanged : {nOld, nRow}) {
    if (nChanged < 0 || nChanged >= m_pList->GetItemCount()) continue;
    if (m_pList->IsVirtual()) {
      m_pList->RefreshItem(nChanged);
    } else {
      const bool bOn = nChanged == m_nDropRow;
      m_pList->SetItemBackgroundColour(nChanged, bOn ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                                                     : m_pList->GetBackgroundColour());
    }
  }
  if (CFTPIconGrid* pGrid = Grid()) pGrid->Refresh();
}

bool CFTPFolderContentView::IsRowCut(const CFTPVI& item) const {
  // Names alone would also dim equally named rows of other folders, so the listed path has to be
  // the one the cut was made in.
  return !m_setCutNames.empty() && m_bListed && m_listed.m_strPath == m_strCutFolder &&
         m_setCutNames.count(item.GetName()) != 0;
}

void CFTPFolderContentView::ShowBackgroundText() {
  std::string strText;
  if (m_bListed && m_listed.m_pItem && !m_listed.m_pItem->IsExplored()) {
    if (m_listed.m_pItem->GetKind() == CFTPVI::Site) strText = kDisconnected;
    else if (m_listed.m_pItem->GetKind() == CFTPVI::RemoteFolder) strText = kNotExplored;
  }
  wxWindow* pMain = static_cast<CList*>(m_pList)->GetRowsWindow();
  if (strText.empty()) {
    // The label is hidden and kept, to be used again by the next unconnected site or unexplored
    // folder.
    if (m_pBackText) m_pBackText->Hide();
    return;
  }
  if (!m_pBackText) {
    m_pBackText = new wxStaticText(pMain, wxID_ANY, wxString(), wxPoint(10, 50));
    m_pBackText->SetForegroundColour(wxColour(255, 0, 0));
  }
  m_pBackText->SetLabel(strText);
  m_pBackText->Show();
}

void CFTPFolderContentView::RedrawRow(size_t nRow) {
  const long nItem = static_cast<long>(nRow);
  if (m_pList->IsVirtual()) {
    m_pList->RefreshItem(nItem);
  } else if (const CFTPVI* pItem = m_rows.GetAt(nRow)) {
    m_pList->SetItemText(nItem, wxString::FromUTF8(pItem->GetDisplayName()));
    m_pList->SetItemImage(nItem, pItem->GetImage());
    // The grid is told of the change because a new name can need a different amount of room.
    if (CFTPIconGrid* pGrid = Grid()) pGrid->ItemsChanged();
  }
}

// --- modes, sorting, selection ---

void CFTPFolderContentView::SetViewMode(int nMode) {
  if (nMode < 0 || nMode > 3) return;
  m_profile.m_nContentStyle = static_cast<uint32_t>(nMode);
  // The selection is kept as item pointers, which stay valid because replacing the control does
  // not touch m_rows.
  const std::vector<const CFTPVI*> arrSelected = SelectedItems();
  // Each mode has a control of its own (details is virtual, the icons
  // have the grid).
  CreateList(nMode);
  if (nMode == 0 || nMode == 2) {
    m_rows.Sort(m_profile.m_nSortOrder);
    Fill();
  }
  // This must follow the last Fill, which would clear the marks again.
  Reselect(arrSelected);
}

void CFTPFolderContentView::SortRows() {
  // Items are remembered and not row numbers, because sorting changes the numbers: the item in row
  // 0 may end up in row 7.
  const std::vector<const CFTPVI*> arrSelected = SelectedItems();
  m_rows.Sort(m_profile.m_nSortOrder);
  ShowSortIndicator();
  Fill();
  Reselect(arrSelected);
}

void CFTPFolderContentView::SortByKey(uint16_t nKey) {
  m_profile.m_nSortOrder = explorer::NextSortOrder(m_profile.m_nSortOrder, nKey);
  SortRows();
}

void CFTPFolderContentView::SelectAll() {
  if (m_pList->IsVirtual()) {
    // In a virtual list the index -1 addresses all rows in one call; the other modes need the loop
    // below.
    m_pList->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    return;
  }
  for (long i = 0; i < m_pList->GetItemCount(); ++i) m_pList->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CFTPFolderContentView::InvertSelection() {
  for (long i = 0; i < m_pList->GetItemCount(); ++i) {
    const bool bSelected = m_pList->GetItemState(i, wxLIST_STATE_SELECTED) != 0;
    m_pList->SetItemState(i, bSelected ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
}

std::vector<const CFTPVI*> CFTPFolderContentView::SelectedItems() const {
  std::vector<const CFTPVI*> arrItems;
  if (!m_pList) return arrItems;
  for (long i = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_pList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (const CFTPVI* pItem = m_rows.GetAt(static_cast<size_t>(i))) arrItems.push_back(pItem);
  return arrItems;
}

void CFTPFolderContentView::Reselect(const std::vector<const CFTPVI*>& arrItems) {
  if (arrItems.empty()) return;
  // The pointers are compared and never followed, so an item that is no longer among the rows is
  // simply not found. Marks are added but none removed, which relies on Fill having cleared the
  // selection before.
  const std::unordered_set<const CFTPVI*> setItems(arrItems.begin(), arrItems.end());
  for (size_t i = 0; i < m_rows.GetCount(); ++i)
    if (setItems.count(m_rows.GetAt(i)))
      m_pList->SetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

long CFTPFolderContentView::GetFirstSelected() const {
  return m_pList ? m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
}

CFTPVI* CFTPFolderContentView::RowItem(long nRow) const {
  // The negative case must be caught before the cast, which would turn -1 into a huge index.
  return nRow < 0 ? nullptr : m_rows.GetAt(static_cast<size_t>(nRow));
}

std::vector<std::string> CFTPFolderContentView::GetRowNames() const {
  std::vector<std::string> arrNames;
  for (long i = 0; i < m_pList->GetItemCount(); ++i) arrNames.push_back(m_pList->GetItemText(i).utf8_string());
  return arrNames;
}

std::vector<bool> CFTPFolderContentView::GetSelection() const {
  std::vector<bool> arrSelected;
  for (long i = 0; i < m_pList->GetItemCount(); ++i)
    arrSelected.push_back(m_pList->GetItemState(i, wxLIST_STATE_SELECTED) != 0);
  return arrSelected;
}

std::vector<std::string> CFTPFolderContentView::GetColumnTexts(long nRow) const {
  std::vector<std::string> arrTexts;
  // Icon and list modes have no columns but still have a name, hence at least one pass.
  for (long nColumn = 0; nColumn < std::max(1, m_pList->GetColumnCount()); ++nColumn)
    arrTexts.push_back(m_pList->IsVirtual() ? static_cast<CList*>(m_pList)->OnGetItemText(nRow, nColumn).utf8_string()
                                            : m_pList->GetItemText(nRow, static_cast<int>(nColumn)).utf8_string());
  return arrTexts;
}

// --- opening and viewing ---

std::string CFTPFolderContentView::RowPath(const CFTPVI& item) const {
  std::string strPath = m_listed.m_strPath;
  const std::string strSegment = RowSegment(item);
  // The slash goes in just between two non-empty parts: listed path "A/B" and segment "x" give
  // "A/B/x", while an empty path and "C:" give "C:" with no leading slash.
  if (!strPath.empty() && !strSegment.empty()) strPath += "/";
  return strPath + strSegment;
}

bool CFTPFolderContentView::HasTreeNode(const CFTPVI& item) const {
  return item.GetKind() != CFTPVI::LocalFile && item.GetKind() != CFTPVI::RemoteFile;
}

void CFTPFolderContentView::OpenRow(long nRow) {
  if (nRow < 0) nRow = GetFirstSelected();
  CFTPVI* pItem = RowItem(nRow);
  if (!pItem || IsBusy()) return;
  if (pItem->GetKind() == CFTPVI::LocalFile) {
    std::string strSystem;
    if (!plat::ToSystemPath(RowPath(*pItem), strSystem)) return;
    wxBusyCursor wait;
    plat::Ui().ShellOpen(strSystem);
    return;
  }
  if (pItem->GetKind() == CFTPVI::RemoteFile) return;  // View Remote Text downloads it
  CFTPFolderView* pTree = m_pFolderView;
  if (!pTree) return;
  // The kind and the listed path are read before SelectPath, because selecting another node makes
  // the pane list that node, after which the row's item may be gone and m_listed is a different
  // one.
  const bool bLocal = pItem->IsLocalContainer() || CFTPVI::IsDriveKind(pItem->GetKind());
  const std::string strListed = m_listed.m_strPath;
  if (!pTree->SelectPath(RowPath(*pItem))) {
    // The row's node could not be selected, so the tree is sent back to the folder the list was
    // showing.
    pTree->SelectPath(strListed);
    return;
  }
  // A site or remote folder is connected or explored as Connect/Explore does.
  if (!bLocal) pTree->OnPaneCommand(cmd::ID_CONNECT_EXPLORE);
}

std::unique_ptr<CFTPFile> CFTPFolderContentView::RemoteFileOf(const CFTPVI& item) const {
  // Without a site there is no remote file to name, and callers have to check for null. With
  // remote path "pub" the file "a.txt" becomes "pub/a.txt"; with an empty path it is the bare
  // name.
  if (!m_listed.m_hSite) return nullptr;
  std::string strPath = m_listed.m_strRemotePath;
  if (!strPath.empty()) strPath += "/";
  return std::make_unique<CFTPFile>(strPath + item.GetName(), m_listed.m_hSite, true);
}

std::string CFTPFolderContentView::MakeViewFileName() {
  std::string strFolder;
  if (!plat::FromSystemPath(plat::GetTempFolder(), strFolder)) return std::string();
  if (!strFolder.empty() && strFolder.back() != '/') strFolder += "/";
  // Tries the numbers 000 to 999 between the title and ".txt" and takes the first name not on the
  // disk. When they are all in use the result is empty, and StartViewDownload then does nothing.
  for (int n = 0; n < 1000; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "%s%03d%s", CFTPProfile::kAppTitle, n, ".txt");
    if (!lfs::EntryExists(strFolder + szName)) return strFolder + szName;
  }
  return std::string();
}

void CFTPFolderContentView::StartViewDownload(const CFTPFile& source, uint16_t nOperation) {
  CFTPManager* pManager = m_appServices.GetManager();
  if (!pManager) return;
  const std::string strLocal = MakeViewFileName();
  if (strLocal.empty()) return;
  const CFTPFile local(strLocal, CFTPSiteHandle(), true);
  wxBusyCursor wait;
  pManager->Copy(&source, &local, std::make_shared<const CFTPActionCallerDataOpen>(nOperation), false);
}

void CFTPFolderContentView::ViewRemoteText(long nRow) {
  if (nRow < 0) nRow = GetFirstSelected();
  const CFTPVI* pItem = RowItem(nRow);
  if (!pItem || pItem->GetKind() != CFTPVI::RemoteFile || !IsIdle()) return;
  const std::unique_ptr<CFTPFile> pSource = RemoteFileOf(*pItem);
  if (pSource) StartViewDownload(*pSource, OP_VIEW_TEXT);
}

void CFTPFolderContentView::OnPosted(plat::UINT nMsg) {
  CFTPAppState& state = State();
  if (state.m_bExiting) return;
  if (nMsg == WM_REFRESH_CONTENT) {
    // A change reported while the refresh flag was set is in this listing
    // too: the flag goes, and the senders post their notices again.
    state.m_bSuppressNotify = false;
    ListNode(0, false);
  } else if (nMsg == WM_REQUEST_FINISHED) {
    std::string strTarget;
    CFTPSiteHandle hSite;
    // A view that waited for the running request is started ahead of the tree's waiting work,
    // which is told of the end of the request further down.
    if (m_appServices.TakePendingView(strTarget, hSite) && hSite)
      StartViewDownload(CFTPFile(strTarget, hSite, true), OP_VIEW_TEXT_FULLPATH);
    // The tree's walks and refreshes that wait for a request to end.
    if (m_pFolderView) m_pFolderView->OnRequestFinished();
  }
}

// --- rename in place ---

bool CFTPFolderContentView::BeginRename(long nRow) {
  if (nRow < 0) nRow = GetFirstSelected();
  const CFTPVI* pItem = RowItem(nRow);
  if (!pItem || !IsIdle() || !pItem->CanRename()) return false;
  EditRowLabel(nRow);
  // EditRowLabel raises the begin-edit event before it returns, and OnBeginLabelEdit sets this
  // state when it agrees. After a veto the state is not set, so the result tells whether the
  // editor really opened.
  return State().m_busy.GetCurrent() == OP_EDIT_LABEL;
}

void CFTPFolderContentView::OnBeginLabelEdit(wxListEvent& event) {
  const CFTPVI* pItem = RowItem(event.GetIndex());
  // The same conditions as in BeginRename are needed here, because the control can start an edit
  // by itself, for example on a click on a selected name.
  if (!pItem || !IsIdle() || !pItem->CanRename()) {
    event.Veto();
    return;
  }
  m_nEditRow = event.GetIndex();
  State().m_busy.SetProgramState(OP_EDIT_LABEL);
}

void CFTPFolderContentView::OnEndLabelEdit(wxListEvent& event) {
  // The list draws the rows' own names: the control never keeps the text.
  event.Veto();
  const long nRow = event.GetIndex();
  m_nEditRow = -1;
  // The edit state ends before anything else is decided, so it is released on a cancelled edit
  // too. It must also be gone before a name is refused, as OnBeginLabelEdit vetoes the repeated
  // edit unless the program is idle.
  State().m_busy.EndProgramState(OP_EDIT_LABEL);
  CFTPVI* pItem = RowItem(nRow);
  if (event.IsEditCancelled() || !pItem) return;
  std::string strNew = event.GetLabel().utf8_string();
  TrimSpaces(strNew);
  bool bAccepted = false;
  switch (pItem->GetKind()) {
    case CFTPVI::LocalFile: bAccepted = RenameLocalFile(*pItem, strNew); break;
    case CFTPVI::RemoteFile: bAccepted = RenameRemoteFile(*pItem, strNew); break;
    default: bAccepted = RenameNodeRow(nRow, strNew); break;  // as the tree renames its node
  }
  if (bAccepted) {
    RedrawRow(static_cast<size_t>(nRow));
    return;
  }
  // A refused name: editing starts again on the same row.
  CallAfter([this, nRow] {
    // The call runs later, when the list may already show fewer rows, so the row is looked up once
    // more.
    if (RowItem(nRow)) EditRowLabel(nRow);
  });
}

// In the rename methods the result says whether the edit is over, not whether the name changed:
// false makes OnEndLabelEdit open the editor again, true closes it.
bool CFTPFolderContentView::RenameLocalFile(CFTPVI& item, const std::string& strNew) {
  if (strNew.empty()) {
    plat::MessageBox(kNoName);
    return false;
  }
  const std::string strOld = item.GetName();
  if (strNew == strOld) return true;
  // Another row of that name, letter case ignored as the list compares.
  for (size_t i = 0; i < m_rows.GetCount(); ++i) {
    const CFTPVI* pOther = m_rows.GetAt(i);
    // The item itself is left out, so changing just the letter case of its own name, "Readme.txt"
    // to "README.txt", passes this loop and is then judged by the check on the disk.
    if (pOther != &item && explorer::CompareNoCase(pOther->GetName(), strNew) == 0) {
      plat::MessageBox(explorer::FormatMessage(kNameTaken, {strNew}));
      return false;
    }
  }
  if (!CheckLabel(item.GetKind(), strNew, nullptr)) {
    IsValidLabel(item.GetKind(), strNew);
    return false;
  }
  const std::string strFrom = m_listed.m_strPath + "/" + strOld;
  const std::string strTo = m_listed.m_strPath + "/" + strNew;
  // A file that came to the disk after the listing is not replaced (its
  // own name in other letter case is another name on Linux disks).
  if (lfs::EntryExists(strTo)) {
    plat::MessageBox(explorer::FormatMessage(kNameTaken, {strNew}));
    return false;
  }
  if (!lfs::RenamePath(strFrom, strTo)) {
    plat::MessageBox(explorer::FormatMessage(kRenameFailed, {strFrom, strTo}));
    return true;  // accepted: the row keeps its old name
  }
  // The item takes the new name just after the disk has accepted it; OnEndLabelEdit then redraws
  // the row.
  item.SetName(strNew);
  return true;
}

bool CFTPFolderContentView::RenameRemoteFile(CFTPVI& item, const std::string& strNew) {
  if (strNew.empty()) {
    plat::MessageBox(kNoName);
    return false;
  }
  if (strNew == item.GetName()) return true;
  const CFTPVI* pNode = m_listed.m_pItem;
  // The name has to be free both in the listed node and among the rows shown. The rows are
  // compared exactly, so "a.txt" and "A.txt" can stand side by side here, unlike in
  // RenameLocalFile.
  bool bFree = !pNode || pNode->IsNameFree(strNew);
  for (size_t i = 0; bFree && i < m_rows.GetCount(); ++i)
    if (m_rows.GetAt(i) != &item && m_rows.GetAt(i)->GetName() == strNew) bFree = false;
  if (!bFree) {
    plat::MessageBox(explorer::FormatMessage(kNameTaken, {strNew}));
    return false;
  }
  if (!IsValidLabel(item.GetKind(), strNew)) return false;
  CFTPManager* pManager = m_appServices.GetManager();
  const std::unique_ptr<CFTPFile> pFile = RemoteFileOf(item);
  // With no manager or no site nothing can be sent; the edit ends and the old name stays.
  if (!pManager || !pFile) return true;
  // The row changes when the session reports the rename (WM_REMOTE_RENAMED
  // to the tree).
  auto pData = std::make_shared<const CFTPActionCallerDataRen>(item.GetName(), strNew, m_listed.m_hNode);
  wxBusyCursor wait;
  pManager->Rename(pFile.get(), strNew, std::move(pData));
  return true;
}

// --- input ---

void CFTPFolderContentView::OnActivated(wxListEvent& event) {
  if (IsBusy()) return;
  OpenRow(event.GetIndex());
}

void CFTPFolderContentView::OnColumnClick(wxListEvent& event) {
  // The column number is used directly as the sort key, the same pairing ShowSortIndicator relies
  // on. A click beside the columns reports -1 and is ignored.
  if (event.GetColumn() >= 0 && event.GetColumn() <= 2) SortByKey(static_cast<uint16_t>(event.GetColumn()));
}

void CFTPFolderContentView::OnKeyDown(wxKeyEvent& event) {
  // While an operation runs no key moves the selection (the frame has
  // already made Esc its Stop). Esc otherwise withdraws a pending cut.
  if (IsBusy()) return;
  const int nKey = event.GetKeyCode();
  // The menu keys are handled completely here and not passed on, even when no menu may open, so
  // that the control does not react to them as well.
  if (nKey == WXK_MENU || nKey == WXK_WINDOWS_MENU || (nKey == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT)) {
    if (IsIdle()) ShowKeyboardContextMenu();
    return;
  }
  if (nKey == WXK_ESCAPE && IsIdle() && m_pFolderView) CFTPPaster(*m_pFolderView, this).WithdrawCut(true);
  event.Skip();
}

void CFTPFolderContentView::ShowKeyboardContextMenu() {
  // The selected row with the focus, else the first selected one; none
  // selected: the menu of the empty area, at the top left of the rows.
  long nRow = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (nRow < 0 || !m_pList->GetItemState(nRow, wxLIST_STATE_SELECTED)) nRow = GetFirstSelected();
  wxWindow* pRows = static_cast<CList*>(m_pList)->GetRowsWindow();
  // This point stays in use when no row is selected or the row's rectangle cannot be had.
  wxPoint ptScreen = pRows->ClientToScreen(wxPoint(kMenuMargin, kMenuMargin));
  wxRect rc;
  if (nRow >= 0) {
    // Scrolling comes first, since the rectangle read next depends on the scroll position and the
    // menu should open over a visible row.
    EnsureRowVisible(nRow);
    if (GetRowRect(nRow, rc, wxLIST_RECT_LABEL)) {
      // In details the name's cell, not the whole line.
      if (m_pList->InReportView()) rc.width = std::min(rc.width, m_pList->GetColumnWidth(0));
      // The menu opens at the middle of the label: x 4 and width 200 give 104. GetRowRect answers
      // in the list control's coordinates, so that window converts them and not the rows window.
      ptScreen = m_pList->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
    }
  }
  ShowContextMenu(nRow, ptScreen);
}

void CFTPFolderContentView::OnMouse(wxMouseEvent& event) {
  // A right press is the list's first (it selects the row), then the
  // context menu's; while a name is edited it is the editor's alone.
  if (event.GetEventType() == wxEVT_RIGHT_DOWN) {
    if (IsBusy()) return;
    event.Skip();
    if (IsIdle()) {
      const wxPoint pt = event.GetPosition();
      auto* pRows = dynamic_cast<wxWindow*>(event.GetEventObject());
      // The position is taken now because the event no longer exists when the deferred call runs.
      const wxPoint ptScreen = pRows ? pRows->ClientToScreen(pt) : wxGetMousePosition();
      CallAfter([this, pt, ptScreen] {
        int nFlags = 0;
        const long nRow = HitTestRow(pt, nFlags);
        // By now the list has handled the press and the selection matches the row clicked. A press
        // beside the items gives -1, which stands for the menu of the empty area.
        ShowContextMenu(nFlags & wxLIST_HITTEST_ONITEM ? nRow : -1, ptScreen);
      });
    }
    return;
  }
  // While an operation runs the list ignores clicks and keeps its selection.
  if (IsBusy()) return;
  if (event.GetEventType() == wxEVT_LEFT_DCLICK && event.AltDown()) {
    int nFlags = 0;
    const long nRow = HitTestRow(event.GetPosition(), nFlags);
    if (nRow >= 0) ShowRowProperties(nRow);
    // Not skipped, so that Alt with a double click shows the properties without opening the row as
    // well.
    return;
  }
  event.Skip();
}
