// The MLSD parser: one table of (raw line, expected entry), the expected
// name naming the case where the line is ours to choose; the table once
// more as one whole listing, and with line ends of every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/FTPMlsdParser.h"

namespace {

// Checks how the lines of a machine listing become entries. Each row of the table goes alone
// through ReadLine, then all rows joined go through ParseListingText into a folder content, and
// ReadTimeValue gets bare time values of its own. Both parsers are built with login folder
// /home/user and working folder pub, because a relative link target is resolved against them. A
// row marked as no entry must be refused alone and add nothing to the content.
struct CRow {
  const char* pszLine;
  // When false, ReadLine has to refuse the line, and the columns after this one are fillers that
  // no test reads.
  bool bEntry;
  const char* pszName;
  bool bIsFile;
  uint64_t nSize;
  // 0 where the fact is missing as well as where its value is refused; only the test of
  // ReadTimeValue tells these apart from a real 1970-01-01.
  plat::CTime time;
  const char* pszLink;
};

// 2024-03-03 10:15:02 UTC and 2024-01-12 08:30:00 UTC as seconds since 1970.
constexpr plat::CTime k20240303 = 1709460902;
constexpr plat::CTime k20240112 = 1705048200;

const CRow kRows[] = {
    {"type=file;size=1048576;modify=20240303101502;perm=adfrw; 01-file", true, "01-file", true, 1048576,
     k20240303, ""},
    {"type=dir;modify=20240112083000;perm=flcdmpe; 02-folder", true, "02-folder", false, 0, k20240112, ""},
    {"type=file;size=5;modify=20240303101502.123; 03-fraction of a second", true,
     "03-fraction of a second", true, 5, k20240303, ""},
    {"TYPE=File;Size=7;Modify=20240303101502; 04-fact names in any case", true,
     "04-fact names in any case", true, 7, k20240303, ""},
    {"type=file;size=1; 05 blanks  kept ", true, "05 blanks  kept ", true, 1, 0, ""},
    {"type=file;size=2;modify=20240303101502; 06;semicolon=in name", true, "06;semicolon=in name", true, 2,
     k20240303, ""},
    // Links are folders with their targets, as LIST shows them.
    {"type=OS.unix=slink:/usr/bin;modify=20240303101502; 07-absolute link", true, "07-absolute link", false, 0,
     k20240303, "/usr/bin"},
    {"type=OS.unix=slink:data;modify=20240303101502; 08-relative link", true, "08-relative link", false, 0,
     k20240303, "/home/user/pub/data"},
    {"type=file;size=99999999999999999999; 09-size too large is 0", true, "09-size too large is 0", true, 0, 0,
     ""},
    {"type=file;size=18446744073709551615; 10-largest size", true, "10-largest size", true,
     18446744073709551615ull, 0, ""},
    {"type=file;modify=20230229101502; 11-no such day is time 0", true, "11-no such day is time 0", true, 0, 0,
     ""},
    {"type=file;modify=20240229000000; 12-leap day", true, "12-leap day", true, 0, 1709164800, ""},
    {"type=file;modify=202403031015; 13-short time is 0", true, "13-short time is 0", true, 0, 0, ""},
    {"type=dir;size=4096; 14-folder size is 0", true, "14-folder size is 0", false, 0, 0, ""},
    {"size=1;perm=r;unique=1; 15-no type", false, "", true, 0, 0, ""},
    // A link keeps its own size; one sent without a target is named by its
    // own path (ProFTPD's symlink, pure-ftpd's slink: with nothing after it).
    {"modify=20240303101502;perm=adfrw;size=7;type=OS.unix=symlink;unique=FE00UA72213; 16-link without target",
     true, "16-link without target", false, 7, k20240303, "/home/user/pub/16-link without target"},
    {"type=OS.unix=slink:;size=12;modify=20240303101502;UNIX.mode=0777; 17-empty target", true, "17-empty target",
     false, 12, k20240303, "/home/user/pub/17-empty target"},
    {"type=OS.unix=slink;size=1; 18-slink without colon", true, "18-slink without colon", false, 1, 0,
     "/home/user/pub/18-slink without colon"},
    // Fact names and type values in any case; the target as sent.
    {"Type=OS.unix=slink:/x; 19-capital fact name", true, "19-capital fact name", false, 0, 0, "/x"},
    {"TYPE=os.UNIX=SLINK:/srv/Data;SIZE=9; 20-upper-case value", true, "20-upper-case value", false, 9, 0,
     "/srv/Data"},
    {"TYPE=OS.UNIX=SYMLINK; 21-upper-case symlink", true, "21-upper-case symlink", false, 0, 0,
     "/home/user/pub/21-upper-case symlink"},
    // Targets holding blanks and ";" (sent unquoted): ProFTPD's facts after
    // the type, the type last, "; " inside the target, a relative one.
    {"modify=20240303101502;perm=adfrw;size=5;type=OS.unix=slink:/srv/a b;c;unique=FE00UA72272;UNIX.mode=0777; "
     "22-target with a blank and ;",
     true, "22-target with a blank and ;", false, 5, k20240303, "/srv/a b;c"},
    {"size=4;type=OS.unix=slink:/srv/my docs; 23-type last", true, "23-type last", false, 4, 0, "/srv/my docs"},
    {"type=OS.unix=slink:/srv/x; y;size=3; 24-target holding a semicolon and a blank", true,
     "24-target holding a semicolon and a blank", false, 3, 0, "/srv/x; y"},
    {"type=OS.unix=slink:sub dir;size=6; 25-relative target with a blank", true,
     "25-relative target with a blank", false, 6, 0, "/home/user/pub/sub dir"},
    {"type=OS.unix=slink:/a;modify=20240303101502;size=2; 26-facts after the target", true,
     "26-facts after the target", false, 2, k20240303, "/a"},
    {"type=OS.unix=slink:/t;unique=1;UNIX.mode=0777; 27-name;a=b; with facts in it", true,
     "27-name;a=b; with facts in it", false, 0, 0, "/t"},
    {"type=OS.unix=slink:/a;size=1;", false, "", true, 0, 0, ""},
    {"type=OS.unix=slink:/no name", true, "name", false, 0, 0, "/no"},
    {"type=cdir;modify=20240101000000; .", false, "", true, 0, 0, ""},
    {"type=pdir;modify=20240101000000; ..", false, "", true, 0, 0, ""},
    {"type=cdir; /home/user/pub", false, "", true, 0, 0, ""},
    {"type=file; ..", false, "", true, 0, 0, ""},
    {"type=file; .", false, "", true, 0, 0, ""},
    {"type=file; a/b", false, "", true, 0, 0, ""},
    {"type=file;", false, "", true, 0, 0, ""},
    {"type=file; ", false, "", true, 0, 0, ""},
    {"type=OS.unix=chr-13/29; tty", false, "", true, 0, 0, ""},
    {"total 12", false, "", true, 0, 0, ""},
};

TEST(MlsdParser, EachLineOfTheTable) {
  const CFTPMlsdParser parser("/home/user", "pub");
  for (const CRow& row : kRows) {
    CFTPMlsdParser::CEntry entry;
    // Stops at the first wrong verdict, because the fields of a refused line mean nothing. The raw
    // line is printed, as refused rows have no name.
    ASSERT_EQ(parser.ReadLine(row.pszLine, entry), row.bEntry) << row.pszLine;
    if (!row.bEntry) continue;
    EXPECT_EQ(entry.strName, row.pszName);
    EXPECT_EQ(entry.bIsFile, row.bIsFile) << row.pszName;
    EXPECT_EQ(entry.nSize, row.nSize) << row.pszName;
    EXPECT_EQ(entry.time, row.time) << row.pszName;
    EXPECT_EQ(entry.strLinkTarget, row.pszLink) << row.pszName;
  }
}

// A size fact is a count of bytes; an entry without one has no size to
// hold a download against.
TEST(MlsdParser, OnlyASizeFactIsAByteCount) {
  const CFTPMlsdParser parser("/home/user", "pub");
  const struct {
    const char* pszLine;
    bool bBytes;
  } cases[] = {{"type=file;size=10; a", true},
               {"type=file;size=0; empty", true},
               {"type=file;modify=20240303101502; no size", false},
               {"type=file;size=99999999999999999999; too large", false},
               {"type=dir;size=4096; folder", false}};
  for (const auto& c : cases) {
    CFTPFolderContent content(CFTPFile("pub", CFTPSiteHandle(), false));
    ASSERT_TRUE(parser.ParseLine(c.pszLine, content)) << c.pszLine;
    const CFTPFileArray& items = content.GetFiles().GetSize() ? content.GetFiles() : content.GetFolders();
    ASSERT_EQ(items.GetSize(), 1u) << c.pszLine;
    EXPECT_EQ(items[0]->m_bSizeInBytes, c.bBytes) << c.pszLine;
  }
}

TEST(MlsdParser, TheTableAsOneListingWithEveryLineEnd) {
  const CFTPMlsdParser parser("/home/user", "pub");
  size_t nEntries = 0;
  for (const CRow& row : kRows) nEntries += row.bEntry ? 1 : 0;
  for (const char* pszEnd : {"\r\n", "\n", "\r\n\r\n"}) {
    std::string strListing;
    for (const CRow& row : kRows) strListing += std::string(row.pszLine) + pszEnd;
    CFTPFolderContent content(CFTPFile("pub", CFTPSiteHandle(), false));
    size_t nLines = 0;
    ASSERT_TRUE(parser.ParseListingText(strListing, content, [&](int64_t, int64_t) {
      ++nLines;
      return true;
    }));
    EXPECT_EQ(nLines, std::size(kRows));
    EXPECT_EQ(content.GetFiles().GetSize() + content.GetFolders().GetSize(), nEntries);
    for (const CRow& row : kRows) {
      if (!row.bEntry) continue;
      const CFTPFileArray& list = row.bIsFile ? content.GetFiles() : content.GetFolders();
      bool bFound = false;
      for (const auto& pItem : list)
        if (pItem->m_strName == row.pszName)
          bFound = pItem->GetPath() == std::string("pub/") + row.pszName && pItem->m_strLinkTarget == row.pszLink;
      EXPECT_TRUE(bFound) << row.pszName;
    }
  }
}

TEST(MlsdParser, TimesAreUtcWithoutGuessing) {
  struct Case {
    const char* pszValue;
    bool bOk;
    plat::CTime time;
  };
  const Case cases[] = {
      {"19700101000000", true, 0},
      {"20240303101502", true, k20240303},
      {"20240303101502.5", true, k20240303},
      {"19991231235960", true, 946684800},  // a leap second counts into the next minute
      {"21000229000000", false, 0},         // 2100 is no leap year
      {"20000229000000", true, 951782400},  // 2000 is one
      {"20241301000000", false, 0},
      {"20240100000000", false, 0},
      {"20240101240000", false, 0},
      {"2024030310150", false, 0},
      {"20240303101502.", false, 0},
      {"2024030310150x", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a success that leaves the time unwritten can't pass for 1970-01-01, whose
    // value is 0.
    plat::CTime time = -1;
    EXPECT_EQ(CFTPMlsdParser::ReadTimeValue(c.pszValue, time), c.bOk) << c.pszValue;
    if (c.bOk) EXPECT_EQ(time, c.time) << c.pszValue;
  }
}

}  // namespace
