// The content list's Large Icons and Small Icons: see FTPIconGrid.h.
#include "explorer/ui/FTPIconGrid.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/time.h>

#include <algorithm>

namespace {

// Pixels: around the cells, inside a cell around the icon and between the
// icon and the label, around the label's text, between small icons' cells.
constexpr int kMargin = 2;
constexpr int kIconPad = 4;
constexpr int kLabelPad = 2;
constexpr int kCellGap = 6;
// A large icon's cell is this wide (the label wraps to two lines in it);
// a small icon's label takes the widest name, up to this.
constexpr int kLargeCellWidth = 76;
// Scaled with FromDIP where it is used, as is kLargeCellWidth; the paddings and gaps above are
// plain pixels.
constexpr int kMaxSmallLabel = 160;
// Typed letters within this time search on from the letters before.
constexpr int kTypeAheadMs = 1000;

}  // namespace

wxBEGIN_EVENT_TABLE(CFTPIconGrid, wxScrolled<wxWindow>)
  EVT_PAINT(CFTPIconGrid::OnPaint)
  EVT_SIZE(CFTPIconGrid::OnSize)
  EVT_SET_FOCUS(CFTPIconGrid::OnFocus)
  EVT_KILL_FOCUS(CFTPIconGrid::OnFocus)
  EVT_LEFT_DOWN(CFTPIconGrid::OnLeftDown)
  EVT_LEFT_UP(CFTPIconGrid::OnLeftUp)
  EVT_LEFT_DCLICK(CFTPIconGrid::OnLeftDClick)
  EVT_RIGHT_DOWN(CFTPIconGrid::OnRightDown)
  EVT_MOTION(CFTPIconGrid::OnMotion)
  EVT_KEY_DOWN(CFTPIconGrid::OnKeyDown)
  EVT_CHAR(CFTPIconGrid::OnChar)
wxEND_EVENT_TABLE()

