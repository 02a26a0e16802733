// Drag and drop of the explorer panes: see FTPDragDrop.h.
#include "explorer/ui/FTPDragDrop.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

#include "app/ui/shared/FTPCommandIds.h"
#include "explorer/FTPClipboard.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "platform/Drives.h"
#include "resources/ui/FTPImages.h"

namespace {

// The kinds that a list drag treats as files and folders. A drive or a site among the rows makes
// the drag something other than Files.
bool IsRowFileKind(uint16_t nKind) {
  return nKind == CFTPVI::LocalFolder || nKind == CFTPVI::LocalFile || nKind == CFTPVI::RemoteFolder ||
         nKind == CFTPVI::RemoteFile;
}

// An icon and a label side by side, as the drag image of one item.
wxBitmap IconAndLabel(wxImageList* pImages, int nImage, const wxString& strLabel, const wxWindow& font) {
  // An index out of range, such as the -1 that RowImage passes for a row without an item, leaves
  // the icon out and draws the label alone.
  wxBitmap icon;
  if (pImages && nImage >= 0 && nImage < pImages->GetImageCount()) icon = pImages->GetBitmap(nImage);
  const wxSize szText = font.GetTextExtent(strLabel);
  const int nIcon = icon.IsOk() ? icon.GetWidth() : 0;
  // With a 16 by 16 icon and a label of 50 by 13 the bitmap is 16+4+50+2 = 72 wide and 16+2 = 18
  // high; the icon lands at (1, 1) and the label at (20, 2).
  const int nWidth = nIcon + 4 + szText.GetWidth() + 2;
  const int nHeight = std::max(icon.IsOk() ? icon.GetHeight() : 0, szText.GetHeight()) + 2;
  wxBitmap bmp(nWidth, nHeight);
  wxMemoryDC dc(bmp);
  // The background must be the window colour, because Reshape cuts away the pixels of exactly that
  // colour.
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  if (icon.IsOk()) dc.DrawBitmap(icon, 1, (nHeight - icon.GetHeight()) / 2, true);
  dc.SetFont(font.GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  dc.DrawText(strLabel, nIcon + 4, (nHeight - szText.GetHeight()) / 2);
  // A bitmap must be out of the memory DC before it is used elsewhere, so it is released before
  // the return.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

}  // namespace

// The window that follows the pointer: the item's image with the cursor
// image of the moment (one of pCursors) at the hotspot (the pointer itself
// is hidden).
class CFTPDragDrop::CDragImage : public wxPopupWindow {
 public:
  CDragImage(wxWindow* pParent, const wxBitmap& image, const wxPoint& ptHotspot, wxImageList* pCursors)
      : wxPopupWindow(pParent, wxBORDER_NONE | wxFRAME_SHAPED),
        m_image(image),
        m_ptHotspot(ptHotspot),
        m_pCursors(pCursors) {
    const wxSize szCursor(16, 16);
    // Leaves room for a 16 by 16 cursor at the hotspot. An image of 72 by 18 with the hotspot at
    // (20, 5) gives max(72, 36) by max(18, 21), so 72 by 21.
    SetClientSize(std::max(image.GetWidth(), ptHotspot.x + szCursor.x), std::max(image.GetHeight(), ptHotspot.y + szCursor.y));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      Paint(dc);
    });
    Reshape();
  }
  // Puts the hotspot under the pointer: at (300, 200) with the hotspot (20, 5) the window's corner
  // goes to (280, 195).
  void MoveTo(const wxPoint& ptScreen) { Move(ptScreen - m_ptHotspot); }
  // Called on each pointer move through Track, so an unchanged image returns early and spares the
  // redrawing that Reshape needs.
  void SetCursorImage(int nImage) {
    if (nImage == m_nCursor) return;
    m_nCursor = nImage;
    Reshape();
    Refresh();
  }

