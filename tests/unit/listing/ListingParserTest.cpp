// Listing parsers: one table per server type of (raw line, expected entry).
// The expected name names the case where the line is ours to choose; dates
// come from a fixed "today" (Saturday 15 June 2024). Each table is also
// parsed as one whole listing, and again with CR, LF, blanks and NUL bytes
// sprinkled in at random (fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "session/FTPListingParser.h"

namespace {

using namespace std::string_literals;

// Feeds raw listing lines to CFTPListingParser and compares the items it adds to a folder content
// with tables of expected rows. RunTable takes a table through four passes: line by line, joined
// with CR LF, joined with LF, and scrambled; the first three end in ExpectEntry, the last checks
// general rules alone. The later tests cover local times, month names, unsupported server types,
// the line splitter and reading from a file. The parser is handed Today() and not the clock, so a
// date without a year resolves alike on any day.
constexpr uint64_t kMaxSize = std::numeric_limits<uint64_t>::max();
const char* const kLogin = "/home/user";
const char* const kWork = "pub/docs";

// A yearless date after this day belongs to the year before: Jun 15 08:00 reads as 2024, Jun 16
// 00:00 as 2023. Changing the day moves that border and with it the expected years in the tables.
plat::CTimeParts Today() {
  plat::CTimeParts today;
  today.nYear = 2024;
  today.nMonth = 6;
  today.nDay = 15;
  return today;
}

// Checks no range, so an impossible date such as T(2023, 2, 30) is whatever MakeTime makes of it;
// the test of local times relies on that.
plat::CTime T(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0) {
  plat::CTimeParts p;
  p.nYear = nYear;
  p.nMonth = nMonth;
  p.nDay = nDay;
  p.nHour = nHour;
  p.nMinute = nMinute;
  p.nSecond = nSecond;
  return plat::MakeTime(p);
}

enum Kind { SKIPPED, FILE_, FOLDER };

// For a SKIPPED row the fields after the kind are not compared, since no item was added. An empty
// target stands for an entry that is no link or whose link names no target.
struct Row {
  std::string label;  // the case; the expected name where the line is ours
  std::string line;
  Kind kind;
  std::string name;
  uint64_t size;
  plat::CTime time;
  std::string target;
};

Row Skip(std::string label, std::string line) {
  return {std::move(label), std::move(line), SKIPPED, "", 0, 0, ""};
}
Row Entry(std::string line, Kind kind, std::string name, uint64_t size, plat::CTime time,
          std::string target = "") {
  // Copied before name is moved into the row; a label taken after the move could be empty.
  std::string label = name;
  return {std::move(label), std::move(line), kind, std::move(name), size, time,
          std::move(target)};
}

// The item keeps its own copy of pub, so the local parent may go out of scope on return. The path
// pub/docs must equal kWork, or link targets and item paths would refer to different folders.
CFTPFile Folder() {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  return CFTPFile(&pub, "docs", CFTPSiteHandle(), false);
}

void ExpectEntry(const CFTPFile& item, const Row& row) {
  EXPECT_EQ(item.m_strName, row.name);
  EXPECT_EQ(item.m_bIsFile, row.kind == FILE_);
  EXPECT_EQ(item.m_nSize, row.size);
  EXPECT_EQ(item.m_timeModified, row.time)
      << plat::FormatTime(item.m_timeModified) << " instead of " << plat::FormatTime(row.time);
  EXPECT_EQ(item.m_strLinkTarget, row.target);
  // Ends just this function on failure, so the next line does not follow a null parent; the caller
  // goes on with its next row.
  ASSERT_NE(item.m_pParent, nullptr);
  EXPECT_EQ(item.m_pParent->GetPath(), "pub/docs");
}

// Each line alone: added or skipped as the row says, with the right fields.
void RunLines(uint32_t nType, const std::vector<Row>& rows) {
  const CFTPListingParser parser(nType, kLogin, kWork, Today());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CFTPFolderContent content(Folder());
    EXPECT_EQ(parser.ParseLine(row.line, content), row.kind != SKIPPED);
    const size_t nFiles = content.GetFiles().GetSize();
    const size_t nFolders = content.GetFolders().GetSize();
    // A mismatch ends the pass here, before the code indexes an array that may be empty or
    // compares a row with an item of the wrong kind. The remaining rows are then not run.
    ASSERT_EQ(nFiles, row.kind == FILE_ ? 1u : 0u);
    ASSERT_EQ(nFolders, row.kind == FOLDER ? 1u : 0u);
    if (nFiles) ExpectEntry(*content.GetFiles()[0], row);
    if (nFolders) ExpectEntry(*content.GetFolders()[0], row);
  }
}

// All lines as one listing: the same entries, files and folders each in
// listing order.
void RunWholeListing(uint32_t nType, const std::vector<Row>& rows, const std::string& strEnd) {
  std::string listing;
  std::vector<const Row*> files, folders;
  for (const Row& row : rows) {
    listing += row.line + strEnd;
    if (row.kind == FILE_) files.push_back(&row);
    if (row.kind == FOLDER) folders.push_back(&row);
  }
  const CFTPListingParser parser(nType, kLogin, kWork, Today());
  CFTPFolderContent content(Folder());
  // True although the tables hold lines that yield no entry: a skipped line is no failure of the
  // whole parse.
  EXPECT_TRUE(parser.ParseListingText(listing, content));
  ASSERT_EQ(content.GetFiles().GetSize(), files.size());
  ASSERT_EQ(content.GetFolders().GetSize(), folders.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]->label);
    ExpectEntry(*content.GetFiles()[i], *files[i]);
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(folders[i]->label);
    ExpectEntry(*content.GetFolders()[i], *folders[i]);
  }
}

