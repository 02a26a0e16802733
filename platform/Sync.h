// Critical sections (re-entrant, like the ones the program was designed
// around) and manual- or auto-reset events.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

class CCriticalSection {
 public:
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  bool TryLock() { return m_mutex.try_lock(); }
  // BasicLockable, so std::lock_guard / std::unique_lock work too.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

// Scoped holder of a critical section.
class CSingleLock {
 public:
  explicit CSingleLock(CCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
  ~CSingleLock() { m_cs.Unlock(); }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

 private:
  CCriticalSection& m_cs;
};

class CEvent {
 public:
  explicit CEvent(bool bInitiallyOwn = false, bool bManualReset = false)
      : m_bSignalled(bInitiallyOwn), m_bManualReset(bManualReset) {}
  void SetEvent();
  void ResetEvent();
  // Waits until signalled; an auto-reset event is reset by the wait that
  // sees it. Returns false on time-out.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
  bool IsSet();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bSignalled;
  bool m_bManualReset;
};

}  // namespace plat
