#include "app/ui/FTPSplashWnd.h"

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "resources/ui/FTPImages.h"

bool CSplashWnd::c_bShowSplashWnd = true;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

void CSplashWnd::EnableSplashScreen(bool bEnable) { c_bShowSplashWnd = bEnable; }

void CSplashWnd::ShowSplashScreen(wxWindow* pParent) {
  if (!c_bShowSplashWnd || c_pSplashWnd) return;
  const wxBitmap bitmap = res::ui::SplashBitmap();
  if (!bitmap.IsOk()) return;
  auto* pSplash = new CSplashWnd(bitmap);  // a top-level window: wx deletes it after Destroy
  if (!pSplash->Create(pParent)) {
    pSplash->Destroy();
    return;
  }
  c_pSplashWnd = pSplash;
  pSplash->PaintNow();
}

void CSplashWnd::HideSplashScreen() {
  if (!c_bShowSplashWnd || !c_pSplashWnd) return;
  CSplashWnd* pSplash = c_pSplashWnd;
  c_pSplashWnd = nullptr;
  pSplash->Destroy();
}

CSplashWnd::CSplashWnd(const wxBitmap& bitmap) : m_bitmap(bitmap) {}

CSplashWnd::~CSplashWnd() {
  if (m_pOwner) m_pOwner->Unbind(wxEVT_SHOW, &CSplashWnd::OnOwnerShown, this);
  if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

bool CSplashWnd::Create(wxWindow* pParent) {
  // Over its owner while that exists; on top of everything when there is none.
  const long nStyle = wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                      (pParent ? wxFRAME_FLOAT_ON_PARENT : wxSTAY_ON_TOP);
  if (!wxFrame::Create(pParent, wxID_ANY, "Brisendal", wxDefaultPosition, m_bitmap.GetSize(), nStyle))
    return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  // The size given to Create is the client size (no border); setting the
  // client size again before the window is shown leaves GTK with a 1x1
  // window when no window manager answers.
  Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
  if (pParent) {
    m_pOwner = pParent;
    m_pOwner->Bind(wxEVT_SHOW, &CSplashWnd::OnOwnerShown, this);
  }
  CentreOnScreen();
  Show();
  return true;
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.DrawBitmap(m_bitmap, 0, 0, false);
  m_bPainted = true;
}

// The owner appears while the splash is up: the splash stays above it (a
// window manager keeps it there anyway; without one it would be covered).
void CSplashWnd::OnOwnerShown(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown() && IsShown()) Raise();
}

// Start-up does not run the event loop until it is done, so the window's
// first paint is fetched here: only window-system events (paint, size,
// map) are handled meanwhile, never user input or posted work. Bounded: a
// display that never sends the paint leaves the splash unpainted, not the
// program waiting.
void CSplashWnd::PaintNow() {
  wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
  wxGUIEventLoop tempLoop;
  std::unique_ptr<wxEventLoopActivator> pActivate;
  if (!pLoop) {
    pActivate = std::make_unique<wxEventLoopActivator>(&tempLoop);
    pLoop = &tempLoop;
  }
  Refresh();
  for (int i = 0; i < 200 && !m_bPainted; ++i) {
    Update();
    pLoop->YieldFor(wxEVT_CATEGORY_UI);
    if (!m_bPainted) wxMilliSleep(2);
  }
}
