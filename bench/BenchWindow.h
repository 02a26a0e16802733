// What the window benchmarks share: a steady clock, and running the window
// system until a condition holds or a time limit passes.
#pragma once
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>

namespace benchwindow {

using Clock = std::chrono::steady_clock;

// Dispatches window events until fnDone holds or nMs pass; what fnDone
// says at the end.
inline bool RunUntil(const std::function<bool()>& fnDone, int nMs) {
  const auto tEnd = Clock::now() + std::chrono::milliseconds(nMs);
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  while (!fnDone() && Clock::now() < tEnd) {
    loop.Dispatch();
    while (loop.Pending()) loop.Dispatch();
    // Calls posted from other threads (CallAfter) wait here; the app's
    // idle processing alone does not run them.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  return fnDone();
}

}  // namespace benchwindow
