// CWinThread: a detached std::thread running a poll() loop over an eventfd
// (woken by posts) and the descriptors of the sockets created on the thread.
// Posted messages go to PreTranslateMessage one at a time; sockets get their
// notifications between messages.
#include "platform/Thread.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/Socket.h"
#include "platform/TlsStream.h"

namespace plat {

namespace {

thread_local CWinThread* t_pCurrent = nullptr;

// Live loops in the process. Never destroyed: detached threads may still
// be finishing while the process runs its exit handlers.
struct LiveCount {
  std::mutex mutex;
  std::condition_variable cv;
  int n = 0;
};
LiveCount& Live() {
  static LiveCount* s_pLive = new LiveCount;
  return *s_pLive;
}

// Messages handled per round before the sockets get a look again.
constexpr int kMessagesPerRound = 64;

int NiceValue(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -2;
    case ThreadPriority::Highest: return -5;
    default: return 0;
  }
}

}  // namespace

// The links between sockets and threads (CWinThread::m_sockets and
// CAsyncSocket::m_pOwner) are guarded by one lock, so that a socket closed
// on another thread, or a thread ending while a socket still names it,
// never touches freed memory.
std::recursive_mutex& CWinThread::SocketLock() {
  static std::recursive_mutex* s_pMutex = new std::recursive_mutex;  // never destroyed, as above
  return *s_pMutex;
}

CWinThread::CWinThread() : m_endState(std::make_shared<ThreadEndState>()) {
  m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CWinThread::~CWinThread() {
  DetachSockets();
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

uint64_t CWinThread::CurrentThreadId() { return static_cast<uint64_t>(::gettid()); }

bool CWinThread::IsOnThread() const { return m_nThreadId != 0 && m_nThreadId == CurrentThreadId(); }

CWinThread* CWinThread::Current() { return t_pCurrent; }

int CWinThread::LiveThreads() {
  std::lock_guard<std::mutex> lock(Live().mutex);
  return Live().n;
}

bool CWinThread::WaitAllEnded(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(Live().mutex);
  return Live().cv.wait_for(lock, timeout, [] { return Live().n == 0; });
}

bool CWinThread::CreateThread() {
  if (m_wakeFd < 0) return false;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_bCreated) return false;
    m_bCreated = true;
    m_bAcceptPosts = true;
  }
  {
    std::lock_guard<std::mutex> lock(Live().mutex);
    ++Live().n;
  }
  try {
    std::thread(&CWinThread::ThreadMain, this).detach();
  } catch (const std::system_error&) {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      m_bAcceptPosts = false;
    }
    std::lock_guard<std::mutex> lock(Live().mutex);
    --Live().n;
    Live().cv.notify_all();
    return false;
  }
  return true;
}

void CWinThread::Wake() {
  uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable.
  ssize_t n = ::write(m_wakeFd, &one, sizeof one);
  (void)n;
}

bool CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_bAcceptPosts) return false;
    m_queue.push_back(ThreadMsg{message, wParam, lParam});
    // Woken under the lock: the message may end an auto-delete thread, which
    // takes this lock before it goes away.
    Wake();
  }
  return true;
}

bool CWinThread::PostThreadMessageDelayed(UINT message, WPARAM wParam, LPARAM lParam,
                                          std::chrono::milliseconds delay) {
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_bAcceptPosts) return false;
    auto due = std::chrono::steady_clock::now() + std::max(delay, std::chrono::milliseconds(0));
    m_timers.emplace(due, ThreadMsg{message, wParam, lParam});
    Wake();  // the loop recomputes its timeout
  }
  return true;
}

void CWinThread::ExitThread(int nExitCode) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_nExitCode = nExitCode;
  m_bQuit = true;
  if (m_bAcceptPosts) Wake();
}

void CWinThread::SetThreadPriority(ThreadPriority priority) {
  m_priority = priority;
  if (m_nativeTid != 0) ApplyPriority();
}

void CWinThread::ApplyPriority() {
  // Best effort: raising the priority needs rights a user seldom has, and
  // nothing in the program depends on it.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_nativeTid.load()), NiceValue(m_priority));
}

bool CWinThread::WaitForEnd(std::chrono::milliseconds timeout) { return WaitForEnd(m_endState, timeout); }

