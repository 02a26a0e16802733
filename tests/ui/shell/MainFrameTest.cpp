// The main frame: every menu item and toolbar button as the command table
// gives it, keys and menus pressed on the real keyboard (XTest) reaching
// their commands, the enabled rules following the operation code, the Esc
// rules, sorting, transfer mode, pane cycling, Go To with its history,
// Stop, and the exit question only while busy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/BusyState.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPSplitter.h"
#include "app/ui/FTPStatusBarWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPGotoDlg.h"
#include "explorer/ui/FTPPaste.h"
#include "log/ui/FTPLogView.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace fs = std::filesystem;

namespace {

// Starts the program on a fresh profile for the test at hand, drives it with keyboard and mouse
// input or asks its tables directly, and judges the outcome by the profile, the shared application
// state, the frame and its panes. No real transfer runs: the tests put an operation code into the
// shared busy state and watch what the frame then allows. A dialog runs a modal loop of its own,
// so a CModalScript holding the answers has to exist before the key that opens the dialog is
// pressed. Effects that arrive through the event loop are awaited with WaitUntil, and the shared
// state is put back before the window closes.
constexpr int kCtrlShift = wxMOD_CONTROL | wxMOD_SHIFT;

// The fixture owns one run of the program per test. Googletest builds a new object for each
// TEST_F, so the members start clean, but the state behind TheAppState() is shared and has to be
// restored by TearDown.
class MainFrameTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, which keeps the profiles of different tests apart.
  // A fatal failure here makes googletest skip the test body, so the bodies may use m_pFrame
  // without checking it; TearDown still runs.
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strProfile = m_strDir + "/Brisendal.dat";
    m_pFrame = shelltest::StartOnDefaultProfile(m_run, m_strProfile);
    ASSERT_NE(m_pFrame, nullptr);
  }
  // The order matters: closing while busy raises the exit question, and nobody would answer it
  // here, so the operation code is reset before CloseAndExit. The stop flag is cleared as well
  // because a test may end with a stop still pending. HasFrame() skips the close for tests that
  // have already closed the window themselves and for a start that failed.
  void TearDown() override {
    CFTPAppState& state = TheAppState();
    state.m_busy.Reset();
    state.m_bStopPressed = false;
    if (m_run.HasFrame()) {
      EXPECT_TRUE(m_run.CloseAndExit());
    }
  }

  CFTPProfile& Profile() { return *m_run.App().m_pProfile; }
  // Sets the code on the calling thread and starts no work. The frame's rules read the code when a
  // command is asked about, but the marks and grey states of the menus need DoMenuUpdates() before
  // they can be compared.
  void SetOperation(uint16_t nOp) { SetBusyOperation(nOp); }
  // The command table's numbers are not used as wx ids directly; WxCommandId maps them. FindItem
  // gives null for an id that is in no menu, and the callers dereference the result at once, so
  // pass only commands that have a menu item.
  wxMenuItem* MenuItem(int nID) { return m_pFrame->GetMenuBar()->FindItem(WxCommandId(nID)); }

  std::string m_strDir, m_strProfile;
  shelltest::CAppRun m_run;
  // Not owned, and not cleared when a test closes the window. After such a close, ask
  // m_run.HasFrame() instead of using this pointer.
  CMainFrame* m_pFrame = nullptr;
};

// Walks the command table rather than the menu bar, so a command added to the table without a menu
// item fails here. The trace names the command's number in each failure message of the loop.
TEST_F(MainFrameTest, EveryMenuItemHasItsTextIdKeysPromptAndPlace) {
  wxMenuBar* pBar = m_pFrame->GetMenuBar();
  ASSERT_EQ(pBar->GetMenuCount(), 5u);
  for (size_t i = 0; i < cmd::MenuTitles().size(); ++i)
    EXPECT_EQ(pBar->GetMenuLabel(i).utf8_string(), cmd::MenuTitles()[i]);
  for (const cmd::CCommand& command : cmd::Commands()) {
    SCOPED_TRACE(command.m_nID);
    wxMenu* pMenu = nullptr;
    // The second argument receives the menu that really holds the item. It is compared below with
    // the menu found by the title in the table, which catches an item placed under the wrong
    // heading.
    wxMenuItem* pItem = pBar->FindItem(WxCommandId(command.m_nID), &pMenu);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pBar->GetMenu(pBar->FindMenu(command.m_pszMenu)), pMenu) << "in menu " << command.m_pszMenu;
    // Two comparisons of the same label: this one without mnemonics, the next with the ampersands
    // kept. The full label also carries the keys after a tab, hence BeforeFirst there.
    EXPECT_EQ(pItem->GetItemLabelText().utf8_string(), wxMenuItem::GetLabelText(command.m_pszText).utf8_string());
    EXPECT_EQ(pItem->GetItemLabel().BeforeFirst('\t').utf8_string(), command.m_pszText);
    std::string strKeys = command.m_pszKeys;
    if (strKeys == "Ctrl+Break") strKeys = "Ctrl+Pause";  // the key that gives Break
    if (!strKeys.empty()) {
      // GetAccel() hands over a new object that the caller must delete, or null when the item has
      // no accelerator.
      const std::unique_ptr<wxAcceleratorEntry> pAccel(pItem->GetAccel());
      ASSERT_TRUE(pAccel) << "the item carries its keys " << strKeys;
      const std::vector<cmd::CKey> keys = cmd::ParseKeys(strKeys);
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(pAccel->GetKeyCode(), keys[0].m_nKeyCode);
    }
    EXPECT_EQ(pItem->GetHelp().utf8_string(), cmd::Prompt(command.m_nID));
    // These three kinds of check are choices of one among several, such as text, binary or auto
    // mode, and must be radio items. Independent switches such as the toolbar's must not be.
    const bool bRadio = command.m_check == cmd::ECheck::ContentStyle || command.m_check == cmd::ECheck::SortKey ||
                        command.m_check == cmd::ECheck::TransferMode;
    EXPECT_EQ(pItem->IsRadio(), bRadio);
  }
  // The prompts and tips of the string table.
  EXPECT_EQ(cmd::Prompt(cmd::ID_DELETE), "Delete the current selection");
  EXPECT_EQ(cmd::Tip(cmd::ID_DELETE), "Delete (Del)");
  EXPECT_EQ(cmd::Tip(cmd::ID_STOP), "Stop (Esc)");
  EXPECT_EQ(cmd::Tip(cmd::ID_SETTINGS), "");
}