// The listing with line ends, blanks and NUL bytes inserted at random: the
// parse survives and what it yields is still well formed.
void RunScrambled(uint32_t nType, const std::vector<Row>& rows) {
  std::string listing;
  for (const Row& row : rows) listing += row.line + "\r\n";
  // The C++ standard fixes the output of mt19937 for a given seed, so a failing round fails again
  // on the next run. Plain modulo keeps that; the distribution classes may differ between
  // libraries.
  std::mt19937 rng(20240615);
  const char noise[] = {'\r', '\n', ' ', '\0'};
  const CFTPListingParser parser(nType, kLogin, kWork, Today());
  for (int round = 0; round < 300; ++round) {
    std::string mutated = listing;
    const int nInserts = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < nInserts; ++i) {
      // The + 1 makes the position just past the last byte possible, so noise also lands at the
      // end. Nothing is removed: a date or name may be split, but its bytes are still there.
      mutated.insert(mutated.begin() + static_cast<std::ptrdiff_t>(rng() % (mutated.size() + 1)),
                     noise[rng() % 4]);
    }
    // Starts at 1 for text after the last line end. A line gives at most one entry, so the number
    // of entries must not exceed this count. CR and LF of one pair count twice, which just loosens
    // the bound.
    size_t nLineEnds = 1;
    for (char c : mutated) nLineEnds += (c == '\r' || c == '\n') ? 1 : 0;

    CFTPFolderContent content(Folder());
    ASSERT_TRUE(parser.ParseListingText(mutated, content));
    const size_t nEntries = content.GetFiles().GetSize() + content.GetFolders().GetSize();
    EXPECT_LE(nEntries, nLineEnds);
    for (const CFTPFileArray* list : {&content.GetFiles(), &content.GetFolders()}) {
      for (const auto& item : *list) {
        EXPECT_FALSE(item->m_strName.empty());
        EXPECT_NE(item->m_strName, ".");
        EXPECT_NE(item->m_strName, "..");
        EXPECT_EQ(item->m_bIsFile, list == &content.GetFiles());
        EXPECT_EQ(item->GetPath(), "pub/docs/" + item->m_strName);
      }
    }
  }
}

void RunTable(uint32_t nType, const std::vector<Row>& rows) {
  {
    // Each pass has its own block because the trace lasts until the end of its scope; without the
    // blocks a failure would carry the names of earlier passes as well.
    SCOPED_TRACE("line by line");
    RunLines(nType, rows);
  }
  {
    SCOPED_TRACE("whole listing, CR LF");
    RunWholeListing(nType, rows, "\r\n");
  }
  {
    SCOPED_TRACE("whole listing, LF");
    RunWholeListing(nType, rows, "\n");
  }
  {
    SCOPED_TRACE("scrambled listing");
    RunScrambled(nType, rows);
  }
}

// --- UNIX ------------------------------------------------------------------

