// The status bar window at the bottom of the main frame: the two panes of
// the slot model (CFTPStatusBar), laid out per slot count, with a progress
// gauge in each shown slot while it has a percent. Session threads write the
// model and post WM_STATUS_REFRESH to this window's handle; the texts are
// composed and drawn here, on the window thread.
//
// Panes: no slot - pane 0 stretched and flat with "Ready", pane 1 of width
// 0; one slot - the same with the slot's text; two slots - both panes
// sunken, each half the bar's width (kept so when the bar is resized).
//
// A slot whose session's connection is encrypted shows a padlock at its
// pane's right end (left of the gauge), with the tooltip "Encrypted
// connection (TLS)".
//
// The model spaces the redraws that byte counts and percents ask for; a
// change that came too soon after the last redraw is shown by the bar's own
// catch-up timer, which runs while slots are shown, so a transfer that
// stalls never keeps showing an older count.
#pragma once
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "app/shared/FTPStatusBar.h"
#include "app/ui/shared/FTPWindowCall.h"

class CFTPStatusBarWnd : public wxStatusBar, public CFTPStatusBar {
 public:
  // The framework's status bar id, as the dock state in the profile names
  // the bar; wx window ids stop below it, so the window itself has none.
  static constexpr int kIdStatusBar = 59393;

  // Creates the bar as a child of the frame (which then calls SetStatusBar),
  // shows "Ready", makes its handle the model's target of WM_STATUS_REFRESH,
  // and registers the bar with the application: the handle, and the model
  // for the manager's slot calls.
  explicit CFTPStatusBarWnd(wxWindow* pParent, wxWindowID id = wxID_ANY);
  // Unregisters the handle and the model from the application.
  ~CFTPStatusBarWnd() override;

  plat::HWND GetSafeHwnd() const { return m_call.GetHandle(); }
  // The gauge that shows slot nSlot's percent (1 or 2), for tests.
  wxGauge* GetSlotGauge(int nSlot) const { return nSlot == 1 || nSlot == 2 ? m_pGauge[nSlot - 1] : nullptr; }
  // The padlock of slot nSlot (1 or 2), and how often a padlock was shown
  // (a request is often over before a test could look), for tests.
  wxStaticBitmap* GetSlotLock(int nSlot) const { return nSlot == 1 || nSlot == 2 ? m_pLock[nSlot - 1] : nullptr; }
  int GetLockShownCount() const { return m_nLockShown; }

 protected:
  void SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) override;
  void LayoutPanes(int nSlots) override;

 private:
  void OnMessage(plat::UINT nMsg, plat::LPARAM lParam);
  void OnSize(wxSizeEvent& event);
  void ApplyWidths();
  void PlaceGauges();
  void OnCatchUp(wxTimerEvent& event);

  CFTPWindowCall m_call;
  wxGauge* m_pGauge[2] = {nullptr, nullptr};
  int m_nLaidOut = 0;          // slot count of the current pane layout
  int m_nGaugePercent[2] = {-1, -1};
  wxStaticBitmap* m_pLock[2] = {nullptr, nullptr};
  bool m_bLockWanted[2] = {false, false};
  int m_nLockShown = 0;
  wxTimer m_catchUp;

 public:
  static constexpr int kCatchUpMs = 250;
};
