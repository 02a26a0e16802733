// The activity log's line store, its fixed texts, the top-line rule and
// saving the lines to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "log/FTPLogLines.h"

namespace fs = std::filesystem;
using C = CFTPConstants;

namespace {

// Checks the log by adding lines, reading them back by index or saving them, and comparing the
// result with fixed texts. The banner, file name and top-line tests are tables of inputs and
// expected values and touch no store. Tests that save work in a temporary folder made for that
// test, and this helper then reads the saved file back. It reads in binary, so newlines and bytes
// that are not UTF-8 are compared exactly as they were written.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string. The path is
    // copied into m_dir before that string goes away.
    std::string strTemplate = (fs::temp_directory_path() / "log-save-XXXXXX").string();
    m_dir = ::mkdtemp(strTemplate.data());
  }
  // Runs after a failed ASSERT in the test body too, so files saved by a failing test are also
  // removed.
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

}  // namespace

TEST(LogTextsTest, BannerAndProposedFileNameUseTwoDigitsEach) {
  struct Case {
    // Parts run year, month, day, hour, minute, second. The file name takes month, day, hour and
    // minute only, so 03-14 15:30:07 gives 03141530 and two logs started in the same minute are
    // proposed the same name.
    plat::CTimeParts now;
    const char* pszBanner;
    const char* pszFileName;
  };
  const Case cases[] = {
      {{2024, 3, 14, 15, 30, 7}, "=== FTP Activity Log Started At 15:30:07 On 2024-03-14 ===", "03141530.txt"},
      {{2025, 1, 2, 9, 5, 0}, "=== FTP Activity Log Started At 09:05:00 On 2025-01-02 ===", "01020905.txt"},
      {{1999, 12, 31, 23, 59, 59}, "=== FTP Activity Log Started At 23:59:59 On 1999-12-31 ===", "12312359.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeLogBanner(c.now), c.pszBanner);
    EXPECT_EQ(ProposeLogFileName(c.now), c.pszFileName);
  }
}

TEST(LogTextsTest, TopLineKeepsTheNewestLineInView) {
  struct Case {
    int nLines, nVisible, nTop;
  };
  const Case cases[] = {
      {0, -1, -1}, {0, 10, -1},   // empty log: nothing to scroll to
      {1, -1, 0},  {7, -1, 6},    // before the first measure: the last line on top
      {1, 10, 0},  {5, 10, 0},    // a log that fits starts at line 0
      {10, 10, 1}, {25, 10, 16},  // a full pane follows the newest line
      {3, 0, 2},                  // a pane too small for one line
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeLogTopLine(c.nLines, c.nVisible), c.nTop) << c.nLines << " lines, " << c.nVisible << " visible";
}

TEST(LogLinesTest, LinesComeBackWholeWithTheirKindsAcrossChunks) {
  CFTPLogLines lines;
  std::vector<std::string> texts;
  // Enough text for several chunks, lengths from empty to a few kilobytes,
  // so that lines meet every chunk boundary.
  for (int i = 0; i < 3000; ++i) {
    std::string strText = "line " + std::to_string(i) + " ";
    // The factor makes neighbouring lengths jump between 0 and 2499: the filler is 0, 419 and 838
    // bytes for the first three lines.
    strText.append(static_cast<size_t>((i * 7919) % 2500), static_cast<char>('a' + i % 26));
    // Clearing comes after the filler, so empty lines lie among long ones. They must still take an
    // index and keep their kind.
    if (i % 97 == 0) strText.clear();
    texts.push_back(strText);
    ASSERT_TRUE(lines.Add(i % 3, strText));
  }
  // Without this the test could pass with all text in one chunk and no boundary ever met.
  ASSERT_GT(lines.GetMemoryBytes(), 2 * CFTPLogLines::kChunkBytes);
  ASSERT_EQ(lines.GetCount(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(lines.GetText(i), texts[i]) << "line " << i;
    ASSERT_EQ(lines.GetKind(i), static_cast<int>(i % 3)) << "line " << i;
  }
  // An index past the end is answered, not an error. Its text looks like that of an empty line;
  // only the kind of -1 tells the two apart.
  EXPECT_EQ(lines.GetText(texts.size()), "");
  EXPECT_EQ(lines.GetKind(texts.size()), -1);

  // Clearing gives the memory back as well as the lines, and the next line added gets index 0
  // again.
  lines.Clear();
  EXPECT_EQ(lines.GetCount(), 0u);
  EXPECT_EQ(lines.GetMemoryBytes(), 0u);
  ASSERT_TRUE(lines.Add(C::LOG_TEXT, "after clearing"));
  EXPECT_EQ(lines.GetText(0), "after clearing");
}

TEST(LogLinesTest, AnOverlongLineIsCutAtACharacterAndMarked) {
  CFTPLogLines lines;
  // Two-byte characters all the way: a cut at an odd byte would split one.
  std::string strLong;
  while (strLong.size() < 3 * CFTPLogLines::kMaxLineBytes) strLong += "\xC3\xA9";
  const std::string strExact(CFTPLogLines::kMaxLineBytes, 'x');
  ASSERT_TRUE(lines.Add(C::LOG_RESPONSE, strLong));
  ASSERT_TRUE(lines.Add(C::LOG_RESPONSE, strExact));

  const std::string_view cut = lines.GetText(0);
  EXPECT_LE(cut.size(), CFTPLogLines::kMaxLineBytes);
  // The marker counts towards the limit, and only a few bytes may be lost to it and to the
  // character boundary. With a limit of 100, 97 bytes would be left for text, 96 would be kept,
  // and the result would be 99 long.
  EXPECT_GT(cut.size(), CFTPLogLines::kMaxLineBytes - 8);
  ASSERT_EQ(cut.substr(cut.size() - 3), "...");
  const std::string_view kept = cut.substr(0, cut.size() - 3);
  EXPECT_EQ(kept.size() % 2, 0u) << "no character is split";
  EXPECT_EQ(strLong.compare(0, kept.size(), kept), 0);
  EXPECT_EQ(lines.GetText(1), strExact) << "a line of exactly the limit stays whole";
}

TEST(LogLinesTest, AMillionLinesCostTheirTextAndASmallIndex) {
  CFTPLogLines lines;
  const std::string strLine = "ftp.example.org : 150 Opening BINARY mode data connection";
  const size_t nLines = 1000 * 1000;
  // The line has 57 bytes, so the bound allows 2 * (57 + 16) = 146 bytes for each line, plus two
  // chunks.
  for (size_t i = 0; i < nLines; ++i) ASSERT_TRUE(lines.Add(C::LOG_RESPONSE, strLine));
  // Text, a 16-byte index entry, and less than a line's worth of slack per chunk.
  const size_t nBound = nLines * (strLine.size() + 16) * 2 + 2 * CFTPLogLines::kChunkBytes;
  EXPECT_LT(lines.GetMemoryBytes(), nBound);
  EXPECT_EQ(lines.GetText(nLines - 1), strLine);
}

TEST_F(LogFileTest, SavedFileHoldsOneTextLinePerLogLineWithoutKinds) {
  CFTPLogLines lines;
  lines.Add(C::LOG_TEXT, "=== banner ===");
  lines.Add(C::LOG_COMMAND, "USER ann");
  lines.Add(C::LOG_RESPONSE, "331 Password required for ann & co");
  lines.Add(C::LOG_RESPONSE, "");
  lines.Add(C::LOG_RESPONSE, "230 caf\xE9 (not UTF-8, kept as it came)");
  const fs::path path = m_dir / "03141530.txt";
  {
    // The inner block closes this stream before the save, so no buffered old text can reach the
    // file afterwards. A save that appended would leave these lines in front.
    std::ofstream old(path);
    old << "an older and much longer file that must be truncated\nsecond line\nthird line\n";
  }
  ASSERT_TRUE(SaveLogLines(lines, path.string()));
  EXPECT_EQ(ReadFile(path),
            "=== banner ===\nUSER ann\n331 Password required for ann & co\n\n230 caf\xE9 (not UTF-8, kept as it came)\n");

  const fs::path empty = m_dir / "empty.txt";
  // A log without lines still produces a file, and that counts as success.
  ASSERT_TRUE(SaveLogLines(CFTPLogLines(), empty.string()));
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(LogFileTest, EachLineKeepsTheTimeItCameForTheLogThatShowsTimes) {
  CFTPLogLines lines;
  const plat::CTime nMorning = plat::MakeTime({2024, 3, 14, 9, 5, 7});
  const plat::CTime nEvening = plat::MakeTime({2024, 3, 14, 23, 59, 0});
  lines.Add(C::LOG_COMMAND, "USER ann", nMorning);
  lines.Add(C::LOG_RESPONSE, "331 Password required", nEvening);
  EXPECT_EQ(lines.GetTime(0), nMorning);
  EXPECT_EQ(lines.GetTime(1), nEvening);
  EXPECT_EQ(lines.GetShownText(0, false), "USER ann");
  EXPECT_EQ(lines.GetShownText(0, true), "09:05:07 USER ann");
  EXPECT_EQ(lines.GetShownText(1, true), "23:59:00 331 Password required");
  EXPECT_EQ(lines.GetKind(1), C::LOG_RESPONSE) << "the time takes nothing from the line's kind";

  const fs::path path = m_dir / "timed.txt";
  ASSERT_TRUE(SaveLogLines(lines, path.string(), true));
  EXPECT_EQ(ReadFile(path), "09:05:07 USER ann\n23:59:00 331 Password required\n");
  ASSERT_TRUE(SaveLogLines(lines, path.string()));
  EXPECT_EQ(ReadFile(path), "USER ann\n331 Password required\n") << "without times as before";
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenIsReported) {
  CFTPLogLines lines;
  // About 670 KB of text, more than a usual stream buffer holds, so writing starts well before the
  // file is closed.
  for (int i = 0; i < 20000; ++i) lines.Add(C::LOG_RESPONSE, "226 Transfer complete, line " + std::to_string(i));
  EXPECT_FALSE(SaveLogLines(lines, (m_dir / "no-such-folder" / "log.txt").string()));
  EXPECT_FALSE(SaveLogLines(lines, m_dir.string())) << "a folder is not a file";
  // On systems that have it, this device opens normally but refuses writes for lack of space, so
  // checking only the open would miss the failure.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(SaveLogLines(lines, "/dev/full")) << "a full disk fails the save";
  }
}