std::vector<Row> UnixRows() {
  // Links count as folders. A relative target is put behind login and working folder, but
  // "/usr/lib" and "../lib" stay as listed. A size too large to hold becomes kMaxSize and an
  // unreadable one 0. Years are held between 1980 and 2030, with month and day unchanged. Blanks
  // inside and after a name belong to it. The row with the NUL byte needs the s suffix, since a
  // string made from a plain literal would end at that byte. Block devices, lines with missing
  // fields and the names . and .. give no entry.
  return {
      Skip("total line", "total 12"),
      Entry("drwxr-xr-x   2 ftp  ftp  4096 Jan 12 2001 pub", FOLDER, "pub", 4096, T(2001, 1, 12)),
      Entry("-rw-r--r--   1 ftp  ftp  1048576 Mar  3 10:15 01-unix file with time", FILE_,
            "01-unix file with time", 1048576, T(2024, 3, 3, 10, 15)),
      Entry("-rw-r--r--   1 ftp  ftp  12 Dec 24 23:59 02-unix later date is last year", FILE_,
            "02-unix later date is last year", 12, T(2023, 12, 24, 23, 59)),
      Entry("-rw-r--r--   1 ftp  ftp  12 Jun 15 08:00 03-unix today is this year", FILE_,
            "03-unix today is this year", 12, T(2024, 6, 15, 8, 0)),
      Entry("-rw-r--r--   1 ftp  ftp  12 Jun 16 00:00 04-unix tomorrow is last year", FILE_,
            "04-unix tomorrow is last year", 12, T(2023, 6, 16, 0, 0)),
      Entry("lrwxrwxrwx 1 root root 7 Mar 3 10:15 bin -> usr", FOLDER, "bin", 7,
            T(2024, 3, 3, 10, 15), "/home/user/pub/docs/usr"),
      Entry("lrwxrwxrwx 1 root root 8 Mar 3 10:15 05-unix link kept -> /usr/lib", FOLDER,
            "05-unix link kept", 8, T(2024, 3, 3, 10, 15), "/usr/lib"),
      Entry("lrwxrwxrwx 1 root root 6 Mar 3 10:15 06-unix relative link -> ../lib", FOLDER,
            "06-unix relative link", 6, T(2024, 3, 3, 10, 15), "../lib"),
      Entry("lrwxrwxrwx 1 root root 6 Mar 3 2010 07-unix link without arrow", FOLDER,
            "07-unix link without arrow", 6, T(2010, 3, 3)),
      Entry("lrwxrwxrwx 1 root root 6 Mar 3 2010 08-unix->odd -> target", FOLDER,
            "08-unix->odd", 6, T(2010, 3, 3), "/home/user/pub/docs/target"),
      Entry("lrwxrwxrwx 1 root root 6 Mar 3 2010 09-unix arrow at end ->", FOLDER,
            "09-unix arrow at end", 6, T(2010, 3, 3)),
      Entry("-rw-r--r-- 1 a b 5 Feb 29 2020    10-unix name  with  spaces  ", FILE_,
            "10-unix name  with  spaces  ", 5, T(2020, 2, 29)),
      Skip("dot folder", "drwxr-xr-x   2 ftp  ftp  4096 Jan 12 2001 ."),
      Skip("dot dot folder", "drwxr-xr-x   2 ftp  ftp  4096 Jan 12 2001 .."),
      Entry("drwxr-xr-x   2 ftp  ftp  4096 Jan 12 2001 ...", FOLDER, "...", 4096, T(2001, 1, 12)),
      Entry("-rw-r--r-- 1 a b 5368709120 Jan 1 2020 11-unix five gigabytes", FILE_,
            "11-unix five gigabytes", 5368709120ULL, T(2020, 1, 1)),
      Entry("-rw-r--r-- 1 a b 99999999999999999999999 Jan 1 2020 12-unix huge size", FILE_,
            "12-unix huge size", kMaxSize, T(2020, 1, 1)),
      Entry("-rw-r--r-- 1 a b abc Jan 1 2020 13-unix unreadable size", FILE_,
            "13-unix unreadable size", 0, T(2020, 1, 1)),
      Entry("-rw-r--r-- 1 a b 1 Jan 1 1970 14-unix early year", FILE_, "14-unix early year", 1,
            T(1980, 1, 1)),
      Entry("-rw-r--r-- 1 a b 1 Jan 1 2099 15-unix late year", FILE_, "15-unix late year", 1,
            T(2030, 1, 1)),
      Entry("-rw-r--r-- 1 a b 1 sep 9 2009 16-unix lower case month", FILE_,
            "16-unix lower case month", 1, T(2009, 9, 9)),
      Entry("-rw-r--r-- 1 a b 1 Xyz 9 2009 17-unix unknown month", FILE_,
            "17-unix unknown month", 1, T(2009, 1, 9)),
      Entry("-rw-r--r-- 1 a b 3 Jan 1 2001 18-unix nul\0name\xff\xfe"s, FILE_,
            "18-unix nul\0name\xff\xfe"s, 3, T(2001, 1, 1)),
      Entry("-rw-r--r-- 1 a b 3 Jan 1 2001 \t19-unix leading tab", FILE_, "19-unix leading tab",
            3, T(2001, 1, 1)),
      Skip("missing tokens", "-rw-r--r-- 1 ftp ftp 12 Mar"),
      Skip("no name", "-rw-r--r-- 1 ftp ftp 12 Mar 3 2001"),
      Skip("no name, trailing blanks", "drwxr-xr-x 1 ftp ftp 12 Mar 3 2001    "),
      Skip("only the kind", "-"),
      Skip("kind and blanks", "d      "),
      Skip("arrow right after the kind", "l-> x"),
      Skip("only an arrow", "l->"),
      Skip("block device", "brw-r--r-- 1 root root 8, 0 Jan 1 2001 sda"),
      Skip("only blanks", "        "),
      Skip("arrow at the start", "-> x"),
  };
}

TEST(ListingParser, Unix) { RunTable(CFTPConstants::SERVER_UNIX, UnixRows()); }
TEST(ListingParser, DefaultTypeUsesUnixForm) {
  RunTable(CFTPConstants::SERVER_DEFAULT, UnixRows());
}

// Whether an entry's size can be held against a binary download: a
// number of bytes read whole. Blocks (VMS), both forks (MACOS Peter's
// Server), a size too large to read and a field that is no number cannot.
TEST(ListingParser, SizesThatAreByteCounts) {
  // The flag is false where the number read may differ from the file's length: "12K" and "1.5" are
  // not used up as a whole number, and the huge value is capped. "9,730" is true because its comma
  // separates thousands. The folder row expects false although its 4096 is readable.
  struct Case {
    const char* label;
    uint32_t nType;
    const char* line;
    bool bBytes;
  } cases[] = {
      {"unix", CFTPConstants::SERVER_UNIX, "-rw-r--r--   1 ftp  ftp  1048576 Mar  3 10:15 a.bin", true},
      {"unix, empty file", CFTPConstants::SERVER_UNIX, "-rw-r--r--   1 ftp  ftp  0 Mar  3 10:15 a.bin", true},
      {"unix, grouped", CFTPConstants::SERVER_UNIX, "-rw-r--r--   1 ftp  ftp  9,730 Mar  3 10:15 a.bin", true},
      {"unix, default type", CFTPConstants::SERVER_DEFAULT, "-rw-r--r--   1 ftp  ftp  12 Mar  3 10:15 a.bin", true},
      {"unix, too large", CFTPConstants::SERVER_UNIX,
       "-rw-r--r--   1 ftp  ftp  99999999999999999999999 Mar  3 10:15 a.bin", false},
      {"unix, not a number", CFTPConstants::SERVER_UNIX, "-rw-r--r--   1 ftp  ftp  12K Mar  3 10:15 a.bin", false},
      {"unix, a decimal", CFTPConstants::SERVER_UNIX, "-rw-r--r--   1 ftp  ftp  1.5 Mar  3 10:15 a.bin", false},
      {"unix, folder", CFTPConstants::SERVER_UNIX, "drwxr-xr-x   2 ftp  ftp  4096 Mar  3 10:15 pub", false},
      {"nt", CFTPConstants::SERVER_WINDOWS_NT, "01-02-05  09:15AM              1048576 setup.exe", true},
      {"nt, unix form", CFTPConstants::SERVER_WINDOWS_NT, "-rw-r--r--   1 ftp  ftp  7 Mar  3 10:15 a.bin", true},
      {"macos", CFTPConstants::SERVER_MACOS_PETER,
       "-------r--         326  1391972  1392298 Nov 22  1995 MegaPhone.sit", false},
      {"vms", CFTPConstants::SERVER_VMS, "README.TXT;3        4/6     12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)",
       false},
  };
  for (const Case& c : cases) {
    const CFTPListingParser parser(c.nType, kLogin, kWork, Today());
    CFTPFolderContent content(Folder());
    ASSERT_TRUE(parser.ParseLine(c.line, content)) << c.label;
    const CFTPFileArray& items = content.GetFiles().GetSize() ? content.GetFiles() : content.GetFolders();
    ASSERT_EQ(items.GetSize(), 1u) << c.label;
    EXPECT_EQ(items[0]->m_bSizeInBytes, c.bBytes) << c.label;
  }
}

