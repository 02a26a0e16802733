// The main frame's layout record: what the frame writes into the profile
// when it closes and applies at start-up.
//
// The dock state is kept as the profile holds it: GTK docks the toolbar at
// the top only, so of every bar record only "visible" of the toolbar (59392)
// and of the status bar (59393) is applied and written back; the rest goes
// back unchanged. A frame without a record writes one of its own: the four
// dock bars (59419 to 59422) with the toolbar docked in the top one.
//
// The placement is the normal rectangle and the show command (normal or
// maximised; a window recorded minimised starts in its normal rectangle).
// A rectangle that is absurd or off every screen is brought onto the
// primary screen at a usable size; the record itself changes only when the
// frame closes again and records what it really showed.
//
// The splitters: the upper row's and the left column's sizes become the
// ideal sizes of the first panes, the minimums are applied as recorded
// (absurd ones give the default), and the second panes take the rest, so
// the recorded second sizes follow from the window's size.
#include <wx/display.h>
#include <wx/menu.h>

#include <algorithm>

#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPMainFrame.h"
#include "app/ui/FTPSplitter.h"
#include "app/ui/FTPStatusBarWnd.h"
#include "profile/FTPProfileX.h"

namespace {

// WINDOWPLACEMENT values.
constexpr uint32_t kPlacementLength = 44;
constexpr uint32_t SW_SHOWNORMAL = 1;
constexpr uint32_t SW_SHOWMINIMIZED = 2;
constexpr uint32_t SW_SHOWMAXIMIZED = 3;
constexpr uint32_t WPF_RESTORETOMAXIMIZED = 2;

// Sizes a window must keep to be usable.
constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
// The part of the window that must lie on a screen to be reachable.
constexpr int kReachableWidth = 100;
constexpr int kReachableHeight = 40;
// Minimum pane sizes beyond this are not a real layout.
constexpr int kMaxMinimum = 2000;

CFTPDockBarInfo* FindBar(CFTPDockState& state, uint32_t nID) {
  for (CFTPDockBarInfo& bar : state.m_arrBars)
    if (bar.m_nBarID == nID) return &bar;
  return nullptr;
}

const CFTPDockBarInfo* FindBar(const CFTPDockState& state, uint32_t nID) {
  for (const CFTPDockBarInfo& bar : state.m_arrBars)
    if (bar.m_nBarID == nID) return &bar;
  return nullptr;
}

wxRect PrimaryArea() {
  if (wxDisplay::GetCount() == 0) return wxRect(0, 0, 1024, 768);
  return wxDisplay(0u).GetClientArea();
}

}  // namespace

CFTPDockState CMainFrame::DefaultDockState() {
  CFTPDockState state;
  const wxRect screen = wxDisplay::GetCount() > 0 ? wxDisplay(0u).GetGeometry() : wxRect(0, 0, 1024, 768);
  state.m_nScreenCX = screen.width;
  state.m_nScreenCY = screen.height;
  // The dock bars: the top one holds the toolbar, in a row of its own
  // (0 ends a row, as the framework records it).
  for (uint32_t nID = cmd::ID_DOCKBAR_TOP; nID <= cmd::ID_DOCKBAR_BOTTOM; ++nID) {
    CFTPDockBarInfo bar;
    bar.m_nBarID = nID;
    bar.m_bVisible = 1;
    bar.m_bHorz = (nID == cmd::ID_DOCKBAR_TOP || nID == cmd::ID_DOCKBAR_BOTTOM) ? 1 : 0;
    bar.m_arrBarIDs = nID == cmd::ID_DOCKBAR_TOP ? std::vector<uint32_t>{0, cmd::ID_TOOLBAR_BAR, 0}
                                                 : std::vector<uint32_t>{0};
    state.m_arrBars.push_back(bar);
  }
  CFTPDockBarInfo toolbar;
  toolbar.m_nBarID = cmd::ID_TOOLBAR_BAR;
  toolbar.m_bVisible = 1;
  toolbar.m_bHorz = 1;
  toolbar.m_nMRUWidth = 32767;
  toolbar.m_bDocking = 1;
  toolbar.m_nMRUDockID = cmd::ID_DOCKBAR_TOP;
  toolbar.m_ptMRUFloatX = toolbar.m_ptMRUFloatY = -1;
  state.m_arrBars.push_back(toolbar);
  CFTPDockBarInfo status;
  status.m_nBarID = cmd::ID_STATUS_BAR_BAR;
  status.m_bVisible = 1;
  status.m_bHorz = 1;
  status.m_nMRUWidth = 32767;
  state.m_arrBars.push_back(status);
  return state;
}

