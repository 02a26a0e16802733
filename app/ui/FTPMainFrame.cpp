// CMainFrame: creation, commands, keys and closing. The layout record is in
// FTPFrameLayout.cpp.
#include "app/ui/FTPMainFrame.h"

#include <wx/eventfilter.h>
#include <wx/menu.h>

#include "actions/FTPManager.h"
#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPSplashWnd.h"
#include "app/ui/FTPSplitter.h"
#include "app/ui/FTPStatusBarWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPGotoDlg.h"
#include "localfs/ui/FTPLocalOperations.h"
#include "log/ui/FTPLogView.h"
#include "platform/Window.h"
#include "profile/FTPProfile.h"
#include "profile/ui/SettingsSheet.h"
#include "resources/ui/FTPImages.h"

namespace {

// The Settings command. The connection settings are the application's
// from the OK on, and their file beside the profile is written at once
// (the profile itself waits for the exit or Save Settings Now as before).
void ShowSettings(CFTPProfile& profile, CFTPEngineConfig& config) {
  CFTPConnectionSettings connection = config.GetConnectionSettings();
  const CFTPConnectionSettings before = connection;
  if (ShowSettingsSheet(profile, &connection) != wxID_OK || connection == before) return;
  config.SetConnectionSettings(connection);
  const std::string strPath = config.GetConnectionSettingsPath();
  std::string strError;
  if (!strPath.empty() && !connection.Save(strPath, strError))
    plat::MessageBox("The connection settings could not be saved.\n" + strError,
                     plat::MB_OK | plat::MB_ICONWARNING);
}

constexpr uint16_t kSortKeyMask = 0x0003;
constexpr uint16_t kSortDescending = 0x8000;
constexpr int kToolbarId = cmd::ID_TOOLBAR_BAR;

// The label wx is given: the table's text, with the Break key named by the
// key that gives it on a PC keyboard (Ctrl+Pause), a name wx can parse.
wxString WxMenuLabel(const cmd::CCommand& command) {
  std::string strKeys = command.m_pszKeys;
  const size_t at = strKeys.find("Break");
  if (at != std::string::npos) strKeys.replace(at, 5, "Pause");
  std::string str = command.m_pszText;
  if (!strKeys.empty()) str += "\t" + strKeys;
  return wxString::FromUTF8(str);
}

uint16_t CurrentOperation() { return TheAppState().m_busy.GetCurrent(); }
bool IsIdle() { return TheAppState().m_busy.IsIdle(); }
bool IsBusy() { return TheAppState().m_busy.IsBusy(); }

}  // namespace

// A press of any mouse button in a pane makes that pane the active one
// before the control under the pointer handles it, so every command that
// the click leads to (a key, the context menu, a drag) acts on the pane
// the user clicked. Focus events alone do not do it: a click on a list
// row does not always move the keyboard focus, and a right or middle
// click never does. Installed while the frame lives.
class CMainFrame::CClickFilter : public wxEventFilter {
 public:
  explicit CClickFilter(CMainFrame& frame) : m_frame(frame) { wxEvtHandler::AddFilter(this); }
  ~CClickFilter() override { wxEvtHandler::RemoveFilter(this); }
  CClickFilter(const CClickFilter&) = delete;
  CClickFilter& operator=(const CClickFilter&) = delete;

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
        type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK || type == wxEVT_MIDDLE_DCLICK ||
        type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN) {
      if (auto* pWindow = wxDynamicCast(event.GetEventObject(), wxWindow)) m_frame.OnPaneClick(pWindow);
    }
    return Event_Skip;
  }

 private:
  CMainFrame& m_frame;
};

CMainFrame::CMainFrame(CFTPApp& app)
    : wxFrame(nullptr, wxID_ANY, cmd::kAppTitle, wxDefaultPosition, wxSize(kInitialWidth, kInitialHeight)),
      m_app(app),
      // The adapter delivers nothing once the program is closing.
      m_call([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) { OnPosted(nMsg); }) {
  TheAppState().m_hMainFrame = m_call.GetHandle();
}

void CMainFrame::Unregister() {
  // The application's field first, so that the posting operations stop;
  // then the handle, which drops what is still queued for it.
  if (TheAppState().m_hMainFrame == m_call.GetHandle()) TheAppState().m_hMainFrame = 0;
  m_call.Close();
  // Downloads that meet an existing file ask no window that is going.
  m_pOverwriteQuestion.reset();
}

