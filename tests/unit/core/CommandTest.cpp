// The command sender's pure parts: the command words and the remote path
// forms of the server types (login folder + relative path; VMS folder
// brackets), and the check that keeps line breaks off the wire.
#include <gtest/gtest.h>

#include <string>

#include "session/FTPRemoteManager.h"

namespace {

using RM = CFTPRemoteManager;

// Tables of inputs and expected results drive three static functions of the session class, so no
// session or server is needed. BuildPathArgument turns a relative path into the argument a command
// sends, CommandWord gives the word for a command code, and IsSafeArgument decides whether a text
// may go on the control connection. Each row of the path table fills one of these structs, and the
// loop passes its fields on in the order of the function's parameters.
struct PathCase {
  const char* pName;
  // The command decides whether the text is treated as a path at all: with CMD_USER, "ann" comes
  // back unchanged although a login folder is given.
  int nCommand;
  // Separated by slashes for VMS too; the conversion to dots and brackets is part of what is
  // tested.
  std::string strRelPath;
  // This decides the form of a VMS rename: PUB/OLD.TXT as a file gives [HOME.PUB]OLD.TXT, while
  // PUB/OLD.DIR as a folder goes wholly inside the brackets. For CWD and MKD the command decides
  // instead, as their rows pass true and still expect a folder.
  bool bIsFile;
  // May end in a slash or not. The join must yield exactly one, so "/" with "new" gives "/new".
  std::string strLogin;
  uint32_t nServerType;
  // When true, the path is already complete and the login folder must not be put in front of it.
  bool bKeep;
  std::string strExpected;
};

}  // namespace

TEST(CommandSender, PathArgumentsOfEveryForm) {
  // In the VMS rows the last part of a file path stays outside the brackets: USER1:[HOME] with
  // PUB/DOCS/README.TXT gives USER1:[HOME.PUB.DOCS]README.TXT. A login that is only a device, such
  // as DKA0:, has no brackets to extend, so A/B.DAT opens new ones: DKA0:[A]B.DAT.
  const PathCase cases[] = {
      {"unix file", RM::CMD_RETR, "pub/readme.txt", true, "/home/ann", RM::SERVER_UNIX, false,
       "/home/ann/pub/readme.txt"},
      {"trailing slash of login dropped", RM::CMD_CWD, "pub", true, "/home/ann/", RM::SERVER_UNIX,
       false, "/home/ann/pub"},
      {"root login", RM::CMD_MKD, "new", true, "/", RM::SERVER_UNIX, false, "/new"},
      {"root login given empty", RM::CMD_DELE, "a/b", true, "", RM::SERVER_DEFAULT, false, "/a/b"},
      {"cwd to login folder itself", RM::CMD_CWD, "", true, "/home/ann", RM::SERVER_UNIX, false,
       "/home/ann"},
      {"cwd to root login folder", RM::CMD_CWD, "", true, "/", RM::SERVER_UNIX, false, "/"},
      {"windows nt", RM::CMD_STOR, "up.bin", true, "/c:/ftp", RM::SERVER_WINDOWS_NT, false,
       "/c:/ftp/up.bin"},
      {"rnfr and rnto take paths", RM::CMD_RNTO, "d/new", false, "/x", RM::SERVER_UNIX, false,
       "/x/d/new"},
      {"rmd takes a path", RM::CMD_RMD, "old", false, "/x", RM::SERVER_UNIX, false, "/x/old"},
      {"retr kept as given for full-path view", RM::CMD_RETR, "/etc/motd", true, "/home/ann",
       RM::SERVER_UNIX, true, "/etc/motd"},
      {"user is not a path", RM::CMD_USER, "ann", true, "/home", RM::SERVER_UNIX, false, "ann"},
      {"initial cwd is not rebuilt", RM::CMD_CWD_INITIAL, "start/here", true, "/home",
       RM::SERVER_UNIX, false, "start/here"},
      {"vms retr in subfolders", RM::CMD_RETR, "PUB/DOCS/README.TXT", true, "USER1:[HOME]",
       RM::SERVER_VMS, false, "USER1:[HOME.PUB.DOCS]README.TXT"},
      {"vms retr in login folder", RM::CMD_RETR, "README.TXT", true, "USER1:[HOME]", RM::SERVER_VMS,
       false, "USER1:[HOME]README.TXT"},
      {"vms mkd", RM::CMD_MKD, "PUB/NEW", true, "USER1:[HOME]", RM::SERVER_VMS, false,
       "USER1:[HOME.PUB.NEW]"},
      {"vms mkd on device login", RM::CMD_MKD, "PUB/NEW", true, "USER1:", RM::SERVER_VMS, false,
       "USER1:[PUB.NEW]"},
      {"vms cwd trailing slash", RM::CMD_CWD, "PUB/", true, "USER1:[HOME]", RM::SERVER_VMS, false,
       "USER1:[HOME.PUB]"},
      {"vms cwd to login folder", RM::CMD_CWD, "", true, "USER1:[HOME]", RM::SERVER_VMS, false,
       "USER1:[HOME]"},
      {"vms stor on device login", RM::CMD_STOR, "A/B.DAT", true, "DKA0:", RM::SERVER_VMS, false,
       "DKA0:[A]B.DAT"},
      {"vms dele", RM::CMD_DELE, "X/Y/Z.TXT;1", true, "USER1:[HOME]", RM::SERVER_VMS, false,
       "USER1:[HOME.X.Y]Z.TXT;1"},
      {"vms rename of a file", RM::CMD_RNFR, "PUB/OLD.TXT", true, "USER1:[HOME]", RM::SERVER_VMS,
       false, "USER1:[HOME.PUB]OLD.TXT"},
      {"vms rename of a folder", RM::CMD_RNFR, "PUB/OLD.DIR", false, "USER1:[HOME]",
       RM::SERVER_VMS, false, "USER1:[HOME.PUB.OLD.DIR]"},
      {"vms rmd", RM::CMD_RMD, "PUB/GONE", false, "USER1:[HOME]", RM::SERVER_VMS, false,
       "USER1:[HOME.PUB.GONE]"},
  };
  for (const PathCase& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    EXPECT_EQ(RM::BuildPathArgument(c.nCommand, c.strRelPath, c.bIsFile, c.strLogin, c.nServerType,
                                    c.bKeep),
              c.strExpected)
        << c.pName;
  }
}