// Compares the toolbar with the layout position by position. Separators count as tools in wx, so
// the tool count equals the length of the layout, gaps included.
TEST_F(MainFrameTest, TheToolbarHoldsItsButtonsInOrderWithTipsAndPrompts) {
  wxToolBar* pBar = m_pFrame->GetToolBar();
  ASSERT_NE(pBar, nullptr);
  const std::vector<int>& layout = cmd::ToolbarLayout();
  ASSERT_EQ(pBar->GetToolsCount(), layout.size());
  int nButtons = 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    const wxToolBarToolBase* pTool = pBar->GetToolByPos(static_cast<int>(i));
    ASSERT_NE(pTool, nullptr);
    // A zero in the layout stands for a gap. It has no command, so the id, tip and prompt checks
    // are skipped and it is left out of the 18 buttons counted below.
    if (layout[i] == 0) {
      EXPECT_TRUE(pTool->IsSeparator()) << "gap at " << i;
      continue;
    }
    ++nButtons;
    EXPECT_EQ(pTool->GetId(), WxCommandId(layout[i]));
    EXPECT_EQ(pTool->GetShortHelp().utf8_string(), cmd::Tip(layout[i]));
    EXPECT_EQ(pTool->GetLongHelp().utf8_string(), cmd::Prompt(layout[i]));
  }
  EXPECT_EQ(nButtons, 18);
  EXPECT_EQ(pBar->GetToolBitmapSize(), wxSize(16, 16));
  shelltest::Screenshot(pBar, "main-toolbar");
}

// Runs one list of key presses on a single window, so each case starts from the state the one
// before it left. Reordering or removing a case can change what the later ones prove.
TEST_F(MainFrameTest, KeysOnTheKeyboardReachTheirCommands) {
  CFTPProfile& profile = Profile();
  struct CKeyCase {
    const char* pszWhat;
    int nKey;
    int nModifiers;
    std::function<bool()> fnDone;
  };
  // The order makes the key presses count. The transfer mode goes 0, 2, 1 and the content style 0,
  // 2, 3, 1, so from the second case of each run the condition is not yet true when the key goes
  // down. The panes cycle folder, content, log, folder. Shift+Tab is pressed in the folder pane
  // and must reach the content pane; a step backwards would have reached the log.
  const std::vector<CKeyCase> cases = {
      {"Ctrl+Shift+T: text mode", 'T', kCtrlShift, [&] { return profile.m_nTransferMode == 0; }},
      {"Ctrl+Shift+A: auto mode", 'A', kCtrlShift, [&] { return profile.m_nTransferMode == 2; }},
      {"Ctrl+Shift+B: binary mode", 'B', kCtrlShift, [&] { return profile.m_nTransferMode == 1; }},
      {"Alt+7: large icons", '7', wxMOD_ALT, [&] { return profile.m_nContentStyle == 0; }},
      {"Alt+8: small icons", '8', wxMOD_ALT, [&] { return profile.m_nContentStyle == 2; }},
      {"Alt+9: list", '9', wxMOD_ALT, [&] { return profile.m_nContentStyle == 3; }},
      {"Alt+0: details", '0', wxMOD_ALT, [&] { return profile.m_nContentStyle == 1; }},
      {"Alt+2: content pane", '2', wxMOD_ALT, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_CONTENT; }},
      {"Alt+3: log pane", '3', wxMOD_ALT, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_LOG; }},
      {"Alt+1: folder pane", '1', wxMOD_ALT, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_FOLDER; }},
      {"F6: next pane", WXK_F6, 0, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_CONTENT; }},
      {"Tab: next pane", WXK_TAB, 0, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_LOG; }},
      {"Tab: next pane wraps", WXK_TAB, 0, [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_FOLDER; }},
      {"Shift+Tab: also the next pane", WXK_TAB, wxMOD_SHIFT,
       [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_CONTENT; }},
      {"Shift+F6: previous pane", WXK_F6, wxMOD_SHIFT,
       [&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_FOLDER; }},
  };
  for (const CKeyCase& c : cases) {
    shelltest::Press(c.nKey, c.nModifiers);
    // EXPECT rather than ASSERT, so that one dead key does not hide the results of the others.
    EXPECT_TRUE(shelltest::WaitUntil(c.fnDone, 2000)) << c.pszWhat;
  }
  // The pane that is active has the keyboard focus.
  EXPECT_TRUE(m_pFrame->GetFolderView()->GetTree()->HasFocus());
  shelltest::Press('3', wxMOD_ALT);
  EXPECT_TRUE(m_pFrame->GetLogView()->GetListBox().HasFocus());
}