 private:
  // Serves both the screen and the bitmap in Reshape, so the outline of the window fits what is
  // drawn in it.
  void Paint(wxDC& dc) const {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.DrawBitmap(m_image, 0, 0, true);
    if (m_pCursors && m_nCursor < m_pCursors->GetImageCount())
      m_pCursors->Draw(m_nCursor, dc, m_ptHotspot.x, m_ptHotspot.y, wxIMAGELIST_DRAW_TRANSPARENT);
  }
  // The window keeps only the pixels of the image and the cursor: its
  // background would otherwise hide the labels of the rows it passes over,
  // the drop target's among them.
  void Reshape() {
    const wxSize sz = GetClientSize();
    wxBitmap bmp(sz.x, sz.y);
    {
      // The inner block ends the DC's life, and with it the hold on the bitmap, before the region
      // is read from the bitmap.
      wxMemoryDC dc(bmp);
      Paint(dc);
    }
    const wxRegion region(bmp, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // An empty region is not applied; the window keeps the shape it had.
    if (!region.IsEmpty()) SetShape(region);
  }

  wxBitmap m_image;
  wxPoint m_ptHotspot;
  wxImageList* m_pCursors;
  int m_nCursor = IMAGE_NO_DROP;
};

// Files from another program (a text/uri-list drop).
class CFTPDragDrop::CFileTarget : public wxFileDropTarget {
 public:
  CFileTarget(CFTPDragDrop& owner, wxWindow* pWindow) : m_owner(owner), m_pWindow(pWindow) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& arrNames) override {
    std::vector<std::string> arrPaths;
    // The names go on as UTF-8 strings, still as system paths; DropFiles turns them into paths on
    // the program's drives.
    for (const wxString& str : arrNames) arrPaths.push_back(str.utf8_string());
    // The paste may ask questions: it runs after the drop has been answered.
    const wxPoint ptScreen = m_pWindow->ClientToScreen(wxPoint(x, y));
    // The lambda gets copies of the pointers, the point and the names, not this target, because it
    // runs after OnDropFiles has returned.
    CFTPDragDrop* pOwner = &m_owner;
    wxWindow* pWindow = m_pWindow;
    m_pWindow->CallAfter([pOwner, pWindow, ptScreen, arrPaths] { pOwner->DropFiles(pWindow, ptScreen, arrPaths); });
    // Tells the other program that the drop was taken. Whether something is pasted is decided
    // later in DropFiles.
    return true;
  }

 private:
  CFTPDragDrop& m_owner;
  wxWindow* m_pWindow;
};

CFTPDragDrop::CFTPDragDrop(CFTPFolderView& tree, CFTPFolderContentView& content)
    : m_tree(tree), m_pContent(&content) {
  m_tree.GetTree()->Bind(wxEVT_TREE_BEGIN_DRAG, &CFTPDragDrop::OnTreeBeginDrag, this);
  // The list's events reach its pane; the list itself is made again when
  // the view mode changes.
  content.Bind(wxEVT_LIST_BEGIN_DRAG, &CFTPDragDrop::OnListBeginDrag, this);
  m_keyTimer.Bind(wxEVT_TIMER, &CFTPDragDrop::OnKeyTimer, this);
  m_scrollTimer.Bind(wxEVT_TIMER, &CFTPDragDrop::OnScrollTimer, this);
  m_expandTimer.Bind(wxEVT_TIMER, &CFTPDragDrop::OnExpandTimer, this);
  // The window owns its drop target. The destructor sets a null target, which deletes this one
  // along with its reference to the drag object.
  m_tree.GetTree()->SetDropTarget(new CFileTarget(*this, m_tree.GetTree()));
  // A filter sees the application's events before their handlers do; FilterEvent uses this to
  // watch presses in the list.
  wxEvtHandler::AddFilter(this);
  // Esc in the tree withdraws a pending cut (during a drag it ends the drag).
  m_tree.GetTree()->Bind(wxEVT_KEY_DOWN, &CFTPDragDrop::OnTreeKey, this);
  content.SetDropTarget(new CFileTarget(*this, &content));
}

CFTPDragDrop::~CFTPDragDrop() {
  wxEvtHandler::RemoveFilter(this);
  m_keyTimer.Stop();
  m_scrollTimer.Stop();
  m_expandTimer.Stop();
  // A drag still running is unhooked by hand and not through EndDrag, so that destruction neither
  // opens the drop menu nor touches highlights.
  if (m_bDragging && m_pCapture) {
    m_pCapture->Unbind(wxEVT_MOTION, &CFTPDragDrop::OnMotion, this);
    m_pCapture->Unbind(wxEVT_LEFT_UP, &CFTPDragDrop::OnLeftUp, this);
    m_pCapture->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &CFTPDragDrop::OnCaptureLost, this);
    if (m_pCapture->HasCapture()) m_pCapture->ReleaseMouse();
  }
  m_tree.GetTree()->Unbind(wxEVT_TREE_BEGIN_DRAG, &CFTPDragDrop::OnTreeBeginDrag, this);
  m_tree.GetTree()->Unbind(wxEVT_KEY_DOWN, &CFTPDragDrop::OnTreeKey, this);
  m_tree.GetTree()->SetDropTarget(nullptr);
  if (m_pContent) {
    m_pContent->Unbind(wxEVT_LIST_BEGIN_DRAG, &CFTPDragDrop::OnListBeginDrag, this);
    m_pContent->SetDropTarget(nullptr);
  }
}

