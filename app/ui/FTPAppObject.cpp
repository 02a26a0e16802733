// CFTPApp: see FTPAppObject.h.
#include "app/ui/FTPAppObject.h"

#include <signal.h>
#include <unistd.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <sys/stat.h>

#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "app/FTPUserGuide.h"
#include "app/ui/FTPAboutDlg.h"
#include "app/ui/FTPMainFrame.h"
#include "app/ui/FTPSplashWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "platform/File.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPTrustStore.h"

#ifndef BRISENDAL_WEB_PAGE
#define BRISENDAL_WEB_PAGE ""
#endif
#ifndef BRISENDAL_BUILD_GUIDE
#define BRISENDAL_BUILD_GUIDE ""
#endif

namespace {

CFTPApp* g_pApp = nullptr;

bool FileExists(const std::string& strPath) {
  struct stat st {};
  return ::stat(strPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

CFTPApp* TheApp() { return g_pApp; }

CFTPCommandLine CFTPCommandLine::Parse(const std::vector<std::string>& arrArgs) {
  CFTPCommandLine line;
  bool bHavePath = false;
  bool bOptionsEnded = false;
  for (const std::string& strArg : arrArgs) {
    if (!bOptionsEnded && strArg == "--") {
      bOptionsEnded = true;
    } else if (!bOptionsEnded && strArg == "--no-splash") {
      line.m_bShowSplash = false;
    } else if (!bOptionsEnded && strArg.size() > 1 && strArg[0] == '-') {
      // Another switch: no effect.
    } else if (!bHavePath) {
      line.m_strProfilePath = strArg;
      bHavePath = true;
    }
  }
  return line;
}

CFTPApp::CFTPApp() : m_strWebPage(BRISENDAL_WEB_PAGE) {
  g_pApp = this;
  // A new run: nothing is closing, start-up is the operation in progress.
  CFTPAppState& state = TheAppState();
  state.m_bExiting = false;
  state.m_bStopPressed = false;
  state.m_busy.Reset();
  state.m_busy.SetProgramState(OP_STARTUP);
  plat::Ui().SetClosing(false);
}

CFTPApp::~CFTPApp() {
  if (m_pManager || m_pProfile) ExitInstance();
  if (g_pApp == this) g_pApp = nullptr;
}

bool CFTPApp::InitInstance(const std::vector<std::string>& arrArgs) {
  CFTPAppState& state = TheAppState();
  state.m_busy.SetProgramState(OP_STARTUP);

  // 1. The user's locale for the C runtime.
  std::setlocale(LC_ALL, "");
  // 2. Sockets need no start-up here; a peer that closes while we write
  // must not end the program.
  ::signal(SIGPIPE, SIG_IGN);

  // The program's two clipboards start empty.
  TheEditClipboard().Clear();
  TheDragClipboard().Clear();

  // 3. The command line.
  const CFTPCommandLine line = CFTPCommandLine::Parse(arrArgs);
  if (!line.m_strProfilePath.empty() && !FileExists(line.m_strProfilePath)) {
    plat::MessageBox(kMissingProfile + line.m_strProfilePath, plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }

  // 4, 5. The profile.
  m_pProfile = std::make_unique<CFTPProfile>(line.m_strProfilePath);
  if (!m_pProfile->Load()) {
    plat::MessageBox(kLoadFailed, plat::MB_OK | plat::MB_ICONWARNING);
    Undo();
    return false;
  }
  m_bProfileLoaded = true;
  // A file that could not be read starts the default profile; its bytes
  // are kept at once, and the user learns why and where before anything
  // else.
  m_pProfile->KeepUnreadFile();
  if (const std::string strUnread = m_pProfile->UnreadFileMessage(); !strUnread.empty())
    plat::MessageBox(strUnread, plat::MB_OK | plat::MB_ICONWARNING);
  m_engineConfig.SetSettings(m_pProfile.get());
  // Certificates the user chose to trust always are kept beside the profile.
  std::string strProfilePath;
  if (m_pProfile->GetProfilePath(strProfilePath)) {
    m_engineConfig.SetTrustStorePath(CFTPTrustStore::PathBeside(strProfilePath));
    // So are the connection settings that the profile has no field for; a
    // file that cannot be read leaves the defaults (and is not overwritten
    // until the user changes them).
    const std::string strIniPath = CFTPConnectionSettings::PathBeside(strProfilePath);
    CFTPConnectionSettings connection;
    std::string strIniError;
    connection.Load(strIniPath, strIniError);
    m_engineConfig.SetConnectionSettings(connection);
    m_engineConfig.SetConnectionSettingsPath(strIniPath);
  }

  // 6. The splash follows the command line.
  CSplashWnd::EnableSplashScreen(line.m_bShowSplash);

  // 7, 8. Images and brushes.
  if (!CreateImageLists()) {
    Undo();
    return false;
  }
  m_pHighlightBrush = std::make_unique<wxBrush>(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  m_pWindowBrush = std::make_unique<wxBrush>(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));

  // 10, 11. The main frame with its panes (the splash appears meanwhile).
  auto* pFrame = new CMainFrame(*this);
  if (!pFrame->Create()) {
    pFrame->Destroy();
    CSplashWnd::HideSplashScreen();
    Undo();
    return false;
  }
  m_pMainFrame = pFrame;

  // 12. The layout recorded at the last close; then the window appears.
  RestoreLayout();
  m_pMainFrame->Show();

  // 13. The title.
  m_pMainFrame->SetTitle(CFTPProfile::kAppTitle);

  // 14, 15. The manager thread with the secretary.
  if (!StartManager()) {
    CSplashWnd::HideSplashScreen();
    m_pMainFrame->Destroy();
    m_pMainFrame = nullptr;
    Undo();
    return false;
  }

  // 16. Start-up is over.
  state.m_busy.EndProgramState(OP_STARTUP);
  // 17.
  CSplashWnd::HideSplashScreen();
  // 18. Selecting the tree's node fills the content pane.
  if (m_pFolderView) m_pFolderView->SelectCurrentOrFirst();
  m_pMainFrame->ActivatePane(CMainFrame::PANE_FOLDER);
  // 19. A profile made with defaults in this run: the licence first.
  if (m_pProfile->m_bNewProfile) ShowAboutBox(m_pMainFrame, 1);
  return true;
}

bool CFTPApp::CreateImageLists() {
  m_imlLarge = res::ui::CreateItemImageList(32);
  m_imlSmall = res::ui::CreateItemImageList(16);
  m_imlLargeDrag = res::ui::CreateDragImageList(32);
  m_imlSmallDrag = res::ui::CreateDragImageList(16);
  return m_imlLarge && m_imlSmall && m_imlLargeDrag && m_imlSmallDrag;
}

void CFTPApp::RestoreLayout() {
  if (m_pMainFrame && m_pProfile && m_pProfile->m_layout.m_bLayoutValid) m_pMainFrame->ApplyLayout(m_pProfile->m_layout);
}

bool CFTPApp::StartManager() {
  auto pManager = std::make_unique<CFTPManager>(&CFTPRemoteManager::Create, TheAppState(), m_engineConfig);
  if (!pManager->CreateThread()) return false;
  m_pManager = pManager.release();
  m_pManager->SetThreadPriority(plat::ThreadPriority::BelowNormal);
  m_pSecretary = std::make_unique<CFTPSecretary>(TheAppState(), m_engineConfig);
  m_pManager->SetSecretary(m_pSecretary.get());
  m_pManager->SetBusyState(&TheAppState().m_busy);
  return true;
}

void CFTPApp::Undo() {
  m_engineConfig.SetSettings(nullptr);
  m_pProfile.reset();
  m_bProfileLoaded = false;
  m_imlLarge.reset();
  m_imlSmall.reset();
  m_imlLargeDrag.reset();
  m_imlSmallDrag.reset();
  m_pHighlightBrush.reset();
  m_pWindowBrush.reset();
}

int CFTPApp::ExitInstance() {
  CFTPAppState& state = TheAppState();
  // Whatever still waits for the window thread gives up from now on.
  state.m_bExiting = true;
  plat::Ui().SetClosing(true);

  // 1, 2. The manager ends every session and its own thread; only then do
  // the secretary and the profile go, so no thread uses them afterwards.
  if (m_pManager) {
    CFTPManager* pManager = m_pManager;
    m_pManager = nullptr;
    pManager->Shutdown();
  }
  m_pSecretary.reset();

  // 3. The profile, written only when it was loaded at start-up.
  if (m_pProfile) {
    if (m_bProfileLoaded) {
      while (m_pProfile->Save() == CFTPProfile::SAVE_RETRY) {
      }
    }
    m_engineConfig.SetSettings(nullptr);
    m_pProfile.reset();
    m_bProfileLoaded = false;
  }

  // 4. Brushes.
  m_pHighlightBrush.reset();
  m_pWindowBrush.reset();

  // 5. The files downloaded to be opened; failures do not matter.
  for (const std::string& strPath : m_engineConfig.TakeOpenedDownloads()) ::unlink(strPath.c_str());
  return 0;
}

void CFTPApp::OnAppAbout() { ShowAboutBox(m_pMainFrame, 0); }

CFTPAppState& CFTPApp::GetState() { return TheAppState(); }

wxImageList* CFTPApp::GetDragImages(int nSize) {
  return nSize == 32 ? m_imlLargeDrag.get() : m_imlSmallDrag.get();
}

void CFTPApp::SetPendingView(const std::string& strTarget, CFTPSiteHandle hSite) {
  m_strPendingView = strTarget;
  m_hPendingViewSite = hSite;
}

void CFTPApp::ClearPendingView() {
  m_strPendingView.clear();
  m_hPendingViewSite = CFTPSiteHandle();
}

bool CFTPApp::TakePendingView(std::string& strTarget, CFTPSiteHandle& hSite) {
  if (m_strPendingView.empty()) return false;
  strTarget = m_strPendingView;
  hSite = m_hPendingViewSite;
  ClearPendingView();
  return true;
}

void CFTPApp::OnWebPage() {
  wxBeginBusyCursor();
  // Without an address of the build, the user guide installed with the
  // program, or the build tree's copy for a program that is not installed.
  const std::string strPage =
      !m_strWebPage.empty() ? m_strWebPage : FindUserGuide(plat::GetProgramFolder(), BRISENDAL_BUILD_GUIDE);
  plat::Ui().ShellOpen(strPage);
  wxEndBusyCursor();
}