CFTPIconGrid::CFTPIconGrid(wxListCtrl* pList, bool bSmall)
    : wxScrolled<wxWindow>(pList, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
      m_pList(pList),
      m_bSmall(bSmall),
      m_renameTimer(this) {
  // wxAutoBufferedPaintDC needs this background style; nothing is erased beforehand, so OnPaint
  // clears the area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Taken over from the list once, here: DrawItem falls back to these colours and compares item
  // backgrounds with them, and the label widths are measured in this font.
  SetBackgroundColour(pList->GetBackgroundColour());
  SetForegroundColour(pList->GetForegroundColour());
  SetFont(pList->GetFont());
  Bind(wxEVT_TIMER, &CFTPIconGrid::OnRenameTimer, this, m_renameTimer.GetId());
  // The list's states change through its own calls too (the owner's
  // selection commands): every change is drawn.
  for (const auto& type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
    m_pList->Bind(type, &CFTPIconGrid::OnStateChanged, this);
  // Gives m_cell its first size. HitTest and OnPaint divide by it, so a layout must have run
  // before either.
  FlowItems(false);
}

CFTPIconGrid::~CFTPIconGrid() {
  m_renameTimer.Stop();
  // The list is the parent and can outlive this window, so the handlers that point here are taken
  // off it.
  for (const auto& type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
    m_pList->Unbind(type, &CFTPIconGrid::OnStateChanged, this);
}

// --- layout ---

wxSize CFTPIconGrid::ImageSize() const {
  // Stands when the list has no image list or an empty one; otherwise the first image's size
  // counts for all.
  int nWidth = m_bSmall ? 16 : 32, nHeight = nWidth;
  if (wxImageList* pImages = m_pList->GetImageList(m_bSmall ? wxIMAGE_LIST_SMALL : wxIMAGE_LIST_NORMAL);
      pImages && pImages->GetImageCount() > 0)
    pImages->GetSize(0, nWidth, nHeight);
  return wxSize(nWidth, nHeight);
}

int CFTPIconGrid::LineHeight() const { return GetCharHeight(); }

void CFTPIconGrid::ItemsChanged() {
  // The anchor is an index, so it is dropped once the list has shrunk past it: with 5 items left,
  // anchor 4 stays and anchor 5 becomes -1.
  if (m_nAnchor >= ItemCount()) m_nAnchor = -1;
  FlowItems(true);
}

// Works in a fixed order: the cell from the font and images, the columns from the cell, the rows
// from the columns, then the scrolled size. Everything that places or finds an item relies on
// m_cell and m_nColumns as left here.
void CFTPIconGrid::FlowItems(bool bRefresh) {
  const long nCount = ItemCount();
  const wxSize image = ImageSize();
  const int nLine = LineHeight();
  if (m_bSmall) {
    // One cell width for all, so that the items stand in columns.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int nLabel = 0;
    // Measures every name, so in small mode the cost of each layout, also one caused by resizing,
    // grows with the number of items.
    for (long i = 0; i < nCount; ++i) nLabel = std::max(nLabel, dc.GetTextExtent(m_pList->GetItemText(i)).x);
    // Unscaled, a widest name of 220 pixels is capped to 160 and gives 164 with its padding;
    // MakeLabel shortens what does not fit.
    nLabel = std::min(nLabel, FromDIP(kMaxSmallLabel)) + 2 * kLabelPad;
    m_cell = wxSize(kIconPad + image.x + kIconPad + nLabel + kCellGap, std::max(image.y, nLine + 2) + 2 * kLabelPad);
  } else {
    // The height reserves two label lines even when names need one, so all rows are equally high.
    // A 32 pixel image and 15 pixel lines give 4 + 32 + 4 + 30 + 2 + 4 = 76.
    m_cell = wxSize(std::max(FromDIP(kLargeCellWidth), image.x + 4 * kIconPad),
                    kIconPad + image.y + kIconPad + 2 * nLine + 2 + kIconPad);
  }
  const wxSize client = GetClientSize();
  // At least one column even in a window narrower than a cell, because m_nColumns is a divisor
  // elsewhere. A client width of 400 with 76 pixel cells gives 396 / 76 = 5.
  m_nColumns = std::max(1, (client.x - 2 * kMargin) / m_cell.x);
  // Rounds up so that a short last row counts: 12 items in 5 columns give 16 / 5 = 3 rows.
  const long nRows = (nCount + m_nColumns - 1) / m_nColumns;
  // One scroll unit is one text line; EnsureVisible turns pixels back into these units.
  SetScrollRate(nLine, nLine);
  // Wider than the window only when one cell is.
  SetVirtualSize(std::max(client.x, 2 * kMargin + m_cell.x), 2 * kMargin + static_cast<int>(nRows) * m_cell.y);
  if (bRefresh) Refresh();
}

void CFTPIconGrid::OnSize(wxSizeEvent& event) {
  // The rows flow again to the new width.
  FlowItems(true);
  event.Skip();
}

wxPoint CFTPIconGrid::CellOrigin(long nItem) const {
  // Items run along the row first. With 5 columns and cells of 76 by 76, item 7 is in column 2 of
  // row 1, at (154, 78).
  return wxPoint(kMargin + static_cast<int>(nItem % m_nColumns) * m_cell.x,
                 kMargin + static_cast<int>(nItem / m_nColumns) * m_cell.y);
}

wxRect CFTPIconGrid::IconRect(long nItem) const {
  const wxPoint origin = CellOrigin(nItem);
  const wxSize image = ImageSize();
  // A small icon is centred over the cell's height, a large one over its width, so images smaller
  // than the cell still line up.
  if (m_bSmall) return wxRect(wxPoint(origin.x + kIconPad, origin.y + (m_cell.y - image.y) / 2), image);
  return wxRect(wxPoint(origin.x + (m_cell.x - image.x) / 2, origin.y + kIconPad), image);
}

// Fits the text to the current m_cell, so FlowItems must have run for the present mode and font.
// Drawing, hit testing and GetItemRect all use it, which keeps the clickable label equal to the
// drawn one.
CFTPIconGrid::CLabel CFTPIconGrid::MakeLabel(const wxString& strText) const {
  wxClientDC dc(const_cast<CFTPIconGrid*>(this));
  dc.SetFont(GetFont());
  const wxSize image = ImageSize();
  CLabel label;
  if (m_bSmall) {
    // Undoes the small cell's width sum in FlowItems, so the two must change together: a 194 pixel
    // cell with a 16 pixel icon leaves 194 - 4 - 16 - 4 - 6 - 4 = 160 for the text.
    const int nMax = m_cell.x - kIconPad - image.x - kIconPad - kCellGap - 2 * kLabelPad;
    label.arrLines.push_back(wxControl::Ellipsize(strText, dc, wxELLIPSIZE_END, std::max(1, nMax)));
  } else {
    // Two lines at most: the first breaks after the last blank, hyphen or
    // underscore that fits (else where the width ends), the second ends in
    // an ellipsis when it does not fit either.
    const int nMax = m_cell.x - 2 * kLabelPad - 2;
    wxArrayInt arrWidths;
    // Entry i is the width of the first i + 1 characters, so the last entry is the width of the
    // whole text.
    dc.GetPartialTextExtents(strText, arrWidths);
    if (strText.empty() || arrWidths.empty() || arrWidths.Last() <= nMax) {
      label.arrLines.push_back(strText);
    } else {
      size_t nFit = 0;
      while (nFit < arrWidths.size() && arrWidths[nFit] <= nMax) ++nFit;
      // At least one character goes on the first line, even when none fits.
      size_t nBreak = std::max<size_t>(nFit, 1);
      // Walks back from the last character that fits, and the break character stays on the first
      // line. For "annual report_2024" with 15 characters fitting, k = 14 finds the underscore,
      // giving "annual report_" and "2024".
      for (size_t k = nFit; k > 1; --k) {
        const wxUniChar c = strText[k - 1];
        if (c == ' ' || c == '-' || c == '_') {
          nBreak = k;
          break;
        }
      }
      wxString strFirst = strText.Left(nBreak), strRest = strText.Mid(nBreak);
      // Blanks around the break would shift the centred lines; a rest made only of blanks becomes
      // empty and adds no second line.
      strFirst.Trim(true);
      strRest.Trim(false);
      label.arrLines.push_back(strFirst);
      if (!strRest.empty()) label.arrLines.push_back(wxControl::Ellipsize(strRest, dc, wxELLIPSIZE_END, nMax));
    }
  }
  for (const wxString& strLine : label.arrLines) label.nWidth = std::max(label.nWidth, dc.GetTextExtent(strLine).x);
  return label;
}

wxRect CFTPIconGrid::LabelRect(long nItem, const CLabel& label) const {
  const wxPoint origin = CellOrigin(nItem);
  const wxSize image = ImageSize();
  const int nWidth = label.nWidth + 2 * kLabelPad;
  // An empty label still counts as one line. The 2 extra pixels leave one above the text, where
  // DrawItem starts, and one below.
  const int nHeight = static_cast<int>(std::max<size_t>(label.arrLines.size(), 1)) * LineHeight() + 2;
  if (m_bSmall)
    return wxRect(origin.x + kIconPad + image.x + kIconPad, origin.y + (m_cell.y - nHeight) / 2, nWidth, nHeight);
  return wxRect(origin.x + (m_cell.x - nWidth) / 2, origin.y + kIconPad + image.y + kIconPad, nWidth, nHeight);
}

bool CFTPIconGrid::GetItemRect(long nItem, wxRect& rc, int nCode) const {
  // On a bad index rc is left as the caller passed it.
  if (nItem < 0 || nItem >= ItemCount()) return false;
  const wxRect rcIcon = IconRect(nItem);
  const wxRect rcLabel = LabelRect(nItem, MakeLabel(m_pList->GetItemText(nItem)));
  switch (nCode) {
    case wxLIST_RECT_ICON: rc = rcIcon; break;
    case wxLIST_RECT_LABEL: rc = rcLabel; break;
    default: rc = rcIcon.Union(rcLabel); break;
  }
  // The rectangles are worked out in unscrolled coordinates; only the result is moved to where the
  // window shows it now.
  rc.SetPosition(CalcScrolledPosition(rc.GetPosition()));
  return true;
}

long CFTPIconGrid::HitTest(const wxPoint& pt, int& nFlags) const {
  nFlags = wxLIST_HITTEST_NOWHERE;
  const wxPoint ptView = CalcUnscrolledPosition(pt);
  // Checked before the divisions, which round toward zero: a point in the left or top margin would
  // otherwise count as column or row 0.
  if (ptView.x < kMargin || ptView.y < kMargin) return -1;
  const int nColumn = (ptView.x - kMargin) / m_cell.x;
  // The strip to the right of the last column would otherwise hit the next row: with 5 columns,
  // column 5 of row 0 would be item 5.
  if (nColumn >= m_nColumns) return -1;
  const long nItem = static_cast<long>((ptView.y - kMargin) / m_cell.y) * m_nColumns + nColumn;
  if (nItem >= ItemCount()) return -1;
  // The icon with the gap to its label.
  wxRect rcIcon = IconRect(nItem);
  if (m_bSmall) rcIcon.width += kIconPad;
  else rcIcon.height += kIconPad;
  if (rcIcon.Contains(ptView)) nFlags = wxLIST_HITTEST_ONITEMICON;
  else if (LabelRect(nItem, MakeLabel(m_pList->GetItemText(nItem))).Contains(ptView))
    nFlags = wxLIST_HITTEST_ONITEMLABEL;
  else return -1;
  return nItem;
}

void CFTPIconGrid::EnsureVisible(long nItem) {
  if (nItem < 0 || nItem >= ItemCount()) return;
  int nUnitX = 0, nUnitY = 0;
  GetScrollPixelsPerUnit(&nUnitX, &nUnitY);
  if (nUnitY <= 0) return;
  // The margin is counted on both sides, so showing the first row scrolls right back to 0.
  const int nTop = CellOrigin(nItem).y - kMargin, nBottom = CellOrigin(nItem).y + m_cell.y + kMargin;
  const int nViewTop = CalcUnscrolledPosition(wxPoint(0, 0)).y, nHeight = GetClientSize().y;
  // Rounds down here and up below, so that the edge is really reached. With 15 pixel units, a
  // bottom of 460 in a 300 pixel window needs 160 pixels, which makes 174 / 15 = 11 units, or 165.
  // The -1 leaves the horizontal position alone.
  if (nTop < nViewTop) Scroll(-1, nTop / nUnitY);
  else if (nBottom > nViewTop + nHeight) Scroll(-1, (nBottom - nHeight + nUnitY - 1) / nUnitY);
}

bool CFTPIconGrid::IsItemVisible(long nItem) const {
  if (nItem < 0 || nItem >= ItemCount()) return false;
  // Tests the whole cell, so an item that shows only in part counts as visible.
  const wxRect rcCell(CalcScrolledPosition(CellOrigin(nItem)), m_cell);
  return wxRect(GetClientSize()).Intersects(rcCell);
}

// --- drawing ---

int CFTPIconGrid::ItemImage(long nItem) const {
  wxListItem info;
  info.SetId(nItem);
  info.SetMask(wxLIST_MASK_IMAGE);
  return m_pList->GetItem(info) ? info.GetImage() : -1;
}

void CFTPIconGrid::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Moves the origin by the scroll position, so drawing uses the same unscrolled coordinates as
  // the cells; the update rectangle must be converted to match.
  DoPrepareDC(dc);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  wxRect rcUpdate = GetUpdateClientRect();
  rcUpdate.SetPosition(CalcUnscrolledPosition(rcUpdate.GetPosition()));
  const long nCount = ItemCount();
  // Only rows touched by the update rectangle are drawn. An update within the top margin gives a
  // value of 0 or less, which becomes row 0.
  const long nFirstRow = std::max(0, (rcUpdate.y - kMargin) / m_cell.y);
  const long nLastRow = std::max(0, (rcUpdate.GetBottom() - kMargin) / m_cell.y);
  for (long nRow = nFirstRow; nRow <= nLastRow; ++nRow)
    for (long nItem = nRow * m_nColumns; nItem < std::min(nCount, (nRow + 1) * m_nColumns); ++nItem)
      DrawItem(dc, nItem);
}

void CFTPIconGrid::DrawItem(wxDC& dc, long nItem) {
  const CLabel label = MakeLabel(m_pList->GetItemText(nItem));
  const wxRect rcIcon = IconRect(nItem), rcLabel = LabelRect(nItem, label);
  const bool bActive = HasFocus();
  const int nImage = ItemImage(nItem);
  if (wxImageList* pImages = m_pList->GetImageList(m_bSmall ? wxIMAGE_LIST_SMALL : wxIMAGE_LIST_NORMAL);
      pImages && nImage >= 0 && nImage < pImages->GetImageCount())
    pImages->Draw(nImage, dc, rcIcon.x, rcIcon.y, wxIMAGELIST_DRAW_TRANSPARENT);
  // The item's own colours (a cut item's dimmed text, the drop target's
  // background), else the selection's, else the list's.
  wxColour text = m_pList->GetItemTextColour(nItem);
  if (!text.IsOk()) text = GetForegroundColour();
  const wxColour back = m_pList->GetItemBackgroundColour(nItem);
  // A background equal to the window's counts as none, so that such an item can still show its
  // selection.
  if (back.IsOk() && back != GetBackgroundColour()) {
    dc.SetBrush(wxBrush(back));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rcLabel);
    text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  } else if (IsSelected(nItem)) {
    wxRendererNative::Get().DrawItemSelectionRect(this, dc, rcLabel,
                                                  wxCONTROL_SELECTED | (bActive ? int{wxCONTROL_FOCUSED} : 0));
    text = wxSystemSettings::GetColour(bActive ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXHIGHLIGHTTEXT);
  }
  dc.SetTextForeground(text);
  int nY = rcLabel.y + 1;
  for (const wxString& strLine : label.arrLines) {
    const int nX = m_bSmall ? rcLabel.x + kLabelPad : rcLabel.x + (rcLabel.width - dc.GetTextExtent(strLine).x) / 2;
    dc.DrawText(strLine, nX, nY);
    nY += LineHeight();
  }
  if (bActive && FocusItem() == nItem) wxRendererNative::Get().DrawFocusRect(this, dc, rcLabel);
}

void CFTPIconGrid::OnFocus(wxFocusEvent& event) {
  // The selection and the focus rectangle are drawn as the window has the
  // keyboard or not.
  Refresh();
  event.Skip();
}

void CFTPIconGrid::OnStateChanged(wxListEvent& event) {
  Refresh();
  // Passed on so that the owner's handlers for the same event run too.
  event.Skip();
}

// --- selection ---

bool CFTPIconGrid::IsSelected(long nItem) const {
  return m_pList->GetItemState(nItem, wxLIST_STATE_SELECTED) != 0;
}

// Gives -1 when no item has the focus; callers must allow for that.
long CFTPIconGrid::FocusItem() const { return m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }

void CFTPIconGrid::SetFocusItem(long nItem) {
  if (nItem >= 0) m_pList->SetItemState(nItem, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  Refresh();
}

void CFTPIconGrid::SelectOnly(long nItem) { SelectRange(nItem, nItem, false); }

// Selects the items between nFrom and nTo, in either order. Items already in the wanted state are
// not touched, so they send no needless events: with 1, 3 and 6 selected, the range 3 to 5 without
// bAdd clears 1 and 6, keeps 3 and sets 4 and 5.
void CFTPIconGrid::SelectRange(long nFrom, long nTo, bool bAdd) {
  // nFrom -1: none.
  const long nLow = std::min(nFrom, nTo), nHigh = std::max(nFrom, nTo);
  if (!bAdd) {
    for (long i = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = m_pList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      if (nFrom < 0 || i < nLow || i > nHigh) m_pList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  }
  if (nFrom >= 0)
    for (long i = nLow; i <= nHigh && i < ItemCount(); ++i)
      if (!IsSelected(i)) m_pList->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Refresh();
}

void CFTPIconGrid::MoveByKey(long nItem, bool bShift, bool bCtrl) {
  if (nItem < 0 || nItem >= ItemCount()) return;
  if (bShift) {
    // The anchor stays where it is while Shift is used, so a range can grow and shrink again: from
    // anchor 4, moving to 6 selects 4 to 6, and back to 5 leaves 4 and 5.
    SelectRange(m_nAnchor >= 0 ? m_nAnchor : nItem, nItem, bCtrl);
  } else if (!bCtrl) {
    SelectOnly(nItem);
    m_nAnchor = nItem;
  }
  SetFocusItem(nItem);
  EnsureVisible(nItem);
}

// Sends the event in the list's name, with its id and as its object, so the owner handles it like
// one of the control's own. ProcessEvent runs the handlers before it returns, so the result
// already tells whether one of them vetoed.
bool CFTPIconGrid::SendListEvent(wxEventType nType, long nItem, const wxString& strLabel, bool bCancelled) {
  wxListEvent event(nType, m_pList->GetId());
  event.SetEventObject(m_pList);
  event.SetIndex(nItem);
  wxListItem item;
  item.SetId(nItem);
  item.SetText(strLabel);
  event.SetItem(item);
  event.SetEditCanceled(bCancelled);
  m_pList->GetEventHandler()->ProcessEvent(event);
  return event.IsAllowed();
}

// --- mouse ---

void CFTPIconGrid::OnLeftDown(wxMouseEvent& event) {
  // Read before SetFocus: a click that only brings the keyboard here must not start a rename.
  const bool bHadFocus = HasFocus();
  SetFocus();
  m_renameTimer.Stop();
  int nFlags = 0;
  const long nItem = HitTest(event.GetPosition(), nFlags);
  m_nPressItem = nItem;
  m_ptPress = event.GetPosition();
  m_bSelectOnRelease = m_bRenameOnRelease = false;
  if (nItem < 0) {
    // A press on empty space clears the selection, but with Ctrl or Shift held it is kept.
    if (!event.ControlDown() && !event.ShiftDown()) SelectRange(-1, -1, false);
  } else if (event.ControlDown()) {
    m_pList->SetItemState(nItem, IsSelected(nItem) ? 0L : long{wxLIST_STATE_SELECTED}, wxLIST_STATE_SELECTED);
    SetFocusItem(nItem);
    m_nAnchor = nItem;
  } else if (event.ShiftDown()) {
    SelectRange(m_nAnchor >= 0 ? m_nAnchor : nItem, nItem, false);
    SetFocusItem(nItem);
  } else if (IsSelected(nItem)) {
    // A press on a selected item may start a drag of all that are
    // selected: the release selects it alone. The label of the only
    // selected item, clicked again, is edited (after the time of a double
    // click, which opens the item instead).
    m_bRenameOnRelease = bHadFocus && (nFlags & wxLIST_HITTEST_ONITEMLABEL) && m_pList->GetSelectedItemCount() == 1 &&
                         FocusItem() == nItem && m_pList->HasFlag(wxLC_EDIT_LABELS);
    m_bSelectOnRelease = true;
    // Comes after the rename test, which asks whether the item had the focus before this press.
    SetFocusItem(nItem);
    m_nAnchor = nItem;
  } else {
    SelectOnly(nItem);
    SetFocusItem(nItem);
    m_nAnchor = nItem;
  }
  event.Skip();
}

void CFTPIconGrid::OnMotion(wxMouseEvent& event) {
  // A press that became a drag neither selects nor edits on its release.
  const int nThreshold = std::max(3, wxSystemSettings::GetMetric(wxSYS_DRAG_X, this));
  // The movement must exceed the threshold: at 3 pixels, a shift of 3 still counts as a click and
  // one of 4 does not.
  if (m_nPressItem >= 0 && event.LeftIsDown() &&
      (std::abs(event.GetPosition().x - m_ptPress.x) > nThreshold ||
       std::abs(event.GetPosition().y - m_ptPress.y) > nThreshold))
    m_bSelectOnRelease = m_bRenameOnRelease = false;
  event.Skip();
}

void CFTPIconGrid::OnLeftUp(wxMouseEvent& event) {
  // The list may have lost items between press and release, so the index is checked again.
  if (m_nPressItem >= 0 && m_nPressItem < ItemCount()) {
    if (m_bSelectOnRelease) SelectOnly(m_nPressItem);
    if (m_bRenameOnRelease) {
      m_nRenameItem = m_nPressItem;
      const int nDoubleClick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
      // Waits out a double click, whose second press stops the timer; 500 ms serve when the system
      // gives no time.
      m_renameTimer.StartOnce(nDoubleClick > 0 ? nDoubleClick : 500);
    }
  }
  m_nPressItem = -1;
  m_bSelectOnRelease = m_bRenameOnRelease = false;
  event.Skip();
}

void CFTPIconGrid::OnLeftDClick(wxMouseEvent& event) {
  // The first click of the pair may already have started the rename timer.
  m_renameTimer.Stop();
  m_nPressItem = -1;  // its release starts nothing
  int nFlags = 0;
  const long nItem = HitTest(event.GetPosition(), nFlags);
  if (nItem >= 0) SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, nItem, m_pList->GetItemText(nItem));
  event.Skip();
}

void CFTPIconGrid::OnRenameTimer(wxTimerEvent&) {
  const long nItem = m_nRenameItem;
  m_nRenameItem = -1;
  // Selection, focus and items can all have changed during the wait, so the conditions are tested
  // again before editing.
  if (nItem >= 0 && nItem < ItemCount() && IsSelected(nItem) && m_pList->GetSelectedItemCount() == 1 && HasFocus())
    EditLabel(nItem);
}

void CFTPIconGrid::OnRightDown(wxMouseEvent& event) {
  SetFocus();
  m_renameTimer.Stop();
  int nFlags = 0;
  const long nItem = HitTest(event.GetPosition(), nFlags);
  if (nItem >= 0) {
    // A right press within the selection keeps all of it; one on an unselected item selects that
    // item alone.
    if (!IsSelected(nItem)) SelectOnly(nItem);
    SetFocusItem(nItem);
    m_nAnchor = nItem;
  }
  event.Skip();
}

// --- keys ---

void CFTPIconGrid::OnKeyDown(wxKeyEvent& event) {
  const long nCount = ItemCount();
  const long nCurrent = FocusItem();
  const bool bShift = event.ShiftDown(), bCtrl = event.ControlDown();
  // With no items the row and target sums below would have nothing valid to give, so the key is
  // passed on.
  if (nCount == 0 || event.AltDown()) {
    event.Skip();
    return;
  }
  const long nColumns = m_nColumns;
  const long nLastRow = (nCount - 1) / nColumns;
  // Full rows that fit, at least one, times the columns: 300 pixels with 76 pixel cells make 3
  // rows, so a page is 15 items in 5 columns.
  const long nPage = std::max(1, GetClientSize().y / std::max(1, m_cell.y)) * nColumns;
  long nTarget = -1;
  switch (event.GetKeyCode()) {
    case WXK_LEFT: nTarget = std::max(0L, nCurrent - 1); break;
    case WXK_RIGHT: nTarget = std::min(nCount - 1, nCurrent + 1); break;
    case WXK_UP: nTarget = nCurrent >= nColumns ? nCurrent - nColumns : nCurrent; break;
    // With 12 items in 5 columns, Down from item 8 goes to 11, as 13 does not exist and row 1 is
    // not the last; from item 10, in the last row, it stays.
    case WXK_DOWN:
      // Into the last row, which may be short: its last item.
      if (nCurrent + nColumns < nCount) nTarget = nCurrent + nColumns;
      else nTarget = nCurrent / nColumns < nLastRow ? nCount - 1 : nCurrent;
      break;
    case WXK_HOME: nTarget = 0; break;
    case WXK_END: nTarget = nCount - 1; break;
    // With less than a page above, goes to the top row of the same column: from item 7 with 5
    // columns, to item 2.
    case WXK_PAGEUP: nTarget = nCurrent - nPage >= 0 ? nCurrent - nPage : nCurrent % nColumns; break;
    case WXK_PAGEDOWN: nTarget = std::min(nCount - 1, nCurrent + nPage); break;
    case WXK_SPACE:
      if (bCtrl && nCurrent >= 0) {
        m_pList->SetItemState(nCurrent, IsSelected(nCurrent) ? 0L : long{wxLIST_STATE_SELECTED}, wxLIST_STATE_SELECTED);
        m_nAnchor = nCurrent;
        return;
      }
      // Skipping lets a plain Space arrive in OnChar as a typed character, so names with blanks
      // can be searched.
      event.Skip();
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (nCurrent >= 0) SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, nCurrent, m_pList->GetItemText(nCurrent));
      // The key ends here even when no item has the focus.
      return;
    default: event.Skip(); return;
  }
  // No item had the focus: the keys start at the first.
  if (nCurrent < 0) nTarget = 0;
  MoveByKey(nTarget, bShift, bCtrl);
}

void CFTPIconGrid::OnChar(wxKeyEvent& event) {
  const wxChar c = event.GetUnicodeKey();
  const long nCount = ItemCount();
  if (c < ' ' || c == WXK_NONE || event.ControlDown() || event.AltDown() || nCount == 0) {
    event.Skip();
    return;
  }
  // The next item whose name starts with the letters typed.
  const wxLongLong tNow = wxGetLocalTimeMillis();
  if (tNow - m_tTyped > kTypeAheadMs) m_strTyped.clear();
  m_tTyped = tNow;
  m_strTyped += c;
  const wxString strPrefix = m_strTyped.Lower();
  long nStart = std::max(0L, FocusItem());
  // A single letter starts after the focused item, so typing it again after the pause steps to the
  // next match. Longer text starts at the focused item, which may still match: "r" moves to
  // "readme" and "re" stays there.
  if (m_strTyped.length() == 1) ++nStart;
  for (long k = 0; k < nCount; ++k) {
    // Wraps past the end, so each item is tried once: with 12 items and a start of 12, the first
    // is item 0. Without a match the focus stays and the letters are kept.
    const long nItem = (nStart + k) % nCount;
    if (m_pList->GetItemText(nItem).Lower().StartsWith(strPrefix)) {
      MoveByKey(nItem, false, false);
      return;
    }
  }
}

// --- editing ---

wxTextCtrl* CFTPIconGrid::EditLabel(long nItem) {
  if (nItem < 0 || nItem >= ItemCount()) return nullptr;
  // There is one editor at a time; an open one is ended first, its text being offered as the new
  // name.
  if (m_pEdit) FinishEdit(false);
  const wxString strText = m_pList->GetItemText(nItem);
  if (!SendListEvent(wxEVT_LIST_BEGIN_LABEL_EDIT, nItem, strText)) return nullptr;
  // Must come before GetItemRect, whose result depends on the scroll position.
  EnsureVisible(nItem);
  wxRect rc;
  GetItemRect(nItem, rc, wxLIST_RECT_LABEL);
  m_pEdit = new wxTextCtrl(this, wxID_ANY, strText, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_nEditItem = nItem;
  // Room for a longer name: the cell's width at least, wider for a long one.
  const int nHeight = m_pEdit->GetBestSize().y;
  const int nWidth = std::max(rc.width + 4 * LineHeight(), m_cell.x);
  // A small icon's editor starts just left of its label; a large one's is centred on the cell and
  // may be wider than it.
  const int nX = m_bSmall ? rc.x - kLabelPad : CalcScrolledPosition(CellOrigin(nItem)).x + (m_cell.x - nWidth) / 2;
  m_pEdit->SetSize(std::max(0, nX), rc.y + (rc.height - nHeight) / 2, nWidth, nHeight);
  const unsigned nEdit = ++m_nEditCount;
  m_pEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FinishEdit(false); });
  m_pEdit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) FinishEdit(true);
    else event.Skip();
  });
  // Elsewhere clicked or focused: the name as it stands is taken.
  m_pEdit->Bind(wxEVT_KILL_FOCUS, [this, nEdit](wxFocusEvent& event) {
    event.Skip();
    // Put off until the focus change is over. By then the edit may have ended and another begun,
    // so the number must still match before FinishEdit may act.
    CallAfter([this, nEdit] {
      if (m_pEdit && m_nEditCount == nEdit) FinishEdit(false);
    });
  });
  m_pEdit->SetFocus();
  m_pEdit->SelectAll();
  return m_pEdit;
}

