// The main window's commands as data: one row per command with its menu,
// text, id, keys, who carries it out and when it is enabled or checked. The
// menu bar, the key translation and the toolbar are built from this table,
// and the status bar prompts and toolbar tips come from the string table
// below it, so a test can walk every command.
#pragma once
#include <string>
#include <vector>

#include "app/ui/FTPCommandIds.h"

namespace cmd {

// Command ids (menu 128, accelerators 128, toolbar 128).
enum : int {
  ID_NEW_SITE_FOLDER = 32812,
  ID_NEW_SITE = 32811,
  ID_NEW_FILE_FOLDER = 32810,
  ID_DELETE = 32786,
  ID_RENAME = 32787,
  ID_PROPERTIES = 32788,
  ID_APP_EXIT = 57665,
  ID_EDIT_CUT = 57635,
  ID_EDIT_COPY = 57634,
  ID_EDIT_PASTE = 57637,
  ID_SELECT_ALL = 32798,
  ID_INVERT_SELECTION = 32799,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 32777,
  ID_VIEW_FOLDER_TREE = 32781,
  ID_VIEW_FOLDER_CONTENT = 32845,
  ID_VIEW_FTP_LOG = 32783,
  ID_ADJUST_VERT_SPLITTER = 32780,
  ID_ADJUST_HORZ_SPLITTER = 32779,
  ID_VIEW_LARGE_ICONS = 32792,
  ID_VIEW_SMALL_ICONS = 32793,
  ID_VIEW_LIST = 32877,
  ID_VIEW_DETAILS = 32878,
  ID_SORT_BY_NAME = 32825,
  ID_SORT_BY_TIME = 32826,
  ID_SORT_BY_SIZE = 32827,
  ID_REFRESH_ALL_LOCAL = 32816,
  ID_REFRESH_SELECTED_REMOTE = 32871,
  ID_VIEW_REMOTE_TEXT = 32875,
  ID_VIEW_REMOTE_TEXT_ROW = 32876,
  ID_CONNECT_EXPLORE = 32822,
  ID_DISCONNECT = 32866,
  ID_GOTO = 32823,
  ID_UP_ONE_LEVEL = 32846,
  ID_TRANSFER_TEXT = 32800,
  ID_TRANSFER_BINARY = 32801,
  ID_TRANSFER_AUTO = 32802,
  ID_CLEAR_LOG = 32807,
  ID_SAVE_LOG_AS = 32808,
  ID_SETTINGS = 32824,
  ID_SAVE_SETTINGS_NOW = 32874,
  ID_STOP = 32829,
  ID_STOP_BY_DISCONNECT = 32872,
  ID_APP_ABOUT = 57664,
  ID_WEB_PAGE = 32879,
  // Keys only.
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  // Framework ids of the control bars, as the dock state records them.
  ID_TOOLBAR_BAR = 59392,
  ID_STATUS_BAR_BAR = 59393,
  ID_DOCKBAR_TOP = 59419,
  ID_DOCKBAR_LEFT = 59420,
  ID_DOCKBAR_RIGHT = 59421,
  ID_DOCKBAR_BOTTOM = 59422,
};

// wx takes window and menu ids below 0x7FFF only: the menus, the toolbar
// and the log's context menu carry the id of FTPCommandIds.h.
constexpr int ToWxId(int nID) { return WxCommandId(nID); }
constexpr int FromWxId(int nWxID) { return ProgramCommandId(nWxID); }

// String ids of the application's title and the idle prompt.
inline constexpr const char* kAppTitle = "Brisendal";  // string 57344
inline constexpr const char* kReady = "Ready";         // string 57345

// Who carries a command out.
enum class ERoute {
  Frame,  // the main frame (or the panes it calls by name)
  Pane,   // the active pane
  App,    // the application object
};

// When a command is enabled.
enum class EEnable {
  Always,
  Idle,          // operation code 0
  Busy,          // neither 0 nor 9
  NotRenaming,   // anything but 9 (a name edited in place)
  Pane,          // the active pane decides
  FolderTree,    // the folder tree decides for its selected node
  UpOneLevel,    // idle, and the tree's selected node is not the top node
};

// Check and radio marks.
enum class ECheck {
  None,
  Toolbar,       // check when the toolbar is shown
  StatusBar,     // check when the status bar is shown
  ContentStyle,  // radio when m_nContentStyle == m_nValue
  SortKey,       // radio when the sort key == m_nValue
  TransferMode,  // radio when m_nTransferMode == m_nValue
};

struct CCommand {
  const char* m_pszMenu;   // "File", "Edit", ...
  const char* m_pszText;   // the item's text, "&Delete"
  int m_nID;
  const char* m_pszKeys;   // "Del", "Ctrl+Shift+1", or "" for none
  ERoute m_route;
  EEnable m_enable;
  ECheck m_check = ECheck::None;
  int m_nValue = 0;        // the mark's value, or the command's own value
  bool m_bSeparatorBefore = false;
};

// Every menu command in menu order.
const std::vector<CCommand>& Commands();
// The row of an id, or null.
const CCommand* FindCommand(int nID);
// The menu titles in order, with their mnemonics ("&File").
const std::vector<std::string>& MenuTitles();

// The text a menu item shows: the text, a tab and the key names.
std::string MenuLabel(const CCommand& command);

// The status bar prompt (before "\n") and the toolbar tip (after it) of a
// command, from the string table; empty when there is none.
std::string Prompt(int nID);
std::string Tip(int nID);
// The whole string of an id, or null.
const char* CommandString(int nID);

// The toolbar in order; 0 stands for a gap (a separator).
const std::vector<int>& ToolbarLayout();

// One key: a key code of wx and the modifiers (wxMOD_* values).
struct CKey {
  int m_nKeyCode = 0;
  int m_nModifiers = 0;
  bool operator==(const CKey&) const = default;
};

// The keys of a key text ("Ctrl+Shift+1"; "Ctrl+Break" gives both codes
// that the Break key can produce). Empty when the text names no key.
std::vector<CKey> ParseKeys(const std::string& strKeys);

// The command a key gives (the menu's keys, and F6, Tab, Shift+Tab for the
// next pane, Shift+F6 for the previous one), or 0.
int CommandForKey(const CKey& key);

}  // namespace cmd
