// Large Icons and Small Icons of the content list: the items of a
// wxListCtrl drawn in rows that fill the window's width, in the control's
// order, flowing again whenever the width changes, with a vertical scroll
// bar when the rows need it. Large icons carry their label under the icon
// (two lines at most), small icons beside it.
//
// wx's generic list control (the one of GTK) lays these modes out in
// columns down the window and draws small icons with the label under
// them; its Arrange and SetItemPosition do nothing. So the control keeps
// the items, their texts, images, colours and states and sends its events
// as always, and this window, which takes the place of the control's own
// rows window, draws them, hit-tests them and takes the mouse and the
// keys: clicks (Ctrl toggles, Shift extends), the arrow keys by row and
// column, Home, End, Page Up and Down, the first letters of a name, Enter
// and double clicks (wxEVT_LIST_ITEM_ACTIVATED), a second click on the
// only selected item and EditLabel (in-place editing with
// wxEVT_LIST_BEGIN_LABEL_EDIT and wxEVT_LIST_END_LABEL_EDIT).
#pragma once
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <vector>

class CFTPIconGrid : public wxScrolled<wxWindow> {
 public:
  // A child of pList; bSmall: small icons (the small image list, the label
  // beside the icon), else large icons.
  CFTPIconGrid(wxListCtrl* pList, bool bSmall);
  ~CFTPIconGrid() override;

  // The list's items changed (inserted, deleted, renamed): lays them out
  // again and redraws.
  void ItemsChanged();

  // In this window's client coordinates (scrolled), code wxLIST_RECT_*:
  // the icon, the label, or both.
  bool GetItemRect(long nItem, wxRect& rc, int nCode = wxLIST_RECT_BOUNDS) const;
  // The item whose icon or label holds the point (client coordinates),
  // with wxLIST_HITTEST_ONITEMICON or _ONITEMLABEL; else -1 and
  // wxLIST_HITTEST_NOWHERE.
  long HitTest(const wxPoint& pt, int& nFlags) const;
  void EnsureVisible(long nItem);
  bool IsItemVisible(long nItem) const;
  // Items in a row as the window is laid out now.
  int GetColumns() const { return m_nColumns; }

  // Starts editing the item's label (null when the owner vetoed it).
  wxTextCtrl* EditLabel(long nItem);
  wxTextCtrl* GetEditControl() const { return m_pEdit; }

 private:
  struct CLabel {
    std::vector<wxString> arrLines;
    int nWidth = 0;  // the widest line
  };

  // Cells, columns and the scrolled size for the items and the width now.
  void FlowItems(bool bRefresh);
  wxSize ImageSize() const;
  int LineHeight() const;
  wxPoint CellOrigin(long nItem) const;  // unscrolled
  wxRect IconRect(long nItem) const;     // unscrolled
  wxRect LabelRect(long nItem, const CLabel& label) const;
  CLabel MakeLabel(const wxString& strText) const;
  int ItemImage(long nItem) const;
  long ItemCount() const { return m_pList->GetItemCount(); }

  void DrawItem(wxDC& dc, long nItem);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnStateChanged(wxListEvent& event);
  void OnRenameTimer(wxTimerEvent& event);

  // Selection through the list's states (which send the list's events).
  void SelectOnly(long nItem);
  void SelectRange(long nFrom, long nTo, bool bAdd);
  void SetFocusItem(long nItem);
  long FocusItem() const;
  bool IsSelected(long nItem) const;
  // Moves the focus to nItem as a key does: plain selects it alone, Shift
  // extends from the anchor, Ctrl moves the focus only.
  void MoveByKey(long nItem, bool bShift, bool bCtrl);
  bool SendListEvent(wxEventType nType, long nItem, const wxString& strLabel = wxString(), bool bCancelled = false);
  void FinishEdit(bool bCancel);

  wxListCtrl* m_pList;
  bool m_bSmall;
  int m_nColumns = 1;
  wxSize m_cell;
  long m_nAnchor = -1;
  // A press on an item that was selected: what its release does.
  long m_nPressItem = -1;
  wxPoint m_ptPress;
  bool m_bSelectOnRelease = false;
  bool m_bRenameOnRelease = false;
  wxTimer m_renameTimer;
  long m_nRenameItem = -1;
  // Typing the first letters of a name.
  wxString m_strTyped;
  wxLongLong m_tTyped = 0;
  wxTextCtrl* m_pEdit = nullptr;
  long m_nEditItem = -1;
  unsigned m_nEditCount = 0;  // tells one editor from the next
  bool m_bFinishing = false;

  wxDECLARE_EVENT_TABLE();
};
