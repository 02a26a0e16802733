// The headless backend: no screen. Posted messages and window-thread calls
// queue until the thread that plays the window thread pumps them; message
// boxes and dialogs are answered by handlers that a test or tool sets (by
// default: the first button, and IDCANCEL for dialogs); every message box
// text is recorded.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Window.h"

namespace plat {

class CHeadlessBackend : public CUiBackend {
 public:
  CHeadlessBackend();  // the constructing thread is the window thread

  void Post(std::function<void()> fn) override;
  bool IsUiThread() const override;
  int MessageBox(const std::string& strText, unsigned nStyle) override;
  int RunDialog(CDialogRequest& request) override;
  void ShellOpen(const std::string& strPathOrUrl) override;

  // Runs queued window-thread work until pred() is true or the time runs
  // out; returns pred(). Call on the window thread.
  bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
  // Runs what is queued now, waiting at most timeout for the first item
  // (or for a Wake).
  void Pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  // Ends the current wait of Pump or PumpUntil at once, from any thread:
  // for a condition that turns true without anything being posted (a
  // thread that ended), so that the pump need not find it by its rounds.
  void Wake();

  using MessageBoxHandler = std::function<int(const std::string& strText, unsigned nStyle)>;
  using DialogHandler = std::function<int(CDialogRequest& request)>;
  void SetMessageBoxHandler(MessageBoxHandler handler);
  void SetDialogHandler(DialogHandler handler);

  std::vector<std::string> MessageBoxTexts();
  std::vector<std::string> ShellOpened();

  // The answer a message box gets without a handler: the first button.
  static int DefaultAnswer(unsigned nStyle);

 private:
  std::thread::id m_uiThread;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_work;
  bool m_bWoken = false;
  MessageBoxHandler m_mbHandler;
  DialogHandler m_dlgHandler;
  std::vector<std::string> m_texts;
  std::vector<std::string> m_opened;
};

// A window that records what is posted to it (and optionally reacts).
class CRecorderWindow : public CWndTarget {
 public:
  struct Entry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<CMsgPayload> payload;
  };
  CRecorderWindow();
  ~CRecorderWindow() override;
  HWND GetHandle() const { return m_hWnd; }
  void OnPostedMessage(UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<CMsgPayload> payload) override;
  std::vector<Entry> Entries();
  size_t Count(UINT message);
  std::function<void(const Entry&)> m_onMessage;  // optional hook

 private:
  HWND m_hWnd = 0;
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

}  // namespace plat
