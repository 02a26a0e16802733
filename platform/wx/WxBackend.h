// The wx backend of the platform layer, for the real program: window-thread
// work through wxApp::CallAfter, message boxes (WxMessageBox.h) shown on the
// window thread (a worker that asks waits for the answer, and gives up once
// the program is closing), modal dialogs from a registry that the window code fills in,
// and the wait cursor.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/Window.h"

namespace plat {

class CWxBackend : public CUiBackend {
 public:
  using DialogFn = std::function<int(CDialogRequest& request)>;

  void Post(std::function<void()> fn) override;
  bool IsUiThread() const override;
  // Posted work runs only while the wx application object is there.
  bool CanRunPosted() const override;
  int MessageBox(const std::string& strText, unsigned nStyle) override;
  int RunDialog(CDialogRequest& request) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

  // The dialog shown for a request named strName (called on the window
  // thread). Unknown names give IDCANCEL.
  void RegisterDialog(const std::string& strName, DialogFn fn);

  static constexpr const char* kCaption = "Brisendal";

 private:
  int MessageBoxOnUi(const std::string& strText, unsigned nStyle);
  int RunDialogOnUi(CDialogRequest& request);

  // Work for the window thread waits in one queue; the window is woken
  // once per batch, not once per item (a long log would otherwise post a
  // wake-up per line), and the items run in the order they were posted.
  void Drain();
  std::mutex m_postMutex;
  std::deque<std::function<void()>> m_pending;
  bool m_bDrainScheduled = false;

  std::mutex m_mutex;
  std::map<std::string, DialogFn> m_dialogs;
  int m_nWaitCursor = 0;  // window thread only
};

}  // namespace plat