bool CFTPDragDrop::IsIdle() const { return m_tree.IsIdle(); }

wxWindow* CFTPDragDrop::GetDragImageWindow() const { return m_pImage.get(); }

void CFTPDragDrop::OnTreeKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && IsIdle() && !m_bDragging) CFTPPaster(m_tree, m_pContent).WithdrawCut(true);
  // Skipped in both cases, so that the tree control still handles the key.
  event.Skip();
}

// --- starting ---

wxBitmap CFTPDragDrop::NodeImage(const wxTreeItemId& node) const {
  wxTreeCtrl* pTree = m_tree.GetTree();
  return IconAndLabel(pTree->GetImageList(), pTree->GetItemImage(node), pTree->GetItemText(node), *pTree);
}

wxBitmap CFTPDragDrop::RowImage(long nRow) const {
  const CFTPVI* pItem = m_pContent->GetRows().GetAt(static_cast<size_t>(nRow));
  wxListCtrl* pList = m_pContent->GetList();
  // The small images are used whatever the view mode of the list is.
  return IconAndLabel(pList->GetImageList(wxIMAGE_LIST_SMALL), pItem ? pItem->GetImage() : -1,
                      pItem ? wxString::FromUTF8(pItem->GetDisplayName()) : wxString(), *pList);
}

void CFTPDragDrop::OnTreeBeginDrag(wxTreeEvent& event) {
  // The event is not allowed at any point, so the control starts no drag of its own; StartDrag
  // captures the mouse and does the whole drag here.
  if (!IsIdle() || m_bDragging) return;
  const wxTreeItemId node = event.GetItem();
  const CFTPVI* pItem = m_tree.GetItem(node);
  if (!pItem) return;
  wxTreeCtrl* pTree = m_tree.GetTree();
  switch (pItem->GetKind()) {
    case CFTPVI::SiteFolder:
    case CFTPVI::Site: m_nKind = EDragKind::Sites; break;
    case CFTPVI::LocalFolder:
    case CFTPVI::RemoteFolder: m_nKind = EDragKind::Folders; break;
    default: m_nKind = EDragKind::None; break;  // dragged, never dropped
  }
  m_bFromList = false;
  m_source = node;
  // Emptied at the start and filled only in Drop, once the user has chosen what to do.
  TheDragClipboard().Clear();
  // The hotspot: where the mouse took the label, 16 pixels on for the icon.
  wxRect rcLabel;
  pTree->GetBoundingRect(node, rcLabel, true);
  const wxPoint ptMouse = pTree->ScreenToClient(wxGetMousePosition());
  // With the label at x = 60 and the mouse at 75 the hotspot is 15+16 = 31. A mouse on the icon,
  // left of the label, is held at 0+16 = 16.
  const wxPoint ptHotspot(std::max(0, ptMouse.x - rcLabel.x) + 16, std::max(0, ptMouse.y - rcLabel.y));
  StartDrag(pTree, NodeImage(node), ptHotspot);
}

bool CFTPDragDrop::IsInList(const wxObject* pObject) const {
  if (!m_pContent) return false;
  const wxWindow* pList = m_pContent->GetList();
  // Mouse events may come from an inner window of the list, so the parents are climbed until the
  // list is met.
  for (auto* p = dynamic_cast<const wxWindow*>(pObject); p; p = p->GetParent())
    if (p == pList) return true;
  return false;
}

// Finds the start of a list drag by itself, from a press followed by enough movement, beside the
// control's own begin-drag event. Whichever comes first wins, because StartListDrag does nothing
// during a drag.
int CFTPDragDrop::FilterEvent(wxEvent& event) {
  const wxEventType nType = event.GetEventType();
  if (nType != wxEVT_LEFT_DOWN && nType != wxEVT_MOTION && nType != wxEVT_LEFT_UP) return Event_Skip;
  if (m_bDragging || !IsInList(event.GetEventObject())) {
    if (nType == wxEVT_LEFT_UP) m_bListPressed = false;
    return Event_Skip;
  }
  auto& mouse = static_cast<wxMouseEvent&>(event);
  // The cast to a window holds because IsInList has already found the object to be one.
  const wxPoint ptScreen = static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(mouse.GetPosition());
  if (nType == wxEVT_LEFT_DOWN) {
    m_bListPressed = true;
    m_ptPressed = ptScreen;
  } else if (nType == wxEVT_LEFT_UP) {
    m_bListPressed = false;
  } else if (m_bListPressed && mouse.LeftIsDown()) {
    // The system's value may be missing and reported as -1, so 3 is the least. With 3 the fourth
    // pixel in either direction starts the drag.
    const int nThreshold = std::max(3, wxSystemSettings::GetMetric(wxSYS_DRAG_X));
    if (std::abs(ptScreen.x - m_ptPressed.x) > nThreshold || std::abs(ptScreen.y - m_ptPressed.y) > nThreshold) {
      // Cleared before the attempt: if StartListDrag declines, further motion does not try again
      // until the next press.
      m_bListPressed = false;
      StartListDrag();
      // The motion that began the drag ends here, so the list does not act on it as well.
      if (m_bDragging) return Event_Processed;
    }
  }
  return Event_Skip;
}

