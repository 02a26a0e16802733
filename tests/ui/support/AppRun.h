// One run of the real program inside a window test: the application object
// started on a profile (InitInstance), the main frame it made, and the close
// and shutdown (ExitInstance) that end the run.
#pragma once
#include <wx/dialog.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPMainFrame.h"

class CFTPProfile;

namespace shelltest {

class CAppRun {
 public:
  ~CAppRun();

  // Starts the program with these arguments (a profile path, --no-splash
  // ...). fnModal answers a modal dialog that start-up shows (for example
  // the About box of a new profile); without one such a dialog fails the
  // test and is closed.
  bool Start(const std::vector<std::string>& arrArgs, std::function<void(wxDialog*)> fnModal = {});
  // The usual start: the profile, no splash.
  bool Start(const std::string& strProfile) { return Start({strProfile, "--no-splash"}); }

  CMainFrame* Frame() const { return m_pFrame.get(); }
  CFTPApp& App() { return *m_pApp; }
  bool HasFrame() const { return m_pFrame.get() != nullptr; }

  // Waits until the main window is gone, then shuts down (ExitInstance).
  bool WaitClosedAndExit(int nMs = 10000);
  // Asks the main window to close (as Alt+F4 or File > Close do), then as
  // WaitClosedAndExit. False when it stayed open.
  bool CloseAndExit();

 private:
  std::unique_ptr<CFTPApp> m_pApp;
  wxWeakRef<CMainFrame> m_pFrame;
  bool m_bExited = false;
};

// The usual start of a window test: a profile of the defaults written at
// strProfile, the program started on it, and the keyboard given to the
// folder tree. The main frame, or null (the failure added) when the program
// did not start or the tree did not get the keyboard.
CMainFrame* StartOnDefaultProfile(CAppRun& run, const std::string& strProfile);

// Writes a profile file: the defaults, changed by fnEdit.
void WriteProfile(const std::string& strPath, const std::function<void(CFTPProfile&)>& fnEdit = {});
// Reads a whole file (empty when missing).
std::string ReadFile(const std::string& strPath);
void WriteFile(const std::string& strPath, const std::string& strBytes);

}  // namespace shelltest