CMainFrame::~CMainFrame() {
  m_pClickFilter.reset();
  Unregister();
  if (m_app.m_pMainFrame == this) m_app.m_pMainFrame = nullptr;
  // The panes are destroyed after this (the children of the window): from
  // here on the content pane does not reach the tree.
  if (m_pContentView) m_pContentView->SetFolderView(nullptr);
  m_app.m_pFolderView = nullptr;
  m_app.m_pContentView = nullptr;
  m_app.m_pLogView = nullptr;
}

bool CMainFrame::Destroy() {
  // No notification is posted to the frame once it is going.
  Unregister();
  return wxFrame::Destroy();
}

bool CMainFrame::Create() {
  // The window manager shows the program's icon in the title bar and the
  // task switcher (_NET_WM_ICON).
  SetIcons(res::ui::ProgramIcons());
  BuildMenuBar();
  if (!CreateToolbarBar() || !CreateStatusBarBar()) return false;
  if (!CreateClient()) return false;
  // The overwrite question of downloads is asked over this window.
  m_pOverwriteQuestion = std::make_unique<CFTPOverwriteQuestion>(this);
  // The status bar shows the prompts of menu items and tool buttons.
  SetStatusBarPane(0);

  Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this);
  Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
  m_pClickFilter = std::make_unique<CClickFilter>(*this);
  Bind(wxEVT_SIZE, &CMainFrame::OnFrameSize, this);
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) { OnGeometry(); event.Skip(); });
  m_rcNormal = GetRect();

  CSplashWnd::ShowSplashScreen(this);
  return true;
}

void CMainFrame::BuildMenuBar() {
  auto* pMenuBar = new wxMenuBar;
  for (const std::string& strTitle : cmd::MenuTitles()) {
    auto* pMenu = new wxMenu;
    std::string strName = strTitle;
    strName.erase(std::remove(strName.begin(), strName.end(), '&'), strName.end());
    for (const cmd::CCommand& command : cmd::Commands()) {
      if (strName != command.m_pszMenu) continue;
      if (command.m_bSeparatorBefore && pMenu->GetMenuItemCount() > 0) pMenu->AppendSeparator();
      wxItemKind kind = wxITEM_NORMAL;
      if (command.m_check == cmd::ECheck::Toolbar || command.m_check == cmd::ECheck::StatusBar) kind = wxITEM_CHECK;
      else if (command.m_check != cmd::ECheck::None) kind = wxITEM_RADIO;
      pMenu->Append(cmd::ToWxId(command.m_nID), WxMenuLabel(command),
                    wxString::FromUTF8(cmd::Prompt(command.m_nID)), kind);
    }
    pMenuBar->Append(pMenu, strTitle);
  }
  SetMenuBar(pMenuBar);
}

bool CMainFrame::CreateToolbarBar() {
  wxToolBar* pBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TOP | wxTB_DOCKABLE, cmd::ToWxId(kToolbarId));
  if (!pBar) return false;
  pBar->SetToolBitmapSize(wxSize(res::ui::kToolbarImageSize, res::ui::kToolbarImageSize));
  for (int nID : cmd::ToolbarLayout()) {
    if (nID == 0) {
      pBar->AddSeparator();
      continue;
    }
    const cmd::CCommand* pCommand = cmd::FindCommand(nID);
    const bool bMarked = pCommand && pCommand->m_check != cmd::ECheck::None;
    pBar->AddTool(cmd::ToWxId(nID), wxString(), res::ui::ToolbarBitmap(nID), wxBitmapBundle(),
                  bMarked ? wxITEM_CHECK : wxITEM_NORMAL, wxString::FromUTF8(cmd::Tip(nID)),
                  wxString::FromUTF8(cmd::Prompt(nID)));
  }
  return pBar->Realize();
}

bool CMainFrame::CreateStatusBarBar() {
  m_pStatusBar = new CFTPStatusBarWnd(this);
  SetStatusBar(m_pStatusBar);
  return true;
}

