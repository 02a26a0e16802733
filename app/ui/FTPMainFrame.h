// The main frame: the program's single top-level window, with the menu, the
// toolbar, the status bar and three panes in two splitters (the folder tree
// top left, the folder content top right, the activity log across the
// bottom). It carries out the commands that belong to no pane, routes the
// selection's commands to the active pane, decides which commands are
// enabled, translates the keys, asks before exiting while work runs, and
// records its layout into the profile when it closes. The panes reach it
// through IFTPFrameServices.
#pragma once
#include <wx/frame.h>
#include <wx/toolbar.h>

#include <memory>

#include "app/shared/FTPConstants.h"
#include "app/ui/shared/FTPFrameServices.h"
#include "app/ui/shared/FTPWindowCall.h"

class CFTPApp;
class CFTPFolderView;
class CFTPFolderContentView;
class CFTPLogView;
class CFTPOverwriteQuestion;
class CFTPProfileX;
class CFTPSplitter;
class CFTPStatusBarWnd;
class CFTPPane;
struct CFTPDockState;

class CMainFrame : public wxFrame, public CFTPConstants, public IFTPFrameServices {
 public:
  enum EPane { PANE_FOLDER = 0, PANE_CONTENT = 1, PANE_LOG = 2, PANE_COUNT = 3 };

  // The size the frame has before a recorded layout is applied.
  static constexpr int kInitialWidth = 800;
  static constexpr int kInitialHeight = 600;
  // The splitters' minimum pane size before a recorded layout is applied.
  static constexpr int kDefaultMinimum = 10;

  explicit CMainFrame(CFTPApp& app);
  ~CMainFrame() override;

  // Builds the frame: toolbar, status bar, the splitters with their panes,
  // the splash over it, the handle for notifications. False: the frame is
  // not usable (the caller destroys it).
  bool Create();
  bool Destroy() override;
  bool Show(bool bShow = true) override;

  // The layout record: written at close, applied at start-up.
  void RecordLayout(CFTPProfileX& layout) const;
  void ApplyLayout(const CFTPProfileX& layout);
  // The rectangle where a recorded normal rectangle is shown: on a screen,
  // of a usable size (a rectangle off every screen is centred on the
  // primary one). Left, top, right, bottom as recorded.
  static wxRect FitOnScreen(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom);
  // A recorded minimum pane size as applied: absurd values give the default.
  static int UsableMinimum(int32_t nMinimum);

  // Commands.
  bool IsCommandEnabled(int nID);
  bool IsCommandChecked(int nID);
  // Carries out a command if it is enabled now; false when it was not.
  bool RunCommand(int nID);
  void UpdateToolbarNow();

  // IFTPFrameServices: the panes' way to the frame's commands.
  bool IsFrameCommandEnabled(int nID) override { return IsCommandEnabled(nID); }
  bool RunFrameCommand(int nID) override { return RunCommand(nID); }

  // Panes.
  void ActivatePane(int nPane);
  int GetActivePane();
  CFTPFolderView* GetFolderView() const { return m_pFolderView; }
  CFTPFolderContentView* GetContentView() const { return m_pContentView; }
  CFTPLogView* GetLogView() const { return m_pLogView; }
  CFTPSplitter* GetMainSplitter() const { return m_pSplitterMain; }
  CFTPSplitter* GetTopSplitter() const { return m_pSplitterTop; }
  CFTPStatusBarWnd* GetStatusBarWnd() const { return m_pStatusBar; }

  // The client size from which the splitters took their first sizes.
  wxSize GetInitialClientSize() const { return m_initialClient; }

  bool IsToolbarShown() const;
  bool IsStatusBarShown() const;
  void ShowToolbar(bool bShow);
  void ShowStatusBar(bool bShow);

  // The window handle that the manager posts WM_UPDATE_TOOLBAR to.
  plat::HWND GetNotifyHandle() const { return m_call.GetHandle(); }

 private:
  bool CreateToolbarBar();
  bool CreateStatusBarBar();
  bool CreateClient();
  void BuildMenuBar();
  CFTPPane* PaneObject(int nPane) const;
  wxWindow* PaneWindow(int nPane) const;
  int PaneOfWindow(wxWindow* pWindow) const;
  // Gives the pane's own focus window (the log: its list) the keyboard.
  void FocusPane(int nPane);
  // Records the active pane and tells the panes that gain or lose it.
  void SetActivePane(int nPane);

  void OnMenu(wxCommandEvent& event);
  void OnUpdateUI(wxUpdateUIEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  // A mouse button pressed anywhere in a pane (rows, empty area, header).
  void OnPaneClick(wxWindow* pWindow);
  void OnGeometry();
  void OnFrameSize(wxSizeEvent& event);
  void ShowWaitingBars();
  void OnPosted(plat::UINT nMsg);
  void Unregister();

  void OnSort(int nKey);
  void OnGoTo();
  void OnStop();
  void OnStopByDisconnect();
  void OnSaveSettingsNow();
  void PostManagerStop(bool bDisconnect);

  static CFTPDockState DefaultDockState();

  CFTPApp& m_app;
  CFTPSplitter* m_pSplitterMain = nullptr;
  CFTPSplitter* m_pSplitterTop = nullptr;
  CFTPStatusBarWnd* m_pStatusBar = nullptr;
  CFTPFolderView* m_pFolderView = nullptr;
  CFTPFolderContentView* m_pContentView = nullptr;
  CFTPLogView* m_pLogView = nullptr;
  CFTPSplitter* m_pMovingSplitter = nullptr;  // keyboard move in progress
  int m_nActivePane = PANE_FOLDER;
  wxSize m_initialClient;
  wxRect m_rcNormal;  // the last rectangle while neither maximised nor minimised
  bool m_bClosing = false;
  // The first show (Show): the bars wait hidden for the first real size.
  bool m_bShownOnce = false;
  bool m_bMenuBarWaiting = false;
  bool m_bToolbarWaiting = false;
  CFTPWindowCall m_call;  // the frame's handle for notifications
  std::unique_ptr<CFTPOverwriteQuestion> m_pOverwriteQuestion;
  // Sees every mouse button press before the window under it does.
  class CClickFilter;
  std::unique_ptr<CClickFilter> m_pClickFilter;
};