void CFTPDragDrop::OnListBeginDrag(wxListEvent&) { StartListDrag(); }

void CFTPDragDrop::StartListDrag() {
  if (!IsIdle() || m_bDragging || !m_pContent) return;
  wxListCtrl* pList = m_pContent->GetList();
  std::vector<long> arrRows;
  for (long i = pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = pList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    arrRows.push_back(i);
  // Without a selected row there is nothing to drag, and the state of the last drag is left alone.
  if (arrRows.empty()) return;
  // Both flags start true and a row of another kind clears them. A site together with a local file
  // clears both, which gives None: the image follows the pointer but no target accepts it.
  bool bFiles = true, bSites = true;
  m_arrDraggedNames.clear();
  for (long nRow : arrRows) {
    const CFTPVI* pItem = m_pContent->GetRows().GetAt(static_cast<size_t>(nRow));
    if (!pItem) continue;
    m_arrDraggedNames.push_back(pItem->GetName());
    bFiles = bFiles && IsRowFileKind(pItem->GetKind());
    bSites = bSites && (pItem->GetKind() == CFTPVI::SiteFolder || pItem->GetKind() == CFTPVI::Site);
  }
  m_nKind = bFiles ? EDragKind::Files : bSites ? EDragKind::Sites : EDragKind::None;
  m_bFromList = true;
  m_source = wxTreeItemId();
  // Kept for IsTreeTargetAllowed, which refuses the folder the rows came from. m_source is invalid
  // for a list drag.
  m_listedAtStart = CFTPPaster(m_tree, m_pContent).ListedNode();
  TheDragClipboard().Clear();
  // Mouse input of the list goes to its inner window, which takes the mouse.
  wxWindow* pCapture = wxFindWindowAtPoint(wxGetMousePosition());
  // The window under the pointer takes the capture only if it is the list or lies inside it;
  // otherwise the list itself does.
  bool bInside = false;
  for (wxWindow* p = pCapture; p && !bInside; p = p->GetParent()) bInside = p == pList;
  if (!bInside) pCapture = pList;
  wxBitmap image;
  wxPoint ptHotspot(16, 16);
  if (arrRows.size() == 1) {
    image = RowImage(arrRows.front());
    wxRect rc;
    m_pContent->GetRowRect(arrRows.front(), rc, wxLIST_RECT_BOUNDS);
    const wxPoint ptMouse = pList->ScreenToClient(wxGetMousePosition());
    // A row's rectangle can be wider than its drag image. A mouse 300 pixels into the row of a 72
    // pixel image is held at 71, so the hotspot stays on the image.
    ptHotspot = wxPoint(std::clamp(ptMouse.x - rc.x, 0, std::max(0, image.GetWidth() - 1)),
                        std::clamp(ptMouse.y - rc.y, 0, std::max(0, image.GetHeight() - 1)));
  } else if (wxImageList* pLarge = m_tree.m_appServices.GetDragImages(32)) {
    // Several rows share one picture, with the hotspot at (16, 16), its middle if it is 32 pixels
    // wide and high. Without the image list the bitmap stays empty and StartDrag replaces it.
    image = pLarge->GetBitmap(IMAGE_SEVERAL);
  }
  StartDrag(pCapture, image, ptHotspot);
}

// Common start of tree and list drags. The caller has already set m_nKind, m_bFromList and
// m_source, which the target tests read as soon as Track runs at the end.
void CFTPDragDrop::StartDrag(wxWindow* pCapture, const wxBitmap& image, const wxPoint& ptHotspot) {
  m_bDragging = true;
  m_pCapture = pCapture;
  m_dropNode = wxTreeItemId();
  m_nDropRow = -1;
  m_bTargetAllowed = false;
  m_nCursorImage = IMAGE_NO_DROP;
  m_bCtrl = wxGetKeyState(WXK_CONTROL);
  m_nScrollDirection = 0;
  m_pImage = std::make_unique<CDragImage>(m_tree.GetTree(), image.IsOk() ? image : wxBitmap(16, 16), ptHotspot,
                                          m_tree.m_appServices.GetDragImages(16));
  m_pImage->MoveTo(wxGetMousePosition());
  m_pImage->Show();
  // These three bindings must match the ones undone in EndDrag and in the destructor.
  pCapture->Bind(wxEVT_MOTION, &CFTPDragDrop::OnMotion, this);
  pCapture->Bind(wxEVT_LEFT_UP, &CFTPDragDrop::OnLeftUp, this);
  pCapture->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFTPDragDrop::OnCaptureLost, this);
  // The pointer is hidden because the drag image draws the cursor itself.
  pCapture->SetCursor(wxCursor(wxCURSOR_BLANK));
  if (!pCapture->HasCapture()) pCapture->CaptureMouse();
  // Ctrl and Esc are polled, so they work while the mouse rests and whichever window has the
  // keyboard focus.
  m_keyTimer.Start(50);
  // Chooses the first target and cursor at once, without waiting for the mouse to move.
  Track(wxGetMousePosition());
}