bool CMainFrame::CreateClient() {
  // The sizes at this moment: the log row gets a quarter of the height, the
  // upper row the rest; the two upper panes half the width each.
  const wxSize client = GetClientSize();
  m_initialClient = client;
  const int nW = client.x;
  const int nH = client.y;

  m_pSplitterMain = new CFTPSplitter(this, wxID_ANY);
  m_pSplitterMain->SetMinimums(kDefaultMinimum, kDefaultMinimum);
  m_pSplitterMain->SetIdealFirst(nH * 3 / 4);

  m_pSplitterTop = new CFTPSplitter(m_pSplitterMain, wxID_ANY);
  m_pSplitterTop->SetMinimums(kDefaultMinimum, kDefaultMinimum);
  m_pSplitterTop->SetIdealFirst(nW / 2);

  CFTPProfile& profile = *m_app.m_pProfile;
  m_pFolderView = new CFTPFolderView(m_pSplitterTop, m_app, *this, profile, m_app.m_imlSmall.get());
  m_pContentView =
      new CFTPFolderContentView(m_pSplitterTop, m_app, *this, profile, m_app.m_imlSmall.get(), m_app.m_imlLarge.get());
  // The two panes know each other from here on.
  m_pFolderView->SetContentView(m_pContentView);
  m_pLogView = new CFTPLogView(m_pSplitterMain, m_app.GetState());
  m_pLogView->TakeSettings(m_app.m_engineConfig.GetConnectionSettings().m_bLogTimes);
  m_app.m_pFolderView = m_pFolderView;
  m_app.m_pContentView = m_pContentView;
  m_app.m_pLogView = m_pLogView;

  m_pSplitterTop->SplitPanes(m_pFolderView, m_pContentView, true);
  m_pSplitterMain->SplitPanes(m_pSplitterTop, m_pLogView, false);
  m_pSplitterMain->SetSize(client);
  return m_pSplitterMain->IsSplit() && m_pSplitterTop->IsSplit();
}

// --- panes ---

CFTPPane* CMainFrame::PaneObject(int nPane) const {
  if (nPane == PANE_FOLDER) return m_pFolderView;
  if (nPane == PANE_CONTENT) return m_pContentView;
  return nullptr;
}

wxWindow* CMainFrame::PaneWindow(int nPane) const {
  switch (nPane) {
    case PANE_FOLDER: return m_pFolderView;
    case PANE_CONTENT: return m_pContentView;
    case PANE_LOG: return m_pLogView;
    default: return nullptr;
  }
}

int CMainFrame::PaneOfWindow(wxWindow* pWindow) const {
  for (wxWindow* pWin = pWindow; pWin && pWin != this; pWin = pWin->GetParent())
    for (int nPane = 0; nPane < PANE_COUNT; ++nPane)
      if (pWin == PaneWindow(nPane)) return nPane;
  return -1;
}

void CMainFrame::FocusPane(int nPane) {
  if (CFTPPane* pPane = PaneObject(nPane)) {
    if (wxWindow* pFocus = pPane->GetFocusWindow()) pFocus->SetFocus();
  } else if (nPane == PANE_LOG && m_pLogView) {
    m_pLogView->GetListBox().SetFocus();
  }
}

void CMainFrame::ActivatePane(int nPane) {
  if (nPane < 0 || nPane >= PANE_COUNT) return;
  FocusPane(nPane);
  SetActivePane(nPane);
}

void CMainFrame::SetActivePane(int nPane) {
  if (nPane == m_nActivePane) return;
  if (CFTPPane* pOld = PaneObject(m_nActivePane)) pOld->OnActivatePane(false);
  if (m_nActivePane == PANE_LOG && m_pLogView) m_pLogView->OnActivateView(false);
  if (CFTPPane* pNew = PaneObject(nPane)) pNew->OnActivatePane(true);
  if (nPane == PANE_LOG && m_pLogView) m_pLogView->OnActivateView(true);
  m_nActivePane = nPane;
  m_app.m_nLastActivePane = nPane;
}

int CMainFrame::GetActivePane() { return m_nActivePane; }

void CMainFrame::OnChildFocus(wxChildFocusEvent& event) {
  // A click or a key that moves the focus into a pane makes it the active one.
  const int nPane = PaneOfWindow(event.GetWindow());
  if (nPane >= 0) SetActivePane(nPane);
  event.Skip();
}

void CMainFrame::OnPaneClick(wxWindow* pWindow) {
  if (m_bClosing) return;
  const int nPane = PaneOfWindow(pWindow);
  if (nPane < 0) return;
  // The keys go where the user clicked too, unless the click is already
  // inside the focused part of that pane (an edit box, a list's rows).
  if (PaneOfWindow(wxWindow::FindFocus()) != nPane) FocusPane(nPane);
  if (nPane == m_nActivePane) return;
  SetActivePane(nPane);
  // The toolbar's buttons follow the pane at once, not at the next idle time.
  UpdateToolbarNow();
}