// Opens the menus and picks items by their mnemonic letters. The command is carried out through
// the event loop after the letter is pressed, so its result is awaited.
TEST_F(MainFrameTest, MenusOpenedFromTheKeyboardCarryOutTheirItems) {
  CFTPProfile& profile = Profile();
  // Starts from large icons, so that the 1 awaited after View > Details can only come from the
  // command.
  profile.m_nContentStyle = 0;
  // View > Details by its mnemonics.
  ASSERT_TRUE(shelltest::OpenMenu(m_pFrame, 'V'));
  shelltest::Press('D');
  EXPECT_TRUE(shelltest::WaitUntil([&] { return profile.m_nContentStyle == 1; }, 3000));
  // Tools > Transfer As Text File.
  ASSERT_TRUE(shelltest::OpenMenu(m_pFrame, 'T'));
  shelltest::Press('T');
  EXPECT_TRUE(shelltest::WaitUntil([&] { return profile.m_nTransferMode == 0; }, 3000));
  // View > Toolbar hides it, and its mark follows.
  ASSERT_TRUE(shelltest::OpenMenu(m_pFrame, 'V'));
  shelltest::Press('B');
  EXPECT_TRUE(shelltest::WaitUntil([&] { return !m_pFrame->IsToolbarShown(); }, 3000));
  // Marks are refreshed by the update pass, not by the command itself. Running it here makes the
  // four IsChecked() results below reflect the changes just made.
  m_pFrame->DoMenuUpdates();
  EXPECT_FALSE(MenuItem(cmd::ID_VIEW_TOOLBAR)->IsChecked());
  EXPECT_TRUE(MenuItem(cmd::ID_VIEW_STATUS_BAR)->IsChecked());
  EXPECT_TRUE(MenuItem(cmd::ID_VIEW_DETAILS)->IsChecked());
  EXPECT_TRUE(MenuItem(cmd::ID_TRANSFER_TEXT)->IsChecked());
  EXPECT_FALSE(MenuItem(cmd::ID_TRANSFER_BINARY)->IsChecked());
}

// Checks each rule three ways: the frame's own answer, the menu item and, where there is one, the
// toolbar button. The selected drive stays the same throughout, so the differences between the
// three rounds come from the operation code alone.
TEST_F(MainFrameTest, EnabledRulesFollowTheOperationCode) {
  // Drive C: selected, so that Up One Level may be enabled.
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath("C:"));
  struct CRule {
    int nID;
    bool bIdle, bConnect, bRenaming;
  };
  // The columns are idle, connecting and renaming. Sorting by name, for example, is true, true,
  // false: it works during a connect but is off while a label is edited. Stop is the opposite of
  // Go To except while renaming, when both are off.
  const CRule rules[] = {
      {cmd::ID_GOTO, true, false, false},
      {cmd::ID_SAVE_SETTINGS_NOW, true, false, false},
      {cmd::ID_CLEAR_LOG, true, false, false},
      {cmd::ID_TRANSFER_TEXT, true, false, false},
      {cmd::ID_UP_ONE_LEVEL, true, false, false},
      {cmd::ID_STOP, false, true, false},
      {cmd::ID_STOP_BY_DISCONNECT, false, true, false},
      {cmd::ID_SORT_BY_NAME, true, true, false},
      {cmd::ID_APP_ABOUT, true, true, false},
      {cmd::ID_VIEW_FOLDER_TREE, true, true, true},
      {cmd::ID_VIEW_TOOLBAR, true, true, true},
      {cmd::ID_APP_EXIT, true, true, true},
      {cmd::ID_PROPERTIES, true, false, false},  // the tree decides: idle with a selection
      {cmd::ID_DELETE, false, false, false},     // and a drive is never deleted
  };
  // Same order as the three columns of CRule; the loop index picks both the code and the expected
  // value.
  const uint16_t ops[] = {CFTPConstants::OP_IDLE, CFTPConstants::OP_CONNECT, CFTPConstants::OP_EDIT_LABEL};
  for (int nCase = 0; nCase < 3; ++nCase) {
    const uint16_t nOp = ops[nCase];
    // The manager changes the code on its own thread and asks for a toolbar
    // update by a posted message.
    std::thread manager([nOp] {
      SetBusyOperation(nOp);
      TheAppState().PostUpdateToolbar();
    });
    // Joining first guarantees that the code is set and the update message posted. Settle then
    // lets the window's thread handle that message before the states are read.
    manager.join();
    shelltest::Settle(50);
    m_pFrame->DoMenuUpdates();
    wxToolBar* pBar = m_pFrame->GetToolBar();
    for (const CRule& rule : rules) {
      const bool bExpected = nCase == 0 ? rule.bIdle : nCase == 1 ? rule.bConnect : rule.bRenaming;
      EXPECT_EQ(m_pFrame->IsCommandEnabled(rule.nID), bExpected) << rule.nID << " with operation " << nOp;
      EXPECT_EQ(MenuItem(rule.nID)->IsEnabled(), bExpected) << "menu item " << rule.nID << " with operation " << nOp;
      // Not all of these commands have a button; those without one are checked in the menu only.
      if (pBar->FindById(WxCommandId(rule.nID))) {
        EXPECT_EQ(pBar->GetToolEnabled(WxCommandId(rule.nID)), bExpected) << "button " << rule.nID << " with operation " << nOp;
      }
    }
  }
  // Back to idle first. While busy, Up One Level is off anyway, and the last check would then pass
  // without saying anything about the selection.
  SetOperation(CFTPConstants::OP_IDLE);
  // The top node selected: no level above it.
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath(""));
  EXPECT_FALSE(m_pFrame->IsCommandEnabled(cmd::ID_UP_ONE_LEVEL));
}

