// User-interface threads with a message queue, in the way the program's
// session and manager threads are built: an object owns a thread whose loop
// hands every posted thread message to PreTranslateMessage, and also delivers
// the notifications of the sockets that the thread created (see Socket.h).
//
// The loop waits in poll() on an eventfd (woken by PostThreadMessage) and on
// the descriptors of the thread's sockets. An auto-delete object is deleted
// by its own thread when the loop ends; others are deleted by their owner,
// who may wait for the end with WaitForEnd().
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Types.h"

namespace plat {

class CAsyncSocket;

struct ThreadMsg {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The part of a thread that outlives the object: the end signal.
struct ThreadEndState {
  std::mutex mutex;
  std::condition_variable cv;
  bool bEnded = false;
  int nExitCode = 0;
};

class CWinThread {
 public:
  CWinThread();
  virtual ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the thread: InitInstance, then the loop, then ExitInstance.
  // Returns false if the thread could not be created.
  bool CreateThread();

  // Queues a message for the thread; false once the thread has ended (or
  // before it was created).
  bool PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message to be handed over once the delay has passed (the
  // loop wakes for the earliest one). Fails like PostThreadMessage.
  bool PostThreadMessageDelayed(UINT message, WPARAM wParam, LPARAM lParam,
                                std::chrono::milliseconds delay);

  // Called on the thread. InitInstance returning false ends the thread.
  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return m_nExitCode; }
  // Returns true when the message was handled. Unhandled messages are
  // dropped, except that WM_QUIT-like ends are requested via ExitThread.
  virtual bool PreTranslateMessage(const ThreadMsg& msg) { (void)msg; return false; }
  // Called on the thread when a message handler or a socket notification
  // ran out of memory (std::bad_alloc): the step is dropped and the loop
  // goes on, so that no allocation failure on a worker ends the program.
  virtual void OnAllocationFailure() {}

  // Ends the loop after the message being handled (call on the thread).
  void ExitThread(int nExitCode = 0);

  void SetThreadPriority(ThreadPriority priority);
  ThreadPriority GetThreadPriority() const { return m_priority.load(); }

  // Waits until the thread's loop has ended. Safe for auto-delete objects
  // only through a copy of GetEndState() taken before the end.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
  std::shared_ptr<ThreadEndState> GetEndState() const { return m_endState; }
  static bool WaitForEnd(const std::shared_ptr<ThreadEndState>& state,
                         std::chrono::milliseconds timeout);

  uint64_t GetThreadId() const { return m_nThreadId; }
  bool IsOnThread() const;
  // The system id of the calling thread (what GetThreadId reports for it).
  static uint64_t CurrentThreadId();

  // The CWinThread whose loop runs on the calling thread, or null.
  static CWinThread* Current();

  // Number of CWinThread loops still running in the process; tools wait
  // for this to drop to zero before they exit.
  static int LiveThreads();
  static bool WaitAllEnded(std::chrono::milliseconds timeout);

  bool m_bAutoDelete = true;

  // --- used by the socket layer ---
  void AddSocket(CAsyncSocket* pSocket);
  void RemoveSocket(CAsyncSocket* pSocket);
  // Runs one round of the loop's socket dispatch without taking thread
  // messages (used while a blocking call waits). Returns after at most
  // timeout.
  void PumpSockets(std::chrono::milliseconds timeout);
  // Guards every socket's owner link and every thread's socket list.
  static std::recursive_mutex& SocketLock();

 private:
  friend class CAsyncSocket;
  void ThreadMain();
  void Loop();
  bool TakeMessage(ThreadMsg& msg);
  void DispatchSockets(int timeoutMs, bool bTakeWakeups);
  void Wake();
  void ApplyPriority();
  // Moves due timers to the queue; returns the poll timeout (ms, -1 = none).
  int ReleaseDueTimers();
  void DetachSockets();

  int m_wakeFd = -1;
  std::mutex m_queueMutex;
  std::deque<ThreadMsg> m_queue;
  std::multimap<std::chrono::steady_clock::time_point, ThreadMsg> m_timers;
  bool m_bCreated = false;
  bool m_bAcceptPosts = false;
  std::atomic<bool> m_bQuit{false};
  int m_nExitCode = 0;
  std::atomic<ThreadPriority> m_priority{ThreadPriority::Normal};
  std::atomic<uint64_t> m_nThreadId{0};
  std::atomic<int> m_nativeTid{0};
  std::vector<CAsyncSocket*> m_sockets;  // guarded by the socket registry lock
  std::shared_ptr<ThreadEndState> m_endState;
};

// Gives the pages of freed heap memory back to the system. The heap keeps
// what a thread freed for that thread's later use; a listing of 100,000
// files freed by a session thread would otherwise stay in the program's
// resident memory for good.
void ReturnFreedMemory();

}  // namespace plat