bool CMainFrame::IsToolbarShown() const { return GetToolBar() && (GetToolBar()->IsShown() || m_bToolbarWaiting); }
bool CMainFrame::IsStatusBarShown() const { return m_pStatusBar && m_pStatusBar->IsShown(); }

void CMainFrame::ShowToolbar(bool bShow) {
  m_bToolbarWaiting = false;
  if (!GetToolBar() || GetToolBar()->IsShown() == bShow) return;
  GetToolBar()->Show(bShow);
  SendSizeEvent();
}

void CMainFrame::ShowStatusBar(bool bShow) {
  if (!m_pStatusBar || m_pStatusBar->IsShown() == bShow) return;
  m_pStatusBar->Show(bShow);
  SendSizeEvent();
}

// --- commands ---

bool CMainFrame::IsCommandEnabled(int nID) {
  if (nID == cmd::ID_NEXT_PANE || nID == cmd::ID_PREV_PANE) return true;
  const cmd::CCommand* pCommand = cmd::FindCommand(nID);
  if (!pCommand) return false;
  // Copy and Select All act on the log's lines while it is the active pane.
  if (m_nActivePane == PANE_LOG && m_pLogView && CFTPLogView::IsLogCommand(nID))
    return m_pLogView->IsLogCommandEnabled(nID);
  const uint16_t nOp = CurrentOperation();
  switch (pCommand->m_enable) {
    case cmd::EEnable::Always: return true;
    case cmd::EEnable::Idle: return nOp == OP_IDLE;
    case cmd::EEnable::Busy: return IsBusy();
    case cmd::EEnable::NotRenaming: return nOp != OP_EDIT_LABEL;
    case cmd::EEnable::Pane: {
      CFTPPane* pPane = PaneObject(m_nActivePane);
      return pPane && pPane->IsPaneCommandEnabled(nID);
    }
    case cmd::EEnable::FolderTree: return m_pFolderView && m_pFolderView->IsTreeCommandEnabled(nID);
    case cmd::EEnable::UpOneLevel: return nOp == OP_IDLE && m_pFolderView && m_pFolderView->CanGoUpOneLevel();
  }
  return false;
}

bool CMainFrame::IsCommandChecked(int nID) {
  const cmd::CCommand* pCommand = cmd::FindCommand(nID);
  if (!pCommand) return false;
  const CFTPProfile& profile = *m_app.m_pProfile;
  switch (pCommand->m_check) {
    case cmd::ECheck::Toolbar: return IsToolbarShown();
    case cmd::ECheck::StatusBar: return IsStatusBarShown();
    case cmd::ECheck::ContentStyle: return profile.m_nContentStyle == static_cast<uint32_t>(pCommand->m_nValue);
    case cmd::ECheck::SortKey: return (profile.m_nSortOrder & kSortKeyMask) == pCommand->m_nValue;
    case cmd::ECheck::TransferMode: return profile.m_nTransferMode == pCommand->m_nValue;
    case cmd::ECheck::None: return false;
  }
  return false;
}

void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
  const int nID = cmd::FromWxId(event.GetId());
  const cmd::CCommand* pCommand = cmd::FindCommand(nID);
  if (!pCommand || !m_app.m_pProfile) {
    event.Skip();
    return;
  }
  event.Enable(IsCommandEnabled(nID));
  if (pCommand->m_check != cmd::ECheck::None) event.Check(IsCommandChecked(nID));
}

void CMainFrame::UpdateToolbarNow() {
  if (wxToolBar* pBar = GetToolBar()) pBar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
}

void CMainFrame::OnPosted(plat::UINT nMsg) {
  // The manager ended a request (the busy state changed) outside the window
  // thread's idle time: the buttons follow at once.
  if (nMsg == WM_UPDATE_TOOLBAR) UpdateToolbarNow();
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
  const int nID = cmd::FromWxId(event.GetId());
  if (!cmd::FindCommand(nID) && nID != cmd::ID_NEXT_PANE && nID != cmd::ID_PREV_PANE) {
    event.Skip();
    return;
  }
  RunCommand(nID);
}

