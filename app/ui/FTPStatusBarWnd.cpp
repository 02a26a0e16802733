// CFTPStatusBarWnd: see FTPStatusBarWnd.h.
#include "app/ui/FTPStatusBarWnd.h"

#include <wx/toplevel.h>

#include <algorithm>

#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPUiText.h"
#include "resources/FTPStateTexts.h"
#include "resources/ui/FTPImages.h"

namespace {

constexpr int kGaugeWidth = 120;
constexpr int kGaugeMinWidth = 40;
constexpr int kTextMargin = 6;  // about what the bar leaves left of a pane's text
constexpr int kLockSize = 16;

}  // namespace

CFTPStatusBarWnd::CFTPStatusBarWnd(wxWindow* pParent, wxWindowID id)
    : wxStatusBar(pParent, id, wxSTB_DEFAULT_STYLE),
      m_call([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM lParam, std::unique_ptr<plat::CMsgPayload>) {
        OnMessage(nMsg, lParam);
      }) {
  SetFieldsCount(2);
  for (wxGauge*& pGauge : m_pGauge) {
    pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    pGauge->Hide();
  }
  const wxBitmapBundle lock = res::ui::LockBitmap(kLockSize);
  for (wxStaticBitmap*& pLock : m_pLock) {
    pLock = new wxStaticBitmap(this, wxID_ANY, lock);
    pLock->SetToolTip(ToWxText("Encrypted connection (TLS)"));
    pLock->Hide();
  }
  LayoutPanes(0);
  SetStatusText(ToWxText(res::kReady), 0);
  Bind(wxEVT_SIZE, &CFTPStatusBarWnd::OnSize, this);
  m_catchUp.SetOwner(this);
  Bind(wxEVT_TIMER, &CFTPStatusBarWnd::OnCatchUp, this, m_catchUp.GetId());
  CFTPAppState& app = TheAppState();
  SetRefreshTarget(m_call.GetHandle(), &app.m_bExiting);
  app.m_pStatusBar = this;
  app.m_hStatusBar = m_call.GetHandle();
}

CFTPStatusBarWnd::~CFTPStatusBarWnd() {
  m_catchUp.Stop();
  CFTPAppState& app = TheAppState();
  if (app.m_hStatusBar == m_call.GetHandle()) app.m_hStatusBar = 0;
  if (app.m_pStatusBar == this) app.m_pStatusBar = nullptr;
}

void CFTPStatusBarWnd::OnMessage(plat::UINT nMsg, plat::LPARAM) {
  if (TheAppState().m_bExiting) return;
  if (nMsg == WM_STATUS_REFRESH) RefreshPanes();
}

void CFTPStatusBarWnd::LayoutPanes(int nSlots) {
  m_nLaidOut = nSlots;
  // The hidden pane 1 is flat: a border of no width would be drawn inside out.
  const int nStyle = nSlots == 2 ? wxSB_SUNKEN : wxSB_FLAT;
  const int styles[2] = {nStyle, nStyle};
  // Pane 1's text goes while the pane still has a width: a redraw of a
  // pane of width 0 would ask for a rectangle inside out.
  if (nSlots < 2 && !GetStatusText(1).empty()) SetStatusText(wxString(), 1);
  SetStatusStyles(2, styles);
  ApplyWidths();
  if (nSlots == 0) {
    m_catchUp.Stop();
  } else if (!m_catchUp.IsRunning()) {
    m_catchUp.Start(kCatchUpMs);
  }
}

void CFTPStatusBarWnd::OnCatchUp(wxTimerEvent&) {
  if (!TheAppState().m_bExiting) RefreshPanes();
}

void CFTPStatusBarWnd::ApplyWidths() {
  if (m_nLaidOut == 2) {
    const int nHalf = GetClientSize().GetWidth() / 2;
    // Pane 1 takes the rest: half the width too, less the size grip
    // (fixed halves would run past the grip and draw outside the bar).
    const int widths[2] = {nHalf, -1};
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
  // Unchanged texts are not set again: the catch-up timer recomposes them
  // often, and a redraw of the same text would only flicker.
  const wxString texts[2] = {ToWxText(strPane0), nSlots == 2 ? ToWxText(strPane1) : wxString()};
  for (int i = 0; i < nSlots || i < 1; ++i)
    if (GetStatusText(i) != texts[i]) SetStatusText(texts[i], i);
  for (int i = 0; i < 2; ++i) {
    const int nPercent = i < nSlots ? m_nSlotPercent[i] : -1;
    m_nGaugePercent[i] = nPercent;
    if (nPercent >= 0 && m_pGauge[i]->GetValue() != std::min(nPercent, 100))
      m_pGauge[i]->SetValue(std::min(nPercent, 100));
    m_bLockWanted[i] = i < nSlots && m_bSlotSecure[i];
  }
  PlaceGauges();
}

void CFTPStatusBarWnd::PlaceGauges() {
  for (int i = 0; i < 2; ++i) {
    // The padlock takes the pane's right end, then the gauge left of it,
    // neither ever the room of the text; a gauge that does not fit stays
    // hidden (the text has the percent).
    wxRect rc;
    const bool bPane = i < std::max(m_nLaidOut, 1) && GetFieldRect(i, rc);
    const int nTextRight = bPane ? rc.x + kTextMargin + GetTextExtent(GetStatusText(i)).GetWidth() + kTextMargin : 0;
    int nRight = bPane ? rc.GetRight() - 2 : 0;
    const bool bLock = bPane && m_bLockWanted[i] && nRight - kLockSize >= nTextRight;
    if (bLock) {
      m_pLock[i]->SetSize(nRight - kLockSize, rc.y + (rc.height - kLockSize) / 2, kLockSize, kLockSize);
      nRight -= kLockSize + 4;
      if (!m_pLock[i]->IsShown()) ++m_nLockShown;
    }
    m_pLock[i]->Show(bLock);
    bool bShown = bPane && m_nGaugePercent[i] >= 0;
    if (bShown) {
      const int nWidth = std::min(kGaugeWidth, nRight - nTextRight);
      bShown = nWidth >= kGaugeMinWidth;
      if (bShown) {
        const int nHeight = std::max(rc.height - 6, 4);
        m_pGauge[i]->SetSize(nRight - nWidth, rc.y + (rc.height - nHeight) / 2, nWidth, nHeight);
      }
    }
    m_pGauge[i]->Show(bShown);
  }
}
