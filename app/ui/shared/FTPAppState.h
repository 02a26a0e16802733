// The windows' state of the process: where every window registers itself
// (its handle, and the folder pane and status bar models), the closing and
// refresh flags, and what the program is busy with. It is also the
// windowed program's engine events: the application object hands it to the
// manager, and the panes hand it to the local operations they start, so
// that every notification of the engine reaches the windows registered
// here (see CFTPPostedEvents).
#pragma once
#include "app/FTPPostedEvents.h"
#include "app/shared/FTPBusyState.h"

class CFTPAppState : public CFTPPostedEvents {
 public:
  // What the program is busy with: the open requests with their
  // operations (the manager enters them), start-up and in-place editing.
  CFTPBusyState m_busy;

  // The status bar window (0 = none); its model posts its own redraw
  // requests to it.
  plat::HWND m_hStatusBar = 0;
};

// The one window state of the process.
CFTPAppState& TheAppState();
