// The action states of the sessions and the string table of their status
// texts (ids 200 to 278: the status text of action state n is string
// n + 199), with the status bar's own texts. FTPStateTexts.cpp checks at
// compile time that every state has its text and every text its state.
#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace res {

// The states of every action kind, by the number the state table gives
// them. 33, 44, 56, 61 and 69 are not used.
enum EState : uint16_t {
  // connect (Part of the login sequence)
  STATE_TRY_CONNECT = 1,       // initial
  STATE_CONTACT_PROXY = 2,     // connecting to the proxy
  STATE_PROXY_WELCOME = 3,     // waiting for the proxy's greeting
  STATE_PROXY_USER = 4,        // USER sent to the proxy
  STATE_PROXY_PASS = 5,        // PASS sent to the proxy
  STATE_CONTACT_HOST = 6,      // connecting to the server
  STATE_WELCOME = 7,           // waiting for the greeting (or the reply to OPEN or SITE)
  STATE_USER = 8,              // USER sent
  STATE_PASS = 9,              // PASS sent
  STATE_LOGIN_FOLDER = 10,     // CWD to the site's initial folder sent
  STATE_REST_PROBE = 11,       // REST 100 sent
  STATE_REST_RESET = 12,       // REST 0 sent (no text)
  STATE_SYST = 13,             // SYST sent
  STATE_PWD = 14,              // PWD sent
  STATE_LOGIN_CONTENT = 15,    // child explore of the login folder running
  // change folder
  STATE_CD = 16,               // initial
  STATE_CD_SENT = 17,          // CWD sent
  // change-or-create
  STATE_CDMD = 18,             // initial
  STATE_CDMD_CD = 19,          // child change folder running
  STATE_CDMD_MD = 20,          // child create folder running
  STATE_CDMD_STEPS = 21,       // chain of ancestor steps queued
  STATE_CDMD_STEP_CD = 22,     // child change folder of one step
  STATE_CDMD_STEP_MD = 23,     // child create folder of one step
  // create-or-change
  STATE_MDCD = 24,             // initial
  STATE_MDCD_MD = 25,          // child create folder running
  STATE_MDCD_CD = 26,          // child change folder running
  STATE_MDCD_STEPS = 27,       // chain of ancestor steps queued
  STATE_MDCD_STEP_MD = 28,     // child create folder of one step
  STATE_MDCD_STEP_CD = 29,     // child change folder of one step
  // delete
  STATE_DEL = 30,              // initial
  STATE_DEL_LIST = 31,         // child explore of the folder running
  STATE_DEL_CONTENT = 32,      // deletions of the content queued
  STATE_DEL_CDUP = 34,         // CDUP sent
  STATE_DEL_SENT = 35,         // DELE or RMD sent
  // rename
  STATE_REN = 36,              // initial
  STATE_RNFR = 37,             // RNFR sent
  STATE_RNTO = 38,             // RNTO sent
  // explore
  STATE_DIR = 39,              // initial
  STATE_DIR_CD = 40,           // child change folder running
  STATE_DIR_TYPE = 41,         // TYPE A sent
  STATE_DIR_DATA = 42,         // PORT or PASV sent
  STATE_DIR_LIST = 43,         // LIST sent
  STATE_DIR_ABORT = 45,        // ABOR sent
  // create folder
  STATE_MD = 46,               // initial
  STATE_MD_SENT = 47,          // MKD sent
  // copy: folders
  STATE_COPY = 48,             // initial
  STATE_COPY_AT_DEST = 49,     // waiting for the other session
  STATE_COPY_MAKE_DEST = 50,   // child create folder running
  STATE_COPY_AT_SOURCE = 51,   // waiting for the other session or for the next step
  STATE_COPY_LIST = 52,        // child explore of the source folder running
  STATE_COPY_QUEUE = 53,       // copies of the content queued
  STATE_COPY_WAIT_MOVED = 54,  // moves of the content queued
  STATE_COPY_DEL_FOLDER = 55,  // child delete of the source folder running
  // copy: files
  STATE_GET_TYPE = 57,         // TYPE sent before a download
  STATE_GET_DATA = 58,         // PORT or PASV sent
  STATE_GET_REST = 59,         // REST sent
  STATE_GET_RETR = 60,         // RETR sent
  STATE_GET_ABORT = 62,        // ABOR sent during a download
  STATE_PUT_WAIT = 63,         // waiting before an upload
  STATE_PUT_TYPE = 64,         // TYPE sent before an upload
  STATE_PUT_DATA = 65,         // PORT or PASV sent
  STATE_PUT_STOR = 66,         // STOR sent
  STATE_PUT_SENT = 67,         // data sent, waiting for the final reply
  STATE_PUT_ABORT = 68,        // ABOR sent during an upload
  STATE_PUT_DONE = 70,         // waiting after an upload
  STATE_DEL_MOVED = 71,        // child delete of the moved source running
  // connect: FTP over TLS
  STATE_AUTH_TLS = 72,         // AUTH TLS sent, or the TLS handshake running
  STATE_PBSZ = 73,             // PBSZ 0 sent
  STATE_PROT = 74,             // PROT P sent
  // Server features after the login (RFC 2389)
  STATE_FEAT = 75,             // FEAT sent
  STATE_OPTS_UTF8 = 76,        // OPTS UTF8 ON sent
  STATE_DEL_CHECK = 77,        // child explore (LIST) of the deleting folder's parent running
  STATE_GET_SIZE = 78,         // SIZE sent before a resumed download
  STATE_PUT_SIZE = 79,         // SIZE sent after an upload, before its move deletes the source
  // every kind
  STATE_FINISHED = 100,
};

