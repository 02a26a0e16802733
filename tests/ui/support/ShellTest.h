// Helpers of the main window's tests (tests/ui/shell), beside the common
// ones of UiTest.h: the shell's tests press keys in the main frame whose
// commands open modal dialogs, so their event loops end by ScheduleExit,
// which is safe when a modal loop runs inside them.
//
// Helpers run the event loop while a test waits, give a window the X input
// focus (there is no window manager under Xvfb, so nothing else does), play
// the user on modal dialogs, and save screenshots of the real screen.
#pragma once
#include <wx/wx.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// Runs the window system until fnDone holds or nMs pass; true when it held.
bool RunUntil(const std::function<bool()>& fnDone, int nMs = 5000);
// Runs the window system for nMs.
void Settle(int nMs);

// Gives pWindow's top-level window the input focus (and pWindow the focus
// inside it) and waits until the toolkit reports it active.
bool FocusWindow(wxWindow* pWindow);

// Presses a key with modifiers (wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT)
// through the X server's input (XTest), as a user would, and lets the
// window system handle it.
void PressKey(int nKeyCode, int nModifiers = wxMOD_NONE);
// The same without waiting: for the key that ends a modal dialog inside a
// CModalScript step (wx ends a modal loop only from that loop itself, not
// from a loop nested in it).
void SendKey(int nKeyCode, int nModifiers = wxMOD_NONE);

// Drags with the left mouse button from one screen point to another.
void Drag(const wxPoint& ptFrom, const wxPoint& ptTo);

// The modal dialog on the screen now (the innermost), or null.
wxDialog* FindModalDialog();

// Schedules fn to run once a modal dialog appears (checked every 20 ms for
// at most nMs); fn gets the dialog. Returns a handle that stops the watch
// when destroyed. Used around a call that shows a modal dialog.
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
// answered, but ends it with SendKey or EndModal, never with PressKey. A
// dialog left open 5 s after its step fails the test and is closed.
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

// Types text into the window with the focus, as the keyboard would.
void TypeText(const std::string& strText);

// The text of a message box, or the question of one of the program's own
// dialogs (its first static text).
std::string MessageOf(wxDialog* pDialog);

// The pixels of pWindow's screen rectangle as the X server shows them,
// saved under build/screenshots/<strName>.png; returns the file's path, or
// empty when it could not be written. Fails the test when the picture is
// one flat colour (nothing drawn).
std::string Screenshot(wxWindow* pWindow, const std::string& strName);

// Drive C: of the tests (BRISENDAL_DRIVES, set by the main).
std::string DriveC();

// A fresh empty folder under build/uitest-tmp/ for one test.
std::string TempFolder(const std::string& strName);

}  // namespace shelltest
