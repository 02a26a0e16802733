// Status bar slot data and text composition. Writers on any thread store
// under the lock and ask for a redraw only when a value really changed; the
// window thread composes the pane texts under the same lock.
#include "app/shared/FTPStatusBar.h"

#include <chrono>

#include "resources/FTPStateTexts.h"

namespace {

// Callers number the slots from 1, the arrays from 0; the check comes before each nSlot - 1 index.
bool ValidSlot(int nSlot) { return nSlot == 1 || nSlot == 2; }

// Stores value into slot under lock; true when it differed from what was there.
template <class T>
bool StoreChanged(plat::CCriticalSection& lock, T& slot, const T& value) {
  // The slot arrives by reference, so it is first read here, under the lock. The guard ends on
  // return, which leaves callers free to post or call a hook without holding it.
  plat::CSingleLock guard(lock);
  if (slot == value) return false;
  slot = value;
  return true;
}

}  // namespace

void CFTPStatusBar::BeginSlots(const std::string& strLabel1, const std::string& strLabel2) {
  {
    plat::CSingleLock lock(m_lock);
    m_strSlotLabel[0] = strLabel1;
    m_strSlotLabel[1] = strLabel2;
    for (int i = 0; i < 2; ++i) ClearSlot(i);
    // An empty second label means the request has one slot.
    m_nSlots = strLabel2.empty() ? 1 : 2;
  }
  // RefreshPanes lays out panes only for the idle bar, so the layout for one or two slots has to
  // be made here, before the texts are set.
  LayoutPanes(GetSlots());
  RefreshPanes();
}

void CFTPStatusBar::ClearSlot(int i) {
  m_strSlotText[i].clear();
  m_nSlotPercent[i] = -1;
  m_nSlotBytes[i] = 0;
  m_hSlotSite[i] = CFTPSiteHandle();
  m_bSlotSecure[i] = false;
}

void CFTPStatusBar::ResetSlots() {
  {
    plat::CSingleLock lock(m_lock);
    m_nSlots = 0;
    for (int i = 0; i < 2; ++i) {
      m_strSlotLabel[i].clear();
      ClearSlot(i);
    }
  }
  // Only the data is reset here; the idle layout and text follow when RefreshPanes finds m_nSlots
  // at 0.
  RequestRefresh(false);
}

void CFTPStatusBar::SetSlotSites(CFTPSiteHandle hSite1, bool bSecure1, CFTPSiteHandle hSite2, bool bSecure2) {
  {
    plat::CSingleLock lock(m_lock);
    m_hSlotSite[0] = hSite1;
    m_hSlotSite[1] = hSite2;
    m_bSlotSecure[0] = hSite1 && bSecure1;
    m_bSlotSecure[1] = hSite2 && bSecure2;
    m_nSecureMarks += int(m_bSlotSecure[0]) + int(m_bSlotSecure[1]);
  }
  RefreshPanes();
}

void CFTPStatusBar::MarkSecured(CFTPSiteHandle hSite) {
  // An empty handle equals the one kept by a slot without a site, so it would mark that slot as
  // encrypted.
  if (!hSite) return;
  {
    plat::CSingleLock lock(m_lock);
    // Both slots may belong to the same site, and then both are marked and counted. A repeated
    // notification adds nothing, since a marked slot is skipped.
    for (int i = 0; i < 2; ++i)
      if (i < m_nSlots && m_hSlotSite[i] == hSite && !m_bSlotSecure[i]) {
        m_bSlotSecure[i] = true;
        ++m_nSecureMarks;
      }
  }
  RequestRefresh(false);
}

void CFTPStatusBar::RequestRefresh(bool bProgressOnly) {
  const int64_t nNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
  const int64_t nLast = m_nLastProgressPost.load();
  // Tested before the pending flag is touched, so a dropped request cannot block later ones. With
  // 50 ms, a change 30 ms after the last request is only stored, and one at 60 ms may post. The
  // kNeverPosted test also keeps INT64_MIN out of the subtraction, which would overflow.
  if (bProgressOnly && nLast != kNeverPosted && nNow - nLast < m_nProgressIntervalNs.load()) return;
  if (m_bRefreshPending.exchange(true)) return;
  m_nLastProgressPost = nNow;
  const plat::HWND hTarget = IsClosing() ? 0 : m_hRefreshTarget.load();
  // When no message was posted, no redraw will clear the flag, so it is cleared here; left set, it
  // would stop every later request.
  if (hTarget == 0 || !plat::PostMessage(hTarget, WM_STATUS_REFRESH)) m_bRefreshPending = false;
}

void CFTPStatusBar::SetSlotText(int nSlot, const std::string& strText, bool bRefresh) {
  if (!ValidSlot(nSlot)) return;
  if (!StoreChanged(m_lock, m_strSlotText[nSlot - 1], strText)) return;
  // The hook runs for each changed text, even when bRefresh is false.
  OnSlotTextStored(nSlot, strText);
  if (bRefresh) RequestRefresh(false);
}

