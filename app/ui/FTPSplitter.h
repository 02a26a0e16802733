// A static splitter of two panes with an ideal size and a minimum size per
// pane, as the main frame's two splitters need them: the first pane takes
// its ideal size whenever the window allows it, the second takes the rest,
// and neither becomes smaller than its minimum while there is room for both.
// Resizing the window therefore never loses the ideal size (it comes back
// when the window grows again); dragging the bar or the keyboard move sets
// it. A wxSplitterWindow underneath draws the bar and moves it by mouse.
#pragma once
#include <wx/splitter.h>

class CFTPSplitter : public wxSplitterWindow {
 public:
  CFTPSplitter(wxWindow* pParent, wxWindowID nID);

  // Splits into the two panes; bVertical: side by side (a vertical bar).
  void SplitPanes(wxWindow* pFirst, wxWindow* pSecond, bool bVertical);

  // The ideal size of the first pane, and the two minimums (both at least 1).
  void SetIdealFirst(int nIdeal);
  int GetIdealFirst() const { return m_nIdealFirst; }
  void SetMinimums(int nMinFirst, int nMinSecond);
  int GetMinimum(int nPane) const { return m_nMin[nPane == 0 ? 0 : 1]; }

  // The current sizes of the panes along the split (width or height).
  int GetPaneSize(int nPane) const;
  // Width or height of the whole splitter along the split.
  int GetLength() const;

  // The position the bar takes for a length: the ideal size, kept inside
  // the minimums where the length allows both.
  int BarPositionFor(int nLength) const;

  // Keyboard move of the bar: arrows move it, Enter keeps the new place,
  // Esc returns it where it was; other keys are swallowed meanwhile.
  void BeginKeyboardMove();
  bool IsKeyboardMoving() const { return m_bKeyboardMove; }
  // Handles a key while the move runs; true when the key was used.
  bool HandleMoveKey(int nKeyCode);

  static constexpr int kKeyboardStep = 8;  // pixels per arrow press

 protected:
  bool OnSashPositionChange(int nNewSashPosition) override;

 private:
  void OnSize(wxSizeEvent& event);
  void ApplyIdeal();

  int m_nIdealFirst = 0;
  int m_nMin[2] = {10, 10};
  bool m_bKeyboardMove = false;
  int m_nMoveStartIdeal = 0;
};
