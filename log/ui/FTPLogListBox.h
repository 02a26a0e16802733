// The activity log's list: a virtual owner-drawn list (wxVListBox) over
// the compact line store, so that adding or scrolling a million lines costs
// no more than a few. Each line is drawn in its kind's colour on the
// system's window colour (dark themes included); a selected line in the
// system's highlight colours.
//
// Lines come in on the window thread (the log view's posted messages). A
// burst of them - a listing's replies, a long transfer's exchange - is
// appended to the store one by one but shown once: the list's row count,
// its scroll position and its repaint are brought up to date once per burst.
//
// Several lines can be selected (a click, Shift+click for a range,
// Ctrl+click for one more); Ctrl+C puts the selected lines on the
// clipboard as text, one line each, as they are shown, and Ctrl+A selects
// every line. With the time shown, each line starts with the time it came
// ("15:30:07 ").
#pragma once
#include <wx/vlbox.h>

#include <string>

#include "app/shared/FTPConstants.h"
#include "log/FTPLogLines.h"
#include "platform/Sync.h"

class CFTPBusyState;

class CFTPLogListBox : public wxVListBox, public CFTPConstants {
 public:
  static constexpr int kIdLogList = 1000;
  // The commands of the context menu (program ids; WxCommandId gives the
  // menu's ids).
  static constexpr int kIdClearLog = 32807;
  static constexpr int kIdSaveLogAs = 32808;

  // busy: what the program is busy with (no context menu while a request
  // runs); it outlives the list.
  CFTPLogListBox(wxWindow* pParent, const CFTPBusyState& busy, wxWindowID id = kIdLogList);

  void AddCommandLine(const std::string& strText) { AddLine(LOG_COMMAND, strText); }
  void AddResponseLine(const std::string& strText) { AddLine(LOG_RESPONSE, strText); }
  void AddTextLine(const std::string& strText) { AddLine(LOG_TEXT, strText); }
  void ClearLines();

  // A kind's colour; one equal to the window background becomes the
  // window text colour, one too faint on it is made readable
  // (ReadableLogColor), again when the system's colours change.
  void SetCommandColor(const wxColour& cr) { SetKindColor(LOG_COMMAND, cr); }
  void SetResponseColor(const wxColour& cr) { SetKindColor(LOG_RESPONSE, cr); }
  void SetPlainColor(const wxColour& cr) { SetKindColor(LOG_TEXT, cr); }
  // The colour lines of a kind are drawn in.
  wxColour GetKindColor(int nKind) const;

  // The height of every line (the view measures it in the log's font).
  void SetItemHeight(int nHeight);
  int GetItemHeight() const { return m_nItemHeight; }

  const CFTPLogLines& GetLines() const { return m_lines; }
  // The time each line came, before it (the log's setting).
  void SetShowTimes(bool bShow);
  bool GetShowTimes() const { return m_bShowTimes; }
  // The selected lines as they are shown, each followed by a line break.
  std::string GetSelectedText() const;
  // Puts the selected lines on the clipboard; false when none is selected
  // or the clipboard cannot be had.
  bool CopySelection();
  void SelectAllLines();
  // The first selected line, or wxNOT_FOUND (the list takes several, for
  // which the base's GetSelection has no answer).
  int GetSelection() const;
  int GetVisibleLines() const { return m_nVisibleLines; }
  // Shows what was added since the last burst at once (tests, and the
  // commands that act on the lines shown).
  void FlushPending();

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

 private:
  void AddLine(int nKind, const std::string& strText);
  void ShowPending();
  void SetKindColor(int nKind, const wxColour& cr);
  void ApplyColors();
  void OnSize(wxSizeEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event) { (void)event; }
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  // Shows the context menu at a point in this window's client coordinates.
  void ShowContextMenu(const wxPoint& ptClient);

  const CFTPBusyState& m_busy;
  plat::CCriticalSection m_lock;  // adding and clearing
  // What was asked for, per kind, and what is drawn (zero until set).
  wxColour m_crWanted[3];
  wxColour m_crCommand, m_crResponse, m_crPlain;
  int m_nVisibleLines = -1;
  CFTPLogLines m_lines;
  int m_nItemHeight = 1;
  int m_nCharWidth = 1;
  bool m_bShowPending = false;  // a ShowPending is on its way
  bool m_bShowTimes = false;
};
