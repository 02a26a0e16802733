// The session's readings of server replies: server type from SYST, login
// folder from PWD, data address from PASV, expected size from 150.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/FTPRemoteManager.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ServerTypeFromSyst, EveryRowOfTheTableAndTheTestOrder) {
  struct Case {
    const char* pszText;  // what follows "215 "
    uint32_t nType;
  };
  const Case cases[] = {
      // one text per row of the table
      {"UNIX Type: L8", CFTPConstants::SERVER_UNIX},
      {"DCTS FTP Server", CFTPConstants::SERVER_DCTS},
      {"MACOS Peter's Server", CFTPConstants::SERVER_MACOS_PETER},
      {"UNIX Type: L8 MAC-OS MachTen", CFTPConstants::SERVER_MACHTEN},
      {"VM/CMS Level 1", CFTPConstants::SERVER_VMCMS},
      {"Some MAC-OS TCP/Connect II host", CFTPConstants::SERVER_TCPCONNECT2},
      {"VMS OpenVMS", CFTPConstants::SERVER_VMS},
      {"Windows_NT version 4.0", CFTPConstants::SERVER_WINDOWS_NT},
      {"MACOS WebSTAR FTP", CFTPConstants::SERVER_WEBSTAR},
      {"Plan 9", CFTPConstants::SERVER_DEFAULT},
      {"", CFTPConstants::SERVER_DEFAULT},
      // "contains" rows match anywhere, "starts with" rows only at the start
      {"Remote UNIX system", CFTPConstants::SERVER_UNIX},
      {"Emulated Windows_NT", CFTPConstants::SERVER_WINDOWS_NT},
      {"OpenVMS", CFTPConstants::SERVER_DEFAULT},
      {" VMS", CFTPConstants::SERVER_DEFAULT},
      {"x DCTS", CFTPConstants::SERVER_DEFAULT},
      {"a VM/CMS", CFTPConstants::SERVER_DEFAULT},
      {"The MACOS WebSTAR FTP", CFTPConstants::SERVER_DEFAULT},
      // the test order decides between rows that both match
      {"UNIX Type: L8 MAC-OS MachTen 2.2", CFTPConstants::SERVER_MACHTEN},
      {"UNIX emulation on Windows_NT", CFTPConstants::SERVER_UNIX},
      {"Windows_NT with VMS tools", CFTPConstants::SERVER_WINDOWS_NT},
      {"VMS MAC-OS TCP/Connect II", CFTPConstants::SERVER_VMS},
      {"MACOS Peter's Server on MAC-OS TCP/Connect II", CFTPConstants::SERVER_TCPCONNECT2},
      {"MACOS WebSTAR FTP with UNIX", CFTPConstants::SERVER_UNIX},
      // comparisons are case-sensitive
      {"unix Type: L8", CFTPConstants::SERVER_DEFAULT},
      {"windows_nt", CFTPConstants::SERVER_DEFAULT},
      {"vms", CFTPConstants::SERVER_DEFAULT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFTPRemoteManager::ServerTypeFromSyst(c.pszText), c.nType) << '"' << c.pszText << '"';
}

