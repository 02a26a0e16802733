// Shared constants of the program: message numbers, action kinds, result
// codes, operation codes. CFTPConstants is the mix-in base that most of the
// program's classes take beside their platform base; it has no data.
#pragma once
#include <cstdint>

#include "platform/Types.h"
#include "resources/FTPStateTexts.h"

class CFTPConstants {
 public:
  static constexpr plat::UINT WM_USER = plat::WM_USER;

  // Thread messages to a session (CFTPRemoteManager).
  static constexpr plat::UINT WM_SESSION_QUIT = WM_USER;          // ends the thread
  static constexpr plat::UINT WM_SESSION_RUN = WM_USER + 1;
  static constexpr plat::UINT WM_SESSION_REPLY = WM_USER + 2;
  // The session's own timer: idle timeout and keep-alive (posted delayed
  // to itself).
  static constexpr plat::UINT WM_SESSION_TICK = WM_USER + 29;
  // Thread messages to the manager (CFTPManager).
  static constexpr plat::UINT WM_MANAGER_QUIT = WM_USER;
  static constexpr plat::UINT WM_MANAGER_END_SESSION = WM_USER + 3;
  static constexpr plat::UINT WM_MANAGER_STOP = WM_USER + 4;
  // Local progress dialogs.
  static constexpr plat::UINT WM_LFS_FIRST = WM_USER + 5;  // +5 .. +8
  // Windows.
  static constexpr plat::UINT WM_UPDATE_TOOLBAR = WM_USER + 9;
  static constexpr plat::UINT WM_LOCAL_FILE_REMOVED = WM_USER + 10;
  static constexpr plat::UINT WM_LOCAL_FOLDER_REMOVED = WM_USER + 11;
  static constexpr plat::UINT WM_REMOTE_FILE_REMOVED = WM_USER + 12;
  static constexpr plat::UINT WM_REMOTE_FOLDER_REMOVED = WM_USER + 13;
  static constexpr plat::UINT WM_LOCAL_FILE_ADDED = WM_USER + 14;
  static constexpr plat::UINT WM_LOCAL_FOLDER_ADDED = WM_USER + 15;
  static constexpr plat::UINT WM_REMOTE_FILE_ADDED = WM_USER + 16;
  static constexpr plat::UINT WM_REMOTE_FOLDER_ADDED = WM_USER + 17;
  static constexpr plat::UINT WM_REDRAW_NODE = WM_USER + 18;
  static constexpr plat::UINT WM_SESSION_ENDED = WM_USER + 19;
  static constexpr plat::UINT WM_REMOTE_RENAMED = WM_USER + 20;
  static constexpr plat::UINT WM_REFRESH_CONTENT = WM_USER + 21;
  static constexpr plat::UINT WM_REQUEST_FINISHED = WM_USER + 22;
  static constexpr plat::UINT WM_STATUS_REFRESH = WM_USER + 23;
  static constexpr plat::UINT WM_LOG_COMMAND = WM_USER + 24;
  static constexpr plat::UINT WM_LOG_RESPONSE = WM_USER + 25;
  static constexpr plat::UINT WM_LOG_TEXT = WM_USER + 26;
  static constexpr plat::UINT WM_LOCAL_FOLDER_COUNT = WM_USER + 27;
  static constexpr plat::UINT WM_FOLDER_COUNTED = WM_LOCAL_FOLDER_COUNT;  // to the Local Folder dialog
  // To the folder tree and the status bar: the session in lParam has an
  // encrypted connection (CFTPRemoteManager::IsEncrypted).
  static constexpr plat::UINT WM_SESSION_SECURED = WM_USER + 28;

  // Action kinds (8 is not used).
  static constexpr uint16_t ACTION_CONNECT = 1;
  static constexpr uint16_t ACTION_DIR = 2;
  static constexpr uint16_t ACTION_CD = 3;
  static constexpr uint16_t ACTION_MD = 4;
  static constexpr uint16_t ACTION_DEL = 5;
  static constexpr uint16_t ACTION_REN = 6;
  static constexpr uint16_t ACTION_COPY = 7;
  static constexpr uint16_t ACTION_CDMD = 9;
  static constexpr uint16_t ACTION_MDCD = 10;

  // The action states (STATE_FINISHED = 100 for every kind), named beside
  // their status texts.
  using enum res::EState;

  // Result codes.
  static constexpr uint16_t RESULT_OK = 0;
  static constexpr uint16_t RESULT_FAILED = 3;
  static constexpr uint16_t RESULT_NO_CONNECTION = 6;
  static constexpr uint16_t RESULT_NO_LOGIN_CONTENT = 7;

  // Copy directions; DIR_MOVE is added for a move.
  static constexpr uint32_t DIR_LOCAL_TO_REMOTE = 1;
  static constexpr uint32_t DIR_REMOTE_TO_LOCAL = 2;
  static constexpr uint32_t DIR_SAME_SITE = 4;
  static constexpr uint32_t DIR_BETWEEN_SITES = 8;
  static constexpr uint32_t DIR_MOVE = 16;

  // Server types learned from SYST.
  static constexpr uint32_t SERVER_DEFAULT = 0;
  static constexpr uint32_t SERVER_UNIX = 1;
  static constexpr uint32_t SERVER_DCTS = 2;
  static constexpr uint32_t SERVER_UNUSED3 = 3;
  static constexpr uint32_t SERVER_MACOS_PETER = 4;
  static constexpr uint32_t SERVER_MACHTEN = 5;
  static constexpr uint32_t SERVER_VMCMS = 6;
  static constexpr uint32_t SERVER_TCPCONNECT2 = 7;
  static constexpr uint32_t SERVER_VMS = 8;
  static constexpr uint32_t SERVER_WINDOWS_NT = 9;
  static constexpr uint32_t SERVER_WEBSTAR = 10;

  // Operation codes: of each request (its caller data names it) and of the
  // program's own states (start-up, in-place editing); see FTPBusyState.h.
  static constexpr uint16_t OP_IDLE = 0;
  static constexpr uint16_t OP_STARTUP = 1;
  static constexpr uint16_t OP_CONNECT = 2;
  static constexpr uint16_t OP_EXPLORE = 3;
  static constexpr uint16_t OP_COPY = 4;
  static constexpr uint16_t OP_MOVE = 5;
  static constexpr uint16_t OP_RENAME = 6;
  static constexpr uint16_t OP_DELETE = 7;
  static constexpr uint16_t OP_CREATE_FOLDER = 8;
  static constexpr uint16_t OP_EDIT_LABEL = 9;
  static constexpr uint16_t OP_VIEW_TEXT = 10;
  static constexpr uint16_t OP_VIEW_TEXT_FULLPATH = 11;

  // Firewall types.
  static constexpr uint32_t FIREWALL_SITE = 1;
  static constexpr uint32_t FIREWALL_USER_AT_HOST_PROXY = 2;
  static constexpr uint32_t FIREWALL_USER_AT_HOST = 3;
  static constexpr uint32_t FIREWALL_OPEN = 4;
  static constexpr uint32_t FIREWALL_PASV = 5;

  // Log line kinds.
  static constexpr int LOG_COMMAND = 0;
  static constexpr int LOG_RESPONSE = 1;
  static constexpr int LOG_TEXT = 2;
};
