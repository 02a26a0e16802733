// CFTPSplitter: see FTPSplitter.h.
#include "app/ui/FTPSplitter.h"

#include <algorithm>

CFTPSplitter::CFTPSplitter(wxWindow* pParent, wxWindowID nID)
    : wxSplitterWindow(pParent, nID, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE) {
  // The first pane keeps its size when the window is resized; the minimums
  // are this class's own (one per pane), wx's common one is the least.
  SetSashGravity(0.0);
  SetMinimumPaneSize(1);
  Bind(wxEVT_SIZE, &CFTPSplitter::OnSize, this);
}

void CFTPSplitter::SplitPanes(wxWindow* pFirst, wxWindow* pSecond, bool bVertical) {
  if (bVertical) SplitVertically(pFirst, pSecond, BarPositionFor(GetLength()));
  else SplitHorizontally(pFirst, pSecond, BarPositionFor(GetLength()));
}

int CFTPSplitter::GetLength() const {
  const wxSize size = GetClientSize();
  return GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
}

int CFTPSplitter::GetPaneSize(int nPane) const {
  const int nBar = GetSashPosition();
  if (nPane == 0) return nBar;
  return std::max(0, GetLength() - nBar - GetSashSize());
}

int CFTPSplitter::BarPositionFor(int nLength) const {
  const int nRoom = nLength - GetSashSize();
  if (nRoom <= 0) return 0;
  // Too small for both minimums: the room is shared in their proportion,
  // so that both panes stay in view.
  if (nRoom < m_nMin[0] + m_nMin[1])
    return static_cast<int>(static_cast<int64_t>(nRoom) * m_nMin[0] / (m_nMin[0] + m_nMin[1]));
  return std::clamp(m_nIdealFirst, m_nMin[0], nRoom - m_nMin[1]);
}

void CFTPSplitter::SetIdealFirst(int nIdeal) {
  m_nIdealFirst = std::max(0, nIdeal);
  ApplyIdeal();
}

void CFTPSplitter::SetMinimums(int nMinFirst, int nMinSecond) {
  m_nMin[0] = std::max(1, nMinFirst);
  m_nMin[1] = std::max(1, nMinSecond);
  ApplyIdeal();
}

void CFTPSplitter::ApplyIdeal() {
  if (!IsSplit() || GetLength() <= 0) return;
  const int nPos = BarPositionFor(GetLength());
  if (nPos != GetSashPosition()) SetSashPosition(nPos, true);
}

void CFTPSplitter::OnSize(wxSizeEvent& event) {
  // The bar is placed from the ideal size before wx lays out the panes, so
  // that wx never moves it by its own rule.
  if (IsSplit()) {
    const wxSize size = event.GetSize();
    const int nLength = GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
    if (nLength > 0) {
      const int nPos = BarPositionFor(nLength);
      if (nPos != GetSashPosition()) SetSashPosition(nPos, false);
    }
  }
  event.Skip();
}

bool CFTPSplitter::OnSashPositionChange(int nNewSashPosition) {
  // Called when the user drags the bar: the place becomes the ideal size,
  // kept inside the minimums.
  const int nRoom = GetLength() - GetSashSize();
  if (nNewSashPosition < m_nMin[0] || nNewSashPosition > nRoom - m_nMin[1]) return false;
  m_nIdealFirst = nNewSashPosition;
  return true;
}

void CFTPSplitter::BeginKeyboardMove() {
  if (!IsSplit()) return;
  m_bKeyboardMove = true;
  m_nMoveStartIdeal = m_nIdealFirst;
  // The pointer goes to the middle of the bar, as a cue to the user.
  const int nBar = GetSashPosition() + GetSashSize() / 2;
  const wxSize size = GetClientSize();
  if (GetSplitMode() == wxSPLIT_VERTICAL) WarpPointer(nBar, size.y / 2);
  else WarpPointer(size.x / 2, nBar);
}

bool CFTPSplitter::HandleMoveKey(int nKeyCode) {
  if (!m_bKeyboardMove) return false;
  const bool bVertical = GetSplitMode() == wxSPLIT_VERTICAL;
  int nDelta = 0;
  switch (nKeyCode) {
    case WXK_LEFT: nDelta = bVertical ? -kKeyboardStep : 0; break;
    case WXK_RIGHT: nDelta = bVertical ? kKeyboardStep : 0; break;
    case WXK_UP: nDelta = bVertical ? 0 : -kKeyboardStep; break;
    case WXK_DOWN: nDelta = bVertical ? 0 : kKeyboardStep; break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      m_bKeyboardMove = false;
      return true;
    case WXK_ESCAPE:
      m_bKeyboardMove = false;
      SetIdealFirst(m_nMoveStartIdeal);
      return true;
    default:
      return true;  // other keys do nothing while the bar moves
  }
  if (nDelta != 0) {
    const int nRoom = GetLength() - GetSashSize();
    const int nPos = std::clamp(GetSashPosition() + nDelta, m_nMin[0], std::max(m_nMin[0], nRoom - m_nMin[1]));
    SetIdealFirst(nPos);
  }
  return true;
}
