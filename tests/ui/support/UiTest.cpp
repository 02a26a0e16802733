/*
 * Plays a user against real wx windows with simulated mouse and key input, and reads back what the
 * X server shows. WaitUntil is the base: it runs a nested event loop and polls a condition from a
 * timer, so the windows go on handling events while a test waits; the focus, list and script
 * helpers build on it. For modal dialogs, CUser collects steps first, and Play then runs them from
 * a timer inside the dialog's own loop. MakeRunFolder must run before RunFolder gives anything,
 * and before GTK reads the environment it sets.
 */
#include "tests/ui/support/UiTest.h"

#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace uitest {

namespace {
using Clock = std::chrono::steady_clock;
std::string g_strRunFolder;

// A file name of the filter's characters: letters, digits, "." "_" "-".
std::string NameOfFilter(const std::string& strFilter) {
  if (strFilter.empty() || strFilter == "*") return "all";
  std::string strName;
  // Each other character becomes "_": "Menu*:Tree.Copy" gives "Menu__Tree.Copy". Filters that
  // differ only in such characters share a name, and so a run folder.
  for (char c : strFilter) {
    const bool bKeep = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    strName.push_back(bKeep ? c : '_');
  }
  return strName;
}
}  // namespace

std::string RunFolder() { return g_strRunFolder; }

void MakeRunFolder(const char* pszProgram) {
  namespace fs = std::filesystem;
  // The filter is part of the path so that runs of one program with different filters do not
  // delete each other's files. It must already be parsed from the command line here.
  const fs::path dir = fs::path(BRISENDAL_BINARY_DIR) / "uitest-tmp" / fs::path(pszProgram).filename() /
                       NameOfFilter(GTEST_FLAG_GET(filter));
  std::error_code ec;
  fs::remove_all(dir, ec);
  const fs::path home = dir / "home";
  for (const fs::path& sub : {dir / "drive-c", home / ".config", home / ".local" / "share", home / ".cache"})
    fs::create_directories(sub);
  g_strRunFolder = dir.string();
  ::setenv("BRISENDAL_DRIVES", ("C=" + (dir / "drive-c").string()).c_str(), 1);
  // GTK's recent files, caches and settings of this run stay in it.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
}

bool WaitUntil(const std::function<bool()>& fnDone, int nMs) {
  // A condition that already holds returns without running the loop, so no pending event is
  // handled in that case.
  if (fnDone()) return true;
  const auto tEnd = Clock::now() + std::chrono::milliseconds(nMs);
  wxGUIEventLoop loop;
  bool bOk = false, bDone = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // The timer also fires in loops nested in this one (a menu, a dialog).
    if (bDone) return;
    if (fnDone()) {
      bOk = bDone = true;
    } else if (Clock::now() >= tEnd) {
      bDone = true;
    }
    if (bDone) loop.ScheduleExit();  // safe also when a modal loop runs inside this one
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return bOk;
}

void Settle(int nMs) {
  const auto tEnd = Clock::now() + std::chrono::milliseconds(nMs);
  WaitUntil([&] { return Clock::now() >= tEnd; }, nMs + 1000);
}

bool RunScript(const std::vector<std::function<bool()>>& steps, int nMs) {
  size_t nStep = 0;
  bool bInStep = false;
  return WaitUntil(
      [&] {
        // A step may wait with a loop of its own, in which this poll's timer still fires; the flag
        // keeps the step from being entered again.
        if (bInStep) return false;
        bInStep = true;
        while (nStep < steps.size() && steps[nStep]()) ++nStep;
        bInStep = false;
        // Steps that are done at once run in the same tick; one that gives false is called again
        // from the start at the next tick, so it must bear being repeated.
        return nStep == steps.size();
      },
      nMs);
}

std::function<bool()> Pause(int nMs) {
  // The end is set at the first call, not when the step is made, so the time counts from when
  // RunScript gets there. It is shared by copies of the function and never reset, so each pause
  // needs its own call.
  auto pEnd = std::make_shared<Clock::time_point>();
  return [pEnd, nMs] {
    const auto now = Clock::now();
    if (*pEnd == Clock::time_point()) *pEnd = now + std::chrono::milliseconds(nMs);
    return now >= *pEnd;
  };
}

bool IsInside(const wxWindow* pWin, const wxWindow* pInside) {
  for (; pWin; pWin = pWin->GetParent())
    if (pWin == pInside) return true;
  return false;
}

void StartFocus(wxTopLevelWindow* pWin) {
  if (!pWin) return;
  // Without a window manager GTK hands the keyboard to the window it
  // presents; the mouse is parked over it as well.
  const wxRect rc = pWin->GetScreenRect();
  wxUIActionSimulator().MouseMove(rc.x + rc.width / 2, rc.y + 2);
  pWin->Raise();
}

