// The drive table and drive-letter paths; local times.
#include <gtest/gtest.h>

#include "PlatformTestEnv.h"
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/Time.h"

using namespace plat;

namespace {


// Checks the drive table, the conversions between drive-letter and system paths, and local time.
// The table is state of the whole process, read from an environment variable, so a test sets the
// variable and reloads before it looks up or converts anything. After each test the override is
// dropped first and the table reloaded second; in the other order the next test would still see
// this table. The time test treats the time zone the same way.
class DriveTable : public ::testing::Test {
 protected:
  void Use(const char* pValue) {
    // emplace ends an earlier override before it sets the new one, so a test can call Use more
    // than once.
    m_env.emplace("BRISENDAL_DRIVES", pValue);
    ReloadDrives();
  }
  void TearDown() override {
    m_env.reset();
    ReloadDrives();
  }
  std::optional<ScopedEnv> m_env;
};

// One conversion of paths checked on a table of cases: out is what an in
// becomes, nullptr when it is refused.
struct PathCase {
  const char* in;
  const char* out;
};
void ExpectConversions(bool (*fnConvert)(const std::string&, std::string&), const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) {
    // A conversion that reports success without writing its result leaves this text behind and
    // fails the comparison.
    std::string out = "unchanged";
    const bool bOk = fnConvert(c.in, out);
    if (c.out) {
      EXPECT_TRUE(bOk) << c.in;
      EXPECT_EQ(out, c.out) << c.in;
    } else {
      EXPECT_FALSE(bOk) << c.in << " gave " << out;
    }
  }
}

}  // namespace

TEST_F(DriveTable, VariableReplacesTheTableAndBadEntriesAreSkipped) {
  // Three of the nine entries survive. Q has a relative root, the second C comes too late, one
  // entry is empty, 7 is no letter, E has no root and F climbs above the top folder.
  Use("C=/srv//home/./u/;d=/srv/data;Q=relative;C=/dup;;Z=/;7=/x;E;F=/../x");
  const auto& drives = GetDrives();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].cLetter, 'C');
  EXPECT_EQ(drives[0].strRoot, "/srv/home/u") << "kept in its plain form";
  EXPECT_EQ(drives[1].cLetter, 'D');
  EXPECT_EQ(drives[1].strRoot, "/srv/data");
  EXPECT_EQ(drives[2].cLetter, 'Z');
  EXPECT_EQ(drives[2].strRoot, "/");
  ASSERT_NE(FindDrive('d'), nullptr);
  EXPECT_EQ(FindDrive('d')->strRoot, "/srv/data");
  EXPECT_EQ(FindDrive('Q'), nullptr);
  EXPECT_FALSE(SetVolumeLabel('C', "NEW"));
}

TEST_F(DriveTable, DrivePathsBecomeSystemPathsInsideTheirRoot) {
  Use("C=/srv/home/u;D=/srv/data;Z=/");
  // A ".." may cancel a folder named earlier but not climb past the drive's root: c:/a/../b
  // becomes b under C, while d:/x/../../srv is refused. This holds for z:/.. too, although the
  // system itself takes /.. as /.
  ExpectConversions(ToSystemPath, {
      {"c:/dir/x", "/srv/home/u/dir/x"},
      {"C:\\dir\\x", "/srv/home/u/dir/x"},
      {"C:/Dir/X.TXT", "/srv/home/u/Dir/X.TXT"},  // names keep their case
      {"d:/", "/srv/data"},
      {"D:", "/srv/data"},
      {"c:/a/./b//c/", "/srv/home/u/a/b/c"},
      {"c:/a/../b", "/srv/home/u/b"},
      {"c:\\a\\..\\..\\etc\\passwd", nullptr},
      {"c:/..", nullptr},
      {"d:/x/../../srv", nullptr},
      {"z:/etc/hosts", "/etc/hosts"},
      {"z:/", "/"},
      {"z:/..", nullptr},
      {"e:/x", nullptr},  // no such drive
      {"/etc", nullptr},  // no drive letter
      {"c", nullptr},
      {"1:/x", nullptr},
  });
  std::string out;
  // The explicit length keeps the NUL and the b after it; without it the string would end at c:/a,
  // a valid path.
  EXPECT_FALSE(ToSystemPath(std::string("c:/a\0b", 6), out)) << "an embedded NUL";
}

TEST_F(DriveTable, SystemPathsFindTheirDriveByTheLongestRoot) {
  Use("C=/srv/home/u;D=/srv/home/u/data;Z=/");
  // /srv/home/u/data/f.txt lies under all three roots and goes to D, the longest. Dots are
  // resolved before the match, so data/../x belongs to C.
  ExpectConversions(FromSystemPath, {
      {"/srv/home/u/x", "c:/x"},
      {"/srv/home/u", "c:/"},
      {"/srv/home/u/", "c:/"},
      {"/srv/home/u/data/f.txt", "d:/f.txt"},
      {"/srv/home/uv/f", "z:/srv/home/uv/f"},  // not inside C: (no folder boundary)
      {"/srv/home/u/data/../x", "c:/x"},
      {"/etc", "z:/etc"},
      {"/", "z:/"},
      {"relative/x", nullptr},
  });
  Use("C=/srv/home/u");
  std::string out;
  EXPECT_FALSE(FromSystemPath("/etc", out)) << "no drive holds it";
}