bool CMainFrame::RunCommand(int nID) {
  // Every way into a command (menu, key, button) checks its rule here, so a
  // command is never carried out while it is disabled.
  if (!m_app.m_pProfile || !IsCommandEnabled(nID)) return false;
  if (m_nActivePane == PANE_LOG && m_pLogView && CFTPLogView::IsLogCommand(nID)) {
    m_pLogView->RunLogCommand(nID);
    return true;
  }
  const cmd::CCommand* pCommand = cmd::FindCommand(nID);
  if (pCommand && pCommand->m_route == cmd::ERoute::Pane) {
    if (CFTPPane* pPane = PaneObject(m_nActivePane)) pPane->OnPaneCommand(nID);
    return true;
  }
  CFTPProfile& profile = *m_app.m_pProfile;
  switch (nID) {
    case cmd::ID_NEW_SITE_FOLDER: m_pFolderView->NewSiteFolder(); break;
    case cmd::ID_NEW_SITE: m_pFolderView->NewSite(); break;
    case cmd::ID_NEW_FILE_FOLDER: m_pFolderView->NewFileFolder(); break;
    case cmd::ID_APP_EXIT: Close(); break;
    case cmd::ID_SELECT_ALL:
      m_pContentView->SelectAll();
      ActivatePane(PANE_CONTENT);
      break;
    case cmd::ID_INVERT_SELECTION:
      m_pContentView->InvertSelection();
      ActivatePane(PANE_CONTENT);
      break;
    case cmd::ID_VIEW_TOOLBAR: ShowToolbar(!IsToolbarShown()); break;
    case cmd::ID_VIEW_STATUS_BAR: ShowStatusBar(!IsStatusBarShown()); break;
    case cmd::ID_VIEW_FOLDER_TREE: ActivatePane(PANE_FOLDER); break;
    case cmd::ID_VIEW_FOLDER_CONTENT: ActivatePane(PANE_CONTENT); break;
    case cmd::ID_VIEW_FTP_LOG:
      ActivatePane(PANE_LOG);
      m_pLogView->SelectLastLine();
      break;
    case cmd::ID_ADJUST_VERT_SPLITTER:
      m_pMovingSplitter = m_pSplitterTop;
      m_pSplitterTop->BeginKeyboardMove();
      break;
    case cmd::ID_ADJUST_HORZ_SPLITTER:
      m_pMovingSplitter = m_pSplitterMain;
      m_pSplitterMain->BeginKeyboardMove();
      break;
    case cmd::ID_VIEW_LARGE_ICONS:
    case cmd::ID_VIEW_SMALL_ICONS:
    case cmd::ID_VIEW_LIST:
    case cmd::ID_VIEW_DETAILS: m_pContentView->SetViewMode(pCommand->m_nValue); break;
    case cmd::ID_SORT_BY_NAME:
    case cmd::ID_SORT_BY_TIME:
    case cmd::ID_SORT_BY_SIZE: OnSort(pCommand->m_nValue); break;
    case cmd::ID_REFRESH_ALL_LOCAL: m_pFolderView->RefreshAllLocal(); break;
    case cmd::ID_REFRESH_SELECTED_REMOTE: m_pFolderView->RefreshSelectedRemote(); break;
    case cmd::ID_GOTO: OnGoTo(); break;
    case cmd::ID_UP_ONE_LEVEL:
      if (IsIdle()) m_pFolderView->GoUpOneLevel();
      break;
    case cmd::ID_TRANSFER_TEXT:
    case cmd::ID_TRANSFER_BINARY:
    case cmd::ID_TRANSFER_AUTO:
      if (IsIdle()) profile.m_nTransferMode = static_cast<uint16_t>(pCommand->m_nValue);
      break;
    case cmd::ID_CLEAR_LOG: m_pLogView->ClearLog(); break;
    case cmd::ID_SAVE_LOG_AS: m_pLogView->SaveLogAs(); break;
    case cmd::ID_SETTINGS:
      ShowSettings(profile, m_app.m_engineConfig);
      m_pLogView->TakeSettings(m_app.m_engineConfig.GetConnectionSettings().m_bLogTimes);
      break;
    case cmd::ID_SAVE_SETTINGS_NOW: OnSaveSettingsNow(); break;
    case cmd::ID_STOP: OnStop(); break;
    case cmd::ID_STOP_BY_DISCONNECT: OnStopByDisconnect(); break;
    case cmd::ID_APP_ABOUT: m_app.OnAppAbout(); break;
    case cmd::ID_WEB_PAGE: m_app.OnWebPage(); break;
    case cmd::ID_NEXT_PANE: ActivatePane((m_nActivePane + 1) % PANE_COUNT); break;
    case cmd::ID_PREV_PANE: ActivatePane((m_nActivePane + PANE_COUNT - 1) % PANE_COUNT); break;
    default: return false;
  }
  return true;
}