// --- while dragging ---

void CFTPDragDrop::OnMotion(wxMouseEvent& event) {
  if (!m_bDragging) {
    event.Skip();
    return;
  }
  // The position is relative to the window with the capture; targets in both panes are looked up
  // by screen position.
  const wxPoint ptScreen = static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition());
  m_bCtrl = event.ControlDown();
  Track(ptScreen);
}

void CFTPDragDrop::OnKeyTimer(wxTimerEvent&) {
  if (!m_bDragging) return;
  if (wxGetKeyState(WXK_ESCAPE)) {
    EndDrag(false);
    return;
  }
  const bool bCtrl = wxGetKeyState(WXK_CONTROL);
  // Ctrl changes the cursor and not the target, so no new hit test is needed.
  if (bCtrl != m_bCtrl) {
    m_bCtrl = bCtrl;
    ChooseCursor();
  }
}

bool CFTPDragDrop::FindTreeTarget(const wxPoint& ptScreen, wxTreeItemId& node) const {
  wxTreeCtrl* pTree = m_tree.GetTree();
  const wxPoint pt = pTree->ScreenToClient(ptScreen);
  if (!wxRect(pTree->GetClientSize()).Contains(pt)) return false;
  int nFlags = 0;
  // The node is handed out even when the result is false, as when the point lies beside the label.
  // Track uses it for the expand timer and DropFiles takes it as the target, so both depend on
  // this.
  node = pTree->HitTest(pt, nFlags);
  return node.IsOk() &&
         (nFlags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMSTATEICON));
}

bool CFTPDragDrop::FindListTarget(const wxPoint& ptScreen, long& nRow) const {
  if (!m_pContent) return false;
  wxListCtrl* pList = m_pContent->GetList();
  const wxPoint pt = pList->ScreenToClient(ptScreen);
  if (!wxRect(pList->GetClientSize()).Contains(pt)) return false;
  // Rows are found by their rectangles, in the control's own coordinates.
  nRow = m_pContent->RowAtPoint(pt);
  return nRow >= 0;
}

// Sites go where sites can be held, folders and files where files can be held, and a drag of kind
// None goes nowhere.
bool CFTPDragDrop::IsKindAllowed(const CFTPVI* pTarget) const {
  if (!pTarget) return false;
  switch (m_nKind) {
    case EDragKind::Sites: return pTarget->CanHoldSites();
    case EDragKind::Folders:
    case EDragKind::Files: return pTarget->CanHoldFiles();
    case EDragKind::None: return false;
  }
  return false;
}

bool CFTPDragDrop::IsTreeTargetAllowed(const wxTreeItemId& node) const {
  wxTreeCtrl* pTree = m_tree.GetTree();
  if (!m_bFromList) {
    // The source's parent is refused because the source is there already. The loop then climbs
    // from the target to the root and refuses the source itself and what lies below it.
    if (node == pTree->GetItemParent(m_source)) return false;
    for (wxTreeItemId cur = node; cur.IsOk(); cur = pTree->GetItemParent(cur))
      if (cur == m_source) return false;
  } else {
    if (node == m_listedAtStart) return false;
    // A child of the listed node that bears a dragged name is the node of a dragged row, so the
    // row would be dropped onto itself.
    if (pTree->GetItemParent(node) == m_listedAtStart) {
      const CFTPVI* pItem = m_tree.GetItem(node);
      if (pItem && std::find(m_arrDraggedNames.begin(), m_arrDraggedNames.end(), pItem->GetName()) != m_arrDraggedNames.end())
        return false;
    }
  }
  return IsKindAllowed(m_tree.GetItem(node));
}

