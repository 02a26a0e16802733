#include "localfs/LFSDialog.h"

#include <chrono>
#include <functional>

namespace {

// The time an operation may take before its dialog appears.
constexpr std::chrono::milliseconds kInvisibleTime{1000};

// A worker thread: runs one function and ends (no message loop).
class CLFSWorkerThread : public plat::CWinThread {
 public:
  explicit CLFSWorkerThread(std::function<void()> fnWork) : m_fnWork(std::move(fnWork)) {
    m_bAutoDelete = false;
  }
  bool InitInstance() override {
    m_fnWork();
    return false;
  }

 private:
  std::function<void()> m_fnWork;
};

}  // namespace

CLFSDialogCore::CLFSDialogCore(Kind nKind, IFTPEngineEvents& events) : m_data(events), m_nKind(nKind) {}

CLFSDialogCore::~CLFSDialogCore() {
  // A worker still running (the program is closing) is stopped before the
  // data it works on goes away.
  if (m_pThread) {
    m_data.Cancel();
    WaitForWorker();
  }
  if (m_hWnd) plat::UnregisterWindow(m_hWnd);
}

std::string CLFSDialogCore::GetCaption() const {
  if (m_nKind == Kind::Delete) return "Deleting...";
  return m_bMove ? "Moving..." : "Copying...";
}

bool CLFSDialogCore::StartWorker() {
  m_data.m_hDialog = m_hWnd;
  std::function<void()> fnWork;
  if (m_nKind == Kind::Copy) {
    m_data.m_hSourceText = IDC_LFS_SOURCE;
    m_data.m_hDestText = IDC_LFS_DEST;
    m_data.m_hProgress = IDC_LFS_PROGRESS;
    m_data.m_bMove = m_bMove;
    // A move within one drive is done by renaming: no bytes to count.
    m_bProgressHidden = m_data.IsSameDriveMove();
    fnWork = [this] { m_data.CopyWorker(); };
  } else {
    m_data.m_hFileText = IDC_LFS_FILE;
    fnWork = [this] { m_data.DeleteWorker(); };
  }
  auto pThread = std::make_unique<CLFSWorkerThread>(std::move(fnWork));
  m_pThreadEnd = pThread->GetEndState();
  // The worker runs at the highest priority at once. It is not created at
  // idle first: on Linux an unprivileged thread could not be raised again.
  pThread->SetThreadPriority(plat::ThreadPriority::Highest);
  if (!pThread->CreateThread()) return false;
  m_pThread = std::move(pThread);
  return true;
}

void CLFSDialogCore::WaitForWorker() {
  if (m_pThreadEnd) plat::CWinThread::WaitForEnd(m_pThreadEnd, std::chrono::milliseconds::max());
  m_pThread.reset();
  m_pThreadEnd.reset();
}

int CLFSDialogCore::DoModal() {
  m_bEnded = false;
  m_bShown = false;
  m_nResult = plat::IDCANCEL;
  if (!m_hWnd) m_hWnd = plat::RegisterWindow(this);
  if (!StartWorker()) {
    m_data.m_bCancel = 1;
    return plat::IDCANCEL;
  }
  if (plat::CWinThread::WaitForEnd(m_pThreadEnd, kInvisibleTime)) {
    EndDialog(m_data.IsCancelled() ? plat::IDCANCEL : plat::IDOK);
  } else {
    m_data.m_bShowProgress = 1;
    m_data.UpdateProgressTexts(*this);
    m_bShown = true;
    ShowProgressWindow();
    ShowProgressBarIfCopying();
    RunUntilEnded();
  }
  WaitForWorker();
  // Messages the worker posted that were not handled yet are dropped with
  // the handle: nothing waits for them any more.
  plat::UnregisterWindow(m_hWnd);
  m_hWnd = 0;
  return m_nResult;
}

void CLFSDialogCore::OnCancel() { m_data.Cancel(); }

void CLFSDialogCore::ShowProgressBarIfCopying() {
  if (!m_bProgressHidden || !m_data.m_bMoveCopies) return;
  m_bProgressHidden = false;
  ShowProgressBar();
}

void CLFSDialogCore::EndDialog(int nResult) {
  if (m_bEnded) return;
  m_bEnded = true;
  m_nResult = nResult;
}

void CLFSDialogCore::OnPostedMessage(plat::UINT message, plat::WPARAM wParam,
                                     plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> payload) {
  (void)wParam;
  (void)lParam;
  (void)payload;
  switch (message) {
    case CLFSData::WM_LFS_DONE:
      EndDialog(m_data.IsCancelled() ? plat::IDCANCEL : plat::IDOK);
      break;
    case CLFSData::WM_LFS_PROGRESS:
      ShowProgressBarIfCopying();
      if (!m_data.IsCancelled()) m_data.UpdateProgressTexts(*this);
      break;
    case CLFSData::WM_LFS_QUESTION:
      m_data.m_nAnswer = !m_data.IsCancelled() && !m_data.m_strQuestion.empty()
                             ? ShowQuestion(m_data.m_strQuestion, m_data.m_nQuestionType)
                             : plat::IDCANCEL;
      m_data.m_answerEvent.SetEvent();
      break;
    case CLFSData::WM_LFS_ASK_REPLACE:
      m_data.m_nAnswer = m_data.IsCancelled()
                             ? plat::IDCANCEL
                             : ShowReplaceConfirmation(m_data.m_existingStatus, m_data.m_withStatus);
      m_data.m_answerEvent.SetEvent();
      break;
    default:
      break;  // not one of ours
  }
}

int CLFSDialogCore::ShowQuestion(const std::string& strText, unsigned nStyle) {
  return plat::Ui().MessageBox(strText, nStyle);
}

int CLFSDialogCore::ShowReplaceConfirmation(const CLFSFileStatus& existing,
                                            const CLFSFileStatus& with) {
  return AskReplaceConfirmation(existing, with);
}

void CLFSDialogCore::SetControlText(plat::HWND hControl, const std::string& strText) {
  (void)hControl;
  (void)strText;
}

void CLFSDialogCore::SetProgressPos(plat::HWND hControl, int nPercent) {
  (void)hControl;
  (void)nPercent;
}
