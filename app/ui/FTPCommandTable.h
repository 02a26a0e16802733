// The main window's commands as data: one row per command with its menu,
// text, id, keys, who carries it out and when it is enabled or checked. The
// menu bar, the key translation and the toolbar are built from this table,
// and the status bar prompts and toolbar tips come from the string table
// below it, so a test can walk every command.
#pragma once
#include <string>
#include <vector>

#include "app/ui/shared/FTPCommandIds.h"

namespace cmd {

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
