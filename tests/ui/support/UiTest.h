// Helpers of the GoogleTest window tests (run under Xvfb, without a window
// manager): running the event loop until something holds, real mouse and
// keyboard input through wxUIActionSimulator, focusing a window before keys
// are sent to it, playing the user of a modal dialog step by step,
// screenshots of the real screen under build/screenshots/, and the folders
// of one run of a test program.
#pragma once
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

// The folder of this run of a test program, below build/uitest-tmp/ and
// named after the program and the tests it runs (its --gtest_filter):
// ctest runs each test case as a process of its own, side by side with the
// others, and each keeps its drive C:, temporary folders, $HOME and XDG
// folders there. MakeRunFolder (called by the main before anything reads
// them) empties it and points the environment at it.
std::string RunFolder();
void MakeRunFolder(const char* pszProgram);

// Runs window events until fnDone holds (true) or nMs pass (false).
bool WaitUntil(const std::function<bool()>& fnDone, int nMs = 10000);
// Runs window events for nMs.
void Settle(int nMs);

// Runs steps one after the other, each polled every 10 ms until it returns
// true, while the window system runs; true when all were done within nMs.
// Steps run from a timer, so they go on inside the modal loops that earlier
// steps open (a popup menu, a file dialog): a user's whole sequence of
// input is one script. A step must not wait itself; Pause makes one that
// waits.
bool RunScript(const std::vector<std::function<bool()>>& steps, int nMs = 20000);
std::function<bool()> Pause(int nMs);

// Raises pWin and gives it the keyboard (there is no window manager to do
// it); true once a window inside it has the focus. StartFocus only asks.
bool FocusWindow(wxTopLevelWindow* pWin);
// Shows and raises pWin, parks the pointer over pFocus and gives it the
// focus; true once it has it.
bool FocusWindow(wxTopLevelWindow* pWin, wxWindow* pFocus);
void StartFocus(wxTopLevelWindow* pWin);
bool HasFocus(const wxTopLevelWindow* pWin);
// True when pWin is pInside or inside it.
bool IsInside(const wxWindow* pWin, const wxWindow* pInside);

// Real input at the screen position of a control. These only send the
// input; the event loop that runs next delivers it. (Inside a modal
// dialog's steps no loop of our own may run: a dialog that ends while a
// nested loop runs would leave its own loop running.)
void Click(wxWindow* pControl);
void ClickAt(const wxPoint& ptScreen);
void PressKey(int nKey, int nModifiers = wxMOD_NONE);
void TypeText(const std::string& strText);

// Chooses rows of a list with the mouse, as a user does: a click on the
// first row, Ctrl and a click on each further one, each row scrolled into
// view first. The click lands on the row's icon, because a click on the
// label of the row that has the focus begins a rename in place. Runs the
// event loop; true once the list's selection is exactly these rows.
bool ClickListRows(wxListCtrl* pList, const std::vector<long>& arrRows);

// A left click on the middle of a tree node's label, the node scrolled
// into view first; false when the node has no place on the screen. Sends
// the click only (see Click).
bool ClickTreeNode(wxTreeCtrl* pTree, const wxTreeItemId& id);

// The modal dialog shown last, or null; of class T when given.
wxDialog* TopModal();
template <class T>
T* TopModalOf() {
  return dynamic_cast<T*>(TopModal());
}
// The first child of pParent (at any depth) that is a T with this label
// (mnemonic "&" included); null when there is none.
wxWindow* FindByLabel(wxWindow* pParent, const wxString& strLabel);

// The user of a modal dialog, step by step: each step is called from a
// timer while the dialog runs, until it returns true; then the next one.
// A step that does not come true within its time fails the test and every
// modal dialog is ended with kAbandoned, so a test never hangs.
// UITEST_TRACE=1 in the environment prints each step as it runs.
class CUser {
 public:
  static constexpr int kAbandoned = -77;
  // A step that is done once it has run.
  CUser& Do(const std::string& strWhat, std::function<void()> fn);
  // A step that waits for a condition.
  CUser& WaitFor(const std::string& strWhat, std::function<bool()> fn, int nMs = 5000);
  // Waits until a modal dialog of class T is shown, then focuses it.
  template <class T>
  CUser& WaitForModal(const std::string& strWhat) {
    WaitFor(strWhat + " is shown", [] {
      T* p = TopModalOf<T>();
      return p && p->IsShown();
    });
    Do(strWhat + " is raised", [] { StartFocus(TopModal()); });
    return WaitFor(strWhat + " has the keyboard", [] { return HasFocus(TopModal()); });
  }
  // Lets the window system run for nMs (paints, focus) before the next step.
  CUser& Pause(int nMs);
  // Runs fnShow (which shows a modal dialog and returns when it ends)
  // while the steps play; true when every step came true.
  bool Play(const std::function<void()>& fnShow);

 private:
  struct CStep {
    std::string strWhat;
    std::function<bool()> fn;
    int nMs;
  };
  std::vector<CStep> m_steps;
};

// Saves the screen pixels of pWin as build/screenshots/<strName>.png and
// checks that they show something (not one flat colour). Returns the path.
// bSettle: first let the window paint (never inside a modal's steps: use
// a Pause step before instead).
std::string Screenshot(wxWindow* pWin, const std::string& strName, bool bSettle = true);

// The whole screen as build/screenshots/<strName>.png (native dialogs do
// not know their own place); returns the path.
std::string ScreenshotScreen(const std::string& strName);

// Pixels of the screen (the real framebuffer) in rcScreen.
wxImage ScreenPixels(const wxRect& rcScreen);

// The X property strName (of format 32, such as _NET_WM_ICON) of pWin's
// window as a window manager reads it from the X server: the top-level X
// window of this process with pWin's title. Empty when it is not set.
std::vector<unsigned long> WindowProperty(const wxTopLevelWindow* pWin, const std::string& strName);

}  // namespace uitest
