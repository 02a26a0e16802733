// The window handle registry, posting to handles through the UI backend,
// the synchronous call onto the window thread, and the backend in use.
#include "platform/Window.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/Headless.h"
#include "platform/Sync.h"

namespace plat {

namespace {

// Never destroyed: workers may still post while the process exits.
struct Registry {
  std::mutex mutex;
  std::unordered_map<HWND, CWndTarget*> windows;
  HWND nNextHandle = 1;  // handles are never reused within a run
  std::mutex backendMutex;
  std::shared_ptr<CUiBackend> backend;
  // Backends replaced at run time stay alive: a caller may still hold the
  // reference that Ui() gave it.
  std::vector<std::shared_ptr<CUiBackend>> retired;
};
Registry& Reg() {
  static Registry* s_pRegistry = new Registry;
  return *s_pRegistry;
}

CWndTarget* FindTarget(HWND hWnd) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto it = Reg().windows.find(hWnd);
  return it == Reg().windows.end() ? nullptr : it->second;
}

constexpr std::chrono::milliseconds kWaitRound{50};

}  // namespace

HWND RegisterWindow(CWndTarget* pTarget) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  HWND hWnd = Reg().nNextHandle++;
  if (Reg().nNextHandle == 0) Reg().nNextHandle = 1;
  Reg().windows[hWnd] = pTarget;
  return hWnd;
}

void UnregisterWindow(HWND hWnd) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().windows.erase(hWnd);
}

bool IsWindow(HWND hWnd) { return hWnd != 0 && FindTarget(hWnd) != nullptr; }

bool PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<CMsgPayload> payload) {
  CUiBackend& ui = Ui();
  if (ui.IsClosing() || !IsWindow(hWnd)) return false;  // payload destroyed here
  // std::function wants a copyable closure; the payload rides in a shared
  // holder and is destroyed with the closure when nobody takes it.
  auto holder = std::make_shared<std::unique_ptr<CMsgPayload>>(std::move(payload));
  ui.Post([hWnd, message, wParam, lParam, holder] {
    // The window may have gone while the message was queued.
    if (CWndTarget* pTarget = FindTarget(hWnd))
      pTarget->OnPostedMessage(message, wParam, lParam, std::move(*holder));
  });
  return true;
}

void SetUiBackend(std::shared_ptr<CUiBackend> backend) {
  std::lock_guard<std::mutex> lock(Reg().backendMutex);
  if (Reg().backend) Reg().retired.push_back(Reg().backend);
  Reg().backend = std::move(backend);
}

CUiBackend& Ui() {
  std::lock_guard<std::mutex> lock(Reg().backendMutex);
  if (!Reg().backend) Reg().backend = std::make_shared<CHeadlessBackend>();
  return *Reg().backend;
}

namespace {

// The state of one synchronous call, shared by the caller and the closure.
struct SyncCall {
  enum class State { Pending, Running, Done, Abandoned };
  std::mutex mutex;
  State state = State::Pending;
  CEvent done{false, true};
};

}  // namespace

bool CallOnUiThread(CUiBackend& ui, const std::function<void()>& fn) {
  if (ui.IsUiThread()) {
    fn();
    return true;
  }
  if (ui.IsClosing() || !ui.CanRunPosted()) return false;
  auto call = std::make_shared<SyncCall>();
  ui.Post([call, fn] {
    {
      std::lock_guard<std::mutex> lock(call->mutex);
      if (call->state != SyncCall::State::Pending) return;  // the caller gave up
      call->state = SyncCall::State::Running;
    }
    fn();
    {
      std::lock_guard<std::mutex> lock(call->mutex);
      call->state = SyncCall::State::Done;
    }
    call->done.SetEvent();
  });
  while (!call->done.Wait(kWaitRound)) {
    if (!ui.IsClosing()) continue;
    std::lock_guard<std::mutex> lock(call->mutex);
    if (call->state == SyncCall::State::Pending) {
      // Not started: it never will (fn may refer to the caller's frame).
      call->state = SyncCall::State::Abandoned;
      return false;
    }
    // Already running on the window thread (a message box on the screen
    // is answered or closed with the program's windows): wait for it.
  }
  return true;
}

bool CallOnUiThread(const std::function<void()>& fn) { return CallOnUiThread(Ui(), fn); }

int MessageBox(const std::string& strText, unsigned nStyle) { return Ui().MessageBox(strText, nStyle); }

namespace {

std::string FindInPath(const std::string& strName) {
  const char* pPath = std::getenv("PATH");
  std::string strPath = pPath ? pPath : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= strPath.size()) {
    size_t end = strPath.find(':', start);
    if (end == std::string::npos) end = strPath.size();
    std::string strDir = strPath.substr(start, end - start);
    if (!strDir.empty()) {
      std::string strCandidate = strDir + "/" + strName;
      if (::access(strCandidate.c_str(), X_OK) == 0) return strCandidate;
    }
    start = end + 1;
  }
  return std::string();
}

}  // namespace

void CUiBackend::ShellOpen(const std::string& strPathOrUrl) {
  // Everything is prepared before fork: the child of a threaded process may
  // only make async-signal-safe calls. The argument is one argv entry, never
  // seen by a shell.
  if (strPathOrUrl.empty()) return;
  const std::string strProgram = FindInPath("xdg-open");
  if (strProgram.empty()) {
    // Without the desktop's opener nothing would happen at all: say why.
    MessageBox("Brisendal cannot open \"" + strPathOrUrl +
                   "\": the desktop's opener, xdg-open, is not installed (Debian package xdg-utils).",
               MB_OK | MB_ICONWARNING);
    return;
  }
  std::vector<char> program(strProgram.begin(), strProgram.end());
  program.push_back('\0');
  std::vector<char> arg(strPathOrUrl.begin(), strPathOrUrl.end());
  arg.push_back('\0');
  char* argv[] = {program.data(), arg.data(), nullptr};
  const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  pid_t pid = ::fork();
  if (pid == 0) {
    // Detach twice so that the opener is never our zombie.
    ::setsid();
    if (::fork() == 0) {
      if (nullFd >= 0) {
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
      }
      ::execv(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (nullFd >= 0) ::close(nullFd);
  if (pid > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace plat