TEST(ListingParser, LinkTargetInLoginFolder) {
  // Without a working folder path the target sits in the login folder.
  const CFTPListingParser parser(CFTPConstants::SERVER_UNIX, kLogin, "", Today());
  // An empty folder name is the login folder. The target then has no doubled slash where the
  // working path is left out, and the item's path is its name alone.
  CFTPFolderContent content(CFTPFile("", CFTPSiteHandle(), false));
  ASSERT_TRUE(parser.ParseLine("lrwxrwxrwx 1 root root 7 Mar 3 10:15 bin -> usr", content));
  ASSERT_EQ(content.GetFolders().GetSize(), 1u);
  EXPECT_EQ(content.GetFolders()[0]->m_strLinkTarget, "/home/user/usr");
  EXPECT_EQ(content.GetFolders()[0]->GetPath(), "bin");
}

// --- MACOS Peter's Server --------------------------------------------------

std::vector<Row> MacRows() {
  // File lines carry three numbers before the date, and the last is the size: 326 and 1391972 add
  // up to 1392298 in the first row. In a folder line the word "folder" and one number take their
  // place. A file line with two numbers shifts its fields by one, runs out of them before a name
  // and is skipped.
  return {
      Entry("-------r--         326  1391972  1392298 Nov 22  1995 MegaPhone.sit", FILE_,
            "MegaPhone.sit", 1392298, T(1995, 11, 22)),
      Entry("drwxrwxr-x               folder        2 May 10  1996 network", FOLDER, "network",
            2, T(1996, 5, 10)),
      Entry("-rw-r--r--   0 10 5368709120 Jan 12 08:30 30-mac big file this year", FILE_,
            "30-mac big file this year", 5368709120ULL, T(2024, 1, 12, 8, 30)),
      Entry("drwxr-xr-x   folder   7 Oct 12 08:30 31-mac folder last year", FOLDER,
            "31-mac folder last year", 7, T(2023, 10, 12, 8, 30)),
      Entry("lrwxr-xr-x   folder   5 May 10 10:00 32-mac link -> System", FOLDER, "32-mac link",
            5, T(2024, 5, 10, 10, 0), "/home/user/pub/docs/System"),
      Skip("dot folder", "drwxrwxr-x               folder        2 May 10  1996 ."),
      Skip("file without its third number", "-rw-r--r--   10 5 Jan 12 2001"),
      Skip("total line", "total 3"),
  };
}

TEST(ListingParser, MacOSPetersServer) { RunTable(CFTPConstants::SERVER_MACOS_PETER, MacRows()); }

