// The folder watch (inotify): each kind of change to a folder's entries is
// told once after the folder has been quiet; a burst of 10,000 new files is
// one call, made after the last of them; the watch follows the folder asked
// for (the system's own account of the watches in /proc/self/fdinfo shows
// just that one); a folder that is gone or is no folder is not watched; a
// watched folder that goes away is told and dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "PlatformTestEnv.h"
#include "platform/FolderWatch.h"
#include "tests/support/InotifyWatches.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testsupport::InodeHex;
using testsupport::WatchedInodes;

void WriteFile(const std::string& strPath, const std::string& strBytes) {
  std::ofstream out(strPath, std::ios::binary);
  out << strBytes;
}

// Counts the calls of a watch's handler; a test waits for a count, bounded.
class CCalls {
 public:
  plat::CFolderWatch::Handler Handler(std::function<void()> fnAlso = {}) {
    return [this, fnAlso] {
      if (fnAlso) fnAlso();
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_nCalls;
      m_changed.notify_all();
    };
  }
  bool WaitFor(int nCalls, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_nCalls >= nCalls; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCalls;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_nCalls = 0;
};

constexpr auto kQuiet = 150ms;

TEST(FolderWatch, EachKindOfChangeIsToldOnceAfterTheFolderIsQuiet) {
  ScratchDir dir("plat-watch");
  WriteFile(dir / "old.txt", "old");
  WriteFile(dir / "grows.txt", "a");
  WriteFile(dir / "outside.txt", "o");
  fs::create_directories(dir / "sub");
  const std::string strAway = dir.Path() + "-away";
  fs::create_directories(strAway);
  WriteFile(strAway + "/coming.txt", "c");
  CCalls calls;
  plat::CFolderWatch watch(calls.Handler(), kQuiet, 5s);
  ASSERT_TRUE(watch.Watch(dir.Path()));
  EXPECT_EQ(watch.GetFolder(), dir.Path());
  struct Case {
    const char* pszWhat;
    std::function<void()> fnChange;
  };
  const Case cases[] = {
      {"a file made", [&] { WriteFile(dir / "new.txt", ""); }},
      {"a file deleted", [&] { fs::remove(dir / "old.txt"); }},
      {"a file renamed", [&] { fs::rename(dir / "new.txt", dir / "renamed.txt"); }},
      {"a file grown", [&] { std::ofstream(dir / "grows.txt", std::ios::app) << "more"; }},
      {"a file's time set", [&] { fs::last_write_time(dir / "grows.txt", fs::file_time_type::clock::now() - 1h); }},
      {"a file moved in", [&] { fs::rename(strAway + "/coming.txt", dir / "coming.txt"); }},
      {"a file moved out", [&] { fs::rename(dir / "outside.txt", strAway + "/outside.txt"); }},
      {"a folder made", [&] { fs::create_directories(dir / "madedir"); }},
      {"a folder removed", [&] { fs::remove(dir / "sub"); }},
  };
  int nExpected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    c.fnChange();
    ++nExpected;
    EXPECT_TRUE(calls.WaitFor(nExpected)) << "told";
    EXPECT_EQ(calls.Count(), nExpected) << "once";
  }
  fs::remove_all(strAway);
}

TEST(FolderWatch, ABurstOfTenThousandNewFilesIsOneCallAfterTheLastOfThem) {
  ScratchDir dir("plat-watch");
  constexpr int kFiles = 10000;
  std::atomic<size_t> nSeenAtCall{0};
  CCalls calls;
  // Quiet for half a second, at the longest a minute: the burst is one.
  plat::CFolderWatch watch(calls.Handler([&] {
                             size_t n = 0;
                             for (const auto& entry : fs::directory_iterator(dir.Path())) n += entry.is_regular_file();
                             nSeenAtCall = n;
                           }),
                           500ms, 60s);
  ASSERT_TRUE(watch.Watch(dir.Path()));
  for (int i = 0; i < kFiles; ++i) WriteFile(dir / ("f" + std::to_string(i)), "x");
  ASSERT_TRUE(calls.WaitFor(1, 30s));
  EXPECT_EQ(nSeenAtCall.load(), static_cast<size_t>(kFiles)) << "told after the last file";
  // Another change later is told again: nothing of the burst was left over.
  fs::remove(dir / "f0");
  ASSERT_TRUE(calls.WaitFor(2, 10s));
  EXPECT_EQ(calls.Count(), 2);
}

TEST(FolderWatch, TheWatchFollowsTheFolderAskedForAndFoldersThatCannotBeWatchedAreNot) {
  ScratchDir one("plat-watch"), two("plat-watch");
  WriteFile(one / "file.txt", "x");
  CCalls calls;
  plat::CFolderWatch watch(calls.Handler(), kQuiet, 5s);
  EXPECT_EQ(watch.GetFolder(), "");
  ASSERT_TRUE(watch.Watch(one.Path()));
  ASSERT_GE(watch.GetDescriptor(), 0);
  EXPECT_EQ(WatchedInodes(watch.GetDescriptor()), std::vector<std::string>{InodeHex(one.Path())});
  EXPECT_TRUE(watch.Watch(one.Path())) << "the same folder again";
  EXPECT_EQ(WatchedInodes(watch.GetDescriptor()).size(), 1u);
  ASSERT_TRUE(watch.Watch(two.Path()));
  EXPECT_EQ(watch.GetFolder(), two.Path());
  EXPECT_EQ(WatchedInodes(watch.GetDescriptor()), std::vector<std::string>{InodeHex(two.Path())})
      << "the first folder's watch is removed";

  // Not watched: a folder that is not there, a file; then none is.
  for (const std::string& strPath : {one / "gone", one / "file.txt", std::string()}) {
    SCOPED_TRACE(strPath);
    EXPECT_FALSE(watch.Watch(strPath));
    EXPECT_EQ(watch.GetFolder(), "");
    EXPECT_TRUE(WatchedInodes(watch.GetDescriptor()).empty());
  }

  // A watched folder that is deleted: told once, and no longer watched.
  const std::string strDoomed = one / "doomed";
  fs::create_directories(strDoomed);
  ASSERT_TRUE(watch.Watch(strDoomed));
  const int nBefore = calls.Count();
  fs::remove(strDoomed);
  ASSERT_TRUE(calls.WaitFor(nBefore + 1));
  EXPECT_EQ(watch.GetFolder(), "") << "the folder's watch went with it";
  EXPECT_TRUE(WatchedInodes(watch.GetDescriptor()).empty());
  // Stop: nothing watched.
  ASSERT_TRUE(watch.Watch(two.Path()));
  watch.Stop();
  EXPECT_EQ(watch.GetFolder(), "");
  EXPECT_TRUE(WatchedInodes(watch.GetDescriptor()).empty());
}

}  // namespace
