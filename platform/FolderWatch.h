// Watching one folder of the disk for changes that other programs make to
// its entries (inotify): entries created, deleted, moved in or out, written
// to (their size), or given new times or permissions.
//
// The changes are told in bursts: after the first change, the watch waits
// until the folder has been quiet for a while (quiet), or at the longest
// until a while has passed since that first change (longest, so that a
// file that another program writes for minutes still shows its growth),
// and then calls the handler once. A burst of 10,000 changes is thus one
// call. The handler runs on the watch's own thread; it is never called
// after the watch is destroyed (the destructor waits for the thread).
//
// One folder at a time: watching another one removes the watch of the one
// before. A folder that cannot be watched (it is gone, or the system's
// limit of watches or of inotify instances is reached) is simply not
// watched: Watch gives false and nothing is told. A watched folder that
// goes away (deleted, moved, its file system unmounted) is told as one
// more change and is not watched any more.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

class CFolderWatch {
 public:
  using Handler = std::function<void()>;
  static constexpr std::chrono::milliseconds kQuiet{250};
  static constexpr std::chrono::milliseconds kLongest{2000};

  explicit CFolderWatch(Handler fnChanged, std::chrono::milliseconds quiet = kQuiet,
                        std::chrono::milliseconds longest = kLongest);
  ~CFolderWatch();
  CFolderWatch(const CFolderWatch&) = delete;
  CFolderWatch& operator=(const CFolderWatch&) = delete;

  // Watches this system folder from now on (the same folder again keeps
  // its watch); false when it cannot be watched, and then none is.
  bool Watch(const std::string& strFolder);
  // Watches no folder.
  void Stop();
  // The folder watched now; empty when none is (never watched, stopped,
  // refused, or gone since).
  std::string GetFolder() const;
  // The inotify descriptor, -1 before the first watch (for a look at the
  // system's own account of the watches in /proc/self/fdinfo).
  int GetDescriptor() const { return m_fd; }

 private:
  void Run();
  // Reads every event queued; true when one tells a change of the folder.
  bool ReadEvents();
  bool Start();

  Handler m_fnChanged;
  const std::chrono::milliseconds m_quiet;
  const std::chrono::milliseconds m_longest;
  int m_fd = -1;      // inotify, non-blocking
  int m_wakeFd = -1;  // eventfd: the thread is to end
  std::atomic<int> m_nWatch{-1};
  std::atomic<bool> m_bEnd{false};
  mutable std::mutex m_mutex;  // m_strFolder
  std::string m_strFolder;
  std::thread m_thread;
};

}  // namespace plat