// Lines from real servers that a fixed count of tokens reads wrongly (the
// name would come out short, and a delete or download would act on another
// item): the date is found by its shape. Lines that the fixed count reads
// right keep that reading, also where a later token looks like a date.
std::vector<Row> UnixShapeRows() {
  // Reading row 20 by fixed count would take 5120 as the group, Mar as the size and 20-shape as
  // the time, leaving "no group column.pdf". Where two dates fit, the first is used: row 23 is
  // from Dec 1 2019 and keeps "Jan 5 2001" in its name. In row 30 the month is unknown, so its
  // first letter M makes it May. Row 31 has no date in the usual order; the fixed count then reads
  // month 10:15 as January, day 3, and year Mar as 1980.
  return {
      Entry("-rw-r--r--   1 ftp      5120 Mar  3 10:15 20-shape no group column.pdf", FILE_,
            "20-shape no group column.pdf", 5120, T(2024, 3, 3, 10, 15)),
      Entry("drwxr-xr-x   2 root     4096 Jan 12  2001 21-shape no group folder", FOLDER,
            "21-shape no group folder", 4096, T(2001, 1, 12)),
      Entry("lrwxrwxrwx   1 root        7 Mar  3 10:15 22-shape no group link -> usr", FOLDER,
            "22-shape no group link", 7, T(2024, 3, 3, 10, 15), "/home/user/pub/docs/usr"),
      Entry("-rw-r--r--   1 ftp 42 Dec  1  2019 Jan 5 2001 23-shape date in the name", FILE_,
            "Jan 5 2001 23-shape date in the name", 42, T(2019, 12, 1)),
      Entry("-rwxrwxrwx   1 owner    group    DOMAIN       9730 Jul 21 13:56 24-shape domain",
            FILE_, "24-shape domain", 9730, T(2023, 7, 21, 13, 56)),
      Entry("-rw-r--r--   1 jdoe     staff    AD\\users 1048576 Feb  2  2022 25-shape domain",
            FILE_, "25-shape domain", 1048576, T(2022, 2, 2)),
      Entry("-rw-r--r--   1 ftp      ftp         9,730 Jul 21 13:56 26-shape grouped size", FILE_,
            "26-shape grouped size", 9730, T(2023, 7, 21, 13, 56)),
      // Read right by the fixed count today: kept.
      Entry("-rw-r--r--   1 may      jun        42 Dec  1  2019 27-shape owner like a month",
            FILE_, "27-shape owner like a month", 42, T(2019, 12, 1)),
      Entry("-rw-r--r--   1 ftp      ftp        42 Dec  1  2019 Jan 5 2001 28-shape name", FILE_,
            "Jan 5 2001 28-shape name", 42, T(2019, 12, 1)),
      Entry("-rw-r--r--   1 1000     1000       42 Dec  1  2019 29-shape numeric owner", FILE_,
            "29-shape numeric owner", 42, T(2019, 12, 1)),
      Entry("-rw-r--r--   1 ftp      ftp        42 M\xc3\xa4r  3 10:15 30-shape local month", FILE_,
            "30-shape local month", 42, T(2024, 5, 3, 10, 15)),
      Entry("-rw-r--r--   1 ftp      ftp        12 10:15 3 Mar 31-shape no date anywhere", FILE_,
            "31-shape no date anywhere", 12, T(1980, 1, 3)),
      Skip("no group column, no name", "-rw-r--r--   1 ftp      5120 Mar  3 10:15"),
  };
}

TEST(ListingParser, UnixDateFoundByItsShape) { RunTable(CFTPConstants::SERVER_UNIX, UnixShapeRows()); }

// Windows NT servers set to ISO dates, a 24-hour clock and sizes with
// thousands separators.
std::vector<Row> NtIsoRows() {
  // Without AM or PM the hour is taken from a 24-hour clock; with PM it is moved, so 02:30PM is
  // 14:30 after an ISO date too. A comma or dot is part of the number when groups of three digits
  // follow: 1.048.576 is 1048576, but 12,34 stops at 12.
  return {
      Entry("2021-03-15  14:30       <DIR>          80-nt iso folder", FOLDER, "80-nt iso folder",
            0, T(2021, 3, 15, 14, 30)),
      Entry("2021-03-15  14:30                9,730 81-nt iso grouped size", FILE_,
            "81-nt iso grouped size", 9730, T(2021, 3, 15, 14, 30)),
      Entry("2023-12-01  09:05        1,048,576,000 82-nt iso gigabyte", FILE_,
            "82-nt iso gigabyte", 1048576000ULL, T(2023, 12, 1, 9, 5)),
      Entry("2021-03-15  02:30PM                123 83-nt iso with pm", FILE_,
            "83-nt iso with pm", 123, T(2021, 3, 15, 14, 30)),
      Entry("03-15-2021  11:30PM          1.048.576 84-nt dotted groups", FILE_,
            "84-nt dotted groups", 1048576, T(2021, 3, 15, 23, 30)),
      Entry("03-15-21  11:30PM               12,34 85-nt not a group", FILE_,
            "85-nt not a group", 12, T(2021, 3, 15, 23, 30)),
      Skip("iso date, no name", "2021-03-15  14:30       <DIR>"),
  };
}

TEST(ListingParser, WindowsNTIsoDatesAndGroupedSizes) {
  RunTable(CFTPConstants::SERVER_WINDOWS_NT, NtIsoRows());
}

// --- Windows NT ------------------------------------------------------------

