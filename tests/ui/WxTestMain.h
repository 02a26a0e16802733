// GoogleTest inside a wxApp, for the window tests of Brisendal (one
// executable per tests/ui/*.cpp, run under Xvfb by scripts/with-xvfb.sh).
// The tests run from the application's main loop, on the window thread,
// with the wx backend of the platform layer in use; WaitUntil runs the
// window system while a test waits for what it expects. Each test binary
// links the support library, whose main() runs them.
#pragma once
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/wx/WxBackend.h"

namespace uitest {

// Runs the window system until fnDone holds or nMs pass; true when it held.
inline bool WaitUntil(const std::function<bool()>& fnDone, int nMs = 10000) {
  if (fnDone()) return true;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  wxGUIEventLoop loop;
  bool bOk = false, bDone = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!bDone) {
      if (fnDone()) {
        bOk = bDone = true;
      } else if (std::chrono::steady_clock::now() >= tEnd) {
        bDone = true;
      }
    }
    // The timer also fires in loops nested in this one (a menu, a dialog);
    // this loop ends when it is the running one again.
    if (bDone && loop.IsRunning()) loop.Exit();
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return bOk;
}

// Runs steps one after the other, each polled every 10 ms until it returns
// true, while the window system runs; true when all were done within nMs.
// Steps run from a timer, so they go on inside the modal loops that earlier
// steps open (a popup menu, a file dialog): a user's whole sequence of
// input is one script. A step must not wait itself; Pause makes one that
// waits.
inline bool RunScript(const std::vector<std::function<bool()>>& steps, int nMs = 20000) {
  size_t nStep = 0;
  bool bInStep = false;
  return WaitUntil(
      [&] {
        if (bInStep) return false;
        bInStep = true;
        while (nStep < steps.size() && steps[nStep]()) ++nStep;
        bInStep = false;
        return nStep == steps.size();
      },
      nMs);
}

inline std::function<bool()> Pause(int nMs) {
  auto pEnd = std::make_shared<std::chrono::steady_clock::time_point>();
  return [pEnd, nMs] {
    const auto now = std::chrono::steady_clock::now();
    if (*pEnd == std::chrono::steady_clock::time_point()) *pEnd = now + std::chrono::milliseconds(nMs);
    return now >= *pEnd;
  };
}

inline void Settle(int nMs) {
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  WaitUntil([&] { return std::chrono::steady_clock::now() >= tEnd; }, nMs + 1000);
}

// The screen's pixels of a screen rectangle (what a user sees, not a
// drawing of the window), read from the X server each time.
wxImage GrabScreen(const wxRect& rc);

inline wxImage GrabWindow(wxWindow* pWindow) { return GrabScreen(pWindow->GetScreenRect()); }

inline std::string SavePng(const wxImage& img, const std::string& strName) {
  const std::string strPng = std::string(BRISENDAL_BINARY_DIR) + "/" + strName + ".png";
  EXPECT_TRUE(img.SaveFile(strPng, wxBITMAP_TYPE_PNG)) << strPng;
  std::printf("screenshot: %s\n", strPng.c_str());
  return strPng;
}

// Saves the frame's screen pixels as build/<strName>.png; returns the path.
inline std::string Screenshot(wxWindow* pFrame, const std::string& strName) {
  pFrame->Refresh();
  pFrame->Update();
  Settle(200);
  return SavePng(GrabWindow(pFrame), strName);
}

// The whole screen (native dialogs do not know their own place).
inline std::string ScreenshotScreen(const std::string& strName) {
  return SavePng(GrabScreen(wxRect(0, 0, 1280, 1024)), strName);
}

// Brings a top-level window up with the keyboard focus (there is no window
// manager under Xvfb) and the pointer over it.
inline void FocusWindow(wxTopLevelWindow* pFrame, wxWindow* pFocus) {
  pFrame->Show();
  pFrame->Raise();
  WaitUntil([&] { return pFrame->IsShownOnScreen(); }, 5000);
  wxUIActionSimulator sim;
  const wxRect rc = pFocus->GetScreenRect();
  sim.MouseMove(rc.x + rc.width / 2, rc.y + rc.height / 2);
  pFocus->SetFocus();
  WaitUntil([&] { return wxWindow::FindFocus() == pFocus; }, 5000);
  Settle(100);
}

}  // namespace uitest
