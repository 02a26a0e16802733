/*
 * Provides the copier's window parts on wxWidgets: mouse-over hints, a lock that allows one
 * running instance per program path, and several controls that paint themselves. Hints set through
 * the free function reach the manager owned by the current application component, where a timer
 * compares the pointer with the registered controls and drives one reusable popup. The instance
 * lock lives as long as the descriptor that the application component keeps open. The gauge, label
 * and popup store new state, ask for a refresh and redraw themselves completely in their paint
 * handlers; gauge and panel share the bevel drawing.
 */
#include "copier/ui/QCComponents.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/utils.h>

namespace qc::ui {

namespace {

// The hint pause is only checked at these ticks, so a hint can appear up to about one interval
// after its pause has run out.
constexpr int kPollMs = 100;
constexpr int kHintGapPx = 20;  // the popup sits this far below the pointer
// Not owned: the constructor of the application component sets it and the destructor clears it.
TzShowApp* g_pApp = nullptr;

// FNV-1a: a stable key for a path, the same in every run of every build.
uint64_t HashOf(const std::string& str) {
  // These constants decide the lock file's name. Builds with different values would use different
  // files and would not exclude each other.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : str) {
    h ^= c;
    // The product wraps modulo 2^64, which is well defined for unsigned types.
    h *= 1099511628211ull;
  }
  return h;
}

// Null, empty and missing paths all give false, so unset environment variables can be passed
// straight in. A link to a folder counts as a folder.
bool IsFolder(const char* psz) {
  struct stat st {};
  return psz && *psz && ::stat(psz, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---------------------------------------------------------------- hints

CHintWindow::CHintWindow(wxWindow* pParent, const wxColour& colour) : wxPopupWindow(pParent, wxBORDER_NONE) {
  // The buffered paint DC needs this style. Nothing else erases the background, so OnPaint has to
  // fill the whole area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(colour);
  SetForegroundColour(*wxBLACK);
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_PAINT, &CHintWindow::OnPaint, this);
}

void CHintWindow::SetText(const std::string& strText) {
  m_strText = strText;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  const wxSize ext = dc.GetTextExtent(wxString::FromUTF8(strText));
  // Leaves 4 pixels left and right and 2 above and below, matching the text position in OnPaint: a
  // 100x16 text gives a 108x20 popup.
  SetSize(ext.x + 8, ext.y + 4);
  Refresh();
}

void CHintWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize sz = GetClientSize();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(GetBackgroundColour()));
  dc.DrawRectangle(0, 0, sz.x, sz.y);
  dc.SetFont(GetFont());
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(wxString::FromUTF8(m_strText), 4, 2);
}

CHintManager::CHintManager() : m_timerPoll(this) {
  // The manager owns its timer, so ticks arrive here. The timer stays idle until the first hint is
  // set.
  Bind(wxEVT_TIMER, &CHintManager::OnPoll, this);
}

CHintManager::~CHintManager() {
  m_timerPoll.Stop();
  // Controls that outlive the manager would otherwise call a destroyed handler on their next
  // click. The weak reference is null for controls already gone.
  for (auto& [pKey, hint] : m_mapHints)
    if (hint.pControl) hint.pControl->Unbind(wxEVT_LEFT_DOWN, &CHintManager::OnClick, this);
  if (m_pPopup) m_pPopup->Destroy();
}

void CHintManager::SetHint(wxWindow* pControl, const std::string& strHint) {
  if (!pControl) return;
  // A control already in the map keeps its one handler, so changing its text does not bind a
  // second one.
  if (!m_mapHints.count(pControl)) pControl->Bind(wxEVT_LEFT_DOWN, &CHintManager::OnClick, this);
  m_mapHints[pControl] = CHint{pControl, strHint};
  if (!m_timerPoll.IsRunning()) m_timerPoll.Start(kPollMs);
}

// A click between two polls would go unseen by the poll alone.
void CHintManager::OnClick(wxMouseEvent& event) {
  // Passes the click on to the control; without this a button with a hint would not react to it.
  event.Skip();
  m_bClicked = true;
  Hide();
}

std::string CHintManager::HintOf(const wxWindow* pControl) const {
  auto it = m_mapHints.find(pControl);
  return it == m_mapHints.end() || !it->second.pControl ? std::string() : it->second.strText;
}

wxWindow* CHintManager::ShownFor() const { return m_pShownFor; }