// Presses keys of disabled commands and expects the profile and the panes to stay as they were.
// The starting values are binary mode (1) and sorting by name, ascending (0).
TEST_F(MainFrameTest, DisabledCommandsAreNotCarriedOutByTheirKeys) {
  CFTPProfile& profile = Profile();
  SetOperation(CFTPConstants::OP_EXPLORE);
  shelltest::Press('T', kCtrlShift);
  EXPECT_EQ(profile.m_nTransferMode, 1) << "transfer mode changes only while idle";
  // The name is already the sort key, so Ctrl+N turns the order round: 0x0000 becomes 0x8000.
  shelltest::Press('N', wxMOD_CONTROL);
  EXPECT_EQ(profile.m_nSortOrder, 0x8000) << "sorting is allowed while busy";
  // While a name is edited in place, keys without Alt go to the editor.
  SetOperation(CFTPConstants::OP_EDIT_LABEL);
  // If the frame took this key, the order would flip back to 0x0000. A word still at 0x8000 shows
  // that the command did not run.
  shelltest::Press('N', wxMOD_CONTROL);
  EXPECT_EQ(profile.m_nSortOrder, 0x8000) << "Ctrl+N goes to the editor";
  shelltest::Press(WXK_TAB);
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_FOLDER) << "Tab goes to the editor";
  shelltest::Press('2', wxMOD_ALT);
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT) << "keys with Alt are still translated";
}

// Follows the stop flag through idle, renaming and busy. The flag decides what Esc does while
// busy: when it is clear, Esc sets it; when it is already set, Esc asks whether to break the
// connections.
TEST_F(MainFrameTest, EscStopsOnlyWhileBusyAndASecondEscOffersToBreakTheConnections) {
  CFTPAppState& state = TheAppState();
  // Idle: Esc is not Stop.
  shelltest::Press(WXK_ESCAPE);
  EXPECT_FALSE(state.m_bStopPressed);
  // Renaming: Esc goes to the editor.
  SetOperation(CFTPConstants::OP_EDIT_LABEL);
  shelltest::Press(WXK_ESCAPE);
  EXPECT_FALSE(state.m_bStopPressed);

  SetOperation(CFTPConstants::OP_EXPLORE);
  // Gives the first slot a name to show, because the stop writes its notice behind that name:
  // "Archive" becomes "Archive : Cancelling...".
  m_pFrame->GetStatusBarWnd()->BeginSlots("Archive", "");
  shelltest::Press(WXK_ESCAPE);
  EXPECT_TRUE(state.m_bStopPressed);
  EXPECT_EQ(m_pFrame->GetStatusBarWnd()->GetStatusText(0).utf8_string(), "Archive : Cancelling...");

  // The stop still runs: Esc again asks to break the connections; No
  // (Esc in the question) leaves it.
  std::string strTitle, strText;
  {
    // The strings are declared outside the block, since the callback fills them by reference and
    // they are read after the script is gone.
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strTitle = pDialog->GetTitle().utf8_string();
      strText = shelltest::MessageOf(pDialog);
      shelltest::FocusWindow(pDialog);
      shelltest::Screenshot(pDialog, "stop-by-disconnect-question");
      // Send does not wait for the key's effect, unlike Press. That suits a key that ends the
      // dialog from inside its own callback.
      shelltest::Send(WXK_ESCAPE);
    }});
    shelltest::Press(WXK_ESCAPE);
    // Both conditions are needed: the callback may have finished while the dialog is still on its
    // way out, and the next key would then go to the dialog instead of the frame.
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strTitle, "Brisendal");
  EXPECT_EQ(strText, "Stop current action by disconnect from server?");
  EXPECT_TRUE(state.m_bStopPressed) << "cleared only when the manager reports the end";

  // Ctrl+Break asks the same, whether or not a stop runs.
  state.m_bStopPressed = false;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strText = shelltest::MessageOf(pDialog);
      shelltest::FocusWindow(pDialog);
      shelltest::Send(WXK_ESCAPE);
    }});
    // Both questions have the same text. Without clearing it, the text left from the first
    // question would satisfy the check even if Ctrl+Break asked nothing.
    strText.clear();
    // Puts the keyboard back in the main window after the dialog, so that the next key reaches the
    // frame.
    shelltest::FocusWindow(m_pFrame->GetFolderView()->GetTree());
    shelltest::Press(WXK_PAUSE, wxMOD_CONTROL);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strText, "Stop current action by disconnect from server?");
  EXPECT_FALSE(state.m_bStopPressed) << "Stop By Breaking Connections leaves the flag";
}

// With m_bConfirmStop set, Esc asks before it sets the stop flag. No leaves the flag clear, so the
// second Esc gets the same question again and not the one about breaking the connections; Yes then
// sets the flag.
TEST_F(MainFrameTest, StopAsksFirstWhenTheSettingSaysSo) {
  CFTPAppState& state = TheAppState();
  Profile().m_bConfirmStop = true;
  SetOperation(CFTPConstants::OP_COPY);
  std::string strText;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strText = shelltest::MessageOf(pDialog);
      shelltest::FocusWindow(pDialog);
      shelltest::Send('N', wxMOD_ALT);  // No
    }});
    shelltest::Press(WXK_ESCAPE);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strText, "Are you sure you want to stop current action?");
  EXPECT_FALSE(state.m_bStopPressed);
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      shelltest::FocusWindow(pDialog);
      shelltest::Send('Y', wxMOD_ALT);  // Yes
    }});
    shelltest::FocusWindow(m_pFrame->GetFolderView()->GetTree());
    shelltest::Press(WXK_ESCAPE);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return state.m_bStopPressed.load(); }));
  }
}

