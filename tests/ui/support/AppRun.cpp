// CAppRun and the profile helpers: see AppRun.h.
#include "tests/ui/support/AppRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/ShellTest.h"

namespace shelltest {

// Reset comes before Close so that a transfer left running raises no question, and Close(true)
// does not let the frame refuse. ExitInstance is then still run if the test had not reached it.
CAppRun::~CAppRun() {
  if (m_pFrame) {
    // A test that failed half-way: close without questions.
    TheAppState().m_busy.Reset();
    m_pFrame->Close(true);
  }
  if (m_pApp && !m_bExited) WaitClosedAndExit(5000);
}

bool CAppRun::Start(const std::vector<std::string>& arrArgs, std::function<void(wxDialog*)> fnModal) {
  m_pApp = std::make_unique<CFTPApp>();
  m_bExited = false;
  // The watch lives only as long as this call, so dialogs that appear after Start has returned
  // need a watch or script of the test's own.
  CModalWatch watch([fnModal](wxDialog* pDialog) {
    if (fnModal) {
      fnModal(pDialog);
      return;
    }
    ADD_FAILURE() << "unexpected dialog during start-up: " << pDialog->GetTitle();
    pDialog->EndModal(wxID_CANCEL);
  });
  const bool bStarted = m_pApp->InitInstance(arrArgs);
  // A weak reference: it turns null when the frame is destroyed, which is how WaitClosedAndExit
  // learns that the window is gone.
  m_pFrame = m_pApp->m_pMainFrame;
  if (bStarted && m_pFrame) WaitUntil([&] { return m_pFrame->IsShownOnScreen(); }, 5000);
  return bStarted;
}

bool CAppRun::WaitClosedAndExit(int nMs) {
  const bool bClosed = WaitUntil([&] { return !m_pFrame; }, nMs);
  if (!bClosed) return false;
  // The flag lets ExitInstance run once per start, even when the destructor follows a test that
  // has already shut down.
  if (m_pApp && !m_bExited) {
    m_pApp->ExitInstance();
    m_bExited = true;
  }
  return true;
}

bool CAppRun::CloseAndExit() {
  if (!m_pFrame) return false;
  // Without force the frame may refuse to close; the wait then runs out and the result is false.
  m_pFrame->Close();
  return WaitClosedAndExit();
}

CMainFrame* StartOnDefaultProfile(CAppRun& run, const std::string& strProfile) {
  WriteProfile(strProfile);
  if (!run.Start(strProfile)) {
    ADD_FAILURE() << "the program did not start on " << strProfile;
    return nullptr;
  }
  CMainFrame* pFrame = run.Frame();
  if (!pFrame) {
    ADD_FAILURE() << "the program made no main frame";
    return nullptr;
  }
  if (!FocusWindow(pFrame->GetFolderView()->GetTree())) {
    ADD_FAILURE() << "the folder tree did not get the keyboard";
    return nullptr;
  }
  return pFrame;
}

void WriteProfile(const std::string& strPath, const std::function<void(CFTPProfile&)>& fnEdit) {
  CFTPProfile profile(strPath);
  profile.SetDefaults();
  if (fnEdit) fnEdit(profile);
  // A failed save ends only this function, not the calling test, which goes on with the failure
  // recorded.
  ASSERT_EQ(profile.Save(), CFTPProfile::SAVE_DONE) << strPath;
}

std::string ReadFile(const std::string& strPath) {
  // Binary mode keeps each byte as it is, so that profiles can be compared and cut exactly.
  std::ifstream in(strPath, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

void WriteFile(const std::string& strPath, const std::string& strBytes) {
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

}  // namespace shelltest
