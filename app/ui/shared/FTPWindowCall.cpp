// CFTPWindowCall: see FTPWindowCall.h.
#include "app/ui/shared/FTPWindowCall.h"

#include "app/ui/shared/FTPAppState.h"

using CClosurePayload = plat::CPayload<std::function<void()>>;

CFTPWindowCall::CFTPWindowCall(Handler onMessage)
    : m_onMessage(std::move(onMessage)), m_pAlive(std::make_shared<bool>(true)) {
  m_hWnd = plat::RegisterWindow(this);
}

CFTPWindowCall::~CFTPWindowCall() { Close(); }

// The flag is cleared for a Call still waiting its turn: that goes through CallOnUiThread, not the
// handle, so unregistering would not stop it.
void CFTPWindowCall::Close() {
  *m_pAlive = false;
  // The destructor calls Close again after an explicit one; the second call ends here.
  if (m_hWnd == 0) return;
  // The registry drops the messages still queued for the handle (and their
  // payloads with them).
  plat::UnregisterWindow(m_hWnd);
  m_hWnd = 0;
}

bool CFTPWindowCall::IsExiting() { return TheAppState().m_bExiting; }

bool CFTPWindowCall::PostClosure(std::function<void()> fn) {
  if (IsExiting()) return false;
  return plat::PostMessage(m_hWnd, kCallMessage, 0, 0, std::make_unique<CClosurePayload>(std::move(fn)));
}

bool CFTPWindowCall::Call(const std::function<void()>& fn) {
  if (IsExiting()) return false;
  // A local share of the flag, still readable if this object is destroyed during the wait.
  std::shared_ptr<bool> pAlive = m_pAlive;
  bool bRan = false;
  const bool bCalled = plat::CallOnUiThread([&] {
    if (!*pAlive || IsExiting()) return;
    fn();
    bRan = true;
  });
  // bRan separates a call that ran fn from one that found the pane closed or the program exiting.
  return bCalled && bRan;
}

void CFTPWindowCall::OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> payload) {
  // Queued before the main window began closing: dropped with its payload.
  if (IsExiting()) return;
  if (nMsg == kCallMessage) {
    // With a null or different payload nothing runs, and the message still does not reach
    // m_onMessage.
    if (auto* pCall = dynamic_cast<CClosurePayload*>(payload.get())) pCall->Get()();
    return;
  }
  if (m_onMessage) m_onMessage(nMsg, wParam, lParam, std::move(payload));
}