bool CWinThread::WaitForEnd(const std::shared_ptr<ThreadEndState>& state, std::chrono::milliseconds timeout) {
  if (!state) return true;
  std::unique_lock<std::mutex> lock(state->mutex);
  auto ended = [&] { return state->bEnded; };
  if (timeout >= std::chrono::hours(24 * 365 * 10)) {
    state->cv.wait(lock, ended);
    return true;
  }
  return state->cv.wait_for(lock, timeout, ended);
}

void CWinThread::ThreadMain() {
  t_pCurrent = this;
  m_nativeTid = static_cast<int>(::gettid());
  m_nThreadId = CurrentThreadId();
  ApplyPriority();

  if (InitInstance()) Loop();
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_bAcceptPosts = false;
    m_queue.clear();
    m_timers.clear();
  }
  int nExitCode = ExitInstance();
  DetachSockets();

  // From here on the object may be gone (auto-delete, or an owner that was
  // waiting for the end signal): keep what is needed in locals.
  std::shared_ptr<ThreadEndState> state = m_endState;
  const bool bAutoDelete = m_bAutoDelete;
  t_pCurrent = nullptr;
  if (bAutoDelete) delete this;
  {
    std::lock_guard<std::mutex> lock(Live().mutex);
    --Live().n;
    Live().cv.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->bEnded = true;
    state->nExitCode = nExitCode;
  }
  state->cv.notify_all();
}

int CWinThread::ReleaseDueTimers() {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  auto now = std::chrono::steady_clock::now();
  while (!m_timers.empty() && m_timers.begin()->first <= now) {
    m_queue.push_back(m_timers.begin()->second);
    m_timers.erase(m_timers.begin());
  }
  if (!m_queue.empty()) return 0;
  if (m_timers.empty()) return -1;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_timers.begin()->first - now).count();
  return static_cast<int>(std::clamp<long long>(wait, 1, INT_MAX));
}

bool CWinThread::TakeMessage(ThreadMsg& msg) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  if (m_queue.empty()) return false;
  msg = m_queue.front();
  m_queue.pop_front();
  return true;
}

void CWinThread::Loop() {
  while (!m_bQuit) {
    try {
      ReleaseDueTimers();
      ThreadMsg msg;
      for (int i = 0; i < kMessagesPerRound && !m_bQuit && TakeMessage(msg); ++i) PreTranslateMessage(msg);
      if (m_bQuit) break;
      DispatchSockets(ReleaseDueTimers(), true);
    } catch (const std::bad_alloc&) {
      // A blocking wait inside the step lets the failure through to here,
      // so that the whole step is left before the thread deals with it.
      try {
        OnAllocationFailure();
      } catch (const std::bad_alloc&) {
        // Nothing more to be done for this step; the loop goes on.
      }
    }
  }
}

void CWinThread::PumpSockets(std::chrono::milliseconds timeout) {
  DispatchSockets(static_cast<int>(std::clamp<long long>(timeout.count(), 0, INT_MAX)), false);
}

void CWinThread::AddSocket(CAsyncSocket* pSocket) {
  std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
  if (std::find(m_sockets.begin(), m_sockets.end(), pSocket) == m_sockets.end()) m_sockets.push_back(pSocket);
  pSocket->m_pOwner = this;
}

void CWinThread::RemoveSocket(CAsyncSocket* pSocket) {
  std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
  m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), pSocket), m_sockets.end());
  if (pSocket->m_pOwner == this) pSocket->m_pOwner = nullptr;
}

void CWinThread::DetachSockets() {
  std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
  for (CAsyncSocket* pSocket : m_sockets)
    if (pSocket->m_pOwner == this) pSocket->m_pOwner = nullptr;
  m_sockets.clear();
}

namespace {

struct PolledSocket {
  CAsyncSocket* pSocket;
  int fd;
  bool bBlocking;  // a blocking call of its own waits on it: no callbacks
  bool bBuffered;  // its TLS layer holds read data: readable now
};

// Still the same registered, open socket as when the poll set was made?
bool StillThere(const std::vector<CAsyncSocket*>& sockets, const PolledSocket& entry) {
  return std::find(sockets.begin(), sockets.end(), entry.pSocket) != sockets.end() &&
         entry.pSocket->GetDescriptor() == entry.fd;
}

}  // namespace