bool HasFocus(const wxTopLevelWindow* pWin) { return pWin && IsInside(wxWindow::FindFocus(), pWin); }

bool FocusWindow(wxTopLevelWindow* pWin) {
  StartFocus(pWin);
  return WaitUntil([pWin] { return HasFocus(pWin); }, 3000);
}

bool FocusWindow(wxTopLevelWindow* pWin, wxWindow* pFocus) {
  pWin->Show();
  pWin->Raise();
  WaitUntil([&] { return pWin->IsShownOnScreen(); }, 5000);
  const wxRect rc = pFocus->GetScreenRect();
  wxUIActionSimulator().MouseMove(rc.x + rc.width / 2, rc.y + rc.height / 2);
  pFocus->SetFocus();
  // Asks for exactly pFocus, so a control that hands the focus to a child window of its own gives
  // false after 5 s.
  const bool bFocused = WaitUntil([&] { return wxWindow::FindFocus() == pFocus; }, 5000);
  Settle(100);
  return bFocused;
}

void ClickAt(const wxPoint& ptScreen) {
  wxUIActionSimulator sim;
  sim.MouseMove(ptScreen);
  sim.MouseClick();
}

void Click(wxWindow* pControl) {
  ASSERT_NE(pControl, nullptr);
  const wxRect rc = pControl->GetScreenRect();
  ClickAt(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
}

bool ClickListRows(wxListCtrl* pList, const std::vector<long>& arrRows) {
  if (!pList || arrRows.empty()) return false;
  wxUIActionSimulator sim;
  for (size_t i = 0; i < arrRows.size(); ++i) {
    const long nRow = arrRows[i];
    if (nRow < 0 || nRow >= pList->GetItemCount()) return false;
    pList->EnsureVisible(nRow);
    Settle(30);
    wxRect rc;
    // Without an icon the click goes on the label, 3 pixels from its left edge (the width is cut
    // to 6), so it lands near the start of the text even in a wide column.
    if (!pList->GetItemRect(nRow, rc, wxLIST_RECT_ICON) || rc.width <= 0) {
      if (!pList->GetItemRect(nRow, rc, wxLIST_RECT_LABEL)) return false;
      rc.width = 6;
    }
    const wxPoint pt = pList->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
    // The first click is plain and drops any older selection; the later ones add to it with Ctrl.
    // Ctrl+click toggles, so a row given twice cannot pass the final count.
    if (i > 0) sim.KeyDown(WXK_CONTROL);
    sim.MouseMove(pt);
    sim.MouseClick();
    if (i > 0) sim.KeyUp(WXK_CONTROL);
    const bool bSelected = WaitUntil([&] { return pList->GetItemState(nRow, wxLIST_STATE_SELECTED) != 0; }, 5000);
    if (!bSelected) return false;
  }
  return WaitUntil([&] {
    if (pList->GetSelectedItemCount() != static_cast<int>(arrRows.size())) return false;
    for (long nRow : arrRows)
      if (pList->GetItemState(nRow, wxLIST_STATE_SELECTED) == 0) return false;
    return true;
  }, 5000);
}

bool ClickTreeNode(wxTreeCtrl* pTree, const wxTreeItemId& id) {
  if (!pTree || !id.IsOk()) return false;
  pTree->EnsureVisible(id);
  Settle(50);
  wxRect rc;
  // true asks for the rectangle of the label alone, so the click misses the expand button. The
  // result tells only that the click was sent, not that the node is selected.
  if (!pTree->GetBoundingRect(id, rc, true)) return false;
  ClickAt(pTree->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2)));
  return true;
}

void PressKey(int nKey, int nModifiers) { wxUIActionSimulator().Char(nKey, nModifiers); }

void TypeText(const std::string& strText) { wxUIActionSimulator().Text(strText.c_str()); }

wxDialog* TopModal() {
  wxDialog* pTop = nullptr;
  for (wxWindow* pWin : wxTopLevelWindows) {
    // The list is in order of creation, so the last modal dialog found is taken as the innermost
    // one.
    auto* pDlg = dynamic_cast<wxDialog*>(pWin);
    if (pDlg && pDlg->IsModal() && !pDlg->IsBeingDeleted()) pTop = pDlg;
  }
  return pTop;
}

wxWindow* FindByLabel(wxWindow* pParent, const wxString& strLabel) {
  if (!pParent) return nullptr;
  for (wxWindow* pChild : pParent->GetChildren()) {
    if (pChild->GetLabel() == strLabel) return pChild;
    if (wxWindow* pFound = FindByLabel(pChild, strLabel)) return pFound;
  }
  return nullptr;
}

