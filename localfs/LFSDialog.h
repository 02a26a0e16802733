// The engine side of the local progress dialogs ("Copying...", "Moving...",
// "Deleting..."): it owns the operation's CLFSData, starts the worker, keeps
// the one-second rule (an operation that ends within a second shows no
// window), receives the worker's WM_LFS_* messages on the window thread and
// answers its questions. A window (wx) or the headless runner derives from
// it and only supplies the window: showing it, running until it ends, the
// controls' texts, and optionally its own question boxes.
#pragma once
#include <memory>
#include <string>

#include "app/shared/FTPConstants.h"
#include "localfs/LFSData.h"
#include "platform/Thread.h"
#include "platform/Window.h"

class CLFSDialogCore : public plat::CWndTarget, public CLFSProgressView, public CFTPConstants {
 public:
  enum class Kind { Copy, Delete };

  // Control ids of the dialogs (they serve as the control handles of
  // CLFSData): the delete dialog's file text, the copy dialog's "From :"
  // and "To :" texts and its progress bar (0 to 100).
  static constexpr plat::HWND IDC_LFS_FILE = 1006;
  static constexpr plat::HWND IDC_LFS_SOURCE = 1007;
  static constexpr plat::HWND IDC_LFS_DEST = 1008;
  static constexpr plat::HWND IDC_LFS_PROGRESS = 1009;

  // events: where the operation announces what it changed on disk.
  CLFSDialogCore(Kind nKind, IFTPEngineEvents& events);
  ~CLFSDialogCore() override;
  CLFSDialogCore(const CLFSDialogCore&) = delete;
  CLFSDialogCore& operator=(const CLFSDialogCore&) = delete;

  // Copy dialogs: set by the caller before DoModal.
  int m_bMove = 0;
  CLFSData m_data;

  // Runs the operation to its end on the window thread: IDOK when it ended
  // without cancel, IDCANCEL when it was cancelled.
  int DoModal();
  // The Cancel button (or Esc): the dialog closes once the worker is done.
  void OnCancel();

  Kind GetKind() const { return m_nKind; }
  std::string GetCaption() const;
  bool IsProgressBarHidden() const { return m_bProgressHidden; }
  bool IsWindowShown() const { return m_bShown; }
  plat::HWND GetHandle() const { return m_hWnd; }

  void OnPostedMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                       std::unique_ptr<plat::CMsgPayload> payload) override;

 protected:
  // The window appears (the operation is taking longer than a second).
  virtual void ShowProgressWindow() {}
  // The hidden progress bar appears: a move within one drive copies after
  // all (IsProgressBarHidden() has just become false).
  virtual void ShowProgressBar() {}
  // Runs the window thread's messages until EndDialog was called.
  virtual void RunUntilEnded() = 0;
  // Ends the dialog with its result (called once, on the window thread).
  virtual void EndDialog(int nResult);
  bool HasEnded() const { return m_bEnded; }

  // The questions, on the window thread. By default the platform's message
  // box and the "Replace Confirmation" dialog.
  virtual int ShowQuestion(const std::string& strText, unsigned nStyle);
  virtual int ShowReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with);

  void SetControlText(plat::HWND hControl, const std::string& strText) override;
  void SetProgressPos(plat::HWND hControl, int nPercent) override;

 private:
  bool StartWorker();
  void WaitForWorker();
  void ShowProgressBarIfCopying();

  Kind m_nKind;
  plat::HWND m_hWnd = 0;
  std::unique_ptr<plat::CWinThread> m_pThread;
  std::shared_ptr<plat::ThreadEndState> m_pThreadEnd;
  bool m_bProgressHidden = false;
  bool m_bShown = false;
  bool m_bEnded = false;
  int m_nResult = plat::IDCANCEL;
};