// Every state, in order.
inline constexpr EState kAllStates[] = {
    STATE_TRY_CONNECT, STATE_CONTACT_PROXY, STATE_PROXY_WELCOME, STATE_PROXY_USER, STATE_PROXY_PASS,
    STATE_CONTACT_HOST, STATE_WELCOME, STATE_USER, STATE_PASS, STATE_LOGIN_FOLDER, STATE_REST_PROBE,
    STATE_REST_RESET, STATE_SYST, STATE_PWD, STATE_LOGIN_CONTENT, STATE_CD, STATE_CD_SENT, STATE_CDMD,
    STATE_CDMD_CD, STATE_CDMD_MD, STATE_CDMD_STEPS, STATE_CDMD_STEP_CD, STATE_CDMD_STEP_MD, STATE_MDCD,
    STATE_MDCD_MD, STATE_MDCD_CD, STATE_MDCD_STEPS, STATE_MDCD_STEP_MD, STATE_MDCD_STEP_CD, STATE_DEL,
    STATE_DEL_LIST, STATE_DEL_CONTENT, STATE_DEL_CDUP, STATE_DEL_SENT, STATE_REN, STATE_RNFR, STATE_RNTO,
    STATE_DIR, STATE_DIR_CD, STATE_DIR_TYPE, STATE_DIR_DATA, STATE_DIR_LIST, STATE_DIR_ABORT, STATE_MD,
    STATE_MD_SENT, STATE_COPY, STATE_COPY_AT_DEST, STATE_COPY_MAKE_DEST, STATE_COPY_AT_SOURCE,
    STATE_COPY_LIST, STATE_COPY_QUEUE, STATE_COPY_WAIT_MOVED, STATE_COPY_DEL_FOLDER, STATE_GET_TYPE,
    STATE_GET_DATA, STATE_GET_REST, STATE_GET_RETR, STATE_GET_ABORT, STATE_PUT_WAIT, STATE_PUT_TYPE,
    STATE_PUT_DATA, STATE_PUT_STOR, STATE_PUT_SENT, STATE_PUT_ABORT, STATE_PUT_DONE, STATE_DEL_MOVED,
    STATE_AUTH_TLS, STATE_PBSZ, STATE_PROT, STATE_FEAT, STATE_OPTS_UTF8, STATE_DEL_CHECK,
    STATE_GET_SIZE, STATE_PUT_SIZE, STATE_FINISHED,
};

