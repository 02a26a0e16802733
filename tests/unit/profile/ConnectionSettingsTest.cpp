// The connection settings file beside the profile (Brisendal.ini): what it
// reads, what it writes, how it is saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "profile/FTPConnectionSettings.h"

namespace {

// Checks how connection settings are parsed from INI text, saved and loaded again. Parsed starts
// from a new object, so whatever the text leaves unset shows its default, and the table test
// relies on that. The second test works on one real path in a temporary folder, and its steps
// build on each other: missing file, first save, save over an existing file, then two things that
// Load must refuse.
CFTPConnectionSettings Parsed(const std::string& strText) {
  CFTPConnectionSettings settings;
  settings.Parse(strText);
  return settings;
}

TEST(ConnectionSettings, ReadsItsKeysAndKeepsDefaultsForTheRest) {
  const CFTPConnectionSettings defaults;
  // Pinned first because the table below expects these same values wherever a key is absent or
  // refused.
  EXPECT_EQ(defaults.m_nIdleTimeoutSeconds, 120u);
  EXPECT_FALSE(defaults.m_bKeepAlive);
  EXPECT_EQ(defaults.m_nKeepAliveSeconds, 60u);
  EXPECT_TRUE(defaults.m_bUseMlsd);
  EXPECT_FALSE(defaults.m_bLogTimes);

  struct Case {
    const char* pszName;
    const char* pszText;
    uint32_t nIdle;
    bool bKeepAlive;
    uint32_t nInterval;
    bool bMlsd;
    bool bLogTimes;
  };
  // A value that is refused leaves the default and is not clamped: 86400 is accepted, but 86401
  // gives 120. Zero is valid for IdleTimeout yet not for KeepAliveInterval, which stays at 60.
  // Keys count only under [Connection], and a last line without a line end is still read.
  const Case cases[] = {
      {"empty file", "", 120, false, 60, true, false},
      {"every key", "[Connection]\nIdleTimeout=30\nKeepAlive=1\nKeepAliveInterval=15\nUseMLSD=0\nLogTimes=1\n", 30,
       true, 15, false, true},
      {"CR LF, blanks and words", "[Connection]\r\n IdleTimeout = 0 \r\nKeepAlive=yes\r\nUseMLSD=false\r\n", 0, true,
       60, false, false},
      {"comments and other sections", "# c\n;c\n[Other]\nIdleTimeout=5\nLogTimes=1\n[Connection]\nKeepAlive=true\n",
       120, true, 60, true, false},
      {"keys before any section", "IdleTimeout=5\n", 120, false, 60, true, false},
      {"values that cannot be read", "[Connection]\nIdleTimeout=-1\nKeepAlive=maybe\nKeepAliveInterval=0\n"
       "UseMLSD=2\nLogTimes=often\n", 120, false, 60, true, false},
      {"too large", "[Connection]\nIdleTimeout=86401\nKeepAliveInterval=9999999\n", 120, false, 60, true, false},
      {"largest", "[Connection]\nIdleTimeout=86400\n", 86400, false, 60, true, false},
      {"unknown key", "[Connection]\nColour=blue\nIdleTimeout=7", 7, false, 60, true, false},
      {"times in the log", "[Connection]\nLogTimes=yes\n", 120, false, 60, true, true},
  };
  for (const Case& c : cases) {
    const CFTPConnectionSettings s = Parsed(c.pszText);
    EXPECT_EQ(s.m_nIdleTimeoutSeconds, c.nIdle) << c.pszName;
    EXPECT_EQ(s.m_bKeepAlive, c.bKeepAlive) << c.pszName;
    EXPECT_EQ(s.m_nKeepAliveSeconds, c.nInterval) << c.pszName;
    EXPECT_EQ(s.m_bUseMlsd, c.bMlsd) << c.pszName;
    EXPECT_EQ(s.m_bLogTimes, c.bLogTimes) << c.pszName;
  }
}

TEST(ConnectionSettings, SavedPrivatelyBesideTheProfileAndReadBack) {
  // The process id in the name keeps runs at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("conn-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string strProfile = (dir / "Brisendal.dat").string();
  const std::string strPath = CFTPConnectionSettings::PathBeside(strProfile);
  EXPECT_EQ(strPath, (dir / "Brisendal.ini").string());
  EXPECT_EQ(CFTPConnectionSettings::PathBeside("Brisendal.dat"), "Brisendal.ini");

  std::string strError;
  CFTPConnectionSettings missing;
  // Set away from its default so the comparison shows that Load resets the object and does not
  // just leave it alone.
  missing.m_bKeepAlive = true;
  ASSERT_TRUE(missing.Load(strPath, strError)) << "a missing file gives the defaults";
  EXPECT_EQ(missing, CFTPConnectionSettings());

  CFTPConnectionSettings settings;
  // All five fields differ from their defaults, so one that Save or Load dropped would break the
  // comparison below.
  settings.m_nIdleTimeoutSeconds = 45;
  settings.m_bKeepAlive = true;
  settings.m_nKeepAliveSeconds = 20;
  settings.m_bUseMlsd = false;
  settings.m_bLogTimes = true;
  ASSERT_TRUE(settings.Save(strPath, strError)) << strError;
  struct stat st;
  ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CFTPConnectionSettings loaded;
  ASSERT_TRUE(loaded.Load(strPath, strError)) << strError;
  EXPECT_EQ(loaded, settings);
  // Saved again over the old file, which another program made readable.
  ::chmod(strPath.c_str(), 0644);
  // Changed from 45 so that the reload proves the new content replaced the old.
  settings.m_nIdleTimeoutSeconds = 0;
  ASSERT_TRUE(settings.Save(strPath, strError)) << strError;
  ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(loaded.Load(strPath, strError));
  EXPECT_EQ(loaded.m_nIdleTimeoutSeconds, 0u);

  // A folder in its place, or a file too large to be ours, is not read.
  std::filesystem::remove(strPath);
  std::filesystem::create_directory(strPath);
  EXPECT_FALSE(loaded.Load(strPath, strError));
  std::filesystem::remove(strPath);
  // One byte over the limit and made only of the comment character, so size and not content is the
  // reason to refuse it. The temporary stream closes at the end of the statement, so the file is
  // complete before Load opens it.
  std::ofstream(strPath) << std::string(CFTPConnectionSettings::kMaxFileBytes + 1, '#');
  EXPECT_FALSE(loaded.Load(strPath, strError));
  std::filesystem::remove_all(dir);
}

}  // namespace