CUser& CUser::Do(const std::string& strWhat, std::function<void()> fn) {
  m_steps.push_back({strWhat, [fn] { fn(); return true; }, 0});
  return *this;
}

CUser& CUser::Pause(int nMs) {
  // The end can be known only when Play gets here, so one step sets it and the next waits for it.
  // That step's limit is taken after the end is set and is looked at only after the condition, so
  // the pause itself does not fail.
  auto tEnd = std::make_shared<Clock::time_point>();
  Do("pause", [tEnd, nMs] { *tEnd = Clock::now() + std::chrono::milliseconds(nMs); });
  return WaitFor("pause ends", [tEnd] { return Clock::now() >= *tEnd; }, nMs);
}

CUser& CUser::WaitFor(const std::string& strWhat, std::function<bool()> fn, int nMs) {
  m_steps.push_back({strWhat, std::move(fn), nMs});
  return *this;
}

bool CUser::Play(const std::function<void()>& fnShow) {
  constexpr int kGraceMs = 5000;
  size_t nStep = 0;
  bool bFailed = false, bBusy = false;
  auto deadline = [&](size_t n) {
    // WaitFor with 200 ms gets 1000, with 8000 it keeps 8000. Past the last step the 5 s grace is
    // the time the dialog has to close.
    return Clock::now() + std::chrono::milliseconds(n < m_steps.size() ? std::max(m_steps[n].nMs, 1000) : kGraceMs);
  };
  Clock::time_point tStepEnd = deadline(0);
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (bBusy) return;  // a step that runs a loop of its own is still running
    if (bFailed) {
      // Given up: whatever is still modal is ended, innermost first.
      if (wxDialog* pDlg = TopModal()) pDlg->EndModal(kAbandoned);
      return;
    }
    if (nStep >= m_steps.size()) {
      if (Clock::now() >= tStepEnd && TopModal()) {
        ADD_FAILURE() << "the dialog stayed open after the last step";
        bFailed = true;
      }
      return;
    }
    bBusy = true;
    if (getenv("UITEST_TRACE")) std::fprintf(stderr, "step %zu %s\n", nStep, m_steps[nStep].strWhat.c_str());
    // At most one step runs in a tick, so the event loop gets its turn between two steps.
    const bool bDone = m_steps[nStep].fn();
    bBusy = false;
    if (bDone) {
      tStepEnd = deadline(++nStep);
    } else if (Clock::now() >= tStepEnd) {
      ADD_FAILURE() << "step did not come true: " << m_steps[nStep].strWhat;
      bFailed = true;
    }
  });
  timer.Start(20);
  // Blocks in the dialog's modal loop, and the timer plays the steps from there. The lambda uses
  // this function's locals, so the timer stops as soon as the call returns.
  fnShow();
  timer.Stop();
  if (!bFailed && nStep < m_steps.size()) {
    ADD_FAILURE() << "the dialog ended before the step: " << m_steps[nStep].strWhat;
    bFailed = true;
  }
  return !bFailed;
}

// Bit position of a colour mask, to read any TrueColor depth.
int MaskShift(unsigned long nMask) {
  int n = 0;
  while (nMask && !(nMask & 1)) {
    nMask >>= 1;
    ++n;
  }
  return n;
}

// Read from the X server with XGetImage on the root window, which gives
// what is on the screen now, child windows included (copying from a screen
// DC may give stale pixels of windows that have gone; on GTK 3 wxScreenDC
// keeps returning its first picture).
wxImage ScreenPixels(const wxRect& rcScreen) {
  Display* pDisplay = XOpenDisplay(nullptr);
  if (!pDisplay) {
    ADD_FAILURE() << "no X display to read the screen from";
    return wxImage();
  }
  wxImage img;
  const Window root = DefaultRootWindow(pDisplay);
  XWindowAttributes attrs;
  XGetWindowAttributes(pDisplay, root, &attrs);
  // XGetImage fails for an area that leaves the screen. A window at x = -10 with width 100 gives a
  // picture 90 wide that starts at x = 0.
  const wxRect rc = rcScreen.Intersect(wxRect(0, 0, attrs.width, attrs.height));
  if (!rc.IsEmpty()) {
    if (XImage* pX = XGetImage(pDisplay, root, rc.x, rc.y, static_cast<unsigned>(rc.width),
                               static_cast<unsigned>(rc.height), AllPlanes, ZPixmap)) {
      const int nR = MaskShift(pX->red_mask), nG = MaskShift(pX->green_mask), nB = MaskShift(pX->blue_mask);
      img.Create(rc.width, rc.height, false);
      for (int y = 0; y < rc.height; ++y) {
        for (int x = 0; x < rc.width; ++x) {
          const unsigned long px = XGetPixel(pX, x, y);
          // With a green mask of 0xFF00, the pixel 0x336699 gives 0x6600 and, shifted by 8, 0x66.
          img.SetRGB(x, y, static_cast<unsigned char>((px & pX->red_mask) >> nR),
                     static_cast<unsigned char>((px & pX->green_mask) >> nG),
                     static_cast<unsigned char>((px & pX->blue_mask) >> nB));
        }
      }
      XDestroyImage(pX);
    }
  }
  XCloseDisplay(pDisplay);
  return img;
}

