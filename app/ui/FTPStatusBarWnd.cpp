// Stand-in status bar window: see FTPStatusBarWnd.h.
#include "app/ui/FTPStatusBarWnd.h"

#include "app/FTPAppState.h"
#include "app/ui/FTPWindowLink.h"

CFTPStatusBarWnd::CFTPStatusBarWnd(wxWindow* pParent)
    : wxStatusBar(pParent, wxID_ANY, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP) {
  LayoutPanes(0);
  SetStatusText("Ready", 0);
  m_pLink = std::make_unique<CFTPWindowLink>(
      &TheAppState().m_hStatusBar,
      [this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
        if (nMsg == WM_STATUS_REFRESH) RefreshPanes();
      });
  TheAppState().m_pStatusBar = this;
}

CFTPStatusBarWnd::~CFTPStatusBarWnd() {
  if (TheAppState().m_pStatusBar == this) TheAppState().m_pStatusBar = nullptr;
}

void CFTPStatusBarWnd::LayoutPanes(int nSlots) {
  const int widths2[] = {-1, -1};
  const int widths1[] = {-1, 0};
  SetFieldsCount(2, nSlots == 2 ? widths2 : widths1);
}

void CFTPStatusBarWnd::SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) {
  LayoutPanes(nSlots);
  SetStatusText(nSlots == 0 ? wxString("Ready") : wxString::FromUTF8(strPane0), 0);
  SetStatusText(nSlots == 2 ? wxString::FromUTF8(strPane1) : wxString(), 1);
}
