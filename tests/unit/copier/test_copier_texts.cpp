// Number format, destination, target paths, the free-space rule and the
// decoding of texts from the media.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "copier/QCFileOps.h"
#include "copier/QCText.h"

using namespace qc;

// The two int64_t limits are here because the lowest value has no positive counterpart: its
// 9.223.372.036.854.775.808 is one above the maximum, so a formatter that first negates its
// argument overflows on that row.
TEST(CopierFormatThousands, GroupsByThreesWithDots) {
  const struct {
    int64_t nValue;
    const char* pExpected;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1.000"},
      {123456, "123.456"},
      {1234567, "1.234.567"},
      {1000000000, "1.000.000.000"},
      {3000000000LL, "3.000.000.000"},  // past 32 bits
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
      {-1234, "-1.234"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.nValue), c.pExpected) << c.nValue;
}

TEST(CopierPaths, DestinationIsTheLastFolderNameOnC) {
  const struct {
    const char* pSource;
    const char* pExpected;
  } cases[] = {
      {"E:\\INSTALL\\", "C:\\INSTALL\\"},
      {"E:\\MEDIA\\INSTALL\\", "C:\\INSTALL\\"},
      {"Z:\\media\\usb\\Brisendal 2\\", "C:\\Brisendal 2\\"},
      // a drive's root has no folder name: the copy gets a folder of its own
      {"E:\\", "C:\\quorracopy\\"},
      {"C:\\", "C:\\quorracopy\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(DestinationFor(c.pSource, "quorracopy"), c.pExpected) << c.pSource;
}

TEST(CopierPaths, TargetIsTheDestinationPlusThePartAfterTheSource) {
  const struct {
    const char* pDest;
    const char* pSource;
    const char* pEntry;
    const char* pExpected;
  } cases[] = {
      {"C:\\INSTALL\\", "E:\\INSTALL\\", "E:\\INSTALL\\SUB\\A.TXT", "C:\\INSTALL\\SUB\\A.TXT"},
      {"C:\\INSTALL\\", "E:\\INSTALL\\", "E:\\INSTALL\\SUB\\", "C:\\INSTALL\\SUB\\"},
      // the folder name occurs earlier in the source: only the part after S counts
      {"C:\\A\\", "E:\\DATA\\A\\", "E:\\DATA\\A\\F", "C:\\A\\F"},
      {"C:\\A\\", "E:\\A\\X\\A\\", "E:\\A\\X\\A\\A\\F", "C:\\A\\A\\F"},
      {"C:\\quorracopy\\", "E:\\", "E:\\DOC\\R.TXT", "C:\\quorracopy\\DOC\\R.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeTargetPath(c.pDest, c.pSource, c.pEntry), c.pExpected) << c.pEntry;
  // E:\B\F shares no more than the drive with the source E:\A\, so there is no remainder to append
  // and the call throws instead of returning a path.
  EXPECT_THROW(MakeTargetPath("C:\\A\\", "E:\\A\\", "E:\\B\\F"), CFileError);
}

TEST(CopierPaths, NameOfIsTheLastComponent) {
  EXPECT_EQ(NameOf("E:\\INSTALL\\A.TXT"), "A.TXT");
  EXPECT_EQ(NameOf("/media/usb/quorracopy"), "quorracopy");
  EXPECT_EQ(NameOf("plain"), "plain");
}

TEST(CopierFreeSpace, NeedsStrictlyMoreThanTheTotal) {
  const struct {
    // Even a total of 0 bytes needs at least one free byte, which the first two rows pin down.
    int64_t nTotal, nFree;
    bool bRoom;
  } cases[] = {
      {0, 1, true},
      {0, 0, false},
      {100, 101, true},
      {100, 100, false},  // equal is not enough
      {101, 100, false},
      {5000000000LL, 5000000001LL, true},  // compared as 64-bit numbers
      {5000000000LL, 705032704LL, false},  // 5e9 cut to 32 bits would be 705032704
  };
  for (const auto& c : cases) EXPECT_EQ(HasRoomFor(c.nTotal, c.nFree), c.bRoom) << c.nTotal << " " << c.nFree;
}

TEST(CopierText, AccompanyingTextBecomesUtf8Lines) {
  const struct {
    const char* pName;
    // The row with a NUL passes its length, 5, since a std::string made from the bare literal
    // would end after "a".
    std::string strBytes;
    std::vector<std::string> vExpected;
  } cases[] = {
      {"utf-8 with LF", "Benvenuti\ncittà\n", {"Benvenuti", "città"}},
      {"utf-8 with BOM and CRLF", "\xEF\xBB\xBFRiga 1\r\nRiga 2\r\n", {"Riga 1", "Riga 2"}},
      {"windows-1252", "citt\xE0 \x80 5\r\nperch\xE9", {"città € 5", "perché"}},
      {"old mac line ends", "a\rb\r", {"a", "b"}},
      {"empty lines kept", "a\n\nb", {"a", "", "b"}},
      {"NUL bytes dropped", std::string("a\0b\nc", 5), {"ab", "c"}},
      {"empty file", "", {}},
      {"cp1252 hole", "x\x81y", {"x\xEF\xBF\xBDy"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextLines(c.strBytes), c.vExpected) << c.pName;
}

TEST(CopierText, NamesThatAreNotUtf8AreShownAsLatin1) {
  EXPECT_EQ(DisplayName("città"), "città");
  EXPECT_EQ(DisplayName("citt\xE0"), "città");
  // Each of the three bytes becomes one Latin-1 character: ED is í, A0 is U+00A0 and 80 is U+0080.
  // DecodeTextLines above reads 80 as the euro sign instead, so the two fallbacks are not
  // interchangeable.
  EXPECT_EQ(DisplayName("\xED\xA0\x80"), "í\xC2\xA0\xC2\x80");  // an encoded surrogate is not UTF-8
}
