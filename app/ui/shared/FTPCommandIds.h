// The command ids of the menus, the keys, the toolbar and the panes'
// context menus (cmd::ID_...), and the same ids as wx takes them. The
// program's command ids are the classic ones (32768 and up, e.g. Clear Log
// 32807, About 57664), but wx accepts window and menu ids only below 32767.
// A command id of 32768 or more is moved down to just above wx's stock ids
// (32768 -> 6000); ids below 32768 stay as they are.
#pragma once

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

}  // namespace cmd

constexpr int kWxCommandIdBase = 6000;  // wxID_HIGHEST + 1

constexpr int WxCommandId(int nCommandId) {
  return nCommandId >= 0x8000 ? nCommandId - 0x8000 + kWxCommandIdBase : nCommandId;
}

constexpr int ProgramCommandId(int nWxId) {
  return nWxId >= kWxCommandIdBase && nWxId < kWxCommandIdBase + 0x8000 ? nWxId - kWxCommandIdBase + 0x8000 : nWxId;
}

static_assert(WxCommandId(32807) == 6039 && ProgramCommandId(6039) == 32807);
static_assert(WxCommandId(59419) < 32767, "the dock bars' ids fit too");