// The string id of a state's status text.
constexpr unsigned TextIdOf(EState eState) { return static_cast<unsigned>(eState) + 199u; }

// The state texts by string id.
inline constexpr std::array<std::pair<unsigned, const char*>, 78> kStateTexts{{
    {200, "try to connect"},
    {201, "contact proxy server"},
    {202, "proxy server contacted; wait for welcome message"},
    {203, "login user to proxy server"},
    {204, "verify password"},
    {205, "contact host"},
    {206, "contacted; wait for welcome message"},
    {207, "login user"},
    {208, "verify password"},
    {209, "change to login folder"},
    {210, "check server resume download capability"},
    // 211 does not exist: state 12 (REST 0 sent) shows nothing.
    {212, "check server type"},
    {213, "get login folder information"},
    {214, "get login folder content"},
    {215, "change working folder"},
    {216, "change working folder"},
    {217, "ensure folder existence"},
    {218, "try to change working folder directly"},
    {219, "try to create folder directly"},
    {220, "try to create folder step by step"},
    {221, "change working folder"},
    {222, "create folder"},
    {223, "ensure folder existence"},
    {224, "try to create folder directly"},
    {225, "try to create folder directly"},
    {226, "try to create folder step by step"},
    {227, "create folder"},
    {228, "change working folder"},
    {229, "delete folder/file"},
    {230, "get content of deleting folder"},
    {231, "prepare to delete content of deleting folder"},
    {232, "delete folder"},
    {233, "change to the parent of deleting folder"},
    {234, "delete file or folder"},
    {235, "rename folder/file"},
    {236, "prepare to rename folder/file"},
    {237, "rename folder/file"},
    {238, "explore folder"},
    {239, "change working folder"},
    {240, "prepare to receive folder content"},
    {241, "create data connection to receive folder content"},
    {242, "receive folder content"},
    {243, "folder content received; wait for data connection closed"},
    {244, "wait for server abort acknowledgment"},
    {245, "prepare to create folder"},
    {246, "create folder"},
    {247, "prepare to copy folder/file"},
    {248, "standby"},
    {249, "create destination folder"},
    {250, "standby"},
    {251, "get content of copying folder"},
    {252, "prepare to copy content of copying folder"},
    {253, "wait for content of source folder moved"},
    {254, "delete moved source folder"},
    {255, "standby"},
    {256, "prepare to receive file"},
    {257, "create data connection to receive file"},
    {258, "prepare to resume download"},
    {259, "receive file %s"},
    {260, "file received; wait for data connection closed"},
    {261, "wait for server abort acknowledgment"},
    {262, "standby"},
    {263, "prepare to send file"},
    {264, "create data connection to send file"},
    {265, "send file %s"},
    {266, "file sent; wait for host ready"},
    {267, "wait for server abort acknowledgment"},
    {268, "delete temporary file"},
    {269, "standby"},
    {270, "delete moved file"},
    {271, "secure connection to host"},
    {272, "prepare secure data connections"},
    {273, "protect data connections"},
    {274, "check server features"},
    {275, "use UTF-8 names"},
    {276, "check kind of deleting folder"},
    {277, "check size of remote file"},
    {278, "check size of stored file"},
}};

// The text of string id nId, or null when the table has no such string
// (211 is one of those: state 12 shows a blank text).
constexpr const char* StateString(unsigned nId) {
  for (const auto& [nKey, pText] : kStateTexts)
    if (nKey == nId) return pText;
  return nullptr;
}

// Ids 1 and 2 (the status bar panes while slots are shown) and the idle bar.
inline constexpr const char* kReady = "Ready";
// Shown for a slot whose session reported no state text.
inline constexpr const char* kStandby = "standby";
// Shown in every slot after the Stop command.
inline constexpr const char* kCancelling = "Cancelling...";

inline constexpr unsigned kReceiveFileId = TextIdOf(STATE_GET_RETR);  // "receive file %s"
inline constexpr unsigned kSendFileId = TextIdOf(STATE_PUT_STOR);     // "send file %s"

}  // namespace res
