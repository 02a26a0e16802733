// Helpers of the tests that run the whole program (tests/ui/shell), on top
// of the common ones of UiTest.h: keys pressed in the main frame and given
// time to act (their commands may open modal dialogs), a mouse drag, and a
// script that plays the user of the modal dialogs that appear one after
// the other. Also the folders a test writes in.
#pragma once
#include <wx/wx.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/support/UiTest.h"

namespace shelltest {

using uitest::Screenshot;
using uitest::Settle;
using uitest::WaitUntil;

// Gives pWindow's top-level window the keyboard and pWindow the focus in it.
bool FocusWindow(wxWindow* pWindow);

// Presses a key with modifiers (wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT)
// through the X server's input (XTest), as a user would, and returns once
// the program's windows have handled it (its release has reached them; a
// key that a native menu takes is waited for at most 1.5 s), and a moment
// more for what its handler posted.
void Press(int nKeyCode, int nModifiers = wxMOD_NONE);
// The same without waiting: for the key that ends a modal dialog inside a
// CModalScript step (wx ends a modal loop only from that loop itself, not
// from a loop nested in it).
inline void Send(int nKeyCode, int nModifiers = wxMOD_NONE) { uitest::PressKey(nKeyCode, nModifiers); }
// Opens a menu of pFrame's menu bar with Alt and its mnemonic key, and
// waits until the menu is on the screen (so the next key reaches it);
// false when it did not open within 3 s.
bool OpenMenu(wxFrame* pFrame, int nKeyCode);
// Types text and returns once the program's windows have handled every
// key of it (bounded like Press).
void TypeText(const std::string& strText);

// Drags with the left mouse button from one screen point to another.
void Drag(const wxPoint& ptFrom, const wxPoint& ptTo);

// The modal dialog on the screen now (the innermost), or null.
wxDialog* FindModalDialog();

// Schedules fn to run once a modal dialog appears (checked every 20 ms for
// at most nMs); fn gets the dialog. The watch stops when it is destroyed.
// Used around a call that shows a modal dialog.
class CModalWatch {
 public:
  CModalWatch(std::function<void(wxDialog*)> fn, int nMs = 10000);
  ~CModalWatch();
  bool Fired() const;

 private:
  struct CState;
  std::shared_ptr<CState> m_pState;
};

// Answers the modal dialogs that appear one after the other: the first
// handler gets the first dialog, the next one the next dialog, and so on.
// A step may wait (FocusWindow, TypeText, Screenshot) before the dialog is
// answered, but ends it with Send or EndModal, never with Press. A dialog
// left open 5 s after its step fails the test and is closed.
class CModalScript {
 public:
  explicit CModalScript(std::vector<std::function<void(wxDialog*)>> arrSteps, int nMs = 15000);
  ~CModalScript();
  // How many dialogs were answered.
  size_t Answered() const;

 private:
  struct CState;
  std::shared_ptr<CState> m_pState;
};

// The text of a message box, or the question of one of the program's own
// dialogs (its first static text).
std::string MessageOf(wxDialog* pDialog);

// Drive C: of the tests (BRISENDAL_DRIVES, set by the main), in the run's
// folder.
std::string DriveC();

// A fresh empty folder in the run's folder (uitest::RunFolder) for one test.
std::string TempFolder(const std::string& strName);

}  // namespace shelltest