void CWinThread::DispatchSockets(int timeoutMs, bool bTakeWakeups) {
  std::vector<PolledSocket> polled;
  std::vector<pollfd> fds;
  if (bTakeWakeups) fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
  bool bAnyBuffered = false;
  {
    std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
    for (CAsyncSocket* pSocket : m_sockets) {
      short events = pSocket->m_nBlockingEvents ? pSocket->m_nBlockingEvents : pSocket->PollEvents();
      if (pSocket->m_nCallbackDepth > 0 && !pSocket->m_nBlockingEvents) events = 0;
      if (events == 0) continue;
      // Data that a TLS layer already holds is not seen by poll: the
      // socket counts as readable without waiting.
      const bool bBuffered = !pSocket->m_nBlockingEvents && (events & POLLIN) && pSocket->HasBufferedInput();
      bAnyBuffered = bAnyBuffered || bBuffered;
      polled.push_back(PolledSocket{pSocket, pSocket->GetDescriptor(), pSocket->m_nBlockingEvents != 0, bBuffered});
      fds.push_back(pollfd{pSocket->GetDescriptor(), events, 0});
    }
  }
  int n = ::poll(fds.data(), fds.size(), bAnyBuffered ? 0 : timeoutMs);
  if (bAnyBuffered) {
    for (size_t i = 0; i < polled.size(); ++i)
      if (polled[i].bBuffered) fds[i + (bTakeWakeups ? 1 : 0)].revents |= POLLIN;
    n = 1;
  }
  if (n <= 0) return;  // time-out, or EINTR: the caller simply goes round again

  size_t first = 0;
  if (bTakeWakeups) {
    first = 1;
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      ssize_t r = ::read(m_wakeFd, &count, sizeof count);
      (void)r;
    }
  }
  for (size_t i = first; i < fds.size(); ++i) {
    if (fds[i].revents == 0 || m_bQuit) continue;
    const PolledSocket& entry = polled[i - first];
    if (entry.bBlocking) continue;
    {
      std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
      if (!StillThere(m_sockets, entry)) continue;
    }
    entry.pSocket->HandlePollResult(fds[i].revents);
  }
}

// The notifications of one socket for one poll result. Any callback may
// close or delete the socket, so registration is checked again after each.
void CAsyncSocket::HandlePollResult(short revents) {
  CWinThread* pOwner = m_pOwner;
  const int fd = m_fd;
  if (!pOwner || fd < 0) return;
  CAsyncSocket* const self = this;
  auto alive = [pOwner, self, fd] {
    std::lock_guard<std::recursive_mutex> lock(CWinThread::SocketLock());
    return std::find(pOwner->m_sockets.begin(), pOwner->m_sockets.end(), self) != pOwner->m_sockets.end() &&
           self->m_fd == fd;
  };
  // Runs one callback with the re-entry guard; false when the socket went
  // away. A callback that throws (out of memory) leaves the guard as it was.
  auto call = [&](auto&& fn) {
    ++m_nCallbackDepth;
    try {
      fn();
    } catch (...) {
      if (alive()) --m_nCallbackDepth;
      throw;
    }
    if (!alive()) return false;
    --m_nCallbackDepth;
    return true;
  };
  auto socketError = [fd] {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = 0;
    return err;
  };

  if (m_bListening) {
    if (revents & POLLIN) {
      call([&] { OnAccept(0); });
    } else if ((revents & (POLLHUP | POLLERR)) && !m_bCloseReported) {
      m_bCloseReported = true;
      int err = socketError();
      call([&] { OnClose(err); });
    }
    return;
  }

  if ((revents & POLLOUT) && m_bWantSend) {
    m_bWantSend = false;
    if (!call([&] { OnSend(0); })) return;
  }
  // A TLS layer that waited to write within a read goes on in OnReceive.
  if ((revents & POLLOUT) && m_pTls && m_pTls->Want() == POLLOUT) revents |= POLLIN;
  if (revents & POLLIN) {
    if (!call([&] { OnReceive(0); })) return;
    // Data still held by a TLS layer comes with the next round; a TLS
    // session that the peer ended is a close.
    if (m_fd >= 0 && !m_bCloseReported && m_pTls && !m_pTls->HasPending() && m_pTls->PeerClosed()) {
      m_bCloseReported = true;
      call([&] { OnClose(0); });
      return;
    }
    if (m_fd >= 0 && !m_bCloseReported && !HasBufferedInput()) {
      char c;
      ssize_t r = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (r == 0) {
        m_bCloseReported = true;
        call([&] { OnClose(0); });
      }
    }
    return;
  }
  if ((revents & (POLLHUP | POLLERR)) && !m_bCloseReported) {
    m_bCloseReported = true;
    int err = socketError();
    call([&] { OnClose(err); });
  }
}

void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace plat