void CMainFrame::OnSort(int nKey) {
  uint16_t& nWord = m_app.m_pProfile->m_nSortOrder;
  // The same key again reverses the order; another key starts ascending.
  if ((nWord & kSortKeyMask) == nKey) nWord ^= kSortDescending;
  else nWord = static_cast<uint16_t>(nKey);
  m_pContentView->SortRows();
}

void CMainFrame::OnGoTo() {
  CFTPProfile& profile = *m_app.m_pProfile;
  CFTPGotoDlg dlg(this, profile.GetGotoHistoryNewestFirst());
  if (dlg.ShowModal() != wxID_OK) return;
  // The tree walks there (remote folders on the way may need requests),
  // keeps the history and reports a path it cannot reach.
  m_pFolderView->GoTo(dlg.m_strPath);
}

void CMainFrame::PostManagerStop(bool bDisconnect) {
  if (!m_app.m_pManager) return;
  // Raised first, so that the stop is handled at once.
  m_app.m_pManager->SetThreadPriority(plat::ThreadPriority::Highest);
  m_app.m_pManager->PostThreadMessage(WM_MANAGER_STOP, bDisconnect ? 1 : 0);
}

void CMainFrame::OnStop() {
  CFTPAppState& state = TheAppState();
  if (state.m_bStopPressed) {
    // A stop is still running: offer to break the connections.
    if (ConfirmStopByDisconnect(this)) {
      m_app.ClearPendingView();
      PostManagerStop(true);
    }
    return;
  }
  if (m_app.m_pProfile->m_bConfirmStop &&
      plat::MessageBox("Are you sure you want to stop current action?", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
          plat::IDYES)
    return;
  if (!IsBusy()) return;
  state.m_bStopPressed = true;
  m_app.ClearPendingView();
  if (m_pStatusBar) m_pStatusBar->ShowCancelling();
  PostManagerStop(TheAppState().m_busy.IsRunning(OP_CONNECT));
}

void CMainFrame::OnStopByDisconnect() {
  if (!ConfirmStopByDisconnect(this)) return;
  m_app.ClearPendingView();
  PostManagerStop(true);
}

void CMainFrame::OnSaveSettingsNow() {
  while (m_app.m_pProfile->Save() == CFTPProfile::SAVE_RETRY) {
  }
}

// --- keys ---

void CMainFrame::OnCharHook(wxKeyEvent& event) {
  int nKey = event.GetKeyCode();
  // X gives Ctrl+Pause as the key Break (keysym 0xFF6B), which wx does not
  // name; it is the Break of Ctrl+Break.
  constexpr unsigned kXKeysymBreak = 0xFF6B;
  if (nKey == WXK_NONE && event.GetRawKeyCode() == kXKeysymBreak) nKey = WXK_CANCEL;
  if (m_pMovingSplitter) {
    m_pMovingSplitter->HandleMoveKey(nKey);
    if (!m_pMovingSplitter->IsKeyboardMoving()) m_pMovingSplitter = nullptr;
    return;
  }
  const int nModifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT);
  const uint16_t nOp = CurrentOperation();
  // While a name is edited in place, the editor gets every key pressed
  // without Alt (Del, F2, BackSpace, Ctrl+C, Esc ...).
  if (nOp == OP_EDIT_LABEL && !(nModifiers & wxMOD_ALT)) {
    event.Skip();
    return;
  }
  // Esc while nothing runs is not Stop: it goes to the window with the focus.
  if (nKey == WXK_ESCAPE && nOp == OP_IDLE) {
    event.Skip();
    return;
  }
  const int nID = cmd::CommandForKey({nKey, nModifiers});
  if (nID == 0) {
    event.Skip();
    return;
  }
  // A key of a command is used up even while the command is disabled.
  RunCommand(nID);
}

// --- closing ---

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (m_bClosing) return;
  if (IsBusy() && event.CanVeto() && !ConfirmExit(this)) {
    event.Veto();
    return;
  }
  m_bClosing = true;
  // From now on nothing is posted to any window.
  TheAppState().m_bExiting = true;
  plat::Ui().SetClosing(true);
  if (m_app.m_pProfile) RecordLayout(m_app.m_pProfile->m_layout);
  CSplashWnd::HideSplashScreen();
  Destroy();
}
