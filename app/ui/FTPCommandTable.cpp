// The command table, the prompts and tips, the toolbar order and the keys.
#include "app/ui/FTPCommandTable.h"

#include <wx/defs.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace cmd {

namespace {

using R = ERoute;
using E = EEnable;
using K = ECheck;

// FindCommand and CommandForKey search from the top, so with a repeated id or key the first row
// wins. The key text must be one that ParseKeys understands; otherwise MenuLabel still shows it
// but CommandForKey finds no key for it. The number after a K value tells apart the commands that
// share that check and need not follow the menu order: Large Icons, Small Icons, List and Details
// have 0, 2, 3 and 1.
const std::vector<CCommand> kCommands = {
    {"File", "New FTP &Site Folder...", ID_NEW_SITE_FOLDER, "Ctrl+Shift+1", R::Frame, E::FolderTree},
    {"File", "New FTP S&ite...", ID_NEW_SITE, "Ctrl+Shift+2", R::Frame, E::FolderTree},
    {"File", "New File &Folder...", ID_NEW_FILE_FOLDER, "Ctrl+Shift+3", R::Frame, E::FolderTree},
    {"File", "&Delete", ID_DELETE, "Del", R::Pane, E::Pane, K::None, 0, true},
    {"File", "Rena&me", ID_RENAME, "F2", R::Pane, E::Pane},
    {"File", "P&roperties...", ID_PROPERTIES, "Alt+Enter", R::Pane, E::Pane},
    {"File", "&Close", ID_APP_EXIT, "Alt+F4", R::Frame, E::Always, K::None, 0, true},

    {"Edit", "Cu&t", ID_EDIT_CUT, "Ctrl+X", R::Pane, E::Pane},
    {"Edit", "&Copy", ID_EDIT_COPY, "Ctrl+C", R::Pane, E::Pane},
    {"Edit", "&Paste", ID_EDIT_PASTE, "Ctrl+V", R::Pane, E::Pane},
    {"Edit", "Select &All", ID_SELECT_ALL, "Ctrl+A", R::Frame, E::Idle, K::None, 0, true},
    {"Edit", "&Invert Selection", ID_INVERT_SELECTION, "Ctrl+I", R::Frame, E::Idle},

    {"View", "Tool&bar", ID_VIEW_TOOLBAR, "", R::Frame, E::Always, K::Toolbar},
    {"View", "Stat&us Bar", ID_VIEW_STATUS_BAR, "", R::Frame, E::Always, K::StatusBar},
    {"View", "&Folder Tree", ID_VIEW_FOLDER_TREE, "Alt+1", R::Frame, E::Always, K::None, 0, true},
    {"View", "Folder &Content", ID_VIEW_FOLDER_CONTENT, "Alt+2", R::Frame, E::Always},
    {"View", "FTP L&og", ID_VIEW_FTP_LOG, "Alt+3", R::Frame, E::Always},
    {"View", "Adjust &Vertical Splitter", ID_ADJUST_VERT_SPLITTER, "Alt+4", R::Frame, E::Always, K::None, 0, true},
    {"View", "Adjust &Horizontal Splitter", ID_ADJUST_HORZ_SPLITTER, "Alt+5", R::Frame, E::Always},
    {"View", "Lar&ge Icons", ID_VIEW_LARGE_ICONS, "Alt+7", R::Frame, E::Always, K::ContentStyle, 0, true},
    {"View", "S&mall Icons", ID_VIEW_SMALL_ICONS, "Alt+8", R::Frame, E::Always, K::ContentStyle, 2},
    {"View", "&List", ID_VIEW_LIST, "Alt+9", R::Frame, E::Always, K::ContentStyle, 3},
    {"View", "&Details", ID_VIEW_DETAILS, "Alt+0", R::Frame, E::Always, K::ContentStyle, 1},
    {"View", "Sort By &Name", ID_SORT_BY_NAME, "Ctrl+N", R::Frame, E::NotRenaming, K::SortKey, 0, true},
    {"View", "Sort By Modified &Time", ID_SORT_BY_TIME, "Ctrl+T", R::Frame, E::NotRenaming, K::SortKey, 1},
    {"View", "Sort By &Size", ID_SORT_BY_SIZE, "Ctrl+S", R::Frame, E::NotRenaming, K::SortKey, 2},
    {"View", "&Refresh All Local File Folders", ID_REFRESH_ALL_LOCAL, "F5", R::Frame, E::Idle, K::None, 0, true},
    {"View", "R&efresh Selected Remote File Folder", ID_REFRESH_SELECTED_REMOTE, "Ctrl+F5", R::Frame, E::FolderTree},

    {"Tools", "&View Remote Text", ID_VIEW_REMOTE_TEXT, "Ctrl+Shift+V", R::Pane, E::Pane},
    {"Tools", "&Connect/Explore", ID_CONNECT_EXPLORE, "", R::Pane, E::Pane, K::None, 0, true},
    {"Tools", "&Disconnect", ID_DISCONNECT, "Ctrl+D", R::Pane, E::Pane},
    {"Tools", "&Go To...", ID_GOTO, "Ctrl+G", R::Frame, E::Idle, K::None, 0, true},
    {"Tools", "&Up One Level", ID_UP_ONE_LEVEL, "BackSpace", R::Frame, E::UpOneLevel},
    {"Tools", "Transfer As &Text File", ID_TRANSFER_TEXT, "Ctrl+Shift+T", R::Frame, E::Idle, K::TransferMode, 0, true},
    {"Tools", "Transfer As &Binary File", ID_TRANSFER_BINARY, "Ctrl+Shift+B", R::Frame, E::Idle, K::TransferMode, 1},
    {"Tools", "Transfer Using &Auto Mode", ID_TRANSFER_AUTO, "Ctrl+Shift+A", R::Frame, E::Idle, K::TransferMode, 2},
    {"Tools", "Clea&r Log", ID_CLEAR_LOG, "Ctrl+Shift+R", R::Frame, E::Idle, K::None, 0, true},
    {"Tools", "Save &Log As...", ID_SAVE_LOG_AS, "Ctrl+Shift+L", R::Frame, E::Idle},
    {"Tools", "&Settings...", ID_SETTINGS, "Ctrl+Shift+S", R::Frame, E::Idle, K::None, 0, true},
    {"Tools", "Sa&ve Settings Now", ID_SAVE_SETTINGS_NOW, "", R::Frame, E::Idle},
    {"Tools", "Sto&p", ID_STOP, "Esc", R::Frame, E::Busy, K::None, 0, true},
    {"Tools", "St&op By Breaking Connections", ID_STOP_BY_DISCONNECT, "Ctrl+Break", R::Frame, E::Busy},

    {"Help", "&About Brisendal...", ID_APP_ABOUT, "", R::App, E::NotRenaming},
    {"Help", "Brisendal &Web Page...", ID_WEB_PAGE, "", R::App, E::Always},
};

// These are the menu names in the first field of the kCommands rows, with "&" added for the access
// key; a row for a new menu needs its title here too.
const std::vector<std::string> kMenuTitles = {"&File", "&Edit", "&View", "&Tools", "&Help"};

// Status bar prompt "\n" toolbar tip, by command id.
const std::map<int, const char*> kStrings = {
    {32777, "Show or hide the status bar\nToggle Status Bar"},
    {32779, "Adjust horizontal splitter"},
    {32780, "Adjust vertical splitter"},
    {32781, "Go to folder view ( the left pane  )"},
    {32783, "Go to FTP log view ( the bottom pane )"},
    {32786, "Delete the current selection\nDelete (Del)"},
    {32787, "Rename the current selection\nRename (F2)"},
    {32788, "Edit or view the current selection's properties\nProperties (Alt+Enter)"},
    {32792, "Show folder content as large icons\nLarge Icons (Alt+7)"},
    {32793, "Show folder content as small icons\nSmall Icons (Alt+8)"},
    {32798, "Select all items in folder content view\nSelect All"},
    {32799, "Invert folder content view's selection"},
    {32800, "Transfer files as text files ( ASCII files )\nText Mode (Ctrl+Shift+T)"},
    {32801, "Transfer files as binary files ( image files )\nBinary Mode (Ctrl+Shift+B)"},
    {32802, "Transfer files using auto mode template\nAuto Mode (Ctrl+Shift+A)"},
    {32807, "Clear FTP log view ( bottom pane )"},
    {32808, "Save FTP log to a file"},
    {32810, "Create a new file folder\nNew File Folder (Ctrl+Shift+3)"},
    {32811, "Create a new FTP site in Brisendal or FTP site folder\nNew FTP Site (Ctrl+Shift+2)"},
    {32812, "Create a new FTP site folder in Brisendal or another FTP site folder\nNew FTP Site Folder (Ctrl+Shift+1)"},
    {32816, "Refresh all local file folders"},
    {32822, "Connect selected FTP site or explore selected remote file folder"},
    {32823, "Go to a different folder"},
    {32824, "Change Brisendal's settings"},
    {32825, "Sort folder content by name"},
    {32826, "Sort folder content by modified time"},
    {32827, "Sort folder content by size"},
    {32829, "Stop current action(s)\nStop (Esc)"},
    {32845, "Go to folder content view ( the right pane )"},
    {32846, "Go up one level\nUp One Level (BackSpace)"},
    {32866, "Disconnect selected FTP site"},
    {32871, "Refresh selected remote file folder"},
    {32872, "Stop current action(s) by disconnecting from server(s)"},
    {32874, "Save Brisendal settings, FTP Site Folders, and FTP Sites now"},
    {32875, "View remote text file\n(Ctrl+V)"},
    {32876, "View remote text file\n(Ctrl+Shift+V)"},
    {32877, "Show folder content as list\nList (Alt+9)"},
    {32878, "Show folder content in details\nDetails (Alt+0)"},
    {57634, "Copy the selection and put it on the clipboard\nCopy (Ctrl+C)"},
    {57635, "Cut the selection and put it on the clipboard\nCut (Ctrl+X)"},
    {57637, "Insert clipboard contents\nPaste (Ctrl+V)"},
    {57665, "Say bye-bye to Brisendal\nExit (Alt+F4)"},
    // Our own wording where the table leaves it to us.
    {57664, "Show the program's version, licence and release notes"},
    {32879, "Open Brisendal's web page"},
    {59392, "Show or hide the toolbar\nToggle Toolbar"},
};

// A 0 stands between two groups and is no command id, so code that walks the list must handle it
// before looking up a command.
const std::vector<int> kToolbar = {
    ID_NEW_SITE_FOLDER, ID_NEW_SITE,        ID_NEW_FILE_FOLDER, 0,
    ID_DELETE,          ID_RENAME,          ID_PROPERTIES,      0,
    ID_EDIT_CUT,        ID_EDIT_COPY,       ID_EDIT_PASTE,      0,
    ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST,     ID_VIEW_DETAILS, 0,
    ID_UP_ONE_LEVEL,    0,
    ID_TRANSFER_TEXT,   ID_TRANSFER_BINARY, ID_TRANSFER_AUTO,   0,
    ID_STOP,
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Upper(std::string str) {
  for (char& ch : str) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return str;
}

// The key codes of one key name ("F5", "Del", "1", "Break"), empty if unknown.
std::vector<int> KeyCodes(const std::string& strName) {
  // Names are compared in upper case, so "Del" and "DEL" are the same key, and a letter yields the
  // code of its capital.
  const std::string strUp = Upper(strName);
  // A single letter or digit is its own key code: "1" gives the character '1', not the number 1.
  // "F" alone also ends here, as the letter.
  if (strUp.size() == 1 && std::isalnum(static_cast<unsigned char>(strUp[0]))) return {strUp[0]};
  if (strUp.size() >= 2 && strUp[0] == 'F' && std::all_of(strUp.begin() + 1, strUp.end(), ::isdigit)) {
    // "F5" gives n = 5 and WXK_F1 + 4, which is WXK_F5, as wx numbers the function keys
    // consecutively. "F0" and "F25" fall through to the names below and end up unknown.
    const int n = std::stoi(strUp.substr(1));
    if (n >= 1 && n <= 24) return {WXK_F1 + n - 1};
  }
  // A name may stand for several codes, so that Del and Enter work on the numeric keypad as well
  // as on the main keys.
  static const std::map<std::string, std::vector<int>> kNames = {
      {"DEL", {WXK_DELETE, WXK_NUMPAD_DELETE}},
      {"ENTER", {WXK_RETURN, WXK_NUMPAD_ENTER}},
      {"ESC", {WXK_ESCAPE}},
      {"BACKSPACE", {WXK_BACK}},
      {"TAB", {WXK_TAB}},
      {"PAUSE", {WXK_PAUSE}},
      // The Break key is Pause with Ctrl; X gives it as Break (Cancel).
      {"BREAK", {WXK_CANCEL, WXK_PAUSE}},
  };
  auto it = kNames.find(strUp);
  return it == kNames.end() ? std::vector<int>() : it->second;
}

// Keys that no menu item shows.
struct CExtraKey {
  // Written in the notation that ParseKeys reads, like the key texts of the menu commands.
  const char* m_pszKeys;
  int m_nID;
};
// CommandForKey tries these before the menu commands, so an entry here takes its key away from a
// row of kCommands with the same key.
const CExtraKey kExtraKeys[] = {
    {"F6", ID_NEXT_PANE},
    {"Tab", ID_NEXT_PANE},
    // Shift+Tab also goes to the next pane, not the previous one.
    {"Shift+Tab", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
};

}  // namespace

// The table is constant and handed out by reference, so pointers into it, such as those from
// FindCommand, stay valid until the program's static objects are destroyed.
const std::vector<CCommand>& Commands() { return kCommands; }

// The result is null for an id without a row. ID_NEXT_PANE and ID_PREV_PANE have none, though
// CommandForKey can return them, so the result must be tested.
const CCommand* FindCommand(int nID) {
  for (const CCommand& command : kCommands)
    if (command.m_nID == nID) return &command;
  return nullptr;
}

const std::vector<std::string>& MenuTitles() { return kMenuTitles; }

// wx takes what follows a tab in a menu label as the accelerator, so Rename becomes "Rena&me\tF2".
// A command without a key gets no tab.
std::string MenuLabel(const CCommand& command) {
  std::string str = command.m_pszText;
  if (*command.m_pszKeys) str += std::string("\t") + command.m_pszKeys;
  return str;
}

// Null means that the id has no text. Prompt and Tip test for it first, since a std::string must
// not be made from a null pointer.
const char* CommandString(int nID) {
  auto it = kStrings.find(nID);
  return it == kStrings.end() ? nullptr : it->second;
}

std::string Prompt(int nID) {
  const char* psz = CommandString(nID);
  if (!psz) return std::string();
  const std::string str = psz;
  // Without a line break find returns npos and substr takes the whole text, so "Adjust horizontal
  // splitter" is all prompt.
  return str.substr(0, str.find('\n'));
}

// The part behind the first line break: id 32786 gives "Delete (Del)". Unlike Prompt, a text
// without a line break gives an empty string here, not the whole text.
std::string Tip(int nID) {
  const char* psz = CommandString(nID);
  if (!psz) return std::string();
  const std::string str = psz;
  const size_t nl = str.find('\n');
  return nl == std::string::npos ? std::string() : str.substr(nl + 1);
}

const std::vector<int>& ToolbarLayout() { return kToolbar; }

// Reads modifiers up to the last "+" and then one key name. "Ctrl+Shift+1" has its plus signs at 4
// and 10: the first round takes "Ctrl", the second "Shift", and "1" from position 11 is the key.
// An empty text, an unknown modifier or an unknown key name gives an empty list.
std::vector<CKey> ParseKeys(const std::string& strKeys) {
  int nModifiers = 0;
  size_t start = 0;
  for (;;) {
    const size_t plus = strKeys.find('+', start);
    // A "+" at the very end would be the plus key itself; no command uses it.
    if (plus == std::string::npos || plus + 1 == strKeys.size()) break;
    // An unknown modifier makes the whole text invalid. If it were skipped, a misspelt "Ctl+D"
    // would become plain D and catch ordinary typing.
    const std::string strMod = Upper(strKeys.substr(start, plus - start));
    if (strMod == "CTRL") nModifiers |= wxMOD_CONTROL;
    else if (strMod == "SHIFT") nModifiers |= wxMOD_SHIFT;
    else if (strMod == "ALT") nModifiers |= wxMOD_ALT;
    else return {};
    start = plus + 1;
  }
  std::vector<CKey> keys;
  // Each code of the name gets the same modifiers: "Ctrl+Break" yields two keys, WXK_CANCEL and
  // WXK_PAUSE, both with wxMOD_CONTROL.
  for (int nCode : KeyCodes(strKeys.substr(start))) keys.push_back({nCode, nModifiers});
  return keys;
}

// The key texts are parsed afresh on each call, so the tables remain the one place where a key is
// defined. Whether the command is enabled at the moment is not looked at here.
int CommandForKey(const CKey& key) {
  for (const CExtraKey& extra : kExtraKeys)
    for (const CKey& k : ParseKeys(extra.m_pszKeys))
      if (k == key) return extra.m_nID;
  // Rows with an empty key text parse to no keys and so cannot match.
  for (const CCommand& command : kCommands)
    for (const CKey& k : ParseKeys(command.m_pszKeys))
      if (k == key) return command.m_nID;
  // 0 means that no command has this key; the caller must not take it for a command id.
  return 0;
}

}  // namespace cmd
