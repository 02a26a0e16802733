// Events: a flag guarded by a mutex, waited on through a condition variable.
#include "platform/Sync.h"

namespace plat {

void CEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = true;
  }
  // A manual-reset event releases every waiter; an auto-reset one only one.
  if (m_bManualReset)
    m_cv.notify_all();
  else
    m_cv.notify_one();
}

void CEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSignalled = false;
}

bool CEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto signalled = [this] { return m_bSignalled; };
  // Anything beyond a few years counts as "forever" (and would overflow
  // the clock's arithmetic).
  if (timeout >= std::chrono::hours(24 * 365 * 10)) {
    m_cv.wait(lock, signalled);
  } else if (!m_cv.wait_until(lock, std::chrono::steady_clock::now() + timeout, signalled)) {
    return false;
  }
  if (!m_bManualReset) m_bSignalled = false;
  return true;
}

bool CEvent::IsSet() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bSignalled;
}

}  // namespace plat