TEST_F(DriveTable, TypedPathsOfThisComputerFindTheirDriveAndOtherTextsAreNotTaken) {
  Use("C=/srv/home/u;D=/srv/home/u/data;Z=/");
  const ScopedEnv home("HOME", "/srv/home/u/");
  // The home folder is put in for ~ before the drive is looked up: ~/data/f lands on D, and ~/../x
  // leaves C and falls to Z.
  ExpectConversions(FromTypedSystemPath, {
      {"~", "c:/"},
      {"~/", "c:/"},
      {"~/notes/a.txt", "c:/notes/a.txt"},
      {"~/data/f", "d:/f"},
      {"~/../x", "z:/srv/home/x"},
      {"/srv/home/u/data", "d:/"},
      {"/etc/hosts", "z:/etc/hosts"},
      {"~other/x", nullptr},   // another user's home
      {"C:/x", nullptr},       // already a path of the tree
      {"Sites/Archive", nullptr},
      {"/srv/home/u/a\\b", nullptr},  // a name with a backslash: no drive path reaches it
      {"", nullptr},
  });
  Use("C=/srv/home/u");
  std::string out;
  EXPECT_FALSE(FromTypedSystemPath("/etc", out)) << "no drive holds it";
}

TEST_F(DriveTable, DefaultTableHasHomeAsCAndRootAsZ) {
  Use(nullptr);
  const auto& drives = GetDrives();
  ASSERT_GE(drives.size(), 2u);
  EXPECT_EQ(drives.front().cLetter, 'C');
  const char* pHome = std::getenv("HOME");
  // Without an absolute HOME the root of C is left unchecked.
  if (pHome && pHome[0] == '/') {
    std::string strHome = pHome;
    while (strHome.size() > 1 && strHome.back() == '/') strHome.pop_back();
    EXPECT_EQ(drives.front().strRoot, strHome);
  }
  EXPECT_EQ(drives.back().cLetter, 'Z');
  EXPECT_EQ(drives.back().strRoot, "/");
  // Strictly rising letters also rule out duplicates.
  for (size_t i = 1; i < drives.size(); ++i) EXPECT_LT(drives[i - 1].cLetter, drives[i].cLetter);

  uint64_t nFree = 0, nTotal = 0;
  ASSERT_TRUE(GetDriveSpace('z', nFree, nTotal));
  EXPECT_GT(nTotal, 0u);
  EXPECT_LE(nFree, nTotal);
  // '@' comes just before 'A' in ASCII, so it catches a letter check that is off by one.
  EXPECT_FALSE(GetDriveSpace('@', nFree, nTotal));
}

TEST(Time, LocalTimesRoundTripAcrossZonesAndYears) {
  // The expected values hold only in this zone, and tzset makes the C library take it up.
  std::optional<ScopedEnv> tz(std::in_place, "TZ", "Europe/Berlin");
  ::tzset();
  struct Case {
    CTimeParts parts;
    CTime t;
  };
  // 1000000000 is 01:46:40 UTC, shown as 03:46:40 in summer time. The parts carry no summer-time
  // mark, so MakeTime has to find the offset from the date.
  const Case cases[] = {
      {{2001, 9, 9, 3, 46, 40}, 1000000000},   // summer time, UTC+2
      {{2021, 1, 15, 12, 0, 0}, 1610708400},   // winter, UTC+1
      {{2021, 7, 1, 12, 0, 0}, 1625133600},    // summer
      {{2100, 3, 1, 0, 0, 0}, 4107538800},     // past 2038: 64 bits
      {{1970, 1, 1, 1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeTime(c.parts), c.t) << c.t;
    const CTimeParts back = BreakTime(c.t);
    EXPECT_EQ(back.nYear, c.parts.nYear) << c.t;
    EXPECT_EQ(back.nMonth, c.parts.nMonth) << c.t;
    EXPECT_EQ(back.nDay, c.parts.nDay) << c.t;
    EXPECT_EQ(back.nHour, c.parts.nHour) << c.t;
    EXPECT_EQ(back.nMinute, c.parts.nMinute) << c.t;
    EXPECT_EQ(back.nSecond, c.parts.nSecond) << c.t;
  }
  // Out-of-range parts are normalised: month 13 is January of the next year.
  EXPECT_EQ(MakeTime({2020, 13, 1, 0, 0, 0}), MakeTime({2021, 1, 1, 0, 0, 0}));
  // Day 0 is the day before the first, here the last of February.
  EXPECT_EQ(MakeTime({2021, 3, 0, 12, 0, 0}), MakeTime({2021, 2, 28, 12, 0, 0}));
  EXPECT_EQ(FormatTime(1000000000), "2001-09-09 03:46:40");
  // Only the year is looked for, as the rest depends on the locale.
  EXPECT_NE(FormatTimeLocale(1000000000).find("2001"), std::string::npos);
  EXPECT_GT(GetCurrentTime(), 1600000000);
  // The old zone must be back before tzset reads it, or later tests would run in this one.
  tz.reset();
  ::tzset();
}