TEST(FolderFromPwdReply, QuotesDoubledQuotesAndTrailingSlash) {
  struct Case {
    const char* pszLine;
    const char* pszFolder;
  };
  const Case cases[] = {
      {"257 \"/home/user\" is the current directory.", "/home/user"},
      {"257 \"/home/user/\" is the current directory.", "/home/user"},
      {"257 \"/\" is the current directory.", ""},
      {"257 \"\" is current.", ""},
      {"257 /home/user is current.", ""},  // no quotes at all
      {"257", ""},
      {"257 \"/a \"\"b\"\" c\" created.", "/a \"b\" c"},
      {"257 \"/x\"\"\" ok", "/x\""},
      {"257 \"\"\"/lead\" ok", "\"/lead"},
      {"257 \"/two//\" ok", "/two/"},  // only one "/" is dropped
      {"257 \"/open to the end", "/open to the end"},
      {"257 \"/first\" and \"/second\"", "/first"},
      {"257 \"USER1:[HOME]\" is current.", "USER1:[HOME]"},
      {"257 MVS \"'USER.'\" is working directory", "'USER.'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFTPRemoteManager::FolderFromPwdReply(c.pszLine), c.pszFolder) << c.pszLine;
}

TEST(ParsePassiveReply, RealReplyTextsAndBrokenOnes) {
  struct Case {
    Lines lines;
    bool bOk;
    const char* pszHost;
    uint16_t nPort;
  };
  const Case cases[] = {
      {{"227 Entering Passive Mode (127,0,0,1,4,51)"}, true, "127.0.0.1", 4 * 256 + 51},
      {{"227 Entering Passive Mode (10,0,0,5,19,137)"}, true, "10.0.0.5", 5001},
      {{"227 Entering Passive Mode (192,168,1,7,4,6)."}, true, "192.168.1.7", 1030},
      {{"227 Data transfer will passively listen to 127,0,0,1,4,51"}, true, "127.0.0.1", 1075},
      {{"227 Entering Passive Mode 127,0,0,1,4,51"}, true, "127.0.0.1", 1075},
      {{"227 =127,0,0,1,4,51"}, true, "127.0.0.1", 1075},
      {{"227 Entering Passive Mode (127,0,0,1,255,255)"}, true, "127.0.0.1", 65535},
      {{"227 Entering Passive Mode (127,0,0,1,0,0)"}, true, "127.0.0.1", 0},
      // only the first line of a multi-line reply counts
      {{"227-Entering Passive Mode (10,1,2,3,1,2)", "227 (127,0,0,1,9,9)"}, true, "10.1.2.3", 258},
      {{"227-Passive follows", "227 (127,0,0,1,9,9)"}, false, "", 0},
      // no comma, too few commas
      {{"227 Entering Passive Mode"}, false, "", 0},
      {{"227 Entering Passive Mode (4,51)"}, false, "", 0},
      {{"227 Entering Passive Mode (1,2,4,51)"}, false, "", 0},
      {{"227 Entering Passive Mode (1,2,3,4,51)"}, false, "", 0},
      {{}, false, "", 0},
      {{""}, false, "", 0},
      // port numbers that are no bytes, or missing
      {{"227 Entering Passive Mode (127,0,0,1,256,0)"}, false, "", 0},
      {{"227 Entering Passive Mode (127,0,0,1,4,999999999999999999999)"}, false, "", 0},
      {{"227 Entering Passive Mode (127,0,0,1,4,)"}, false, "", 0},
      {{"227 Entering Passive Mode (127,0,0,1,,51)"}, false, "", 0},
  };
  for (const Case& c : cases) {
    std::string strHost = "unchanged";
    uint16_t nPort = 7;
    const bool bOk = CFTPRemoteManager::ParsePassiveReply(c.lines, strHost, nPort);
    const std::string strWhat = c.lines.empty() ? "<none>" : c.lines.front();
    EXPECT_EQ(bOk, c.bOk) << strWhat;
    if (bOk) {
      EXPECT_EQ(strHost, c.pszHost) << strWhat;
      EXPECT_EQ(nPort, c.nPort) << strWhat;
    }
  }
}

TEST(ParseExpectedSize, OnlyASingleLineWithBytesInTheLastParentheses) {
  struct Case {
    Lines lines;
    uint64_t nSize;
  };
  const Case cases[] = {
      {{"150 Opening BINARY mode data connection for a.zip (512 bytes)."}, 512},
      {{"150 Opening BINARY mode data connection for a.zip (512 Bytes)"}, 512},
      {{"150 Opening data connection for big.iso (6442450944 bytes)."}, 6442450944ULL},
      {{"150 Opening data (18446744073709551615 bytes)"}, UINT64_MAX},
      {{"150 Opening data (18446744073709551616 bytes)"}, 0},
      {{"150 Opening data (99999999999999999999999 bytes)"}, 0},
      {{"150 Data for (x).zip (  1 024 bytes )"}, 1024},
      {{"150 Opening ASCII mode data connection for file list"}, 0},
      {{"150 Opening data connection (512)"}, 0},
      {{"150 Opening ) backwards (512 bytes"}, 0},
      {{"150 data ) then (512 bytes"}, 0},
      {{"150 Opening data (bytes)"}, 0},
      {{"150-Opening BINARY mode (512 bytes).", "150 ok"}, 0},
      {{}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFTPRemoteManager::ParseExpectedSize(c.lines), c.nSize)
        << (c.lines.empty() ? "<none>" : c.lines.front());
}

}  // namespace