// The innermost known control under the pointer, on a shown window. Entries
// of controls that are gone are dropped here.
wxWindow* CHintManager::ControlAt(const wxPoint& ptScreen) {
  wxWindow* pBest = nullptr;
  for (auto it = m_mapHints.begin(); it != m_mapHints.end();) {
    wxWindow* pControl = it->second.pControl;
    if (!pControl) {
      it = m_mapHints.erase(it);
      continue;
    }
    const bool bCandidate = !it->second.strText.empty() && pControl->IsShownOnScreen() &&
                            pControl->GetScreenRect().Contains(ptScreen);
    // A later candidate wins only when it lies inside the current best. A button in a panel is
    // therefore chosen over the panel in whichever order the map yields them.
    if (bCandidate && (!pBest || pBest->GetScreenRect().Contains(pControl->GetScreenRect()))) pBest = pControl;
    ++it;
  }
  return pBest;
}

void CHintManager::OnPoll(wxTimerEvent&) {
  const wxMouseState mouse = wxGetMouseState();
  const wxPoint pt = mouse.GetPosition();
  wxWindow* pUnder = ControlAt(pt);
  // Moving to another control, or to none, restarts the wait and forgets an earlier click. The
  // full pause then counts from this poll.
  if (pUnder != m_pUnder) {
    Hide();
    m_pUnder = pUnder;
    m_tArrived = wxGetLocalTimeMillis();
    m_bClicked = false;
    return;
  }
  if (!pUnder) return;
  // Catches the right and middle buttons, which OnClick is not bound to, and a button held down
  // while the pointer arrives.
  if (mouse.LeftIsDown() || mouse.RightIsDown() || mouse.MiddleIsDown()) {
    m_bClicked = true;
    Hide();
    return;
  }
  // The m_pShownFor test keeps a visible hint from being shown again at each tick.
  if (!m_bClicked && !m_pShownFor && wxGetLocalTimeMillis() - m_tArrived >= m_nPauseMs) Show(pUnder, pt);
}

void CHintManager::Show(wxWindow* pControl, const wxPoint& ptScreen) {
  wxWindow* pTop = wxGetTopLevelParent(pControl);
  // The popup belongs to one top-level window, so a control in another window, such as a dialog,
  // needs a new one.
  if (m_pPopup && m_pPopup->GetParent() != pTop) {
    m_pPopup->Destroy();
    m_pPopup = nullptr;
  }
  if (!m_pPopup) m_pPopup = new CHintWindow(pTop, m_colour);  // owned by its parent window
  // The colour may have been changed by SetColor since the popup was made.
  m_pPopup->SetBackgroundColour(m_colour);
  // SetText also sizes the popup, and Position needs that size to keep it visible on the screen.
  m_pPopup->SetText(m_mapHints[pControl].strText);
  m_pPopup->Position(ptScreen + wxPoint(0, kHintGapPx), wxSize(0, 0));
  m_pPopup->Show();
  m_pShownFor = pControl;
}

void CHintManager::Hide() {
  // The popup is hidden, not destroyed, so the next hint in the same window can reuse it.
  if (m_pPopup && m_pPopup->IsShown()) m_pPopup->Hide();
  m_pShownFor = nullptr;
}

// ---------------------------------------------------------------- application

TzShowApp::TzShowApp() { g_pApp = this; }

CHintManager& TzShowApp::Hints() {
  if (!m_pHints) m_pHints = std::make_unique<CHintManager>();
  return *m_pHints;
}

TzShowApp::~TzShowApp() {
  // A component made later may have taken over the pointer, and it must stay registered.
  if (g_pApp == this) g_pApp = nullptr;
  // Closing the descriptor releases the lock; the file itself stays on disk.
  if (m_fdLock >= 0) ::close(m_fdLock);
}

TzShowApp* TzShowApp::Instance() { return g_pApp; }

void TzShowApp::SetTitle(const std::string& strTitle) {
  m_strTitle = strTitle;
  // Before the window library has its application object, only the stored title is set.
  if (wxTheApp) wxTheApp->SetAppDisplayName(wxString::FromUTF8(strTitle));
}

std::string TzShowApp::LockFileFor(const std::string& strProgramPath) {
  // 16 hexadecimal digits for 64 bits, plus the closing NUL.
  char szHash[17];
  std::snprintf(szHash, sizeof szHash, "%016llx", static_cast<unsigned long long>(HashOf(strProgramPath)));
  const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder belongs to one user, so the name needs no user id. The fallback folders may
  // be shared, and there the id keeps users apart.
  if (IsFolder(pszRuntime)) return std::string(pszRuntime) + "/quorracopy-" + szHash + ".lock";
  const char* pszTmp = std::getenv("TMPDIR");
  const std::string strDir = IsFolder(pszTmp) ? pszTmp : "/tmp";
  return strDir + "/quorracopy-" + std::to_string(::getuid()) + "-" + szHash + ".lock";
}

