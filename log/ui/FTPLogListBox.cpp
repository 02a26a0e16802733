// CFTPLogListBox: see FTPLogListBox.h.
#include "log/ui/FTPLogListBox.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "app/shared/FTPBusyState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "app/ui/shared/FTPUiText.h"
#include "log/FTPLogColors.h"

namespace {

// Where the keyboard's context menu opens: the list's top-left corner,
// moved a little into it.
constexpr int kKeyboardMenuOffset = 5;

// The bytes of text that hold at most nChars characters (whole UTF-8
// sequences): a line is drawn no further than the window is wide.
size_t PrefixOfChars(std::string_view text, size_t nChars) {
  size_t nSeen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && nSeen++ == nChars) return i;
  }
  return text.size();
}

}  // namespace

CFTPLogListBox::CFTPLogListBox(wxWindow* pParent, const CFTPBusyState& busy, wxWindowID id)
    : wxVListBox(pParent, id, wxDefaultPosition, wxDefaultSize,
                 wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxLB_MULTIPLE),
      m_busy(busy) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  Bind(wxEVT_SIZE, &CFTPLogListBox::OnSize, this);
  Bind(wxEVT_RIGHT_DOWN, &CFTPLogListBox::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CFTPLogListBox::OnRightUp, this);
  Bind(wxEVT_CONTEXT_MENU, &CFTPLogListBox::OnContextMenu, this);
  Bind(wxEVT_KEY_DOWN, &CFTPLogListBox::OnKeyDown, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, &CFTPLogListBox::OnSysColourChanged, this);
}

void CFTPLogListBox::SetItemHeight(int nHeight) {
  m_nItemHeight = std::max(nHeight, 1);
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  m_nCharWidth = std::max(dc.GetTextExtent("M").GetWidth(), 1);
  RefreshAll();
  wxSizeEvent size(GetSize());
  OnSize(size);
}

wxCoord CFTPLogListBox::OnMeasureItem(size_t) const { return m_nItemHeight; }

void CFTPLogListBox::AddLine(int nKind, const std::string& strText) {
  {
    plat::CSingleLock lock(m_lock);
    // A line the store cannot take is lost without notice; nothing else
    // changes.
    if (!m_lines.Add(nKind, strText, plat::GetCurrentTime())) return;
  }
  if (m_bShowPending) return;
  m_bShowPending = true;
  // Runs after the rest of the burst that is being handled now.
  CallAfter(&CFTPLogListBox::ShowPending);
}

void CFTPLogListBox::ShowPending() {
  m_bShowPending = false;
  FlushPending();
}

void CFTPLogListBox::FlushPending() {
  plat::CSingleLock lock(m_lock);
  const size_t nLines = m_lines.GetCount();
  if (GetItemCount() == nLines) return;
  SetItemCount(nLines);
  const int nTop = ComputeLogTopLine(static_cast<int>(std::min<size_t>(nLines, INT32_MAX)), m_nVisibleLines);
  if (nTop >= 0) ScrollToRow(static_cast<size_t>(nTop));
  // A new row count alone does not always repaint on GTK (the first lines
  // of a log that was painted empty stayed unseen): the rows shown are
  // redrawn once per burst.
  Refresh();
}

void CFTPLogListBox::ClearLines() {
  plat::CSingleLock lock(m_lock);
  m_lines.Clear();
  SetItemCount(0);
}

void CFTPLogListBox::SetKindColor(int nKind, const wxColour& cr) {
  if (nKind < 0 || nKind > 2) return;
  m_crWanted[nKind] = cr;
  ApplyColors();
}

void CFTPLogListBox::ApplyColors() {
  const uint32_t crWindow = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW).GetRGB();
  const uint32_t crText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT).GetRGB();
  wxColour* drawn[3] = {&m_crCommand, &m_crResponse, &m_crPlain};
  for (int i = 0; i < 3; ++i) {
    if (!m_crWanted[i].IsOk()) continue;
    // wxColour's RGB value is 0xBBGGRR; the rule speaks 0xRRGGBB.
    auto toRgb = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
    const uint32_t rgb = ReadableLogColor(toRgb(m_crWanted[i].GetRGB()), toRgb(crWindow), toRgb(crText));
    drawn[i]->Set(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                  static_cast<unsigned char>(rgb));
  }
  RefreshAll();
}