std::vector<unsigned long> WindowProperty(const wxTopLevelWindow* pWin, const std::string& strName) {
  std::vector<unsigned long> arrValue;
  Display* pDisplay = XOpenDisplay(nullptr);
  if (!pDisplay) {
    ADD_FAILURE() << "no X display to read " << strName << " from";
    return arrValue;
  }
  // Reads a property of format 32 (Xlib hands its items over as longs).
  auto read = [pDisplay](Window window, Atom property, std::vector<unsigned long>& arrOut) {
    Atom type = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nLeft = 0;
    unsigned char* pData = nullptr;
    if (XGetWindowProperty(pDisplay, window, property, 0, 1L << 24, False, AnyPropertyType, &type, &nFormat,
                           &nItems, &nLeft, &pData) == Success &&
        pData && nFormat == 32) {
      const auto* pItems = reinterpret_cast<const unsigned long*>(pData);
      arrOut.assign(pItems, pItems + nItems);
    }
    if (pData) XFree(pData);
  };
  const Atom pidAtom = XInternAtom(pDisplay, "_NET_WM_PID", False);
  const Atom property = XInternAtom(pDisplay, strName.c_str(), False);
  const std::string strTitle = pWin->GetTitle().utf8_string();
  Window root = 0, parent = 0;
  Window* pChildren = nullptr;
  unsigned int nChildren = 0;
  // Only direct children of the root are looked at, so the window must not sit inside a window
  // manager's frame.
  if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren)) {
    for (unsigned int i = 0; i < nChildren; ++i) {
      std::vector<unsigned long> arrPid;
      read(pChildren[i], pidAtom, arrPid);
      // Other programs can have a window with the same title, so the process id must match too;
      // the first window with both is taken.
      if (arrPid.size() != 1 || arrPid[0] != static_cast<unsigned long>(getpid())) continue;
      char* pszName = nullptr;
      const bool bTitle = XFetchName(pDisplay, pChildren[i], &pszName) && pszName && strTitle == pszName;
      if (pszName) XFree(pszName);
      if (!bTitle) continue;
      read(pChildren[i], property, arrValue);
      break;
    }
    if (pChildren) XFree(pChildren);
  }
  XCloseDisplay(pDisplay);
  return arrValue;
}

namespace {

// Saves img as build/screenshots/<strName>.png after checking that it shows
// something (not one flat colour).
std::string SaveShot(const wxImage& img, const std::string& strName) {
  // Every second pixel of every second row is looked at, and the scan stops after the row that
  // reaches ten colours; five are enough to pass.
  std::set<uint32_t> colours;
  for (int y = 0; y < img.GetHeight() && colours.size() < 10; y += 2)
    for (int x = 0; x < img.GetWidth(); x += 2)
      colours.insert((uint32_t(img.GetRed(x, y)) << 16) | (uint32_t(img.GetGreen(x, y)) << 8) | img.GetBlue(x, y));
  EXPECT_GE(colours.size(), 5u) << strName << ": the screenshot shows one flat colour";
  const std::filesystem::path dir = std::filesystem::path(BRISENDAL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / (strName + ".png")).string();
  EXPECT_TRUE(img.SaveFile(strPath, wxBITMAP_TYPE_PNG)) << strPath;
  std::printf("screenshot: %s\n", strPath.c_str());
  return strPath;
}

}  // namespace

std::string Screenshot(wxWindow* pWin, const std::string& strName, bool bSettle) {
  if (!pWin) return {};
  // Without bSettle no event loop runs, so the shot shows the window as it is at this moment.
  if (bSettle) {
    if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWin))) pTop->Raise();
    pWin->Refresh();
    pWin->Update();
    Settle(200);
  }
  return SaveShot(ScreenPixels(pWin->GetScreenRect()), strName);
}

std::string ScreenshotScreen(const std::string& strName) {
  // ScreenPixels cuts this to the size of the root window, so a screen up to 4096 by 4096 is taken
  // whole.
  return SaveShot(ScreenPixels(wxRect(0, 0, 4096, 4096)), strName);
}

}  // namespace uitest