// The sort word holds the key in its low bits (0 name, 1 time, 2 size) and the direction in
// 0x8000. The test checks the word in the profile and the rows on the screen after each key.
TEST_F(MainFrameTest, SortingReversesTheSameKeyAndStartsAscendingWithAnother) {
  const fs::path dir = fs::path(shelltest::DriveC()) / "sorttest";
  // The drive's folder may still hold files of an earlier run, and one extra row would break the
  // comparisons. remove_all accepts a folder that does not exist.
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct CFile {
    const char* pszName;
    size_t nSize;
    int nAge;  // seconds before a fixed time
  };
  // Chosen so that the three keys give three different orders: by name a, B, c; by size B (10), c
  // (20), a (30); by time c (30 s before), a (20 s), B (10 s). The capital B between a and c also
  // shows that case is ignored; by character code it would come first.
  const CFile files[] = {{"a.txt", 30, 20}, {"B.txt", 10, 10}, {"c.txt", 20, 30}};
  for (const CFile& f : files) {
    const std::string strPath = (dir / f.pszName).string();
    shelltest::WriteFile(strPath, std::string(f.nSize, 'x'));
    // Set after writing, because writing the file would replace the modification time. Both
    // members get the same value; the second is the modification time.
    const utimbuf times{1700000000 - f.nAge, 1700000000 - f.nAge};
    ASSERT_EQ(::utime(strPath.c_str(), &times), 0);
  }
  // Selected after the files exist and have their times, so that the listing shows them as
  // prepared.
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath("C:/sorttest"));
  CFTPFolderContentView* pContent = m_pFrame->GetContentView();
  using Names = std::vector<std::string>;
  EXPECT_EQ(pContent->GetRowNames(), (Names{"a.txt", "B.txt", "c.txt"}));
  struct CStep {
    int nKey;
    uint16_t nWord;
    Names order;
  };
  // The steps build on each other: the word goes 0x0000, 0x8000, 0x0000, 0x0002, 0x8002, 0x0001.
  // The last one shows that the reversed direction of the size order is not carried over to the
  // time.
  const CStep steps[] = {
      {'N', 0x8000, {"c.txt", "B.txt", "a.txt"}},  // the same key: reversed
      {'N', 0x0000, {"a.txt", "B.txt", "c.txt"}},  // and back
      {'S', 0x0002, {"B.txt", "c.txt", "a.txt"}},  // by size, ascending
      {'S', 0x8002, {"a.txt", "c.txt", "B.txt"}},
      {'T', 0x0001, {"c.txt", "a.txt", "B.txt"}},  // another key starts ascending
  };
  for (const CStep& step : steps) {
    shelltest::Press(step.nKey, wxMOD_CONTROL);
    EXPECT_EQ(Profile().m_nSortOrder, step.nWord) << "after Ctrl+" << static_cast<char>(step.nKey);
    EXPECT_EQ(pContent->GetRowNames(), step.order) << "after Ctrl+" << static_cast<char>(step.nKey);
  }
  m_pFrame->DoMenuUpdates();
  EXPECT_TRUE(MenuItem(cmd::ID_SORT_BY_TIME)->IsChecked());
  EXPECT_FALSE(MenuItem(cmd::ID_SORT_BY_NAME)->IsChecked());

  // Select All and Invert Selection act on the rows and activate the list.
  shelltest::Press('A', wxMOD_CONTROL);
  EXPECT_EQ(pContent->GetSelection(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT);
  // State 0 with the selected mask takes the selection off the first row only, leaving false,
  // true, true. Inverting gives true, false, false, which neither Select All nor an empty
  // selection could produce.
  pContent->GetList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  shelltest::Press('I', wxMOD_CONTROL);
  EXPECT_EQ(pContent->GetSelection(), (std::vector<bool>{true, false, false}));
  shelltest::Screenshot(m_pFrame, "main-window-sorted");
}

