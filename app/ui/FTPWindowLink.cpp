// CFTPWindowLink: see FTPWindowLink.h.
#include "app/ui/FTPWindowLink.h"

#include "app/FTPAppState.h"

CFTPWindowLink::CFTPWindowLink(volatile plat::HWND* pHandleSlot, Handler handler)
    : m_pHandleSlot(pHandleSlot), m_handler(std::move(handler)) {
  m_hWnd = plat::RegisterWindow(this);
  if (m_pHandleSlot) *m_pHandleSlot = m_hWnd;
}

CFTPWindowLink::~CFTPWindowLink() { Unlink(); }

void CFTPWindowLink::Unlink() {
  if (m_hWnd == 0) return;
  // The field first, so that the posting operations stop at once; then the
  // registry, which makes messages already queued find no target.
  if (m_pHandleSlot && *m_pHandleSlot == m_hWnd) *m_pHandleSlot = 0;
  plat::UnregisterWindow(m_hWnd);
  m_hWnd = 0;
  m_pAlive->m_bAlive = false;
}

bool CFTPWindowLink::IsClosing() { return TheAppState().m_bExiting || plat::Ui().IsClosing(); }

bool CFTPWindowLink::Post(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                          std::unique_ptr<plat::CMsgPayload> pPayload) {
  const plat::HWND hWnd = m_hWnd;
  if (hWnd == 0 || IsClosing()) return false;
  return plat::PostMessage(hWnd, nMsg, wParam, lParam, std::move(pPayload));
}

bool CFTPWindowLink::RunOnWindowThread(std::function<void()> fn) {
  if (m_hWnd == 0 || IsClosing()) return false;
  std::shared_ptr<CAlive> pAlive = m_pAlive;
  plat::Ui().Post([pAlive, fn = std::move(fn)] {
    if (!pAlive->m_bAlive || IsClosing()) return;
    fn();
  });
  return true;
}

void CFTPWindowLink::OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> pPayload) {
  // A message that was queued before the program began closing is dropped
  // here; its payload goes with it.
  if (IsClosing() || !m_handler) return;
  ++m_nDelivered;
  m_handler(nMsg, wParam, lParam, std::move(pPayload));
}