std::vector<Row> NtRows() {
  // Two-digit years turn at 70: 69 is 2069, 70 is 1970. The 1980 to 2030 limits of the UNIX form
  // do not apply to these dates. 12:05AM becomes 0:05, 12:05PM stays 12:05, 01:05pm becomes 13:05,
  // and 22:05 without a suffix is taken as it stands. Lines in UNIX form, links included, are
  // accepted for this server type as well. Folders marked DIR have size 0.
  return {
      Entry("12-31-99  10:05PM       <DIR>          Program Files", FOLDER, "Program Files", 0,
            T(1999, 12, 31, 22, 5)),
      Entry("01-02-05  09:15AM              1048576 40-nt file in 2005", FILE_,
            "40-nt file in 2005", 1048576, T(2005, 1, 2, 9, 15)),
      Entry("12-31-69  11:59PM                   10 41-nt 69 is 2069", FILE_, "41-nt 69 is 2069",
            10, T(2069, 12, 31, 23, 59)),
      Entry("01-01-70  01:00AM                   10 42-nt 70 is 1970", FILE_, "42-nt 70 is 1970",
            10, T(1970, 1, 1, 1, 0)),
      Entry("01-01-00  01:00AM                   10 43-nt 00 is 2000", FILE_, "43-nt 00 is 2000",
            10, T(2000, 1, 1, 1, 0)),
      Entry("03-15-2021  11:30PM               4096 44-nt four digit year", FILE_,
            "44-nt four digit year", 4096, T(2021, 3, 15, 23, 30)),
      Entry("06-01-24  12:05AM                   10 45-nt just after midnight", FILE_,
            "45-nt just after midnight", 10, T(2024, 6, 1, 0, 5)),
      Entry("06-01-24  12:05PM                   10 46-nt just after noon", FILE_,
            "46-nt just after noon", 10, T(2024, 6, 1, 12, 5)),
      Entry("06-01-24  01:05pm                   10 47-nt lower case pm", FILE_,
            "47-nt lower case pm", 10, T(2024, 6, 1, 13, 5)),
      Entry("06-01-24  22:05       <DIR>          48-nt 24 hour clock", FOLDER,
            "48-nt 24 hour clock", 0, T(2024, 6, 1, 22, 5)),
      Entry("06-01-24  10:05AM           5368709120 49-nt five gigabytes", FILE_,
            "49-nt five gigabytes", 5368709120ULL, T(2024, 6, 1, 10, 5)),
      Entry("12-31-99  10:05PM       <DIR>          50-nt dir  with  spaces ", FOLDER,
            "50-nt dir  with  spaces ", 0, T(1999, 12, 31, 22, 5)),
      Entry("-rw-r--r-- 1 owner group 1234 Jan 12 2001 51-nt unix style file", FILE_,
            "51-nt unix style file", 1234, T(2001, 1, 12)),
      Entry("drwxr-xr-x 1 owner group 0 Jun 1 10:00 52-nt unix style folder", FOLDER,
            "52-nt unix style folder", 0, T(2024, 6, 1, 10, 0)),
      Entry("lrwxrwxrwx 1 owner group 0 Jun 1 10:00 53-nt unix style link -> x", FOLDER,
            "53-nt unix style link", 0, T(2024, 6, 1, 10, 0), "/home/user/pub/docs/x"),
      Skip("dot folder", "12-31-99  10:05PM       <DIR>          ."),
      Skip("dot dot folder", "12-31-99  10:05PM       <DIR>          .."),
      Skip("no name", "12-31-99  10:05PM       <DIR>"),
      Skip("no name, trailing blanks", "12-31-99  10:05PM       <DIR>     "),
      Skip("date only", "12-31-99"),
      Skip("date and time only", "12-31-99  10:05PM"),
      Skip("only blanks", "    "),
      Skip("unix style total line", "total 2"),
  };
}

TEST(ListingParser, WindowsNT) { RunTable(CFTPConstants::SERVER_WINDOWS_NT, NtRows()); }

// --- VMS -------------------------------------------------------------------

std::vector<Row> VmsRows() {
  // An entry needs a version after a semicolon, so "README.TXT" without one is skipped. A name
  // followed by .DIR;1 makes a folder and loses that suffix: SUBDIR.DIR;1 is SUBDIR, while .DIR;1
  // and 60-VMS.DIR;2 stay files under their full names. The cut name is tested too, which drops
  // "..DIR;1" as a dot. The size is the number before the slash, so 4/6 gives 4 and /6 gives 0.
  // Date and time may come in either order; a missing date means January 1 of this year,
  // hundredths are dropped, and 1901 is raised to 1980.
  return {
      Skip("directory header", "Directory USER1:[HOME]"),
      Entry("README.TXT;3  4/6  12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)", FILE_,
            "README.TXT;3", 4, T(1999, 6, 12, 10, 20, 30)),
      Entry("SUBDIR.DIR;1  1/3  12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)", FOLDER, "SUBDIR",
            1, T(1999, 6, 12, 10, 20, 30)),
      Entry(".DIR;1  1/3  12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)", FILE_, ".DIR;1", 1,
            T(1999, 6, 12, 10, 20, 30)),
      Entry("60-VMS.DIR;2  1/3  12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)", FILE_,
            "60-VMS.DIR;2", 1, T(1999, 6, 12, 10, 20, 30)),
      // A long name on a line of its own: defaults; its detail line is skipped.
      Entry("61-VMS_NAME_THAT_DID_NOT_FIT_ON_ITS_LINE.TXT;1", FILE_,
            "61-VMS_NAME_THAT_DID_NOT_FIT_ON_ITS_LINE.TXT;1", 0, T(2024, 1, 1)),
      Skip("detail line of a wrapped name",
           "                    2/3     12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)"),
      Entry("62-HHMM.TXT;1  2  30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", FILE_,
            "62-HHMM.TXT;1", 2, T(1996, 12, 30, 17, 44, 0)),
      Entry("63-HUNDREDTHS.TXT;1  2  30-DEC-1996 17:44:05.67 [SYSTEM] (RWED,RWED,RE,RE)", FILE_,
            "63-HUNDREDTHS.TXT;1", 2, T(1996, 12, 30, 17, 44, 5)),
      Entry("64-SLASH.TXT;1  /6  30-DEC-1996 17:44:05 [SYSTEM] (RWED)", FILE_, "64-SLASH.TXT;1",
            0, T(1996, 12, 30, 17, 44, 5)),
      Entry("65-OLD.TXT;1  9  01-JAN-1901 00:00:00 [SYSTEM] (RWED)", FILE_, "65-OLD.TXT;1", 9,
            T(1980, 1, 1)),
      Entry("66-TIME-FIRST.TXT;1  9  08:07:06 02-feb-2002", FILE_, "66-TIME-FIRST.TXT;1", 9,
            T(2002, 2, 2, 8, 7, 6)),
      Entry("67-NO-DATE.TXT;1  9  08:07:06", FILE_, "67-NO-DATE.TXT;1", 9,
            T(2024, 1, 1, 8, 7, 6)),
      Entry("68-BIG.TXT;1  10485760/10485760  12-JUN-1999 10:20:30", FILE_, "68-BIG.TXT;1",
            10485760, T(1999, 6, 12, 10, 20, 30)),
      Entry("69-HUGE.TXT;1  99999999999999999999999  12-JUN-1999 10:20:30", FILE_,
            "69-HUGE.TXT;1", kMaxSize, T(1999, 6, 12, 10, 20, 30)),
      Entry("70-GARBAGE.TXT;1  x  [USER] (RWED)", FILE_, "70-GARBAGE.TXT;1", 0, T(2024, 1, 1)),
      Skip("folder named dot", "..DIR;1  1/3  12-JUN-1999 10:20:30"),
      Skip("folder named dot dot", "...DIR;1  1/3  12-JUN-1999 10:20:30"),
      Skip("total line", "Total of 4 files, 9/15 blocks."),
      Skip("no version", "README.TXT  4/6  12-JUN-1999 10:20:30"),
      Skip("only blanks", "      "),
  };
}