void CMainFrame::OnGeometry() {
  if (!IsMaximized() && !IsIconized()) m_rcNormal = GetRect();
}

void CMainFrame::RecordLayout(CFTPProfileX& layout) const {
  const bool bHadRecord = layout.m_bLayoutValid;
  layout.m_bLayoutValid = true;

  if (!bHadRecord || layout.m_dockState.m_arrBars.empty()) layout.m_dockState = DefaultDockState();
  CFTPDockState& dock = layout.m_dockState;
  for (uint32_t nID : {static_cast<uint32_t>(cmd::ID_TOOLBAR_BAR), static_cast<uint32_t>(cmd::ID_STATUS_BAR_BAR)}) {
    CFTPDockBarInfo* pBar = FindBar(dock, nID);
    if (!pBar) {
      CFTPDockBarInfo bar;
      bar.m_nBarID = nID;
      bar.m_bHorz = 1;
      dock.m_arrBars.push_back(bar);
      pBar = &dock.m_arrBars.back();
    }
    pBar->m_bVisible = (nID == cmd::ID_TOOLBAR_BAR ? IsToolbarShown() : IsStatusBarShown()) ? 1 : 0;
  }

  CFTPWindowPlacement& wp = layout.m_placement;
  if (!bHadRecord || wp.m_nLength == 0) {
    wp = CFTPWindowPlacement();
    wp.m_nLength = kPlacementLength;
    wp.m_ptMinX = wp.m_ptMinY = wp.m_ptMaxX = wp.m_ptMaxY = -1;
  }
  const bool bMaximized = IsMaximized();
  const bool bMinimized = IsIconized();
  wp.m_nShowCmd = bMinimized ? SW_SHOWMINIMIZED : bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  if (!bMinimized) wp.m_nFlags &= ~WPF_RESTORETOMAXIMIZED;
  const wxRect rc = m_rcNormal.IsEmpty() ? GetRect() : m_rcNormal;
  wp.m_rcNormalLeft = rc.x;
  wp.m_rcNormalTop = rc.y;
  wp.m_rcNormalRight = rc.x + rc.width;
  wp.m_rcNormalBottom = rc.y + rc.height;

  layout.m_nRow0Height = m_pSplitterMain->GetPaneSize(0);
  layout.m_nRow0MinHeight = m_pSplitterMain->GetMinimum(0);
  layout.m_nRow1Height = m_pSplitterMain->GetPaneSize(1);
  layout.m_nRow1MinHeight = m_pSplitterMain->GetMinimum(1);
  layout.m_nCol0Width = m_pSplitterTop->GetPaneSize(0);
  layout.m_nCol0MinWidth = m_pSplitterTop->GetMinimum(0);
  layout.m_nCol1Width = m_pSplitterTop->GetPaneSize(1);
  layout.m_nCol1MinWidth = m_pSplitterTop->GetMinimum(1);
}

wxRect CMainFrame::FitOnScreen(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom) {
  const wxRect area = PrimaryArea();
  int64_t nWidth = nRight - nLeft;
  int64_t nHeight = nBottom - nTop;
  // A size that cannot be meant takes the frame's first size.
  if (nWidth <= 0 || nHeight <= 0) {
    nWidth = kInitialWidth;
    nHeight = kInitialHeight;
  }
  const int nMaxW = std::max(area.width, kMinWindowWidth);
  const int nMaxH = std::max(area.height, kMinWindowHeight);
  const int nW = static_cast<int>(std::clamp<int64_t>(nWidth, kMinWindowWidth, nMaxW));
  const int nH = static_cast<int>(std::clamp<int64_t>(nHeight, kMinWindowHeight, nMaxH));

  // Positions far beyond any screen are not worth keeping as numbers.
  constexpr int64_t kFar = 1 << 20;
  const int nX = static_cast<int>(std::clamp<int64_t>(nLeft, -kFar, kFar));
  const int nY = static_cast<int>(std::clamp<int64_t>(nTop, -kFar, kFar));
  wxRect rc(nX, nY, nW, nH);

  // Reachable: a strip along the window's top, where its title is, lies on
  // a screen.
  const wxRect strip(rc.x, rc.y, rc.width, kReachableHeight);
  bool bReachable = false;
  const unsigned nDisplays = wxDisplay::GetCount();
  for (unsigned i = 0; i < std::max(nDisplays, 1u) && !bReachable; ++i) {
    const wxRect screenArea = nDisplays > 0 ? wxDisplay(i).GetClientArea() : area;
    const wxRect both = screenArea.Intersect(strip);
    bReachable = both.width >= std::min(kReachableWidth, rc.width) && both.height >= kReachableHeight;
  }
  if (!bReachable) rc = rc.CentreIn(area);
  return rc;
}

