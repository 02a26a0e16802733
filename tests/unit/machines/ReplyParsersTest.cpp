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
  // The overlapping texts fix the order of the tests. MachTen comes before UNIX, since its text
  // contains both; UNIX comes before Windows_NT and before WebSTAR; VMS comes before TCP/Connect
  // II, which in turn comes before Peter's Server. " VMS" falls to the default because a leading
  // blank is not skipped for the rows that must match at the start.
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
  // Reading ends at the first quote that is not doubled. In "/x""" the first two of the closing
  // quotes stand for one quote in the name and the third ends it. The root loses its only slash
  // and becomes "", the same result as for an empty name or a reply without quotes, so callers
  // cannot tell these apart. A name that is never closed runs to the end of the line.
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
  // The last two numbers are the high and low byte of the port: 4,51 gives 4 * 256 + 51 = 1075.
  // The words and signs around the six numbers do not matter, and parentheses are optional. Port 0
  // is accepted here, while the extended form further down refuses it. A number too big for any
  // integer type has to be refused like 256, not wrapped into range.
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
    // Both start with values that no row expects, so a success that forgot to write them would be
    // seen. After a failure they are not checked, and callers should not count on their content.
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
  // 0 means that no size was found, so an announced size of 0 looks the same. The largest 64-bit
  // number is still read, and one more gives 0 instead of wrapping. Blanks inside the number are
  // dropped, which makes "1 024" into 1024. Since the last parentheses count, "(x)" in a file name
  // does no harm, but a closing one that stands before the last opening one gives 0.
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

namespace {

TEST(ExtendedPassiveReply, PortBetweenTheDelimiters) {
  struct Case {
    const char* pszName;
    const char* pszLine;
    bool bOk;
    uint16_t nPort;
  };
  // The first character after the parenthesis is the delimiter; it must come three times, then the
  // port, then once more. Fields between the first three have to be empty. A digit cannot be a
  // delimiter, as it could not be told from the port. 65536 must be refused before it is narrowed
  // to 16 bits, where it would turn into 0.
  const Case cases[] = {
      {"RFC 2428 form", "229 Entering Extended Passive Mode (|||6446|)", true, 6446},
      {"pyftpdlib", "229 Entering extended passive mode (|||41000|).", true, 41000},
      {"another delimiter", "229 EPSV ok (!!!1025!)", true, 1025},
      {"highest port", "229 x (|||65535|)", true, 65535},
      {"port zero", "229 x (|||0|)", false, 0},
      {"port too large", "229 x (|||65536|)", false, 0},
      {"no digits", "229 x (||||)", false, 0},
      {"a network field given", "229 x (|2|6446|)", false, 0},
      {"no parenthesis", "229 Entering Extended Passive Mode |||6446|", false, 0},
      {"unclosed", "229 x (|||6446|", false, 0},
      {"delimiters differ", "229 x (|||6446!)", false, 0},
      {"digit as delimiter", "229 x (111644612)", false, 0},
      {"empty", "", false, 0},
  };
  for (const Case& c : cases) {
    // No row that succeeds expects 1, so the port must really have been written.
    uint16_t nPort = 1;
    EXPECT_EQ(CFTPRemoteManager::ParseExtendedPassiveReply({c.pszLine}, nPort), c.bOk) << c.pszName;
    if (c.bOk) EXPECT_EQ(nPort, c.nPort) << c.pszName;
  }
  uint16_t nPort = 0;
  // A reply without lines is refused too, and must not be read as if it had a first one.
  EXPECT_FALSE(CFTPRemoteManager::ParseExtendedPassiveReply({}, nPort));
}

TEST(FeatReply, FeaturesAreTheIndentedWordsOfA211) {
  // A feature is recognised by its leading word, so the list of facts after MLST does not get in
  // the way. REST is the exception: it counts only together with STREAM.
  const Lines pyftpdlib = {"211-Features supported:", " EPRT", " EPSV", " MDTM", " MFMT",
                           " MLST type*;perm*;size*;modify*;unique*;unix.mode;", " REST STREAM",
                           " SIZE", " TVFS", " UTF8", "211 End FEAT."};
  const CFTPServerFeatures all = CFTPServerFeatures::FromReply(pyftpdlib, 211);
  EXPECT_TRUE(all.m_bKnown && all.m_bUtf8 && all.m_bMlsd && all.m_bMdtm && all.m_bSize && all.m_bEpsv &&
              all.m_bRestStream);

  // vsftpd lists no MLST (its folders keep LIST) and, unless set up for
  // it, no UTF8; a word in another case still counts.
  const CFTPServerFeatures vsftpd = CFTPServerFeatures::FromReply(
      {"211-Features:", " EPRT", " epsv", " MDTM", " PASV", " REST STREAM", " SIZE", " TVFS", "211 End"}, 211);
  // The lower-case "epsv" is among the features found here, so the comparison ignores case.
  EXPECT_TRUE(vsftpd.m_bKnown && vsftpd.m_bEpsv && vsftpd.m_bMdtm && vsftpd.m_bSize);
  EXPECT_FALSE(vsftpd.m_bMlsd || vsftpd.m_bUtf8);

  // Words that only begin like a feature, or stand in the code lines, are not features.
  const CFTPServerFeatures near = CFTPServerFeatures::FromReply(
      {"211-UTF8 MLST", " UTF8X", " MLSTX", " REST", "211 UTF8"}, 211);
  // Known means that the server answered with a feature list, even if none of the features looked
  // for is in it.
  EXPECT_TRUE(near.m_bKnown);
  EXPECT_FALSE(near.m_bUtf8 || near.m_bMlsd || near.m_bRestStream);

  // The reply code decides before the lines are looked at. The indented UTF8 line would count
  // after a 211, but under these codes it must be ignored and the features stay unknown.
  for (uint16_t nCode : {500, 502, 530, 214}) {
    const CFTPServerFeatures refused = CFTPServerFeatures::FromReply({std::to_string(nCode) + " No.", " UTF8"}, nCode);
    EXPECT_FALSE(refused.m_bKnown || refused.m_bUtf8) << nCode;
  }
}

}  // namespace