// Uses one path that can be reached and one that cannot, and checks that only the first changes
// the tree and the history.
TEST_F(MainFrameTest, GoToReachesLocalPathsKeepsItsHistoryAndReportsFailures) {
  fs::create_directories(fs::path(shelltest::DriveC()) / "sub" / "deeper");
  CFTPProfile& profile = Profile();
  // The profile keeps the oldest path first. The box lists them the other way round, so C:/newer
  // is expected at the top and as the preset value.
  profile.m_arrGotoHistory = {"C:/older", "C:/newer"};
  std::vector<std::string> arrListed;
  bool bOkWhenBlank = true;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      auto* pGoto = dynamic_cast<CFTPGotoDlg*>(pDialog);
      // Inside the callback a failed ASSERT returns from the lambda only; the test itself goes on
      // to the wait below.
      ASSERT_NE(pGoto, nullptr);
      EXPECT_EQ(pGoto->GetTitle(), "Go To");
      for (unsigned i = 0; i < pGoto->GetCombo()->GetCount(); ++i)
        arrListed.push_back(pGoto->GetCombo()->GetString(i).utf8_string());
      EXPECT_EQ(pGoto->GetCombo()->GetValue(), "C:/newer") << "the newest path stands in the box";
      shelltest::FocusWindow(pGoto->GetCombo());
      shelltest::Press('A', wxMOD_CONTROL);
      shelltest::TypeText("   ");
      // Noted while the box holds just the blanks. The text typed next would enable OK again.
      bOkWhenBlank = pGoto->GetOK()->IsEnabled();
      shelltest::Press('A', wxMOD_CONTROL);
      // Blanks around it, backslashes and a small drive letter, all on purpose: the tree must end
      // at C:/sub/deeper, while the history keeps the typed spelling and drops only the outer
      // blanks.
      shelltest::TypeText(" c:\\sub\\deeper ");
      shelltest::Screenshot(pGoto, "goto-dialog");
      shelltest::Send(WXK_RETURN);
    }});
    shelltest::Press('G', wxMOD_CONTROL);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(arrListed, (std::vector<std::string>{"C:/newer", "C:/older"}));
  EXPECT_FALSE(bOkWhenBlank) << "only blanks: OK is disabled";
  EXPECT_EQ(m_pFrame->GetFolderView()->GetSelectedPath(), "C:/sub/deeper");
  EXPECT_EQ(profile.m_arrGotoHistory, (std::vector<std::string>{"C:/older", "C:/newer", "c:\\sub\\deeper"}))
      << "the typed text is the newest entry";

  // A path the tree cannot reach: the message, and the history stays.
  std::string strFailure;
  {
    // Two answers in the order the dialogs appear: the first fills in Go To, the second takes the
    // text of the failure message and closes it. That is why two answers are awaited.
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
                                   shelltest::FocusWindow(dynamic_cast<CFTPGotoDlg*>(pDialog)->GetCombo());
                                   shelltest::Press('A', wxMOD_CONTROL);
                                   shelltest::TypeText("Nowhere/pub");
                                   shelltest::Send(WXK_RETURN);
                                 },
                                 [&](wxDialog* pDialog) {
                                   strFailure = shelltest::MessageOf(pDialog);
                                   pDialog->EndModal(wxID_OK);
                                 }});
    shelltest::FocusWindow(m_pFrame->GetFolderView()->GetTree());
    shelltest::Press('G', wxMOD_CONTROL);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 2 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strFailure, "Failed to goto\nNowhere/pub");
  // Still the two preset paths and the one that was reached; a failed path is not added.
  EXPECT_EQ(profile.m_arrGotoHistory.size(), 3u);
  EXPECT_EQ(m_pFrame->GetFolderView()->GetSelectedPath(), "C:/sub/deeper");
}

// The same command keys act on the tree, on the rows of the content pane or on nothing, depending
// on which pane is active. The steps move from the tree to the content pane, then to the log and
// back.
TEST_F(MainFrameTest, CommandsOfTheSelectionGoToTheActivePane) {
  CFTPFolderView* pTree = m_pFrame->GetFolderView();
  CFTPFolderContentView* pContent = m_pFrame->GetContentView();
  const std::string strFolder = shelltest::DriveC() + "/panecmd";
  std::filesystem::remove_all(strFolder);
  std::filesystem::create_directories(strFolder + "/inner");
  shelltest::WriteFile(strFolder + "/row.txt", "row");
  // A drive is neither deleted nor renamed: Del and F2 are off on it.
  ASSERT_TRUE(pTree->SelectPath("C:"));
  EXPECT_FALSE(m_pFrame->IsCommandEnabled(cmd::ID_DELETE));
  EXPECT_FALSE(m_pFrame->IsCommandEnabled(cmd::ID_RENAME));
  shelltest::Press('D', wxMOD_CONTROL);  // disabled: a drive is no connected site
  // F2 on a folder of the tree starts editing its label; Esc ends it.
  ASSERT_TRUE(pTree->SelectPath("C:/panecmd/inner"));
  shelltest::Press(WXK_F2);
  // A running label edit shows in the shared state as OP_EDIT_LABEL. Waiting for it ensures that
  // the Esc below reaches the editor, and waiting for idle after that ensures that the later
  // commands are enabled again.
  EXPECT_TRUE(shelltest::WaitUntil([] { return TheAppState().m_busy.GetCurrent() == CFTPConstants::OP_EDIT_LABEL; }));
  shelltest::Press(WXK_ESCAPE);
  EXPECT_TRUE(shelltest::WaitUntil([] { return TheAppState().m_busy.IsIdle(); }));
  // In the content pane, with a row selected: Ctrl+C is the clipboard's,
  // Del asks the delete question of that row (No keeps it).
  ASSERT_TRUE(pTree->SelectPath("C:/panecmd"));
  shelltest::Press('2', wxMOD_ALT);
  ASSERT_GT(pContent->GetList()->GetItemCount(), 0);
  const std::vector<std::string> arrRows = pContent->GetRowNames();
  // The folder also holds "inner", so the row is looked up by name and not by an assumed position.
  // If it is missing, find gives the end, nRow equals the row count and the assertion below stops
  // the test.
  const long nRow = std::find(arrRows.begin(), arrRows.end(), "row.txt") - arrRows.begin();
  ASSERT_LT(nRow, static_cast<long>(arrRows.size()));
  pContent->GetList()->SetItemState(nRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  shelltest::Press('C', wxMOD_CONTROL);
  // View Remote Text is for remote files only: a local row does not take it.
  shelltest::Press('V', kCtrlShift);
  std::string strAsked;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      // The type of the dialog tells the delete question from any other that might open, so a key
      // that reached the wrong command is reported as "other".
      strAsked = dynamic_cast<CDeleteConfirmationDlg*>(pDialog) ? "delete" : "other";
      pDialog->EndModal(wxID_NO);
    }});
    shelltest::Press(WXK_DELETE);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strAsked, "delete");
  EXPECT_TRUE(std::filesystem::exists(strFolder + "/row.txt"));
  // Read after the refused delete, which must not have touched the clipboard. The path is in the
  // program's own form, beginning with C:, not the folder on disk that stands for the drive.
  EXPECT_EQ(TheEditClipboard().GetLocalFiles(), (std::vector<std::string>{"C:/panecmd/row.txt"}))
      << "Ctrl+C copied the row";
  // The log pane takes none of them: they are disabled there.
  shelltest::Press('3', wxMOD_ALT);
  EXPECT_FALSE(m_pFrame->IsCommandEnabled(cmd::ID_DELETE));
  // The frame's own commands of the tree: Up One Level (BackSpace).
  shelltest::Press('1', wxMOD_ALT);
  ASSERT_TRUE(pTree->SelectPath("C:/"));
  shelltest::Press(WXK_BACK);
  EXPECT_EQ(pTree->GetSelectedPath(), "");
}