void CFTPIconGrid::FinishEdit(bool bCancel) {
  // Hiding the editor, moving the focus and the owner's handlers can all lead back here; the flag
  // and the cleared m_pEdit let each edit end once.
  if (!m_pEdit || m_bFinishing) return;
  m_bFinishing = true;
  wxTextCtrl* pEdit = m_pEdit;
  const long nItem = m_nEditItem;
  const wxString strLabel = pEdit->GetValue();
  m_pEdit = nullptr;
  m_nEditItem = -1;
  // The keyboard returns to the grid only if the editor still had it; when the user has gone to
  // another window, the focus stays there.
  const bool bHadFocus = wxWindow::FindFocus() == pEdit;
  pEdit->Hide();
  if (bHadFocus) SetFocus();
  // Not in its own handler: after this event.
  CallAfter([pEdit] { pEdit->Destroy(); });
  // Sent for a cancelled edit too, marked as such, so each begun edit that ends here is reported
  // to the owner.
  const bool bAllowed = SendListEvent(wxEVT_LIST_END_LABEL_EDIT, nItem, strLabel, bCancel);
  // The index is checked after the handlers have run, as they may have removed items.
  if (bAllowed && !bCancel && nItem < ItemCount()) {
    m_pList->SetItemText(nItem, strLabel);
    // In small mode a new name can change the common cell width, so all items are laid out again.
    ItemsChanged();
  }
  m_bFinishing = false;
  Refresh();
}