namespace {

TEST(SizeReply, The213NumberAndNothingElse) {
  // A size of 0 is a valid answer, which is why success is reported by the return value and the
  // number separately. Blanks after the number are accepted.
  const std::pair<const char*, uint64_t> good[] = {
      {"213 0", 0}, {"213 1048576", 1048576}, {"213 18446744073709551615", UINT64_MAX}, {"213 77 ", 77}};
  for (const auto& [pszLine, nExpected] : good) {
    // Differs from each expected size, so a parser that returned true without storing the number
    // would fail.
    uint64_t nSize = 1;
    EXPECT_TRUE(CFTPRemoteManager::ParseSizeReply({pszLine}, nSize)) << pszLine;
    EXPECT_EQ(nSize, nExpected) << pszLine;
  }
  // The whole rest of the line has to be a number that fits 64 bits: a letter after it, a sign or
  // one more than the maximum are refused. The code must be exactly 213 followed by a blank, which
  // excludes "2131 5" and the continuation form "213-5".
  for (const char* pszLine : {"213 ", "213 12a", "213 -5", "213 18446744073709551616", "550 12", "2131 5",
                              "213-5", ""}) {
    uint64_t nSize = 1;
    EXPECT_FALSE(CFTPRemoteManager::ParseSizeReply({pszLine}, nSize)) << pszLine;
  }
  uint64_t nSize = 0;
  // The last line would pass on its own, but a reply of more than one line is refused as a whole.
  EXPECT_FALSE(CFTPRemoteManager::ParseSizeReply({"213-Status", "213 5"}, nSize));
}

}  // namespace
