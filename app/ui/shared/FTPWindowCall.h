// The one rule for calls from session threads into panes: what the call
// hands over is copied at once (the caller's objects may be gone by the
// time the window thread gets to it), and the work goes on on the window
// thread, and only while the pane still exists.
//
// A pane owns one CFTPWindowCall. It is the pane's window handle for the
// program's posted messages (the handle the application posts WM_STATUS_REFRESH,
// WM_LOG_* and the like to) and carries the pane's own calls:
//   m_call.Post(&CPane::OnDone, this, strName, nCode);  // any thread, returns at once
//   m_call.Call([&] { ... });                           // any thread, waits
// A posted call or message that is still queued when the pane is destroyed
// (or Close()d) is dropped with what it carries. Once the main window has
// begun closing (the application's m_bExiting) nothing more is delivered:
// calls and messages still queued are dropped the same way.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/Window.h"

class CFTPWindowCall : public plat::CWndTarget {
 public:
  using Handler = std::function<void(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> payload)>;

  // Registers the handle; onMessage gets the posted messages (window thread).
  explicit CFTPWindowCall(Handler onMessage = nullptr);
  // Unregisters the handle: what is still queued for it is dropped.
  ~CFTPWindowCall() override;
  CFTPWindowCall(const CFTPWindowCall&) = delete;
  CFTPWindowCall& operator=(const CFTPWindowCall&) = delete;

  plat::HWND GetHandle() const { return m_hWnd; }

  // Window thread: the pane is going (wx destroys a window later than it
  // is asked to). The handle is unregistered now: posts to it fail and
  // what is still queued is dropped, unread. The destructor does the same.
  void Close();

  // Any thread: copies fn and every argument now (by value: a reference
  // to the caller's data becomes a copy of it), and runs fn(args...) later on
  // the window thread. False when nothing will run (the program is closing).
  template <class Fn, class... Args>
  bool Post(Fn&& fn, Args&&... args) {
    return PostClosure(
        [fn = std::forward<Fn>(fn), tuple = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
          std::apply([&](auto&... a) { std::invoke(fn, a...); }, tuple);
        });
  }

  // Any thread: runs fn on the window thread while the caller waits (at
  // once when called there). Nothing runs, and false comes back, when the
  // pane is gone first or the program closes (or the main window begins
  // closing) before fn started.
  bool Call(const std::function<void()>& fn);

  // The message number that carries posted calls (outside the program's
  // WM_USER + n range).
  static constexpr plat::UINT kCallMessage = 0x8000;

  void OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                       std::unique_ptr<plat::CMsgPayload> payload) override;

 private:
  bool PostClosure(std::function<void()> fn);
  static bool IsExiting();
  Handler m_onMessage;
  std::atomic<plat::HWND> m_hWnd{0};  // read by posting threads
  // Cleared by Close (window thread); a synchronous call that reaches the
  // window thread after that does nothing.
  std::shared_ptr<bool> m_pAlive;
};