// Covers the way of a log line from another thread into the list, then the two ways of clearing
// the log: the context menu and Ctrl+Shift+R.
TEST_F(MainFrameTest, LogLinesFromASessionThreadAndTheLogCommandsReachTheLogPane) {
  CFTPLogListBox& list = m_pFrame->GetLogView()->GetListBox();
  std::thread session([] {
    for (int i = 0; i < 50; ++i) TheAppState().PostLogResponse("226 line " + std::to_string(i));
  });
  // With the thread finished, all 50 lines are posted. They reach the list only when the window's
  // thread takes them over, which FlushPending prompts on each turn of the wait.
  session.join();
  EXPECT_TRUE(shelltest::WaitUntil([&] {
    list.FlushPending();
    return list.GetLines().GetCount() == 51;  // the banner and the lines
  }));
  // Alt+3 selects the newest line in the log pane.
  shelltest::Press('3', wxMOD_ALT);
  // Rows count from 0, so the last of the 51 lines is row 50.
  EXPECT_EQ(list.GetSelection(), 50);
  // The log's context menu goes through the frame: Clear Log.
  // The menu runs a loop of its own: its key is sent from a timer while it
  // is open, without waiting.
  const wxRect rc = list.GetScreenRect();
  wxUIActionSimulator sim;
  // A point well inside the list, since the right click must land on the log for its own menu to
  // open. Settle lets the pointer's move arrive first.
  sim.MouseMove(rc.x + 40, rc.y + rc.height / 2);
  shelltest::Settle(100);
  wxTimer keyTimer;
  keyTimer.Bind(wxEVT_TIMER, [](wxTimerEvent&) { shelltest::Send('R'); });
  // Started before the click, because the menu's loop then holds up the test's own code while
  // timers go on firing. The half second gives the menu time to open; a key sent earlier would
  // miss it.
  keyTimer.StartOnce(500);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(shelltest::WaitUntil([&] { return list.GetLines().GetCount() == 0; }, 4000)) << "Clea&r Log";
  keyTimer.Stop();
  // Ctrl+Shift+R clears the log too; while busy it is disabled.
  list.AddTextLine("kept while busy");
  // The same key is tried twice on one line: while busy the line must stay, and once idle it must
  // go. The second half shows that the key itself works.
  SetOperation(CFTPConstants::OP_EXPLORE);
  shelltest::Press('R', kCtrlShift);
  EXPECT_EQ(list.GetLines().GetCount(), 1u);
  SetOperation(CFTPConstants::OP_IDLE);
  shelltest::Press('R', kCtrlShift);
  EXPECT_EQ(list.GetLines().GetCount(), 0u);
}

// The main window as a user sees it: a local folder listed, a short FTP
// exchange in the log, a request in the status bar.
TEST_F(MainFrameTest, TheMainWindowAsTheReadmeShowsIt) {
  const fs::path dir = fs::path(shelltest::DriveC()) / "projects";
  fs::create_directories(dir / "website");
  // Given a size of 2048 bytes so that the listing has a real file size to show in the picture.
  shelltest::WriteFile((dir / "index.html").string(), std::string(2048, 'x'));
  shelltest::WriteFile((dir / "notes.txt").string(), "notes\n");
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath("C:/projects"));
  CFTPAppState& state = TheAppState();
  state.PostLogCommand("127.0.0.1 : USER anonymous");
  state.PostLogResponse("127.0.0.1 : 331 Username ok, send password.");
  state.PostLogCommand("127.0.0.1 : PASS XXXXXXXXXXXXXXXXX");
  state.PostLogResponse("127.0.0.1 : 230 Login successful.");
  state.PostLogCommand("127.0.0.1 : PWD");
  state.PostLogResponse("127.0.0.1 : 257 \"/\" is the current directory.");
  m_pFrame->GetStatusBarWnd()->BeginSlots("Brisendal Demo Server", "");
  // Slot 1 takes the request's text beside the name that BeginSlots put in the first place.
  m_pFrame->GetStatusBarWnd()->SetSlotText(1, "receive folder content", true);
  // The lines are posted to the window: they arrive with its next turns.
  EXPECT_TRUE(shelltest::WaitUntil([&] { return m_pFrame->GetLogView()->GetListBox().GetLines().GetCount() == 7u; }, 5000));
  // The wait has already checked this; the repeat prints the actual count if lines are missing.
  // Six lines are posted here and the banner makes seven.
  EXPECT_EQ(m_pFrame->GetLogView()->GetListBox().GetLines().GetCount(), 7u);
  shelltest::Screenshot(m_pFrame, "main-window-readme");
  // Done after the picture is taken; TearDown resets the busy state but not the slots.
  m_pFrame->GetStatusBarWnd()->ResetSlots();
}

