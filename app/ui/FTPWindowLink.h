// The one door from the engine's threads into a window of the program.
//
// Session threads, the manager and the secretary never touch a window. What
// they hand to one (a log line, a status refresh, a finished listing) goes
// through a CFTPWindowLink that the window owns:
//   1. the caller's data is copied on the caller's thread (a posted message
//      carries its own heap payload; Forward copies its argument), so
//      nothing the caller owns is read later;
//   2. the window's handler then runs on the window thread, and only while
//      the window is alive: a link that has been destroyed or unlinked
//      drops what is still queued for it, destroying the copies unread;
//   3. while the application is closing (m_bExiting) nothing is delivered.
// The link also keeps the application's handle field of its window (the
// target of the posting operations of CFTPAppState): set when the link is
// made, cleared when it is unlinked, so that nothing is posted to a window
// that is gone.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Window.h"

class CFTPWindowLink : public plat::CWndTarget {
 public:
  using Handler = std::function<void(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> pPayload)>;

  // Window thread. pHandleSlot (may be null) is the application's field of
  // this window, e.g. &TheAppState().m_hLogPane; it receives the handle.
  CFTPWindowLink(volatile plat::HWND* pHandleSlot, Handler handler);
  explicit CFTPWindowLink(Handler handler) : CFTPWindowLink(nullptr, std::move(handler)) {}
  ~CFTPWindowLink() override;
  CFTPWindowLink(const CFTPWindowLink&) = delete;
  CFTPWindowLink& operator=(const CFTPWindowLink&) = delete;

  plat::HWND GetHandle() const { return m_hWnd; }
  bool IsLinked() const { return m_hWnd != 0; }

  // Window thread: clears the application's field and drops every message
  // and call still on its way (the window is about to be destroyed).
  void Unlink();

  // Any thread: posts a message to this window (the payload is owned by
  // the message from now on). False when the window is gone or the program
  // is closing; the payload is then destroyed.
  bool Post(plat::UINT nMsg, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0,
            std::unique_ptr<plat::CMsgPayload> pPayload = nullptr);

  // Any thread: runs fn later on the window thread, unless the link is gone
  // or the program is closing by then. fn must own everything it uses.
  bool RunOnWindowThread(std::function<void()> fn);

  // Any thread: copies value now, and hands the copy to fn on the window
  // thread (see RunOnWindowThread).
  template <class T, class Fn>
  bool Forward(T value, Fn fn) {
    auto pValue = std::make_shared<T>(std::move(value));
    return RunOnWindowThread([pValue, fn]() mutable { fn(*pValue); });
  }

  // Delivered messages, for tests and for windows that count them.
  uint64_t GetDelivered() const { return m_nDelivered; }

 private:
  void OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                       std::unique_ptr<plat::CMsgPayload> pPayload) override;
  static bool IsClosing();

  // Shared with queued calls: read and cleared on the window thread only.
  struct CAlive {
    bool m_bAlive = true;
  };
  std::shared_ptr<CAlive> m_pAlive = std::make_shared<CAlive>();
  volatile plat::HWND* m_pHandleSlot = nullptr;
  std::atomic<plat::HWND> m_hWnd{0};  // read by posting threads
  Handler m_handler;
  uint64_t m_nDelivered = 0;
};
