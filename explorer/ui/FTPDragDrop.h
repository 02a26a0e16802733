// Drag and drop inside the main window, from either explorer pane onto
// either pane, and local files dropped from the desktop's file manager.
//
// A drag starts when the tree or the list reports one and no operation
// runs. The source pane's control takes the mouse; a small window without
// a frame follows the pointer with the drag image (the node's or the row's
// icon and name, or the "several items" image) and the cursor image of the
// moment: move, copy (Ctrl held) or no-drop. Under the pointer the drop
// target is found in either pane and drop-highlighted; the rules below
// refuse some targets. Near the tree's top or bottom edge the tree scrolls
// by one node every 100 ms; resting on a collapsed node whose children are
// known for a second expands it. Releasing the button over a target shows
// the drop menu (Copy Here, Move Here, Cancel), and Copy or Move Here pastes
// the dragged items through the drag clipboard. Esc ends the drag without a
// menu.
//
// Files dropped from another program (text/uri-list) onto a remote folder
// or a site, in the tree or the list, are uploaded as if pasted.
#pragma once
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/treebase.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"

class CFTPFolderView;
class CFTPFolderContentView;
class CFTPVI;
class wxKeyEvent;
class wxListEvent;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPopupWindow;
class wxTreeEvent;
class wxWindow;

class CFTPDragDrop : public wxEventFilter, public CFTPConstants {
 public:
  // The drop menu's commands.
  static constexpr int ID_COPY_HERE = 32868;
  static constexpr int ID_MOVE_HERE = 32869;
  static constexpr int ID_CANCEL_DROP = 32870;
  // Cursor images of the drag image lists.
  static constexpr int IMAGE_SEVERAL = 0;
  static constexpr int IMAGE_MOVE = 1;
  static constexpr int IMAGE_COPY = 2;
  static constexpr int IMAGE_NO_DROP = 3;
  static constexpr int kScrollMs = 100;
  static constexpr int kExpandMs = 1000;

  enum class EDragKind { None, Sites, Folders, Files };

  CFTPDragDrop(CFTPFolderView& tree, CFTPFolderContentView& content);
  ~CFTPDragDrop() override;

  // The list's own drag report does not come for every way the mouse
  // moves; the presses and moves over the list are watched here instead.
  int FilterEvent(wxEvent& event) override;

  // Reading the drag (tests and the panes).
  bool IsDragging() const { return m_bDragging; }
  int GetCursorImage() const { return m_nCursorImage; }
  EDragKind GetDragKind() const { return m_nKind; }
  wxTreeItemId GetDropNode() const { return m_dropNode; }
  long GetDropRow() const { return m_nDropRow; }
  wxWindow* GetDragImageWindow() const;
  int GetMenusShown() const { return m_nMenusShown; }
  // Drop menus closed (whatever was chosen).
  int GetMenusClosed() const { return m_nMenusClosed; }

  // Files from another program dropped at a screen point of a pane (the
  // drop targets' call): uploaded to the remote folder or site under the
  // point; true when a paste started.
  bool DropFiles(wxWindow* pOnto, const wxPoint& ptScreen, const std::vector<std::string>& arrSystemPaths);

 private:
  class CDragImage;
  class CFileTarget;

  // Nothing runs: neither a request nor an edit in place.
  bool IsIdle() const;
  void OnTreeBeginDrag(wxTreeEvent& event);
  void OnTreeKey(wxKeyEvent& event);
  void OnListBeginDrag(wxListEvent& event);
  void StartListDrag();
  bool IsInList(const wxObject* pObject) const;
  void StartDrag(wxWindow* pCapture, const wxBitmap& image, const wxPoint& ptHotspot);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyTimer(wxTimerEvent& event);
  void OnScrollTimer(wxTimerEvent& event);
  void OnExpandTimer(wxTimerEvent& event);

  // The drop target under a screen point; the cursor image follows.
  void Track(const wxPoint& ptScreen);
  bool FindTreeTarget(const wxPoint& ptScreen, wxTreeItemId& node) const;
  bool FindListTarget(const wxPoint& ptScreen, long& nRow) const;
  bool IsTreeTargetAllowed(const wxTreeItemId& node) const;
  bool IsRowTargetAllowed(long nRow) const;
  bool IsKindAllowed(const CFTPVI* pTarget) const;
  void SetDropNode(const wxTreeItemId& node);
  void SetDropRow(long nRow);
  void ChooseCursor();
  void UpdateAutoScroll(const wxPoint& ptScreen);
  // Ends the drag: image, highlights and mouse given back. With drop set
  // the menu is shown over a target that is allowed.
  void EndDrag(bool bDrop);
  void Drop(const wxTreeItemId& target, bool bListSource, const wxPoint& ptScreen);
  wxBitmap NodeImage(const wxTreeItemId& node) const;
  wxBitmap RowImage(long nRow) const;

  CFTPFolderView& m_tree;
  wxWeakRef<CFTPFolderContentView> m_pContent;
  bool m_bDragging = false;
  bool m_bFromList = false;
  EDragKind m_nKind = EDragKind::None;
  wxTreeItemId m_source;
  std::vector<std::string> m_arrDraggedNames;  // list drag: the rows' names
  wxTreeItemId m_listedAtStart;                // list drag: the rows' own folder
  wxTreeItemId m_dropNode;
  long m_nDropRow = -1;
  bool m_bTargetAllowed = false;
  int m_nCursorImage = IMAGE_NO_DROP;
  bool m_bCtrl = false;
  int m_nScrollDirection = 0;
  int m_nMenusShown = 0;
  int m_nMenusClosed = 0;
  wxPoint m_ptLast;
  bool m_bListPressed = false;  // the left button went down over the list
  wxPoint m_ptPressed;
  wxWindow* m_pCapture = nullptr;
  std::unique_ptr<CDragImage> m_pImage;
  wxTimer m_keyTimer;
  wxTimer m_scrollTimer;
  wxTimer m_expandTimer;
  wxTreeItemId m_expandNode;
};