TEST(CommandSender, CommandWordsOfTheTable) {
  // Two codes share the word CWD: CMD_CWD and CMD_CWD_INITIAL differ in how their path is built,
  // not in what is sent. A word therefore does not identify its code.
  const std::pair<int, const char*> rows[] = {
      {RM::CMD_USER, "USER"}, {RM::CMD_PASS, "PASS"},  {RM::CMD_PWD, "PWD"},
      {RM::CMD_CWD, "CWD"},   {RM::CMD_CDUP, "CDUP"},  {RM::CMD_QUIT, "QUIT"},
      {RM::CMD_PORT, "PORT"}, {RM::CMD_TYPE, "TYPE"},  {RM::CMD_RETR, "RETR"},
      {RM::CMD_STOR, "STOR"}, {RM::CMD_RNFR, "RNFR"},  {RM::CMD_RNTO, "RNTO"},
      {RM::CMD_ABOR, "ABOR"}, {RM::CMD_DELE, "DELE"},  {RM::CMD_RMD, "RMD"},
      {RM::CMD_MKD, "MKD"},   {RM::CMD_LIST, "LIST"},  {RM::CMD_OPEN, "OPEN"},
      {RM::CMD_SITE, "SITE"}, {RM::CMD_CWD_INITIAL, "CWD"}, {RM::CMD_REST, "REST"},
      {RM::CMD_SYST, "SYST"}, {RM::CMD_PASV, "PASV"},
      {RM::CMD_AUTH, "AUTH"}, {RM::CMD_PBSZ, "PBSZ"},  {RM::CMD_PROT, "PROT"},
      {RM::CMD_EPSV, "EPSV"}, {RM::CMD_EPRT, "EPRT"},  {RM::CMD_FEAT, "FEAT"},
      {RM::CMD_OPTS, "OPTS"}, {RM::CMD_MLSD, "MLSD"},  {RM::CMD_MDTM, "MDTM"},
      {RM::CMD_SIZE, "SIZE"}, {RM::CMD_NOOP, "NOOP"},
  };
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  for (const auto& [nCommand, pWord] : rows) EXPECT_STREQ(RM::CommandWord(nCommand), pWord) << nCommand;
  // CMD_NOOP is taken as the highest code. A command added after it makes this line fail until the
  // bound is moved.
  EXPECT_EQ(RM::CommandWord(RM::CMD_NOOP + 1), nullptr);
  EXPECT_EQ(RM::CommandWord(-1), nullptr);
}

TEST(CommandSender, ArgumentsWithLineBreaksOrNulAreUnsafe) {
  // FTP ends a command at a line break, so "bob\r\nDELE /" would reach the server as two commands.
  // A lone \r or \n is refused as well, but a tab is allowed. The row with the NUL passes its
  // length of 3, because the string would otherwise end at "a" and test nothing.
  const std::pair<std::string, bool> rows[] = {
      {"plain name.txt", true},   {"", true},
      {"a\rb", false},            {"a\nDELE x", false},
      {"bob\r\nDELE /", false},   {std::string("a\0b", 3), false},
      {"tab\tis fine", true},
  };
  for (const auto& [strArg, bSafe] : rows) EXPECT_EQ(RM::IsSafeArgument(strArg), bSafe) << strArg;
}
