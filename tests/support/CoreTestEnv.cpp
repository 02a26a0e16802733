/*
 * Connects the engine's events and configuration to recorder windows and models owned by the
 * fixture, and turns what was recorded into strings a test can compare. SetUp installs the
 * headless backend before it creates the windows, then passes on their handles. Queued work runs
 * when a test calls Pump, and a last time in TearDown.
 */
#include "tests/support/CoreTestEnv.h"

#include "actions/FTPAction.h"

std::string CRecordingFolderPane::Describe(CFTPAction* pAction) {
  if (!pAction) return "null";
  std::string strOut = std::to_string(pAction->m_nID);
  if (const CFTPFolderContent* pContent = pAction->GetFolderContent()) {
    for (const auto& pFile : pContent->GetFiles()) strOut += " " + pFile->GetName();
    for (const auto& pFolder : pContent->GetFolders()) strOut += " " + pFolder->GetName() + "/";
  }
  return strOut;
}

void CoreTest::SetUp() {
  m_ui = std::make_shared<plat::CHeadlessBackend>();
  plat::SetUiBackend(m_ui);
  m_mainFrame = std::make_unique<plat::CRecorderWindow>();
  m_folderPane = std::make_unique<plat::CRecorderWindow>();
  m_contentPane = std::make_unique<plat::CRecorderWindow>();
  m_logPane = std::make_unique<plat::CRecorderWindow>();
  m_statusWnd = std::make_unique<plat::CRecorderWindow>();
  // Like the real status bar window: a refresh request redraws the panes.
  m_statusWnd->m_onMessage = [this](const plat::CRecorderWindow::Entry& e) {
    if (e.message == CFTPConstants::WM_STATUS_REFRESH) m_statusBar.RefreshPanes();
  };
  m_events.m_hMainFrame = m_mainFrame->GetHandle();
  m_events.m_hFolderPane = m_folderPane->GetHandle();
  m_events.m_hContentPane = m_contentPane->GetHandle();
  m_events.m_hLogPane = m_logPane->GetHandle();
  m_statusBar.SetRefreshTarget(m_statusWnd->GetHandle(), &m_events.m_bExiting);
  m_events.m_pStatusBar = &m_statusBar;
  m_events.m_pFolderPane = &m_pane;
  m_config.SetSettings(&m_settings);
}

// Runs leftover queued work while the fixture's members still exist, since they are destroyed only
// after this.
void CoreTest::TearDown() { Pump(); }

// A matching entry with a missing or different payload still adds a placeholder, so the result's
// size equals the number of matching messages.
std::vector<std::string> CoreTest::Strings(plat::CRecorderWindow& wnd, plat::UINT nMsg) {
  std::vector<std::string> out;
  for (const auto& entry : wnd.Entries()) {
    if (entry.message != nMsg) continue;
    auto* pPayload = dynamic_cast<CStringPayload*>(entry.payload.get());
    out.push_back(pPayload ? pPayload->Get() : std::string("<no payload>"));
  }
  return out;
}