wxColour CFTPLogListBox::GetKindColor(int nKind) const {
  switch (nKind) {
    case LOG_COMMAND: return m_crCommand;
    case LOG_RESPONSE: return m_crResponse;
    default: return m_crPlain;
  }
}

void CFTPLogListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
  // A selected line shows in the highlight colours whether or not the list
  // has the focus; no focus rectangle is drawn.
  const wxColour cr = wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
  dc.SetBrush(wxBrush(cr));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
}

void CFTPLogListBox::SetShowTimes(bool bShow) {
  if (bShow == m_bShowTimes) return;
  m_bShowTimes = bShow;
  RefreshAll();
}

int CFTPLogListBox::GetSelection() const {
  unsigned long nCookie = 0;
  return GetFirstSelected(nCookie);
}

std::string CFTPLogListBox::GetSelectedText() const {
  std::string strText;
  unsigned long nCookie = 0;
  for (int n = GetFirstSelected(nCookie); n != wxNOT_FOUND; n = GetNextSelected(nCookie))
    strText += m_lines.GetShownText(static_cast<size_t>(n), m_bShowTimes) + "\n";
  return strText;
}

bool CFTPLogListBox::CopySelection() {
  const std::string strText = GetSelectedText();
  if (strText.empty()) return false;
  wxClipboardLocker locker;
  if (!locker) return false;
  return wxTheClipboard->SetData(new wxTextDataObject(ToWxText(strText)));
}

void CFTPLogListBox::SelectAllLines() {
  FlushPending();
  SelectAll();
}

void CFTPLogListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  const std::string strShown = m_bShowTimes ? m_lines.GetShownText(n, true) : std::string();
  const std::string_view text = m_bShowTimes ? std::string_view(strShown) : m_lines.GetText(n);
  const wxColour crText =
      IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetKindColor(m_lines.GetKind(n));
  const wxColour crOld = dc.GetTextForeground();
  dc.SetTextForeground(crText.IsOk() ? crText : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  dc.SetFont(GetFont());
  // Only what can show: the list has no horizontal scrolling.
  const size_t nChars = static_cast<size_t>(rect.width / m_nCharWidth) + 2;
  const wxString str = ToWxText(text.substr(0, PrefixOfChars(text, nChars)));
  const int nTextHeight = dc.GetCharHeight();
  // DrawText takes "&" literally: there is no mnemonic processing here.
  dc.DrawText(str, rect.x + 2, rect.y + (rect.height - nTextHeight) / 2);
  dc.SetTextForeground(crOld);
}

void CFTPLogListBox::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (m_nItemHeight < 1) return;
  m_nVisibleLines = GetClientSize().GetHeight() / m_nItemHeight;
}

void CFTPLogListBox::OnSysColourChanged(wxSysColourChangedEvent& event) {
  event.Skip();
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  ApplyColors();
}

void CFTPLogListBox::ShowContextMenu(const wxPoint& ptClient) {
  if (m_busy.IsBusy()) return;
  // The frame owns the menu: the chosen command goes through its command
  // routing and its enable rules.
  wxWindow* pOwner = wxGetTopLevelParent(this);
  if (!pOwner) pOwner = this;
  wxMenu menu;
  menu.Append(WxCommandId(kIdClearLog), ToWxText(res::kMenuClearLog));
  menu.Append(WxCommandId(kIdSaveLogAs), ToWxText(res::kMenuSaveLogAs));
  pOwner->PopupMenu(&menu, pOwner->ScreenToClient(ClientToScreen(ptClient)));
}

void CFTPLogListBox::OnRightDown(wxMouseEvent& event) {
  // Not skipped: the right click neither selects a line nor raises a
  // second context menu.
  ShowContextMenu(event.GetPosition());
}

void CFTPLogListBox::OnContextMenu(wxContextMenuEvent& event) {
  const wxPoint ptScreen = event.GetPosition();
  if (ptScreen == wxDefaultPosition) {
    ShowContextMenu(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
  } else {
    ShowContextMenu(ScreenToClient(ptScreen));
  }
}

void CFTPLogListBox::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT) {
    ShowContextMenu(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
    return;
  }
  // (In the main window its Copy and Select All commands come here first,
  // through the frame, while the log is the active pane.)
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C') {
    CopySelection();
    return;
  }
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A') {
    SelectAllLines();
    return;
  }
  event.Skip();
}
