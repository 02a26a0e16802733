// ftpprobe parse, run in-process: output lines, order, options and exit
// statuses, through the command as the tool links it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/FTPListingParser.h"
#include "tools/ftpprobe/ParseCommand.h"

namespace {

// In a folder of this process: test programs of other builds on the same
// machine write listings of the same names at the same time.
// The folder goes with the process.
struct CListingDir {
  std::string m_strPath = ::testing::TempDir() + "/parse-command." + std::to_string(::getpid());
  CListingDir() { std::filesystem::create_directories(m_strPath); }
  ~CListingDir() {
    // The error_code overload keeps remove_all from throwing: an exception leaving a destructor
    // would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(m_strPath, ec);
  }
};

std::string WriteListing(const std::string& strName, const std::string& strText) {
  // Made on the first call and destroyed at normal process exit, so a returned path stays usable
  // through all the tests here.
  static const CListingDir s_dir;
  const std::string strPath = s_dir.m_strPath + "/" + strName;
  // Binary mode keeps each \r\n as given, and trunc replaces an earlier listing of the same name.
  // The stream closes on return, so the text is on disk before the caller passes the path on.
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out << strText;
  return strPath;
}

struct CResult {
  int nStatus;
  std::string strOut;
  std::string strErr;
};

// Takes the arguments by value because it puts the command name in front and hands out writable
// pointers into the strings.
CResult RunParse(std::vector<std::string> args) {
  args.insert(args.begin(), "parse");
  std::vector<char*> argv;
  // The pointers are taken only after the insert, which may move the strings; args must not change
  // again until the command has returned.
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int nStatus = RunParseCommand(static_cast<int>(argv.size()), argv.data());
  // Both captures end here, before the caller checks anything; a capture left open would make the
  // next CaptureStdout fail.
  CResult r{nStatus, ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr()};
  return r;
}

TEST(ParseCommand, PrintsFilesThenFoldersInListingOrder) {
  const std::string strPath = WriteListing(
      "unix.txt",
      "total 3\r\n"
      "drwxr-xr-x 2 ftp ftp 4096 Jan 12 2001 pub\r\n"
      "-rw-r--r-- 1 ftp ftp 5368709120 Mar 3 10:15 big file.iso\r\n"
      "lrwxrwxrwx 1 ftp ftp 7 Dec 24 23:59 bin -> usr\r\n"
      "-rw-r--r-- 1 ftp ftp 12 Jan 1 2020 a.txt\r\n");
  // The day given fixes the year of entries that show a time instead: Mar 3 is before 2024-06-15
  // and becomes 2024, Dec 24 would lie ahead and becomes 2023.
  const CResult r = RunParse({"unix", strPath, "--today", "2024-06-15", "--login", "/srv", "--work",
                         "pub/docs"});
  EXPECT_EQ(r.nStatus, 0) << r.strErr;
  // Tabs part kind, name, size, time and link target, the last empty except for links. The link
  // counts as a folder, its target joined from /srv, pub/docs and usr. 5368709120 is 5 * 2^30,
  // more than 32 bits hold.
  EXPECT_EQ(r.strOut,
            "F\tbig file.iso\t5368709120\t2024-03-03 10:15:00\t\n"
            "F\ta.txt\t12\t2020-01-01 00:00:00\t\n"
            "D\tpub\t4096\t2001-01-12 00:00:00\t\n"
            "D\tbin\t7\t2023-12-24 23:59:00\t/srv/pub/docs/usr\n");
}

TEST(ParseCommand, MachineListingsAsTypeMlsd) {
  const std::string strPath = WriteListing(
      "mlsd.txt",
      "type=cdir;modify=20240101000000; .\r\n"
      "type=dir;modify=20010112000000; pub\r\n"
      "type=file;size=5368709120;modify=20240303101502; big file.iso\r\n"
      "type=OS.unix=slink:usr;modify=20231224235900; bin\r\n");
  // No --today is needed, as each modify fact carries its full date. The cdir entry gives no
  // output line, and entries without a size fact print 0.
  const CResult r = RunParse({"mlsd", strPath, "--login", "/srv", "--work", "pub/docs"});
  EXPECT_EQ(r.nStatus, 0) << r.strErr;
  // The times are UTC in the listing and local in the output; the link is
  // a folder, as in a LIST.
  EXPECT_EQ(r.strOut, "F\tbig file.iso\t5368709120\t" + plat::FormatTime(1709460902) + "\t\n" +
                          "D\tpub\t0\t" + plat::FormatTime(979257600) + "\t\n" +
                          "D\tbin\t0\t" + plat::FormatTime(1703462340) + "\t/srv/pub/docs/usr\n");
}

TEST(ParseCommand, DefaultsAndServerTypes) {
  const std::string strUnix =
      WriteListing("link.txt", "lrwxrwxrwx 1 ftp ftp 7 Jan 2 2001 bin -> usr\n");
  // Login folder /home/user, no working folder by default.
  EXPECT_EQ(RunParse({"1", strUnix}).strOut, "D\tbin\t7\t2001-01-02 00:00:00\t/home/user/usr\n");

  // The two-digit year 99 is read as 1999 and 10:05PM as 22:05; the space in the name must
  // survive.
  const std::string strNt = WriteListing(
      "nt.txt", "12-31-99  10:05PM       <DIR>          Program Files\r\n");
  for (const char* pType : {"9", "nt", "windows_nt"}) {
    SCOPED_TRACE(pType);
    const CResult r = RunParse({pType, strNt});
    EXPECT_EQ(r.nStatus, 0);
    EXPECT_EQ(r.strOut, "D\tProgram Files\t0\t1999-12-31 22:05:00\t\n");
  }
  const std::string strVms =
      WriteListing("vms.txt", "README.TXT;3  4/6  12-JUN-1999 10:20:30 [USER] (RWED)\n");
  // The size printed is the 4 before the slash, and the version ;3 stays part of the name.
  EXPECT_EQ(RunParse({"vms", strVms}).strOut, "F\tREADME.TXT;3\t4\t1999-06-12 10:20:30\t\n");
}

TEST(ParseCommand, UnsupportedTypeShowsTheMessage) {
  const std::string strPath = WriteListing("any.txt", "whatever\n");
  const CResult r = RunParse({"6", strPath});
  // An unsupported type has a status of its own, apart from the 2 for bad usage, and its message
  // goes to standard output.
  EXPECT_EQ(r.nStatus, 3);
  EXPECT_EQ(r.strOut, "MESSAGE: " + CFTPListingParser::UnsupportedMessage(6) + "\n");
}

TEST(ParseCommand, BadUsageAndMissingFiles) {
  // A readable file, so that rows using it fail only for the reason in their label.
  const std::string strPath = WriteListing("ok.txt", "total 0\n");
  struct Row { const char* label; std::vector<std::string> args; const char* inErr; };
  const std::vector<Row> rows = {
      {"no arguments", {}, "TYPE and FILE"},
      {"no file", {"unix"}, "TYPE and FILE"},
      {"unknown type", {"solaris", strPath}, "bad server type"},
      {"missing file", {"unix", ::testing::TempDir() + "/no-such-listing"}, "cannot open"},
      {"folder", {"unix", ::testing::TempDir()}, "is a folder"},
      {"bad date", {"unix", strPath, "--today", "2024-13-01"}, "bad date"},
      {"short date", {"unix", strPath, "--today", "2024-6-1"}, "bad date"},
      {"option without value", {"unix", strPath, "--login"}, "needs a value"},
      {"unknown option", {"unix", strPath, "--verbose"}, "unknown option"},
      {"extra argument", {"unix", strPath, "more"}, "too many"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const CResult r = RunParse(row.args);
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.strOut, "");
    // Only a fragment of the error text is matched, so the wording around it may change.
    EXPECT_NE(r.strErr.find(row.inErr), std::string::npos) << r.strErr;
  }
}

}  // namespace