bool TzShowApp::AcquireSingleInstance(const std::string& strProgramPath) {
  // A second open of the file would conflict with the lock this process already holds, so a
  // repeated call ends here.
  if (m_fdLock >= 0) return true;
  const std::string strLock = LockFileFor(strProgramPath);
  // O_CLOEXEC keeps started child programs from inheriting the descriptor and holding the lock
  // after this process ends.
  const int fd = ::open(strLock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A lock file we cannot open (a stranger's file, a link) must not keep the
  // user from copying: the program then runs without the guard.
  if (fd < 0) return true;
  // In a shared folder another user could plant the file and hold its lock:
  // only a lock file of our own can stop a start.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
    ::close(fd);
    return true;
  }
  // LOCK_NB makes a held lock fail at once instead of blocking the start until the other program
  // ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int nErr = errno;
    ::close(fd);
    // Only EWOULDBLOCK means that another process holds the lock. Other failures, such as a file
    // system without locking, let the program start unguarded.
    return nErr != EWOULDBLOCK;
  }
  m_fdLock = fd;
  return true;
}

void SetHint(wxWindow* pControl, const std::string& strHint) {
  // Does nothing when no application component exists.
  if (TzShowApp* pApp = TzShowApp::Instance()) pApp->Hints().SetHint(pControl, strHint);
}

// ---------------------------------------------------------------- drawing

void DrawBevel(wxDC& dc, const wxRect& rc, bool bRaised) {
  const wxColour colLight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour colDark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour& colTopLeft = bRaised ? colLight : colDark;
  const wxColour& colBottomRight = bRaised ? colDark : colLight;
  // GetRight and GetBottom are the last pixels inside: a width of 10 from 0 gives 9.
  const int l = rc.GetLeft(), t = rc.GetTop(), r = rc.GetRight(), b = rc.GetBottom();
  dc.SetPen(wxPen(colTopLeft));
  dc.DrawLine(l, b, l, t);
  dc.DrawLine(l, t, r, t);
  dc.SetPen(wxPen(colBottomRight));
  dc.DrawLine(r, t, r, b);
  // DrawLine leaves out its end point, so going to l - 1 includes the corner pixel at l.
  dc.DrawLine(r, b, l - 1, b);
}

// ---------------------------------------------------------------- gauge

TzGauge::TzGauge(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(pParent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_colourBar(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).FaceName("Arial")));
  Bind(wxEVT_PAINT, &TzGauge::OnPaint, this);
}

void TzGauge::SetMaxValue(int64_t nMax) {
  // Keeps the range at least 1, so PercentDone never divides by zero: a maximum of 0 with minimum
  // 0 becomes 1. The limit is set before the clamp, which needs ordered bounds.
  m_nMax = std::max(nMax, m_nMin + 1);
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Refresh();
}

void TzGauge::SetMinValue(int64_t nMin) {
  m_nMin = std::min(nMin, m_nMax - 1);
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Refresh();
}

void TzGauge::SetProgress(int64_t nValue) {
  const int64_t nNew = std::clamp(nValue, m_nMin, m_nMax);
  // Values that change nothing, including those beyond a limit already reached, cause no repaint.
  if (nNew == m_nValue) return;
  m_nValue = nNew;
  Refresh();
}

int TzGauge::PercentDone() const {
  // Range and offset are below 2^63 apart in every use; long double keeps
  // the division exact enough for whole percents.
  const long double range = static_cast<long double>(m_nMax) - static_cast<long double>(m_nMin);
  // The cast cuts off the fraction, so 999 of 1000 shows 99 and not 100.
  return static_cast<int>((static_cast<long double>(m_nValue) - m_nMin) * 100.0L / range);
}

void TzGauge::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize sz = GetClientSize();
  const wxRect rcAll(0, 0, sz.x, sz.y);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(rcAll);
  const wxRect rcInner = wxRect(rcAll).Deflate(1);
  // The bar grows in whole percents: an inner width of 200 at 37 percent fills 74 pixels.
  const int nFill = rcInner.width * PercentDone() / 100;
  if (nFill > 0) {
    dc.SetBrush(wxBrush(m_colourBar));
    dc.DrawRectangle(rcInner.x, rcInner.y, nFill, rcInner.height);
  }
  // Drawn on the outermost pixel ring, which the deflated bar area leaves free.
  DrawBevel(dc, rcAll, false);
  const wxString strText = wxString::Format("%d%%", PercentDone());
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxColour(255, 255, 0));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxSize ext = dc.GetTextExtent(strText);
  dc.DrawText(strText, (sz.x - ext.x) / 2, (sz.y - ext.y) / 2);
}