// The main window carries the program's icon, for the window manager's
// title bar and task switcher: the frame holds it at small and large sizes,
// and its X window has them in _NET_WM_ICON (for each picture its width,
// its height and then its pixels, 0xAARRGGBB).
TEST_F(MainFrameTest, TheWindowCarriesTheProgramsIconForTheWindowManager) {
  // Checks the frame's bundle first and the window property after it, so a failure shows whether
  // the icons are missing from the program or were not handed to the window.
  const wxIconBundle icons = m_pFrame->GetIcons();
  for (int nSize : {16, 32, 48, 128}) {
    // GetIconOfExactSize gives an invalid icon when the size is absent, without scaling another
    // one. IsOk() therefore comes first in the condition and keeps the size calls off an invalid
    // icon.
    const wxIcon icon = icons.GetIconOfExactSize(nSize);
    EXPECT_TRUE(icon.IsOk() && icon.GetWidth() == nSize && icon.GetHeight() == nSize) << nSize;
  }
  const std::vector<unsigned long> arrIcon = uitest::WindowProperty(m_pFrame, "_NET_WM_ICON");
  ASSERT_FALSE(arrIcon.empty()) << "_NET_WM_ICON is set on the main window";
  std::vector<int> arrSizes;
  size_t at = 0;
  // Walks the pictures stored one after another. The condition ensures that both width and height
  // can be read. A 16-pixel picture takes 2 + 256 = 258 entries, so the one after it begins 258
  // further on.
  while (at + 2 <= arrIcon.size()) {
    const unsigned long nWidth = arrIcon[at], nHeight = arrIcon[at + 1];
    EXPECT_EQ(nWidth, nHeight);
    if (nWidth == 32) {
      // The picture is the program's globe: much of it is its blue sea.
      int nBlue = 0;
      // The second bound keeps the reading inside the array if the last picture is shorter than
      // its header says.
      for (size_t i = 0; i < nWidth * nHeight && at + 2 + i < arrIcon.size(); ++i) {
        const unsigned long px = arrIcon[at + 2 + i];
        const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        // Counts pixels that are nearly opaque (alpha above 200) and clearly blue: more than 60
        // above red and above green. Transparent corners and grey or white parts do not count.
        if ((px >> 24) > 200 && b > r + 60 && b > g) ++nBlue;
      }
      // A quarter of the picture: more than 256 of its 1024 pixels.
      EXPECT_GT(nBlue, 32 * 32 / 4) << "blue pixels of the 32-pixel picture";
    }
    arrSizes.push_back(static_cast<int>(nWidth));
    at += 2 + nWidth * nHeight;
  }
  // A picture cut short would carry the position past the end, and a stray entry after the last
  // one would leave it before the end; equality rules out both.
  EXPECT_EQ(at, arrIcon.size()) << "every picture is whole";
  for (int nSize : {16, 32, 48, 128})
    EXPECT_NE(std::find(arrSizes.begin(), arrSizes.end(), nSize), arrSizes.end()) << nSize;
}

// Tries to close the window twice in one run, first during a copy and then during a rename. The
// second close ends the program, so nothing after it may use m_pFrame.
TEST_F(MainFrameTest, ClosingAsksOnlyWhileBusyAndNoLeavesTheWindowOpen) {
  // Busy: the question; No (Esc) keeps the window and the operation.
  SetOperation(CFTPConstants::OP_COPY);
  std::string strTitle, strText;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strTitle = pDialog->GetTitle().utf8_string();
      strText = shelltest::MessageOf(pDialog);
      shelltest::FocusWindow(pDialog);
      shelltest::Screenshot(pDialog, "exit-confirmation");
      shelltest::Send(WXK_ESCAPE);
    }});
    shelltest::Press(WXK_F4, wxMOD_ALT);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strTitle, "Exit Confirmation");
  EXPECT_EQ(strText, "\nThere is job in progress.\n\nAre you sure you want to exit Brisendal?");
  // Gives a close that was started in spite of the answer time to take effect, so that the checks
  // below would notice it.
  shelltest::Settle(200);
  ASSERT_TRUE(m_run.HasFrame()) << "No leaves everything running";
  EXPECT_FALSE(TheAppState().m_bExiting);
  EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_COPY);

  // Renaming is not busy: no question, the window closes.
  SetOperation(CFTPConstants::OP_EDIT_LABEL);
  {
    // Here the script is a guard: a question would be reported as a failure and answered, so that
    // the test does not hang in the dialog.
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      ADD_FAILURE() << "no question expected: " << pDialog->GetTitle();
      pDialog->EndModal(wxID_NO);
    }});
    shelltest::FocusWindow(m_pFrame->GetFolderView()->GetTree());
    shelltest::Press(WXK_F4, wxMOD_ALT);
    EXPECT_TRUE(shelltest::WaitUntil([&] { return !m_run.HasFrame(); }));
  }
  EXPECT_TRUE(TheAppState().m_bExiting);
  // The window is already gone, so this waits for the run to end instead of closing it; TearDown
  // then finds no frame and skips its own close.
  EXPECT_TRUE(m_run.WaitClosedAndExit());
}

// The counterpart of the refusal above: the operation is still set when Yes is given, and the
// window closes all the same.
TEST_F(MainFrameTest, YesToTheExitQuestionClosesTheWindow) {
  SetOperation(CFTPConstants::OP_CONNECT);
  shelltest::CModalScript script({[&](wxDialog* pDialog) {
    shelltest::FocusWindow(pDialog);
    shelltest::Send('Y', wxMOD_ALT);
  }});
  // The script stays in place until the end of the test, so a second question during the shutdown
  // would be answered too and would show in the count of exactly one.
  shelltest::Press(WXK_F4, wxMOD_ALT);
  EXPECT_TRUE(shelltest::WaitUntil([&] { return !m_run.HasFrame(); }));
  EXPECT_EQ(script.Answered(), 1u);
  EXPECT_TRUE(m_run.WaitClosedAndExit());
}

}  // namespace
