// Stand-in splash: see FTPSplashWnd.h.
#include "app/ui/FTPSplashWnd.h"

#include <wx/dcclient.h>

bool CSplashWnd::c_bShowSplashWnd = true;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

void CSplashWnd::EnableSplashScreen(bool bEnable) { c_bShowSplashWnd = bEnable; }

void CSplashWnd::ShowSplashScreen(wxWindow* pParent) {
  if (!c_bShowSplashWnd || c_pSplashWnd) return;
  c_pSplashWnd = new CSplashWnd(pParent);
  c_pSplashWnd->Show();
  c_pSplashWnd->Update();
}

void CSplashWnd::HideSplashScreen() {
  if (!c_bShowSplashWnd || !c_pSplashWnd) return;
  CSplashWnd* pSplash = c_pSplashWnd;
  c_pSplashWnd = nullptr;
  pSplash->Destroy();
}

CSplashWnd::CSplashWnd(wxWindow* pParent)
    : wxFrame(pParent, wxID_ANY, "Brisendal", wxDefaultPosition, wxSize(520, 317),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
  CentreOnScreen();
}

CSplashWnd::~CSplashWnd() {
  if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(wxFontInfo(28).Bold());
  dc.DrawLabel("Brisendal", GetClientRect(), wxALIGN_CENTER);
}