bool CFTPDragDrop::IsRowTargetAllowed(long nRow) const {
  if (!m_pContent) return false;
  const CFTPVI* pItem = m_pContent->GetRows().GetAt(static_cast<size_t>(nRow));
  if (!pItem) return false;
  wxTreeCtrl* pTree = m_tree.GetTree();
  if (!m_bFromList) {
    const wxTreeItemId listed = CFTPPaster(m_tree, m_pContent).ListedNode();
    // The same parent and the same name mean that the row shows the dragged node itself. The loop
    // after it refuses rows of a listing that lies in the dragged node or below it.
    if (listed == pTree->GetItemParent(m_source) && pItem->GetName() == m_tree.GetItem(m_source)->GetName())
      return false;
    for (wxTreeItemId cur = listed; cur.IsOk(); cur = pTree->GetItemParent(cur))
      if (cur == m_source) return false;
  } else if (m_pContent->GetList()->GetItemState(nRow, wxLIST_STATE_SELECTED)) {
    return false;  // one of the dragged rows
  }
  return IsKindAllowed(pItem);
}

void CFTPDragDrop::SetDropNode(const wxTreeItemId& node) {
  if (node == m_dropNode) return;
  wxTreeCtrl* pTree = m_tree.GetTree();
  // The tree may have changed since the node was marked. Going through its handle shows whether it
  // still exists before its highlight is taken off.
  if (m_dropNode.IsOk() && m_tree.NodeOfHandle(CFTPFolderView::HandleOf(m_dropNode)).IsOk())
    pTree->SetItemDropHighlight(m_dropNode, false);
  m_dropNode = node;
  if (m_dropNode.IsOk()) pTree->SetItemDropHighlight(m_dropNode, true);
}

// -1 takes the mark off; an unchanged row returns early and causes no redrawing.
void CFTPDragDrop::SetDropRow(long nRow) {
  if (nRow == m_nDropRow || !m_pContent) return;
  m_nDropRow = nRow;
  m_pContent->SetDropHighlightRow(nRow);
}

// The step behind each pointer move, also run at the start and after a scroll tick. It marks a
// node or a row but not both, clearing the other mark first, and sets m_bTargetAllowed before the
// cursor is chosen from it.
void CFTPDragDrop::Track(const wxPoint& ptScreen) {
  m_ptLast = ptScreen;
  if (m_pImage) m_pImage->MoveTo(ptScreen);
  wxTreeItemId node;
  long nRow = -1;
  if (FindTreeTarget(ptScreen, node)) {
    SetDropRow(-1);
    SetDropNode(node);
    m_bTargetAllowed = IsTreeTargetAllowed(node);
  } else if (FindListTarget(ptScreen, nRow)) {
    SetDropNode(wxTreeItemId());
    SetDropRow(nRow);
    m_bTargetAllowed = IsRowTargetAllowed(nRow);
  } else {
    SetDropNode(wxTreeItemId());
    SetDropRow(-1);
    m_bTargetAllowed = false;
  }
  // Resting on a collapsed node expands it after a while.
  if (node != m_expandNode) {
    // The wait begins again only when the node changes, so small movements on the same node do not
    // put the expansion off.
    m_expandNode = node;
    if (node.IsOk()) m_expandTimer.StartOnce(kExpandMs);
    else m_expandTimer.Stop();
  }
  ChooseCursor();
  UpdateAutoScroll(ptScreen);
}

void CFTPDragDrop::ChooseCursor() {
  // A refused target outranks Ctrl. Copy or move is only a hint of the cursor: Drop asks with its
  // menu and does not read m_bCtrl.
  m_nCursorImage = !m_bTargetAllowed ? IMAGE_NO_DROP : m_bCtrl ? IMAGE_COPY : IMAGE_MOVE;
  if (m_pImage) m_pImage->SetCursorImage(m_nCursorImage);
}

