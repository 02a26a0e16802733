// CFTPStatusBarWnd: see FTPStatusBarWnd.h.
#include "app/ui/FTPStatusBarWnd.h"

#include <wx/toplevel.h>

#include <algorithm>

#include "app/FTPAppState.h"
#include "app/ui/FTPUiText.h"
#include "resources/FTPStateTexts.h"

namespace {

constexpr int kGaugeWidth = 120;

}  // namespace

CFTPStatusBarWnd::CFTPStatusBarWnd(wxWindow* pParent, wxWindowID id)
    : wxStatusBar(pParent, id, wxSTB_DEFAULT_STYLE),
      m_call([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
        OnMessage(nMsg);
      }) {
  SetFieldsCount(2);
  for (wxGauge*& pGauge : m_pGauge) {
    pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    pGauge->Hide();
  }
  LayoutPanes(0);
  SetStatusText(ToWxText(res::kReady), 0);
  Bind(wxEVT_SIZE, &CFTPStatusBarWnd::OnSize, this);
  CFTPAppState& app = TheAppState();
  app.m_pStatusBar = this;
  app.m_hStatusBar = m_call.GetHandle();
}

CFTPStatusBarWnd::~CFTPStatusBarWnd() {
  CFTPAppState& app = TheAppState();
  if (app.m_hStatusBar == m_call.GetHandle()) app.m_hStatusBar = 0;
  if (app.m_pStatusBar == this) app.m_pStatusBar = nullptr;
}

void CFTPStatusBarWnd::OnMessage(plat::UINT nMsg) {
  if (nMsg == WM_STATUS_REFRESH && !TheAppState().m_bExiting) RefreshPanes();
}

void CFTPStatusBarWnd::LayoutPanes(int nSlots) {
  m_nLaidOut = nSlots;
  const int styles[2] = {nSlots == 2 ? wxSB_SUNKEN : wxSB_FLAT, wxSB_SUNKEN};
  SetStatusStyles(2, styles);
  ApplyWidths();
  if (nSlots < 2) SetStatusText(wxString(), 1);
}

void CFTPStatusBarWnd::ApplyWidths() {
  if (m_nLaidOut == 2) {
    const int nHalf = GetClientSize().GetWidth() / 2;
    const int widths[2] = {nHalf, nHalf};
    SetStatusWidths(2, widths);
  } else {
    const int widths[2] = {-1, 0};
    SetStatusWidths(2, widths);
  }
  PlaceGauges();
}

void CFTPStatusBarWnd::OnSize(wxSizeEvent& event) {
  event.Skip();  // the default handling first
  const auto* pFrame = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
  if (m_nLaidOut == 2 && !(pFrame && pFrame->IsIconized())) {
    ApplyWidths();
  } else {
    PlaceGauges();
  }
}

void CFTPStatusBarWnd::SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) {
  // Called by RefreshPanes with the model's lock held: the percents read
  // here belong to the texts being shown.
  SetStatusText(ToWxText(strPane0), 0);
  SetStatusText(nSlots == 2 ? ToWxText(strPane1) : wxString(), 1);
  for (int i = 0; i < 2; ++i) {
    const int nPercent = i < nSlots ? m_nSlotPercent[i] : -1;
    m_nGaugePercent[i] = nPercent;
    if (nPercent >= 0) m_pGauge[i]->SetValue(std::min(nPercent, 100));
  }
  PlaceGauges();
}

void CFTPStatusBarWnd::PlaceGauges() {
  for (int i = 0; i < 2; ++i) {
    wxRect rc;
    const bool bShown = m_nGaugePercent[i] >= 0 && i < std::max(m_nLaidOut, 1) && GetFieldRect(i, rc) &&
                        rc.width > 2 * kGaugeWidth;
    if (bShown) {
      const int nHeight = std::max(rc.height - 4, 4);
      m_pGauge[i]->SetSize(rc.GetRight() - kGaugeWidth - 2, rc.y + (rc.height - nHeight) / 2, kGaugeWidth, nHeight);
    }
    m_pGauge[i]->Show(bShown);
  }
}
