// The four attribute bits on Linux: read-only is the write permission and
// can change; hidden comes from the name; system and archive are never
// set; a bit that cannot be given fails and changes nothing, and a link's
// target is never changed through the link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/File.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Runs a table of attribute requests against real files, folders and links in a temporary folder
// and compares the result, the bits read back and the permission bits. Each case builds its own
// entry, records the mode, calls SetFileAttributes and then reads the attributes again. A refused
// request must leave the mode exactly as it was; for a link, the mode watched is that of its
// target.
constexpr uint32_t RO = FILE_ATTRIBUTE_READONLY, HID = FILE_ATTRIBUTE_HIDDEN, SYS = FILE_ATTRIBUTE_SYSTEM,
                   ARC = FILE_ATTRIBUTE_ARCHIVE;

mode_t ModeOf(const std::string& strPath) {
  struct stat st {};
  // lstat looks at the entry itself, so a link is not followed here; the mask then drops the file
  // type and keeps the permission bits.
  EXPECT_EQ(::lstat(strPath.c_str(), &st), 0) << strPath;
  return st.st_mode & 07777;
}

TEST(FileAttributes, WhatCanBeSetAndWhatFails) {
  struct CCase {
    const char* pszName;
    const char* pszEntry;  // "plain", ".dot", "folder", "link" (to a plain file), "missing"
    mode_t nStartMode;
    uint32_t nAsked;
    bool bResult;
    uint32_t nAfter;  // the bits read afterwards
  };
  // Hidden depends on the name alone, so a request fails when it disagrees with the name (05, 07)
  // and passes when it agrees (06). Case 10 shows that a request is all or nothing: read-only
  // alone would work, but together with archive the mode stays 0644.
  const std::vector<CCase> cases = {
      {"01 make read-only", "plain", 0644, RO, true, RO},
      {"02 clear read-only", "plain", 0444, 0, true, 0},
      {"03 nothing changes", "plain", 0644, 0, true, 0},
      {"04 unknown bits ignored", "plain", 0644, 0x80 | 0x100, true, 0},
      {"05 hidden by asking", "plain", 0644, HID, false, 0},
      {"06 hidden kept", ".dot", 0644, HID | RO, true, HID | RO},
      {"07 hidden cleared by asking", ".dot", 0644, 0, false, HID},
      {"08 system", "plain", 0644, SYS, false, 0},
      {"09 archive", "plain", 0644, ARC, false, 0},
      {"10 read-only with archive: nothing", "plain", 0644, RO | ARC, false, 0},
      {"11 folder read-only", "folder", 0755, RO, true, RO},
      {"12 not through a link", "link", 0644, RO, false, 0},
      {"13 missing", "missing", 0644, RO, false, 0},
  };
  std::string strTemplate = (fs::temp_directory_path() / "plat-attr-XXXXXX").string();
  // mkdtemp writes the final name into its argument, which therefore has to be a writable string.
  const std::string strDir = ::mkdtemp(strTemplate.data());
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::string strEntry = c.pszEntry;
    // The two digits that start the name give each case its own folder, so they must stay unique.
    const std::string strCase = strDir + "/" + std::string(c.pszName, 2);
    fs::create_directories(strCase);
    const std::string strTarget = strCase + "/target";
    std::string strPath = strCase + "/" + (strEntry == ".dot" ? ".dot" : "item");
    if (strEntry == "folder") {
      fs::create_directory(strPath);
    } else if (strEntry == "link") {
      std::ofstream(strTarget) << "x";
      ::chmod(strTarget.c_str(), c.nStartMode);
      fs::create_symlink(strTarget, strPath);
    } else if (strEntry != "missing") {
      std::ofstream(strPath) << "x";
    }
    // chmod follows links, so the link case sets its target's mode above instead. The mode comes
    // after the contents because 0444 would keep an ordinary user from opening the file for
    // writing.
    if (strEntry != "link" && strEntry != "missing") ::chmod(strPath.c_str(), c.nStartMode);
    const mode_t nModeBefore = strEntry == "missing" ? 0 : ModeOf(strEntry == "link" ? strTarget : strPath);

    EXPECT_EQ(SetFileAttributes(strPath, c.nAsked), c.bResult);
    if (strEntry == "missing") {
      uint32_t n = 0;
      EXPECT_FALSE(GetFileAttributes(strPath, n));
      continue;
    }
    // Starts with a value that no row expects, so a call that succeeds without filling it in is
    // noticed.
    uint32_t nAfter = 0xFFFF;
    ASSERT_TRUE(GetFileAttributes(strPath, nAfter));
    EXPECT_EQ(nAfter, c.nAfter);
    if (!c.bResult) {
      EXPECT_EQ(ModeOf(strEntry == "link" ? strTarget : strPath), nModeBefore) << "nothing changed";
    }
    if (c.bResult && (c.nAsked & RO)) {
      // 0222 covers the write bits of owner, group and others together.
      EXPECT_EQ(ModeOf(strPath) & 0222, 0u) << "no one may write";
    }
    ::chmod(strPath.c_str(), 0755);
  }
  std::error_code ec;
  fs::remove_all(strDir, ec);
}

}  // namespace
