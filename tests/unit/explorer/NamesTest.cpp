// Display forms of names, and the rows of the content list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExplorerTestEnv.h"
#include "explorer/FTPContentRows.h"
#include "explorer/FTPVINames.h"
#include "explorer/FTPVISort.h"

using namespace explorer;

// Checks how the raw bytes of a name become text that can be shown, and how the content list
// holds, sorts and finds its rows. Byte strings go through MakeDisplayName, and items built from
// them must keep the bytes beside the display form, which is what sorting by name compares.
// CFTPContentRows is then filled in its two ways: by reading a local folder, where the rows own
// their items, and from tree items, which it merely points to. The folder and the drive mapping
// must exist before the folder is read.
TEST(DisplayNames, Cases) {
  struct Case {
    const char* pszCase;
    // A std::string, because one case holds a NUL at which a C string would end.
    std::string raw;
    std::string shown;
  };
  // The encoding is decided for the name as a whole: if one sequence is not valid UTF-8, all bytes
  // are read as Latin-1. So C3 A9 E9 gives three characters, U+00C3, U+00A9 and U+00E9. Controls
  // below 0x20 then become the picture at U+2400 plus their value: tab, 09, gives U+2409, which is
  // E2 90 89.
  const Case cases[] = {
      {"plain ASCII", "readme.txt", "readme.txt"},
      {"empty", "", ""},
      {"valid UTF-8", "\xC3\x9C" "ber \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\x9C" "ber \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 byte", "caf\xE9.txt", "caf\xC3\xA9.txt"},
      {"Latin-1 only", "\xFF\xFE", "\xC3\xBF\xC3\xBE"},
      {"UTF-8 and a stray byte read as Latin-1 together", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
      {"tab", "a\tb", "a\xE2\x90\x89" "b"},
      {"line break", "one\r\ntwo", "one\xE2\x90\x8D\xE2\x90\x8Atwo"},
      {"escape sequence", "\x1B[31mred", "\xE2\x90\x9B[31mred"},
      {"NUL inside", std::string("a\0b", 3), "a\xE2\x90\x80" "b"},
      {"DEL", "del\x7F", "del\xE2\x90\xA1"},
      {"C1 control in UTF-8", "x\xC2\x85y", "x\xEF\xBF\xBDy"},
      {"C1 control as Latin-1", "x\x85y", "x\xEF\xBF\xBDy"},
      {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "evil\xEF\xBF\xBDtxt.exe"},
      {"isolate", "a\xE2\x81\xA6" "b", "a\xEF\xBF\xBD" "b"},
      {"line separator", "a\xE2\x80\xA8" "b", "a\xEF\xBF\xBD" "b"},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xEF\xBF\xBD"},
      {"cut sequence", "\xE2\x82", "\xC3\xA2\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszCase);
    const std::string shown = MakeDisplayName(c.raw);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(IsShownAsIs(c.raw), c.raw == c.shown);
    EXPECT_TRUE(IsValidUtf8(shown));
    // Without the cast a signed char would make bytes from 0x80 up negative, and they would fail
    // the comparison.
    for (const char ch : shown) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "no control byte is shown";
    // The item keeps the bytes and shows the display form.
    CFTPVI item(CFTPVI::RemoteFile, c.raw, 0, 0);
    EXPECT_EQ(item.GetName(), c.raw);
    EXPECT_EQ(item.GetDisplayName(), c.shown);
  }
  // C0 80 is an overlong form of NUL; F4 8F BF BF is U+10FFFF, the last valid code point.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
}

TEST(DisplayNames, RenamingAnItemUpdatesItsDisplayForm) {
  CFTPVI item(CFTPVI::LocalFile, "bad\nname", 0, 0);
  EXPECT_NE(item.GetDisplayName(), item.GetName());
  item.SetName("good");
  EXPECT_EQ(item.GetDisplayName(), "good");
  item.SetName("\xE9");
  EXPECT_EQ(item.GetDisplayName(), "\xC3\xA9");
}

TEST(DisplayNames, NamesSortByWhatIsShown) {
  CFTPVI e(CFTPVI::RemoteFile, "\xE9t\xE9", 0, 0);  // Latin-1 été
  CFTPVI u(CFTPVI::RemoteFile, "\xC3\xA9t\xC3\xA9", 0, 0);  // UTF-8 été
  CFTPVI z(CFTPVI::RemoteFile, "z", 0, 0);
  // Equal here means shown alike: the two names differ in bytes, so a result of 0 doesn't identify
  // an item.
  EXPECT_EQ(CompareContentItems(e, u, SORT_BY_NAME), 0);
  EXPECT_GT(CompareContentItems(e, z, SORT_BY_NAME), 0);
  EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
  EXPECT_LT(CompareNoCase("ab", "abc"), 0);
  // '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61). Folding to upper case would turn this result
  // round.
  EXPECT_LT(CompareNoCase("a_", "ab"), 0) << "'_' lies below the lower-case letters";
}

using ContentRowsTest = ExplorerDriveTest;

TEST_F(ContentRowsTest, LocalFolderRowsOwnTheirItems) {
  Folder("C/dir/sub");
  WriteFile("C/dir/small.txt", "12345");
  WriteFile("C/dir/.hidden", "");
  WriteFile("C/dir/a\\b", "");  // a backslash would name "a/b" in a drive path
  WriteFile("C/dir/\xE9t\xE9.txt", "x");
  std::filesystem::resize_file(m_strRoot + "/C/dir/small.txt", 5000000000ull);  // sparse, 64-bit size
  UseDrives("C=C");
  CFTPContentRows rows;
  ASSERT_TRUE(rows.ReadLocalFolder("c:/dir"));
  EXPECT_TRUE(rows.IsLocalListing());
  rows.Sort(SORT_BY_NAME);
  // Five entries were made; the one with the backslash is left out.
  ASSERT_EQ(rows.GetCount(), 4u);
  EXPECT_EQ(rows.GetAt(0)->GetName(), "sub");
  EXPECT_EQ(rows.GetAt(0)->GetKind(), CFTPVI::LocalFolder);
  EXPECT_EQ(rows.GetAt(0)->GetSizeText(), "N/A");
  EXPECT_EQ(rows.GetAt(1)->GetName(), ".hidden");
  EXPECT_EQ(rows.GetAt(2)->GetName(), "small.txt");
  EXPECT_EQ(rows.GetAt(2)->GetKind(), CFTPVI::LocalFile);
  EXPECT_EQ(rows.GetAt(2)->GetSizeText(), "5,000,000,000");
  EXPECT_EQ(rows.GetAt(3)->GetName(), "\xE9t\xE9.txt");
  EXPECT_EQ(rows.GetAt(3)->GetDisplayName(), "\xC3\xA9t\xC3\xA9.txt");
  EXPECT_EQ(rows.FindName("SMALL.TXT"), CFTPContentRows::NO_ROW);
  EXPECT_EQ(rows.FindName("SMALL.TXT", true), 2u);
  EXPECT_TRUE(rows.RemoveAt(2));
  EXPECT_EQ(rows.FindName("small.txt"), CFTPContentRows::NO_ROW);
  EXPECT_EQ(rows.GetCount(), 3u);

  // A failed read also drops the rows of the listing before it.
  EXPECT_FALSE(rows.ReadLocalFolder("c:/no such folder"));
  EXPECT_EQ(rows.GetCount(), 0u);
}

TEST(ContentRows, TreeRowsReferToTheTreeItems) {
  CFTPVI site(CFTPVI::Site, "Archive", 0, 0);
  site.AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, "b.txt", 0, 2), false);
  site.AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, "a.txt", 0, 1), false);
  CFTPVI pub(CFTPVI::RemoteFolder, "pub", 0, 0);
  CFTPVI placeholder(CFTPVI::RemoteFolder, "/", 0, 0);
  CFTPContentRows rows;
  // The listed folders come first, then the children of the site in their own order, so row 2 is
  // "b.txt".
  rows.ShowTreeItems({&pub, &placeholder}, site);
  EXPECT_FALSE(rows.IsLocalListing());
  ASSERT_EQ(rows.GetCount(), 4u);
  EXPECT_EQ(rows.GetAt(0), &pub);
  EXPECT_EQ(rows.GetAt(2), site.GetChildren()->GetAt(0));
  rows.Sort(SORT_BY_NAME | SORT_DESCENDING);
  EXPECT_EQ(rows.GetAt(0)->GetName(), "b.txt");
  // Descending puts files before folders, and "/" sorts below "pub", so the place-holder ends
  // last.
  EXPECT_EQ(rows.GetAt(3), &placeholder);
  const CFTPVI* pA = site.FindChildItem("a.txt");
  EXPECT_EQ(rows.FindItem(pA), 1u);
  EXPECT_TRUE(rows.RemoveAt(rows.FindItem(pA)));
  EXPECT_EQ(site.FindChildItem("a.txt"), pA) << "a tree row owns nothing";
  rows.Clear();
  EXPECT_EQ(rows.GetCount(), 0u);
}
