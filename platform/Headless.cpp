// The headless backend: window-thread work queues until the window thread
// pumps it; message boxes and dialogs are answered by handlers.
#include "platform/Headless.h"

namespace plat {

// Work from any thread passes through one queue to the thread that calls Pump, which takes the
// whole queue under the mutex and runs it unlocked. The same mutex guards the wake flag, the
// handlers and the recorded texts and paths. The recorder window keeps its own mutex and list, and
// stays registered from construction to destruction.
CHeadlessBackend::CHeadlessBackend() : m_uiThread(std::this_thread::get_id()) {}

void CHeadlessBackend::Post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_work.push_back(std::move(fn));
  }
  m_cv.notify_all();
}

void CHeadlessBackend::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag outlasts the notify, so a wake that comes before the wait begins still ends the
    // next Pump at once.
    m_bWoken = true;
  }
  m_cv.notify_all();
}

bool CHeadlessBackend::IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }

int CHeadlessBackend::DefaultAnswer(unsigned nStyle) {
  switch (nStyle & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

int CHeadlessBackend::MessageBox(const std::string& strText, unsigned nStyle) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.push_back(strText);
    // Copied so that the handler runs unlocked: it may post work or replace itself, which would
    // deadlock on this non-recursive mutex.
    handler = m_mbHandler;
  }
  return handler ? handler(strText, nStyle) : DefaultAnswer(nStyle);
}

int CHeadlessBackend::RunDialog(CDialogRequest& request) {
  DialogHandler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    handler = m_dlgHandler;
  }
  return handler ? handler(request) : IDCANCEL;
}

void CHeadlessBackend::ShellOpen(const std::string& strPathOrUrl) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_opened.push_back(strPathOrUrl);
}

void CHeadlessBackend::Pump(std::chrono::milliseconds timeout) {
  std::deque<std::function<void()>> batch;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, timeout, [this] { return !m_work.empty() || m_bWoken; });
    m_bWoken = false;
    // Work posted by a running item lands in the emptied queue and waits for the next Pump, so an
    // item that reposts itself cannot keep this call going.
    batch.swap(m_work);
  }
  for (auto& fn : batch) fn();
}

bool CHeadlessBackend::PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return pred();
    // Short rounds: pred may turn true through something other than a post.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // With 50 ms left this waits at most 20 ms, with 7 ms left at most 7; under 1 ms truncates to
    // 0 and polls without waiting.
    Pump(std::min(left, std::chrono::milliseconds(20)));
  }
  return true;
}

void CHeadlessBackend::SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mbHandler = std::move(handler);
}

void CHeadlessBackend::SetDialogHandler(DialogHandler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dlgHandler = std::move(handler);
}

std::vector<std::string> CHeadlessBackend::MessageBoxTexts() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_texts;
}

std::vector<std::string> CHeadlessBackend::ShellOpened() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_opened;
}

CRecorderWindow::CRecorderWindow() : m_hWnd(RegisterWindow(this)) {}

CRecorderWindow::~CRecorderWindow() { UnregisterWindow(m_hWnd); }

void CRecorderWindow::OnPostedMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                      std::unique_ptr<CMsgPayload> payload) {
  // Shared ownership makes the entry copyable; the list, the hook and callers of Entries all see
  // the same payload object.
  Entry entry{message, wParam, lParam, std::shared_ptr<CMsgPayload>(std::move(payload))};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(entry);
  }
  // Called after recording and outside the lock, so the hook can use Count or Entries and finds
  // this message included.
  if (m_onMessage) m_onMessage(entry);
}

std::vector<CRecorderWindow::Entry> CRecorderWindow::Entries() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries;
}

size_t CRecorderWindow::Count(UINT message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t n = 0;
  for (const Entry& e : m_entries)
    if (e.message == message) ++n;
  return n;
}

}  // namespace plat