// ---------------------------------------------------------------- glyph button

TzBitColBtn::TzBitColBtn(wxWindow* pParent, wxWindowID id, const std::string& strCaption, const wxPoint& pos,
                         const wxSize& size)
    : wxButton(pParent, id, wxString::FromUTF8(strCaption), pos, size) {}

wxBitmap TzBitColBtn::Masked(const wxImage& img) const {
  // wxImage copies share their pixels, so a real copy keeps the caller's image unchanged.
  wxImage copy = img.Copy();
  // InitAlpha must not be called on an image that already has alpha. It makes the pixels of the
  // mask colour transparent and the others opaque.
  if (copy.HasAlpha()) copy.ClearAlpha();
  copy.SetMaskColour(m_colourTransparent.Red(), m_colourTransparent.Green(), m_colourTransparent.Blue());
  // Through alpha, so GTK draws the masked pixels as see-through.
  copy.InitAlpha();
  return wxBitmap(copy);
}

void TzBitColBtn::SetGlyphs(const wxImage& imgNormal, const wxImage& imgDisabled, const wxColour& colourTransparent) {
  // Has to come before the Masked calls, which read this member.
  m_colourTransparent = colourTransparent;
  m_bmpNormal = Masked(imgNormal);
  m_bmpDisabled = Masked(imgDisabled);
  SetBitmap(m_bmpNormal, wxLEFT);
  SetBitmapDisabled(m_bmpDisabled);
}

// ---------------------------------------------------------------- 3D label

Tz3DLabel::Tz3DLabel(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(pParent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &Tz3DLabel::OnPaint, this);
}

void Tz3DLabel::SetLabel(const wxString& strLabel) {
  m_strLabel = strLabel;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  const wxSize ext = dc.GetTextExtent(strLabel);
  const wxSize sz = GetSize();
  // The three copies of the text are drawn at offsets 0 to 2, which takes 2 extra pixels each way.
  const wxSize szNeeded(ext.x + 2, ext.y + 2);
  // The label only grows; a shorter text leaves its size as it was.
  if (szNeeded.x > sz.x || szNeeded.y > sz.y) SetSize(std::max(sz.x, szNeeded.x), std::max(sz.y, szNeeded.y));
  Refresh();
}

void Tz3DLabel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Filling with the parent's colour makes the label look transparent.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  dc.DrawText(m_strLabel, 2, 2);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  dc.DrawText(m_strLabel, 0, 0);
  // Drawn last so that the real text covers the two effect copies, leaving only their edges
  // visible.
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(m_strLabel, 1, 1);
}

// ---------------------------------------------------------------- bevel panel

CBevelPanel::CBevelPanel(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(pParent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL) {
  Bind(wxEVT_PAINT, &CBevelPanel::OnPaint, this);
}

void CBevelPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize sz = GetClientSize();
  const wxRect rcOuter(0, 0, sz.x, sz.y);
  DrawBevel(dc, rcOuter, true);
  // One pixel further in, so a 100x50 panel gets its second bevel on the 98x48 area at (1, 1).
  DrawBevel(dc, wxRect(rcOuter).Deflate(1), false);
}

// ---------------------------------------------------------------- memo

CMemo::CMemo(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(pParent, id, wxString(), pos, size, wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL) {
  SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_ROMAN).FaceName("Times New Roman")));
  SetForegroundColour(*wxBLACK);
}

void CMemo::Add(const std::string& strLine) {
  const wxString strText = wxString::FromUTF8(strLine);
  // The break goes before each line but the first, so the memo never ends in an empty extra line.
  // Counting lines instead of testing for empty text lets an empty first line count too.
  AppendText(m_nLines == 0 ? strText : "\n" + strText);
  ++m_nLines;
}

void CMemo::Clear() {
  wxTextCtrl::Clear();
  // Without the reset, the next Add would start with a line break.
  m_nLines = 0;
}

std::vector<std::string> CMemo::Lines() const {
  std::vector<std::string> vLines;
  // The text is empty both for no lines and for one empty line; only the counter tells them apart.
  if (m_nLines == 0) return vLines;
  const std::string strAll = GetValue().utf8_string();
  size_t nStart = 0;
  for (;;) {
    const size_t nEnd = strAll.find('\n', nStart);
    // The last piece has no break after it and runs to the end. A line added with a break inside
    // comes back as two.
    vLines.push_back(strAll.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
    if (nEnd == std::string::npos) break;
    nStart = nEnd + 1;
  }
  return vLines;
}

}  // namespace qc::ui