void CFTPDragDrop::UpdateAutoScroll(const wxPoint& ptScreen) {
  wxTreeCtrl* pTree = m_tree.GetTree();
  const wxPoint pt = pTree->ScreenToClient(ptScreen);
  const wxSize sz = pTree->GetClientSize();
  wxRect rcTop;
  // The height of the root's rectangle serves as the height of a row; 16 stands in when the tree
  // gives no rectangle.
  const int nItemHeight = pTree->GetBoundingRect(m_tree.GetRootNode(), rcTop) ? rcTop.height : 16;
  int nDirection = 0;
  if (pt.x >= 0 && pt.x < sz.x && pt.y >= 0 && pt.y < sz.y) {
    // The first and last row heights of the pane are the scroll zones. In a pane 300 high with
    // rows of 20, y below 20 scrolls up and y from 280 scrolls down.
    if (pt.y < nItemHeight) nDirection = -1;
    else if (pt.y >= sz.y - nItemHeight) nDirection = 1;
  }
  m_nScrollDirection = nDirection;
  // A running timer is left alone, since starting it again at each move would keep putting the
  // next tick off.
  if (nDirection == 0) m_scrollTimer.Stop();
  else if (!m_scrollTimer.IsRunning()) m_scrollTimer.Start(kScrollMs);
}

void CFTPDragDrop::OnScrollTimer(wxTimerEvent&) {
  if (!m_bDragging || m_nScrollDirection == 0) {
    m_scrollTimer.Stop();
    return;
  }
  // One node's height per tick, in the tree's scroll units.
  wxTreeCtrl* pTree = m_tree.GetTree();
  wxRect rcTop;
  const int nItemHeight = pTree->GetBoundingRect(m_tree.GetRootNode(), rcTop) ? rcTop.height : 16;
  int nUnitX = 1, nUnitY = 1, x = 0, y = 0;
  pTree->GetScrollPixelsPerUnit(&nUnitX, &nUnitY);
  pTree->GetViewStart(&x, &y);
  // Rounded up to whole scroll units: a row of 22 with units of 10 gives (22+9)/10 = 3. The inner
  // max keeps a unit of 0 from dividing by zero.
  const int nUnits = std::max(1, (nItemHeight + std::max(1, nUnitY) - 1) / std::max(1, nUnitY));
  // Held at 0 at the top, because a negative position does not name a place to scroll to.
  pTree->Scroll(x, std::max(0, y + m_nScrollDirection * nUnits));
  pTree->Update();
  // The nodes have moved under a resting pointer, so the target is looked up again at the same
  // point.
  Track(m_ptLast);
}

void CFTPDragDrop::OnExpandTimer(wxTimerEvent&) {
  if (!m_bDragging || !m_expandNode.IsOk()) return;
  wxTreeCtrl* pTree = m_tree.GetTree();
  const CFTPVI* pItem = m_tree.GetItem(m_expandNode);
  // Checked when the timer fires, since the node may have been expanded, emptied or removed during
  // the wait.
  if (!pItem || pTree->IsExpanded(m_expandNode) || !pTree->ItemHasChildren(m_expandNode)) return;
  // Only nodes whose children are known or read from the disk: a drag does
  // not connect a site nor explore a server.
  const bool bKnown = pItem->IsLocalContainer() || pItem->CanHoldSites() || pItem->IsExplored();
  if (bKnown) pTree->Expand(m_expandNode);
}

// --- the end ---

void CFTPDragDrop::OnLeftUp(wxMouseEvent& event) {
  if (!m_bDragging) {
    event.Skip();
    return;
  }
  // This point only places the menu. The target stays the one that the last Track chose.
  m_ptLast = static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition());
  EndDrag(true);
}

void CFTPDragDrop::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The mouse was taken away, so the drag ends without a drop.
  if (m_bDragging) EndDrag(false);
}

void CFTPDragDrop::EndDrag(bool bDrop) {
  if (!m_bDragging) return;
  // Cleared first, so that an event arriving while the capture is released finds no drag and a
  // second call returns at once.
  m_bDragging = false;
  m_keyTimer.Stop();
  m_scrollTimer.Stop();
  m_expandTimer.Stop();
  wxWindow* pCapture = m_pCapture;
  m_pCapture = nullptr;
  pCapture->Unbind(wxEVT_MOTION, &CFTPDragDrop::OnMotion, this);
  pCapture->Unbind(wxEVT_LEFT_UP, &CFTPDragDrop::OnLeftUp, this);
  pCapture->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &CFTPDragDrop::OnCaptureLost, this);
  while (pCapture->HasCapture()) pCapture->ReleaseMouse();
  pCapture->SetCursor(wxNullCursor);
  // The image goes before the menu opens, or it would stay on the screen while the menu waits.
  m_pImage.reset();
  // The chosen target: the highlighted node, or the node of the row.
  wxTreeItemId target;
  // The marks alone do not make a target, since refused nodes and rows are highlighted too; the
  // last verdict and cursor must agree to it.
  if (bDrop && m_bTargetAllowed && m_nCursorImage != IMAGE_NO_DROP) {
    if (m_dropNode.IsOk()) target = m_dropNode;
    else if (m_nDropRow >= 0) target = CFTPPaster(m_tree, m_pContent).NodeOfRow(m_nDropRow);
  }
  // Drop runs before the marks are cleared, so the target stays highlighted while its menu is
  // open. SetDropNode copes with a node that the paste has removed.
  if (target.IsOk()) Drop(target, m_bFromList, m_ptLast);
  SetDropNode(wxTreeItemId());
  SetDropRow(-1);
  m_expandNode = wxTreeItemId();
}

