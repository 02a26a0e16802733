// CFTPWindowCall: see FTPWindowCall.h.
#include "app/ui/FTPWindowCall.h"

using CClosurePayload = plat::CPayload<std::function<void()>>;

CFTPWindowCall::CFTPWindowCall(Handler onMessage)
    : m_onMessage(std::move(onMessage)), m_pAlive(std::make_shared<bool>(true)) {
  m_hWnd = plat::RegisterWindow(this);
}

CFTPWindowCall::~CFTPWindowCall() {
  *m_pAlive = false;
  plat::UnregisterWindow(m_hWnd);
}

bool CFTPWindowCall::PostClosure(std::function<void()> fn) {
  // The closure travels as the message's own payload, so a dropped message destroys the copied
  // arguments without running fn.
  return plat::PostMessage(m_hWnd, kCallMessage, 0, 0, std::make_unique<CClosurePayload>(std::move(fn)));
}

bool CFTPWindowCall::Call(const std::function<void()>& fn) {
  // A local copy, because this object may be destroyed while the caller waits; the lambda must not
  // read m_pAlive through it.
  std::shared_ptr<bool> pAlive = m_pAlive;
  bool bRan = false;
  const bool bCalled = plat::CallOnUiThread([&] {
    if (!*pAlive) return;
    fn();
    bRan = true;
  });
  // With the pane gone first, the lambda still runs but returns before fn, so bCalled alone would
  // report success.
  return bCalled && bRan;
}

void CFTPWindowCall::OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> payload) {
  if (nMsg == kCallMessage) {
    // A null or different payload fails the cast and is ignored; kCallMessage never reaches
    // m_onMessage.
    if (auto* pCall = dynamic_cast<CClosurePayload*>(payload.get())) pCall->Get()();
    return;
  }
  if (m_onMessage) m_onMessage(nMsg, wParam, lParam, std::move(payload));
}