int CMainFrame::UsableMinimum(int32_t nMinimum) {
  return (nMinimum < 1 || nMinimum > kMaxMinimum) ? kDefaultMinimum : nMinimum;
}

void CMainFrame::ApplyLayout(const CFTPProfileX& layout) {
  if (!layout.m_bLayoutValid) return;
  if (const CFTPDockBarInfo* pBar = FindBar(layout.m_dockState, cmd::ID_TOOLBAR_BAR)) ShowToolbar(pBar->m_bVisible != 0);
  if (const CFTPDockBarInfo* pBar = FindBar(layout.m_dockState, cmd::ID_STATUS_BAR_BAR)) ShowStatusBar(pBar->m_bVisible != 0);

  const CFTPWindowPlacement& wp = layout.m_placement;
  const wxRect rc = FitOnScreen(wp.m_rcNormalLeft, wp.m_rcNormalTop, wp.m_rcNormalRight, wp.m_rcNormalBottom);
  SetSize(rc);
  m_rcNormal = rc;
  const bool bMaximize = wp.m_nShowCmd == SW_SHOWMAXIMIZED ||
                         (wp.m_nShowCmd == SW_SHOWMINIMIZED && (wp.m_nFlags & WPF_RESTORETOMAXIMIZED));
  if (bMaximize) Maximize(true);

  // Ideal sizes: a negative one keeps the frame's own start.
  m_pSplitterMain->SetMinimums(UsableMinimum(layout.m_nRow0MinHeight), UsableMinimum(layout.m_nRow1MinHeight));
  if (layout.m_nRow0Height >= 0) m_pSplitterMain->SetIdealFirst(layout.m_nRow0Height);
  m_pSplitterTop->SetMinimums(UsableMinimum(layout.m_nCol0MinWidth), UsableMinimum(layout.m_nCol1MinWidth));
  if (layout.m_nCol0Width >= 0) m_pSplitterTop->SetIdealFirst(layout.m_nCol0Width);
  Layout();
}

// The first show. With a window manager, wx shows the frame only once the
// manager has told the size of its decorations, and GTK then lays the
// window out once at the pixel or two it was realised with, before the
// real size arrives. Laid out that small, the menu bar, the toolbar and the
// panes' scroll bars would get less than they need (GTK complains on
// stderr). So the panes keep their layout while the client area is too
// small to hold them, and the two bars wait hidden until GTK has given the
// frame a real size. (m_deferShow and m_useCachedClientSize are wxGTK's:
// the show still waits for the window manager; the client size is the one
// GTK allocated.)
bool CMainFrame::Show(bool bShow) {
  if (!bShow || m_bShownOnce) return wxFrame::Show(bShow);
  m_bShownOnce = true;
  if (wxMenuBar* pBar = GetMenuBar(); pBar && pBar->IsShown()) {
    pBar->Hide();
    m_bMenuBarWaiting = true;
  }
  if (wxToolBar* pBar = GetToolBar(); pBar && pBar->IsShown()) {
    pBar->Hide();
    m_bToolbarWaiting = true;
  }
  const bool bShown = wxFrame::Show(true);
  // Shown at once (wx waits for no window manager): GTK has laid the
  // window out at its size already.
  if (!m_deferShow) CallAfter([this] { ShowWaitingBars(); });
  return bShown;
}

void CMainFrame::ShowWaitingBars() {
  if (m_bMenuBarWaiting && GetMenuBar()) GetMenuBar()->Show();
  if (m_bToolbarWaiting && GetToolBar()) GetToolBar()->Show();
  m_bMenuBarWaiting = m_bToolbarWaiting = false;
}

void CMainFrame::OnFrameSize(wxSizeEvent& event) {
  // The client size that GTK gave, or, before the first show, the one
  // the frame will have.
  const wxSize client = GetClientSize();
  const int nLeast = 2 * kDefaultMinimum + m_pSplitterMain->GetSashSize();
  if (client.x < nLeast || client.y < nLeast) return;  // the panes keep their layout
  OnGeometry();
  // A size that GTK gave (not the one wx expects): the bars come once
  // this layout is over.
  if ((m_bMenuBarWaiting || m_bToolbarWaiting) && m_useCachedClientSize) CallAfter([this] { ShowWaitingBars(); });
  event.Skip();
}
