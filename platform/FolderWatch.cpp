// CFolderWatch: see FolderWatch.h.
#include "platform/FolderWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace plat {

namespace {

// What changes the entries as a listing shows them: names, sizes, times.
constexpr uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB;
// The folder itself goes.
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

CFolderWatch::CFolderWatch(Handler fnChanged, std::chrono::milliseconds quiet, std::chrono::milliseconds longest)
    : m_fnChanged(std::move(fnChanged)), m_quiet(quiet), m_longest(std::max(longest, quiet)) {}

CFolderWatch::~CFolderWatch() {
  if (m_thread.joinable()) {
    m_bEnd = true;
    const uint64_t nOne = 1;
    if (::write(m_wakeFd, &nOne, sizeof nOne) < 0) {
      // An eventfd write fails only when its counter is full: it is readable then.
    }
    m_thread.join();
  }
  if (m_fd >= 0) ::close(m_fd);
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool CFolderWatch::Start() {
  if (m_thread.joinable()) return true;
  if (m_fd < 0) m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_wakeFd < 0) m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Too many inotify instances, or no descriptor left: nothing is watched.
  if (m_fd < 0 || m_wakeFd < 0) return false;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool CFolderWatch::Watch(const std::string& strFolder) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nWatch >= 0 && strFolder == m_strFolder) return true;
  }
  Stop();
  if (strFolder.empty() || !Start()) return false;
  // IN_ONLYDIR: a file of that name is no folder to watch. A folder that is
  // gone, or the system's limit of watches (ENOSPC): not watched.
  const int nWatch = ::inotify_add_watch(m_fd, strFolder.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
  if (nWatch < 0) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strFolder = strFolder;
  m_nWatch = nWatch;
  return true;
}

void CFolderWatch::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int nWatch = m_nWatch.exchange(-1);
  // The thread may have seen the folder go and dropped the watch already.
  if (nWatch >= 0) ::inotify_rm_watch(m_fd, nWatch);
  m_strFolder.clear();
}

std::string CFolderWatch::GetFolder() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nWatch >= 0 ? m_strFolder : std::string();
}

bool CFolderWatch::ReadEvents() {
  // Aligned for the events the kernel writes into it.
  alignas(inotify_event) char buffer[64 * 1024];
  bool bChanged = false;
  for (;;) {
    const ssize_t nRead = ::read(m_fd, buffer, sizeof buffer);
    if (nRead <= 0) break;  // EAGAIN: all read
    for (ssize_t nAt = 0; nAt + static_cast<ssize_t>(sizeof(inotify_event)) <= nRead;) {
      const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
      nAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
      // The kernel's queue overflowed: some changes were not told one by one.
      if (pEvent->mask & IN_Q_OVERFLOW) {
        bChanged = true;
        continue;
      }
      int nCurrent = m_nWatch;
      // Events of a folder watched before are of no interest any more.
      if (pEvent->wd != nCurrent) continue;
      if (pEvent->mask & IN_IGNORED) {
        // The folder went (or its file system): its watch is gone with it.
        m_nWatch.compare_exchange_strong(nCurrent, -1);
        bChanged = true;
      } else if (pEvent->mask & (kEntryEvents | kSelfEvents)) {
        bChanged = true;
      }
    }
  }
  return bChanged;
}

void CFolderWatch::Run() {
  using Clock = std::chrono::steady_clock;
  bool bPending = false;
  Clock::time_point tFirst, tLast;
  while (!m_bEnd) {
    int nTimeout = -1;
    if (bPending) {
      const Clock::time_point tDue = std::min(tLast + m_quiet, tFirst + m_longest);
      const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tDue - Clock::now()).count();
      nTimeout = static_cast<int>(std::max<long long>(0, nLeft));
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int nReady = ::poll(fds, 2, nTimeout);
    if (nReady < 0 && errno != EINTR) break;
    if (m_bEnd) break;
    if (nReady > 0 && (fds[0].revents & POLLIN) && ReadEvents()) {
      tLast = Clock::now();
      if (!bPending) tFirst = tLast;
      bPending = true;
    }
    if (bPending) {
      const Clock::time_point tNow = Clock::now();
      if (tNow >= tLast + m_quiet || tNow >= tFirst + m_longest) {
        bPending = false;
        if (m_fnChanged) m_fnChanged();
      }
    }
  }
}

}  // namespace plat
