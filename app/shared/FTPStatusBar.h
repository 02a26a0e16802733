// The status bar's slot data: one or two slots (the site or sites of the
// running request), each with a label, the session's state text, the bytes
// moved and the percent done. Session threads write the slots under the
// lock and post WM_STATUS_REFRESH to the window that shows the bar; the
// window thread composes the pane texts. The wx window subclasses this and
// shows the texts.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Sync.h"
#include "platform/Window.h"

class CFTPStatusBar : public CFTPConstants {
 public:
  CFTPStatusBar() = default;
  virtual ~CFTPStatusBar() = default;

  // Where redraws are asked for: WM_STATUS_REFRESH is posted to hWnd (0:
  // nothing is posted), and once *pbClosing is set (the program closes;
  // null: never) nothing is posted or redrawn any more. Set by the owner
  // before any session writes the slots.
  void SetRefreshTarget(plat::HWND hWnd, const std::atomic<bool>* pbClosing) {
    m_hRefreshTarget = hWnd;
    m_pbClosing = pbClosing;
  }

  void BeginSlots(const std::string& strLabel1, const std::string& strLabel2);
  void ResetSlots();
  // After BeginSlots (window thread): the site of each slot, kept to be
  // compared with later notifications, and whether its connection is
  // encrypted now. A slot without a site stays plain.
  void SetSlotSites(CFTPSiteHandle hSite1, bool bSecure1, CFTPSiteHandle hSite2, bool bSecure2);
  // A site's connection became encrypted (any thread): the slots of that
  // site show it.
  void MarkSecured(CFTPSiteHandle hSite);
  // How many times a slot was marked encrypted: a request's slot may come
  // and go between two redraws on loopback, so this, not the padlock on the
  // screen, says whether it was marked.
  int GetSecureMarkCount() {
    plat::CSingleLock lock(m_lock);
    return m_nSecureMarks;
  }
  void SetSlotText(int nSlot, const std::string& strText, bool bRefresh);
  void SetSlotPercent(int nSlot, int nPercent, bool bRefresh);
  void SetSlotBytes(int nSlot, uint64_t nBytes, bool bRefresh);
  void ShowCancelling();
  // Composes the texts and hands them to SetPaneTexts (window thread).
  void RefreshPanes();

  // The composed text of one slot (1 or 2), and of the idle bar.
  std::string ComposeSlotText(int nSlot);
  static std::string ComposeText(const std::string& strLabel, const std::string& strText,
                                 uint64_t nBytes, int nPercent);
  int GetSlots();

  std::string m_strSlotText[2];
  int m_nSlotPercent[2] = {-1, -1};
  uint64_t m_nSlotBytes[2] = {0, 0};
  std::string m_strSlotLabel[2];
  CFTPSiteHandle m_hSlotSite[2];
  bool m_bSlotSecure[2] = {false, false};
  plat::CCriticalSection m_lock;
  int m_nSlots = 0;
  int m_nSecureMarks = 0;

 private:
  // Asks the window thread for a redraw unless one is already on its way:
  // the window composes the latest values anyway, so one wake-up per redraw
  // is enough. Byte counts and percents change after every few kilobytes of
  // a transfer; their redraws are also spaced by kProgressInterval (the next
  // change of a text, and the end of the request, redraw everything at once).
  void RequestRefresh(bool bProgressOnly);
  // Empties what slot i shows and the session it shows (the label stays);
  // the caller holds m_lock.
  void ClearSlot(int i);
  bool IsClosing() const { return m_pbClosing && m_pbClosing->load(); }
  std::atomic<plat::HWND> m_hRefreshTarget{0};
  const std::atomic<bool>* m_pbClosing = nullptr;
  std::atomic<bool> m_bRefreshPending{false};
  // Steady clock of the last redraw request, in ns; kNeverPosted until the
  // first one, so the first progress change always redraws, however soon
  // after the machine's boot it comes.
  static constexpr int64_t kNeverPosted = INT64_MIN;
  std::atomic<int64_t> m_nLastProgressPost{kNeverPosted};

 public:
  // The least time between two progress redraws (tests set 0 or a long one).
  std::atomic<int64_t> m_nProgressIntervalNs{50'000'000};  // 50 ms

 protected:
  // Shows the texts: nSlots 0 shows "Ready" in pane 0. Default: nothing.
  virtual void SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) {
    (void)nSlots; (void)strPane0; (void)strPane1;
  }
  // Lays out the panes for the number of slots (window side).
  virtual void LayoutPanes(int nSlots) { (void)nSlots; }
  // A slot's state text changed, on the thread that set it, after the lock
  // is released. Redraws compose only the latest texts, so a text that
  // lasts a few milliseconds may never be drawn; a recorder that must see
  // every one of them listens here. Default: nothing.
  virtual void OnSlotTextStored(int nSlot, const std::string& strText) { (void)nSlot; (void)strText; }
};

// The engine's status bar slot calls handed to a status bar model (nothing
// while none is set); the rest of the engine's events are the deriving
// class's.
class CFTPStatusBarEvents : public IFTPEngineEvents {
 public:
  CFTPStatusBar* m_pStatusBar = nullptr;  // not owned

  void BeginSlots(const std::string& strLabel1, const std::string& strLabel2) override;
  void SetSlotSites(CFTPSiteHandle hSite1, bool bSecure1, CFTPSiteHandle hSite2, bool bSecure2) override;
  void ResetSlots() override;
  void SetSlotText(int nSlot, const std::string& strText, bool bRefresh) override;
  void SetSlotPercent(int nSlot, int nPercent, bool bRefresh) override;
  void SetSlotBytes(int nSlot, uint64_t nBytes, bool bRefresh) override;
};
