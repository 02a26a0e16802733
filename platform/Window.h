// Windows as the engine sees them: handles that windows register when they
// are created and clear when destroyed, messages posted to a handle (run on
// the window thread), message boxes and modal dialogs that any thread may
// ask for, a synchronous call onto the window thread, the wait cursor and
// the shell's "open".
//
// Two backends implement CUiBackend: headless (tests and tools, Headless.h)
// and wx (platform/wx/WxBackend.h). The engine only includes this header.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace plat {

using HWND = uint32_t;  // 0 = no window

// Payload of a posted message (heap object in lParam in the original). The
// receiver takes ownership; when posting fails it is destroyed unposted.
class CMsgPayload {
 public:
  virtual ~CMsgPayload() = default;
};

template <class T>
class CPayload : public CMsgPayload {
 public:
  explicit CPayload(T value) : m_value(std::move(value)) {}
  T& Get() { return m_value; }
  const T& Get() const { return m_value; }

 private:
  T m_value;
};

// A window's message handler. Called on the window thread.
class CWndTarget {
 public:
  virtual ~CWndTarget() = default;
  virtual void OnPostedMessage(UINT message, WPARAM wParam, LPARAM lParam,
                               std::unique_ptr<CMsgPayload> payload) = 0;
};

// Registers a target and returns its new handle (never 0). Unregistering
// makes later posts to the handle fail and drops messages still queued.
HWND RegisterWindow(CWndTarget* pTarget);
void UnregisterWindow(HWND hWnd);
bool IsWindow(HWND hWnd);

// Queues the message for the window thread. Returns false (and destroys
// the payload) when the handle names no window or the program is closing.
bool PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                 std::unique_ptr<CMsgPayload> payload = nullptr);

// A modal dialog asked for by the engine: its name and its fields, filled
// in by the dialog and read back when it closes with IDOK.
struct CDialogRequest {
  std::string strDialog;                      // e.g. "Login Proxy Server"
  std::map<std::string, std::string> fields;  // in and out values
};

class CUiBackend {
 public:
  virtual ~CUiBackend() = default;

  // Runs fn on the window thread, asynchronously.
  virtual void Post(std::function<void()> fn) = 0;
  virtual bool IsUiThread() const = 0;
  // False while nothing would ever run what is posted (a toolkit whose
  // application object is not there): a synchronous call then gives up at
  // once instead of waiting for the program to close.
  virtual bool CanRunPosted() const { return true; }

  // Shows a message box (caption: the program's name) and returns the id
  // of the button chosen. Callable from any thread; a worker waits.
  virtual int MessageBox(const std::string& strText, unsigned nStyle) = 0;
  // Shows a modal dialog; returns IDOK, IDCANCEL or a dialog's own code.
  virtual int RunDialog(CDialogRequest& request) = 0;

  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  virtual void RestoreCursorPosition() {}
  // Opens a document or address with the user's associated program.
  virtual void ShellOpen(const std::string& strPathOrUrl);

  // Set when the program is closing: posts fail, waits give up.
  void SetClosing(bool bClosing) { m_bClosing = bClosing; }
  bool IsClosing() const { return m_bClosing; }

 private:
  std::atomic<bool> m_bClosing{false};  // read by workers while they wait
};

// The backend in use (set once at start-up; a headless one by default).
void SetUiBackend(std::shared_ptr<CUiBackend> backend);
CUiBackend& Ui();

// Runs fn on the window thread of ui while the caller waits. Runs it in
// place when called on the window thread. Returns false, and fn does not
// run, when the program is closing (or nothing runs posted work) before fn
// started; fn that has started is always waited for, so it may refer to
// the caller's frame. The backends' own waits (message boxes, dialogs)
// use it too.
bool CallOnUiThread(CUiBackend& ui, const std::function<void()>& fn);
// The same on the backend in use.
bool CallOnUiThread(const std::function<void()>& fn);

// Shorthands.
int MessageBox(const std::string& strText, unsigned nStyle = MB_OK);

}  // namespace plat