void CFTPDragDrop::Drop(const wxTreeItemId& target, bool bListSource, const wxPoint& ptScreen) {
  wxMenu menu;
  menu.Append(WxCommandId(ID_COPY_HERE), "&Copy Here");
  menu.Append(WxCommandId(ID_MOVE_HERE), "&Move Here");
  menu.AppendSeparator();
  menu.Append(WxCommandId(ID_CANCEL_DROP), "Cancel");
  wxTreeCtrl* pTree = m_tree.GetTree();
  ++m_nMenusShown;
  const int nChoice = ProgramCommandId(pTree->GetPopupMenuSelectionFromUser(menu, pTree->ScreenToClient(ptScreen)));
  // Counted once the paste (if any) has been handed on.
  struct CClosed {
    // The destructor counts on each way out of the function, a cancelled menu included, so the two
    // counters agree again after it.
    int& n;
    ~CClosed() { ++n; }
  } closed{m_nMenusClosed};
  if (nChoice != ID_COPY_HERE && nChoice != ID_MOVE_HERE) return;
  // Events were handled while the menu was open, so the panes may be busy or the target gone.
  if (!IsIdle() || !m_tree.GetItem(target)) return;
  CFTPPaster paster(m_tree, m_pContent);
  CFTPClipboard& clip = TheDragClipboard();
  // A list drag takes the selection as it is now, a tree drag the source node if it still exists.
  if (bListSource) paster.AddSelectionToClipboard(clip, false);
  else if (m_tree.GetItem(m_source)) paster.PutNodeInClipboard(clip, m_source, false);
  paster.Paste(clip, target, nChoice == ID_MOVE_HERE);
  clip.Clear();
}

// --- files from other programs ---

bool CFTPDragDrop::DropFiles(wxWindow* pOnto, const wxPoint& ptScreen, const std::vector<std::string>& arrSystemPaths) {
  // This runs some time after the drop itself, so the state is tested here and not in OnDropFiles.
  if (!IsIdle() || m_bDragging) return false;
  CFTPPaster paster(m_tree, m_pContent);
  wxTreeItemId target;
  long nRow = -1;
  if (pOnto == m_tree.GetTree()) {
    FindTreeTarget(ptScreen, target);
  } else if (m_pContent) {
    target = FindListTarget(ptScreen, nRow) ? paster.NodeOfRow(nRow) : wxTreeItemId();
    // The blank area of the list, or a row without a node such as a file, means the listed folder
    // itself.
    if (!target.IsOk()) target = paster.ListedNode();
  }
  const CFTPVI* pTarget = m_tree.GetItem(target);
  // Files from outside are accepted by sites and remote folders only; a drop on a local folder or
  // a drive does nothing.
  if (!pTarget || (pTarget->GetKind() != CFTPVI::Site && pTarget->GetKind() != CFTPVI::RemoteFolder)) return false;
  CFTPClipboard& clip = TheDragClipboard();
  clip.Clear();
  for (const std::string& strSystem : arrSystemPaths) {
    std::string strDrivePath;
    std::error_code ec;
    // Only what lies on one of the program's drives can be named.
    if (!plat::FromSystemPath(strSystem, strDrivePath)) continue;
    // With the error code the call does not throw. A path that cannot be examined counts as no
    // folder and is added as a file.
    const bool bFolder = std::filesystem::is_directory(std::filesystem::u8path(strSystem), ec);
    clip.Add(bFolder ? CFTPVI::LocalFolder : CFTPVI::LocalFile, strDrivePath);
  }
  // The false asks for a copy, so no menu is needed here. If none of the paths could be named, no
  // paste is tried and the result is false.
  const bool bStarted = !clip.IsEmpty() && paster.Paste(clip, target, false);
  clip.Clear();
  return bStarted;
}