TEST(ListingParser, VMS) { RunTable(CFTPConstants::SERVER_VMS, VmsRows()); }

// --- local times ------------------------------------------------------------

// Restores the time zone of the process when a test changes it.
class CZoneGuard {
 public:
  // Sets TZ for the whole process, so the guard belongs in a test that runs no other threads.
  // tzset then makes the C library take up the new value.
  explicit CZoneGuard(const char* pZone) {
    const char* pOld = std::getenv("TZ");
    // An unset TZ and an empty one can mean different zones to the C library, so the old state
    // needs a flag besides the text.
    m_bHadZone = pOld != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    if (pOld) m_strOld = pOld;
    setenv("TZ", pZone, 1);
    tzset();
  }
  ~CZoneGuard() {
    if (m_bHadZone) {
      setenv("TZ", m_strOld.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Needed after either branch, or the library could go on using the test's zone.
    tzset();
  }

 private:
  bool m_bHadZone = false;
  std::string m_strOld;
};

TEST(ListingParser, TimesMatchTheLibraryAcrossSummerTimeChanges) {
  // Central European rules written out, so no time zone files are needed:
  // summer time from the last Sunday of March 02:00 to the last Sunday of
  // October 03:00 (31 March and 27 October in 2024).
  const CZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Row { const char* dateTime; int year, month, day, hour, minute; };
  // 02:30 on Mar 31 falls into the skipped hour, and Feb 30, Jan 0 and 24:61 do not exist; the
  // parser must still give what MakeTime gives for the same numbers. "Oct 27 01:30" has no year
  // and lies after Jun 15, so it is read as 2023.
  const Row rows[] = {
      {"Mar 30 23:59", 2024, 3, 30, 23, 59}, {"Mar 31 00:00", 2024, 3, 31, 0, 0},
      {"Mar 31 01:59", 2024, 3, 31, 1, 59},  {"Mar 31 02:30", 2024, 3, 31, 2, 30},
      {"Mar 31 03:00", 2024, 3, 31, 3, 0},   {"Mar 31 23:59", 2024, 3, 31, 23, 59},
      {"Apr 1 00:00", 2024, 4, 1, 0, 0},     {"Oct 27 01:30", 2023, 10, 27, 1, 30},
      {"Oct 27 2024", 2024, 10, 27, 0, 0},   {"Oct 29 2023", 2023, 10, 29, 0, 0},
      {"Jun 15 12:00", 2024, 6, 15, 12, 0},  {"Feb 29 2024", 2024, 2, 29, 0, 0},
      {"Feb 30 2023", 2023, 2, 30, 0, 0},    {"Apr 31 08:00", 2024, 4, 31, 8, 0},
      {"Jan 0 2001", 2001, 1, 0, 0, 0},      {"Jan 1 24:61", 2024, 1, 1, 24, 61},
  };
  // Built after the guard, and T is called in the loop, so parsed and expected times are both made
  // in the guard's zone.
  const CFTPListingParser parser(CFTPConstants::SERVER_UNIX, kLogin, kWork, Today());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dateTime);
    CFTPFolderContent content(Folder());
    ASSERT_TRUE(parser.ParseLine("-rw-r--r-- 1 a b 1 "s + r.dateTime + " x", content));
    EXPECT_EQ(content.GetFiles()[0]->m_timeModified,
              T(r.year, r.month, r.day, r.hour, r.minute));
  }
}

// --- month names, server types, line splitting, the listing reader --------

