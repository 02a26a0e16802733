// The application object: starts the program in its fixed order, owns what
// lives for the whole run (the profile, the manager thread and the
// secretary, the image lists and brushes), and shuts everything down in
// order after the main window has closed, saving the profile.
//
// The windows' shared state (operation code, closing flag, window handles)
// lives in TheAppState(), which is also the events object the manager is
// made with; this object holds the engine's configuration and the window
// side, and gives the panes what they take from it (IFTPAppServices, the
// window state among it: the panes reach it only that way). The
// program's wxApp (app/ui/FTPApp.cpp) makes one and calls InitInstance from
// OnInit and ExitInstance from OnExit; window tests make their own, one run
// after the other.
#pragma once
#include <wx/brush.h>
#include <wx/imaglist.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/FTPEngineConfig.h"
#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "app/ui/shared/FTPAppServices.h"

class CMainFrame;
class CFTPFolderView;
class CFTPFolderContentView;
class CFTPLogView;
class CFTPManager;
class CFTPProfile;
class CFTPSecretary;

// The command line: at most one argument, the profile path, and --no-splash.
struct CFTPCommandLine {
  std::string m_strProfilePath;  // empty: the default profile
  bool m_bShowSplash = true;
  // Parses the arguments after the program's name. The first argument that
  // is not a switch names the profile; further ones are ignored, as are
  // switches that are not known.
  static CFTPCommandLine Parse(const std::vector<std::string>& arrArgs);
};

class CFTPApp : public CFTPConstants, public IFTPAppServices {
 public:
  // The texts of start-up failures.
  // "Cannot find the following profile!\n%s" with the path.
  static constexpr const char* kMissingProfile = "Cannot find the following profile!\n";
  static constexpr const char* kLoadFailed = "Failed to load profile!";

  CFTPApp();
  ~CFTPApp();
  CFTPApp(const CFTPApp&) = delete;
  CFTPApp& operator=(const CFTPApp&) = delete;

  // Start-up, steps 1 to 20. False ends the program without a main window
  // (everything made so far is undone).
  bool InitInstance(const std::vector<std::string>& arrArgs);
  // Shutdown, after the main window has closed: the manager is shut down and
  // waited for, the secretary deleted, the profile saved (again while the
  // user chooses Retry) and deleted, the files opened for viewing deleted.
  int ExitInstance();

  // The application's commands.
  void OnAppAbout();
  void OnWebPage();

  // IFTPAppServices: what the panes take from the application.
  CFTPAppState& GetState() override;
  CFTPManager* GetManager() override { return m_pManager; }
  const CFTPSettings* GetSettings() override { return m_engineConfig.GetSettings(); }
  wxImageList* GetDragImages(int nSize) override;
  void SetPendingView(const std::string& strTarget, CFTPSiteHandle hSite) override;
  void ClearPendingView() override;
  bool TakePendingView(std::string& strTarget, CFTPSiteHandle& hSite) override;

  // Pane activation that the panes record (0 tree, 1 content, 2 log).
  int m_nLastActivePane = 0;

  bool m_bProfileLoaded = false;
  std::unique_ptr<CFTPProfile> m_pProfile;
  // The settings, connection settings, trust store and opened downloads
  // the engine reads and writes, for the whole run.
  CFTPEngineConfig m_engineConfig;
  CFTPManager* m_pManager = nullptr;  // owned: Shutdown deletes it
  std::unique_ptr<CFTPSecretary> m_pSecretary;
  std::unique_ptr<wxBrush> m_pHighlightBrush, m_pWindowBrush;
  std::unique_ptr<wxImageList> m_imlLarge, m_imlSmall, m_imlLargeDrag, m_imlSmallDrag;

  // Windows (owned by wx); each clears its field when it is destroyed.
  CMainFrame* m_pMainFrame = nullptr;
  CFTPFolderView* m_pFolderView = nullptr;
  CFTPFolderContentView* m_pContentView = nullptr;
  CFTPLogView* m_pLogView = nullptr;

  // A link target to open when the current request finishes, and its site.
  std::string m_strPendingView;
  CFTPSiteHandle m_hPendingViewSite;

  // The address that the Web Page command opens.
  std::string m_strWebPage;

 private:
  bool CreateImageLists();
  void RestoreLayout();
  bool StartManager();
  void Undo();  // a failed start: what was made goes again
};

// The one application object of the process (null when none exists).
CFTPApp* TheApp();