void CFTPStatusBar::SetSlotPercent(int nSlot, int nPercent, bool bRefresh) {
  if (!ValidSlot(nSlot)) return;
  // StoreChanged stands first in the condition so that the value is stored even when no redraw is
  // wanted.
  if (StoreChanged(m_lock, m_nSlotPercent[nSlot - 1], nPercent) && bRefresh) RequestRefresh(true);
}

void CFTPStatusBar::SetSlotBytes(int nSlot, uint64_t nBytes, bool bRefresh) {
  if (!ValidSlot(nSlot)) return;
  if (StoreChanged(m_lock, m_nSlotBytes[nSlot - 1], nBytes) && bRefresh) RequestRefresh(true);
}

void CFTPStatusBar::ShowCancelling() {
  {
    plat::CSingleLock lock(m_lock);
    if (m_nSlots == 0) return;
    for (int i = 0; i < m_nSlots; ++i) {
      m_strSlotText[i] = res::kCancelling;
      m_nSlotPercent[i] = -1;
      m_nSlotBytes[i] = 0;
    }
  }
  // Draws directly instead of posting, and the texts written above do not pass through
  // OnSlotTextStored.
  RefreshPanes();
}

int CFTPStatusBar::GetSlots() {
  plat::CSingleLock lock(m_lock);
  return m_nSlots;
}

std::string CFTPStatusBar::ComposeText(const std::string& strLabel, const std::string& strText,
                                       uint64_t nBytes, int nPercent) {
  std::string strOut = strLabel + " : ";
  strOut += strText.empty() ? std::string(res::kStandby) : strText;
  if (nBytes != 0) {
    // 9998 shows as "9998 Bytes", while 9999 shows as 9999 / 1024 + 1 = "10 KBytes"; a count of 0
    // shows nothing.
    if (nBytes < 9999) {
      strOut += " (" + std::to_string(nBytes) + " Bytes)";
    } else {
      strOut += " (" + std::to_string(nBytes / 1024 + 1) + " KBytes)";
    }
  }
  // -1 means that no percent is known. A known 0 shows as 1% and 150 as 100%.
  if (nPercent != -1) {
    int nShown = nPercent;
    if (nShown >= 100) nShown = 100;
    if (nShown == 0) nShown = 1;
    strOut += " (" + std::to_string(nShown) + "%)";
  }
  return strOut;
}

std::string CFTPStatusBar::ComposeSlotText(int nSlot) {
  if (!ValidSlot(nSlot)) return std::string();
  // RefreshPanes calls this with m_lock already held, so the lock must allow the same thread to
  // enter twice.
  plat::CSingleLock lock(m_lock);
  const int i = nSlot - 1;
  return ComposeText(m_strSlotLabel[i], m_strSlotText[i], m_nSlotBytes[i], m_nSlotPercent[i]);
}

void CFTPStatusBar::RefreshPanes() {
  if (IsClosing()) return;
  // Held to the end, so both panes show values of the same moment. LayoutPanes and SetPaneTexts
  // run under it here and must not wait for a thread that writes slots.
  plat::CSingleLock lock(m_lock);
  // Cleared under the lock before composing: a change made after this point
  // asks for a redraw of its own.
  m_bRefreshPending = false;
  if (m_nSlots == 0) {
    LayoutPanes(0);
    SetPaneTexts(0, res::kReady, std::string());
    return;
  }
  const std::string strPane0 = ComposeSlotText(1);
  const std::string strPane1 = m_nSlots == 2 ? ComposeSlotText(2) : std::string();
  SetPaneTexts(m_nSlots, strPane0, strPane1);
}

// Each forwarder reads the pointer anew and drops the call while it is null; the bar must outlive
// its use here, as it is not owned.
void CFTPStatusBarEvents::BeginSlots(const std::string& strLabel1, const std::string& strLabel2) {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->BeginSlots(strLabel1, strLabel2);
}

void CFTPStatusBarEvents::SetSlotSites(CFTPSiteHandle hSite1, bool bSecure1, CFTPSiteHandle hSite2,
                                       bool bSecure2) {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->SetSlotSites(hSite1, bSecure1, hSite2, bSecure2);
}

void CFTPStatusBarEvents::ResetSlots() {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->ResetSlots();
}

void CFTPStatusBarEvents::SetSlotText(int nSlot, const std::string& strText, bool bRefresh) {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->SetSlotText(nSlot, strText, bRefresh);
}

void CFTPStatusBarEvents::SetSlotPercent(int nSlot, int nPercent, bool bRefresh) {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->SetSlotPercent(nSlot, nPercent, bRefresh);
}

void CFTPStatusBarEvents::SetSlotBytes(int nSlot, uint64_t nBytes, bool bRefresh) {
  if (CFTPStatusBar* pBar = m_pStatusBar) pBar->SetSlotBytes(nSlot, nBytes, bRefresh);
}