TEST(ListingParser, MonthNames) {
  struct Row { const char* name; int month; };
  // Letter case is ignored and full names work. A lone initial gets the last month that starts
  // with it: M is May, J is July, A is August. The other unknown names here, the empty one
  // included, fall back to January.
  const Row rows[] = {
      {"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4}, {"May", 5}, {"Jun", 6},
      {"Jul", 7}, {"Aug", 8}, {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12},
      {"JANUARY", 1}, {"june", 6}, {"jUL", 7}, {"aPr", 4}, {"mAr", 3},
      {"Xyz", 1}, {"", 1}, {"M", 5}, {"J", 7}, {"A", 8}, {"1", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CFTPListingParser::MonthFromName(r.name), r.month);
  }
}

TEST(ListingParser, UnsupportedServerTypes) {
  for (uint32_t nType : {0u, 1u, 4u, 8u, 9u}) {
    SCOPED_TRACE(nType);
    EXPECT_TRUE(CFTPListingParser::IsSupported(nType));
  }
  for (uint32_t nType : {2u, 3u, 5u, 6u, 7u, 10u, 11u}) {
    SCOPED_TRACE(nType);
    EXPECT_FALSE(CFTPListingParser::IsSupported(nType));
    // An unsupported type can still be given to the constructor; the refusal comes from ParseLine,
    // which returns false and leaves the content empty even for a line in valid UNIX form.
    const CFTPListingParser parser(nType, kLogin, kWork, Today());
    CFTPFolderContent content(Folder());
    EXPECT_FALSE(parser.ParseLine("drwxr-xr-x 2 ftp ftp 4096 Jan 12 2001 pub", content));
    EXPECT_EQ(content.GetFolders().GetSize(), 0u);
  }
  const std::string strText = CFTPListingParser::UnsupportedMessage(6);
  // A hit of rfind at position 0 is a prefix test. The number is padded to three digits: 6 prints
  // as 006 and 10 as 010.
  EXPECT_EQ(strText.rfind("Unsupported Server ID 006 !!\n", 0), 0u) << strText;
  EXPECT_NE(strText.find("support@brisendal.example"), std::string::npos);
  EXPECT_TRUE(strText.ends_with("\nThanks!"));
  // Exactly three lines.
  EXPECT_EQ(std::count(strText.begin(), strText.end(), '\n'), 2);
  EXPECT_EQ(CFTPListingParser::UnsupportedMessage(10).rfind("Unsupported Server ID 010 !!\n", 0),
            0u);
}

TEST(ListingParser, LineSplitting) {
  struct Row { const char* label; std::string data; std::vector<std::string> lines; };
  // CR and LF each end a line, and the byte after a CR is dropped whatever it is, normally the LF.
  // Hence "a\rXb" loses its X, and in "a\n\rbc" the CR closes an empty line and takes the b,
  // leaving c. Empty lines are not reported, but a line of blanks is.
  const Row rows[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"last line without end", "a\nb", {"a", "b"}},
      {"byte after CR is dropped", "a\rXb\n", {"a", "b"}},
      {"CR at the very end", "a\r", {"a"}},
      {"empty lines ignored", "\n\na\n\n\r\n\nb\n\n", {"a", "b"}},
      {"LF CR eats the next byte", "a\n\rbc", {"a", "c"}},
      {"NUL stays in the line", "a\0b\nc"s, {"a\0b"s, "c"}},
      {"blank line is a line", "  \n", {"  "}},
      {"nothing", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    CFTPLineSplitter splitter;
    std::vector<std::string> lines;
    std::string strLine;
    for (char c : r.data) {
      // The cast keeps bytes above 127 from turning negative where char is signed. Push returns
      // true when this byte completes a line, and strLine then holds it.
      if (splitter.Push(static_cast<unsigned char>(c), strLine)) lines.push_back(strLine);
    }
    if (splitter.Finish(strLine)) lines.push_back(strLine);
    EXPECT_EQ(lines, r.lines);
  }
}

TEST(ListingParser, ListingFileReadsFromItsStartAndReportsProgress) {
  const std::string listing =
      "total 3\r\n"
      "-rw-r--r-- 1 a b 1 Jan 1 2001 one\r\n"
      "-rw-r--r-- 1 a b 2 Jan 1 2001 two\r\n"
      "-rw-r--r-- 1 a b 3 Jan 1 2001 three";
  plat::CMemFile file;
  // A parse that did not rewind would read nothing from here. The second parse below relies on the
  // rewind too, as the first one has read to the end.
  ASSERT_TRUE(file.Write(listing.data(), listing.size()));  // position now at the end
  const CFTPListingParser parser(CFTPConstants::SERVER_UNIX, kLogin, kWork, Today());

  std::vector<int64_t> reads;
  CFTPFolderContent content(Folder());
  // Receives the bytes read so far and the file length before the line is parsed; returning false
  // stops the parse.
  EXPECT_TRUE(parser.ParseListingFile(file, content, [&](int64_t nRead, int64_t nLength) {
    EXPECT_EQ(nLength, static_cast<int64_t>(listing.size()));
    reads.push_back(nRead);
    return true;
  }));
  ASSERT_EQ(content.GetFiles().GetSize(), 3u);
  EXPECT_EQ(content.GetFiles()[2]->m_strName, "three");
  ASSERT_EQ(reads.size(), 4u);  // once per line, the total line included
  // The line ends at the CR, before the LF has been read: seven characters and the CR make 8.
  EXPECT_EQ(reads[0], 8);       // "total 3\r" read when the first line ends
  for (size_t i = 1; i < reads.size(); ++i) EXPECT_GT(reads[i], reads[i - 1]);
  // The last line has no line end and is reported once the whole file has been read.
  EXPECT_EQ(reads.back(), static_cast<int64_t>(listing.size()));

  // Stopping before the third line: the first two stay, the parse says so.
  CFTPFolderContent partial(Folder());
  int nCalls = 0;
  EXPECT_FALSE(parser.ParseListingFile(file, partial, [&](int64_t, int64_t) {
    // True for calls 1 and 2, false for 3. A call comes before its line is parsed, so the total
    // line and "one" are done, "two" is not, and one file remains.
    return ++nCalls < 3;
  }));
  ASSERT_EQ(partial.GetFiles().GetSize(), 1u);
  EXPECT_EQ(partial.GetFiles()[0]->m_strName, "one");
}

}  // namespace
