// The state of one local copy, move or delete, shared by its worker thread
// and its progress dialog, and the worker side of the operation.
//
// The worker never touches a window: it posts WM_LFS_* messages to the
// dialog (m_hDialog), announces what it changed on disk to the events
// object the operation was given, and, for a question, waits on m_answerEvent until the
// dialog has stored the answer. Cancel is a flag that every loop tests; it
// also wakes a waiting worker. The worker always ends with WM_LFS_DONE.
//
// A file is copied into a new private temporary file beside its destination
// and renamed over the destination only when it is whole: a cancel, a
// source that ends early or a read or write error (a full disk among them)
// fails that file, removes the partial copy and leaves an existing
// destination as it was.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "app/shared/FTPConstants.h"
#include "localfs/LFSConfirm.h"
#include "localfs/LFSFile.h"
#include "platform/Sync.h"
#include "platform/Window.h"

class IFTPEngineEvents;

// The dialog's controls as the window thread sees them; the handles in
// CLFSData name the controls (0 = the dialog has no such control).
class CLFSProgressView {
 public:
  virtual ~CLFSProgressView() = default;
  virtual void SetControlText(plat::HWND hControl, const std::string& strText) = 0;
  virtual void SetProgressPos(plat::HWND hControl, int nPercent) = 0;
};

class CLFSData : public CFTPConstants {
 public:
  static constexpr plat::UINT WM_LFS_DONE = WM_USER + 5;
  static constexpr plat::UINT WM_LFS_PROGRESS = WM_USER + 6;
  static constexpr plat::UINT WM_LFS_QUESTION = WM_USER + 7;
  static constexpr plat::UINT WM_LFS_ASK_REPLACE = WM_USER + 8;

  // events: where the files and folders added and removed are announced;
  // it outlives the operation.
  explicit CLFSData(IFTPEngineEvents& events) : m_events(events) {}
  CLFSData(const CLFSData&) = delete;
  CLFSData& operator=(const CLFSData&) = delete;

  // --- thread functions (worker thread) ---
  void DeleteWorker();
  void CopyWorker();

  // --- worker side ---
  // Posts the question and waits for the answer; IDCANCEL when cancelled
  // meanwhile or when the dialog is gone.
  int AskQuestion(const std::string& strText, unsigned nType);
  // IDYES, IDNO or IDCANCEL for replacing strDest by strSource.
  int AskReplace(const std::string& strSource, const std::string& strDest);
  // Splits the destination of a source path inside m_sourceFolder into its
  // folder and name. False for a path outside the source folder, and for one
  // whose relative part is not a plain sequence of names (then
  // *pbUnusableName is set and folder and name are still filled).
  bool ComputeDestination(const std::string& strSourcePath, std::string& strFolder,
                          std::string& strName, bool* pbUnusableName = nullptr) const;
  bool IsSameDriveMove() const;

  // --- window thread ---
  // Copies what the worker wants shown into the controls that changed.
  void UpdateProgressTexts(CLFSProgressView& view);
  // Cancel button: set the flag and wake a waiting worker.
  void Cancel();
  bool IsCancelled() const { return m_bCancel.load() != 0; }

  CLFSFileArray m_items;
  CLFSFile m_sourceFolder;
  CLFSFile m_destFolder;
  CLFSFileArray m_fileQueue;
  CLFSFileArray m_folderStack;
  plat::HWND m_hDialog = 0;
  plat::HWND m_hFileText = 0;
  plat::HWND m_hSourceText = 0;
  plat::HWND m_hDestText = 0;
  plat::HWND m_hProgress = 0;
  std::atomic<int> m_bCancel{0};
  int m_bMove = 0;
  int m_bYesToAll = 0;
  std::atomic<int> m_bShowProgress{0};
  // Set by the worker when a move within one drive copies bytes after all
  // (a rename that would cross file systems): from then on the dialog
  // shows the progress bar that such a move starts without.
  std::atomic<int> m_bMoveCopies{0};
  std::string m_strShownFile, m_strShownSource, m_strShownDest;
  int m_nShownPercent = 0;
  std::string m_strCurFile, m_strCurSource, m_strCurDest;
  int m_nCurPercent = 0;
  plat::CCriticalSection m_lock;
  plat::CEvent m_answerEvent{true, true};
  std::string m_strQuestion;
  unsigned m_nQuestionType = 0;
  int m_nAnswer = 0;
  CLFSFileStatus m_withStatus;
  CLFSFileStatus m_existingStatus;

  // Called on the worker thread whenever the percent of the file being
  // copied changes (for an observer that wants to act at a given point,
  // like a cancel at half way).
  std::function<void(int nPercent)> m_fnOnPercent;
  // Called on the worker thread once the item being deleted is shown, before
  // it is deleted (for an observer that wants to act at a given item).
  std::function<void(const std::string& strPath)> m_fnOnCurrentFile;

 private:
  IFTPEngineEvents& m_events;

  enum class CopyOutcome { Copied, Cancelled, Failed };

  // Copy (LFSCopy.cpp).
  bool CopyOneFile(const CLFSFile* pItem = nullptr);
  bool CopyOneFolder();
  bool MoveByRename(const std::string& strSource, const std::string& strDest, bool& bFallBack);
  CopyOutcome CopyContents(const std::string& strSource, const std::string& strDest);
  CopyOutcome CopyRange(int nSourceFd, int nDestFd, int64_t nLength);
  bool FailCopy(const std::string& strSource, const std::string& strDestFolder);
  bool MakeDestinationFolder(const std::string& strSource, const std::string& strDest);
  bool HandOutFolderContent(const CLFSFile& entry, const std::string& strDest);
  void RemoveVisitedFolder();

  // Delete (LFSDelete.cpp).
  void DeleteFilesIn(const std::string& strFolder);
  void DeleteFolderTree(const std::string& strTop);
  bool FindFirstSubfolder(const std::string& strFolder, std::string& strSub);
  bool AskDeleteFailed(const std::string& strPath);

  // Progress (worker side).
  void SetCurrentFile(const std::string& strPath);
  void SetCurrentSourceDest(const std::string& strSource, const std::string& strDest,
                            bool bResetPercent);
  void SetCurrentPercent(int nPercent);
  void PostProgress();
  void PostDone();
  bool WaitForAnswer();
  void CancelFromWorker();
};
