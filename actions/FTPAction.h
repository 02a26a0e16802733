// Actions: one remote operation each (connect, explore, change or create a
// folder, delete, rename, copy or move), with request id, caller data,
// kind, state, result code and the pieces of its failure report. The
// session thread runs the head of its queue as a state machine; an action
// that needs another first makes it its child and queues it before itself.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPConstants.h"
#include "platform/File.h"
#include "app/shared/FTPFile.h"

class CFTPEngineConfig;
class IFTPEngineEvents;
class IFTPSession;

// The accounting of a parent's attached children: how many have not ended
// yet, and whether every one that ended succeeded. Shared between the
// parent and its children, so that a child that ends after its parent is
// gone (on the other session of a copy between two sites, say) never
// writes into freed memory. Children end on either session's thread.
struct CFTPChildTally {
  std::atomic<int> nPending{0};
  std::atomic<bool> bOk{true};

  // What a child's end calls after it is counted (a parent that waits for
  // its children asks its session to look again), from the child's
  // thread; null for none. SetWaker(nullptr) returns only after a call
  // that runs has returned, so the waker is never called after that.
  void SetWaker(std::function<void()> fnWaker) {
    std::lock_guard<std::mutex> lock(mutex);
    fnWake = std::move(fnWaker);
  }
  void ChildEnded() {
    std::lock_guard<std::mutex> lock(mutex);
    if (fnWake) fnWake();
  }

 private:
  std::mutex mutex;
  std::function<void()> fnWake;
};

class CFTPAction : public CFTPConstants {
 public:
  CFTPAction(uint32_t nID, CFTPCallerDataPtr pCallerData, uint16_t nKind, uint16_t nState);
  virtual ~CFTPAction();
  CFTPAction(const CFTPAction&) = delete;
  CFTPAction& operator=(const CFTPAction&) = delete;

  // The action's own failure sentence. pRunner, the session that runs the
  // action, gives the labels of the sites its items name (null: the paths
  // stand alone).
  virtual bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const = 0;

  // Stores the state and shows its text in the status bar pane (1 or 2;
  // 0 or less shows nothing, nor does a cancelled action) through the
  // events of the session that runs the action.
  void SetState(IFTPEngineEvents& events, int nPane, uint16_t nState);
  void SetResult(uint16_t nCode, const std::vector<std::string>& lines, const IFTPSession* pRunner);
  bool Succeeded() const;
  void DeleteChild();
  // Counts the child in this action's tally; the child's end (whatever
  // way it ends: done, failed or cancelled) takes it out again.
  bool AttachChild(CFTPAction* pChild);
  int ChildrenPending() const { return m_pChildTally->nPending; }
  bool ChildrenOk() const { return m_pChildTally->bOk; }
  // An attached child that ends without a failure but left its source
  // where it was (a move entry the user skipped, a folder move that kept
  // its folder): the parent's source must stay too.
  void KeepParentSource() {
    if (m_pParentTally) m_pParentTally->bOk = false;
  }
  CFTPFolderContent* GetFolderContent() const;
  // The listing itself, handed over (the action keeps none): for the one
  // that reports the finished action and needs the listing after it.
  std::unique_ptr<CFTPFolderContent> TakeFolderContent();
  virtual bool WantsFailureReport() const;
  // The whole failure report (all pieces joined).
  std::string GetReport() const;
  // The status text of a state (string resource state + 199).
  std::string GetStateText(uint16_t nState) const;

  // The request's caller data as the kind the reader understands: null
  // when the request has none or one of another kind.
  template <class TData>
  const TData* CallerData() const {
    return dynamic_cast<const TData*>(m_pCallerData.get());
  }

  // The request's operation as its caller data names it (OP_IDLE for none).
  uint16_t GetOperation() const { return m_pCallerData ? m_pCallerData->m_nOperation : OP_IDLE; }

  uint32_t m_nID;
  // Shared with the request's table and its other actions (see
  // FTPCallerData.h); children are given their parent's.
  CFTPCallerDataPtr m_pCallerData;
  uint16_t m_nKind;
  uint16_t m_nState;
  uint16_t m_nResult = 0;
  std::vector<std::string> m_arrMessages;
  bool m_bOwnedByParent = false;
  bool m_bReportFailure = true;
  bool m_bStarted = false;  // the session has begun to run it
  CFTPAction* m_pChild = nullptr;  // owned
  // Set by other threads (Stop), read by the session without a lock.
  std::atomic<bool> m_bCancelled{false};
  // This action's attached children, and, once attached, its parent's.
  std::shared_ptr<CFTPChildTally> m_pChildTally = std::make_shared<CFTPChildTally>();
  std::shared_ptr<CFTPChildTally> m_pParentTally;
  bool m_bAbortSent = false;

 protected:
  // Source and destination items that most kinds carry (owned copies).
  static std::unique_ptr<CFTPFile> CopyItem(const CFTPFile* pItem);
  // With the site's label, "" if none.
  static std::string ItemPath(const CFTPFile* pItem, const IFTPSession* pRunner);
};

class CFTPActionConnect : public CFTPAction {
 public:
  CFTPActionConnect(uint32_t nID, CFTPCallerDataPtr pCallerData, const std::string& strHostAddress,
                    const std::string& strUserID, const std::string& strPassword,
                    const std::string& strLoginFolder, uint32_t nPort);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
  // Starts the login again after a refused greeting or user name (never
  // for a reconnect, which is tried once).
  bool ResetConnect();

  std::string m_strHostAddress;
  std::string m_strUserID;
  std::string m_strPassword;
  std::string m_strLoginFolder;
  uint32_t m_nPort;
  // The site that the connect opens.
  CFTPSiteHandle m_hSite;
  // The session connects again, as a child of the action that found its
  // connection lost: it logs in and learns the server as a connect does,
  // and keeps the login folder it had (FTPReconnect.cpp).
  bool m_bReconnect = false;
};

class CFTPActionDir : public CFTPAction {
 public:
  CFTPActionDir(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder, bool bOwnedByParent,
                bool bReportFailure);
  ~CFTPActionDir() override;
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
  bool WantsFailureReport() const override;

  std::unique_ptr<CFTPFile> m_pSource;
  std::unique_ptr<CFTPFolderContent> m_pDestination;
  std::unique_ptr<plat::CFileBase> m_pFile;
  // Listed with LIST even where the server offers MLSD: LIST shows a
  // symbolic link as a link, while MLSD may show it as the folder it
  // points to (RFC 3659 allows that; pyftpdlib does it). Deletes rely on it.
  bool m_bPlainListing = false;
};

// Change folder, create folder and the two ensure-folder kinds share one shape.
class CFTPActionFolder : public CFTPAction {
 public:
  CFTPActionFolder(uint32_t nID, CFTPCallerDataPtr pCallerData, uint16_t nKind, uint16_t nState,
                   const CFTPFile* pFolder, bool bOwnedByParent, bool bReportFailure);
  std::unique_ptr<CFTPFile> m_pSource;
};

class CFTPActionCd : public CFTPActionFolder {
 public:
  CFTPActionCd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder, bool bOwnedByParent,
               bool bReportFailure);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
};

class CFTPActionMd : public CFTPActionFolder {
 public:
  CFTPActionMd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder, bool bOwnedByParent,
               bool bReportFailure);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
};

class CFTPActionCdMd : public CFTPActionFolder {
 public:
  CFTPActionCdMd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                 bool bOwnedByParent, bool bReportFailure);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
};

class CFTPActionMdCd : public CFTPActionFolder {
 public:
  CFTPActionMdCd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                 bool bOwnedByParent, bool bReportFailure);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;
};

class CFTPActionDel : public CFTPAction {
 public:
  CFTPActionDel(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pItem, bool bOwnedByParent,
                bool bReportFailure, bool bContentDone);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;

  std::unique_ptr<CFTPFile> m_pSource;
  bool m_bContentDone;
  // The item's kind (folder, file or link) comes from a LIST: a folder
  // known only from MLSD is checked in its parent's LIST first.
  bool m_bKindChecked = false;
};

class CFTPActionRen : public CFTPAction {
 public:
  CFTPActionRen(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pItem,
                const CFTPFile* pNewItem);
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;

  std::unique_ptr<CFTPFile> m_pSource;
  std::unique_ptr<CFTPFile> m_pDestination;
};

class CFTPActionCopy : public CFTPAction {
 public:
  CFTPActionCopy(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pSource,
                 const CFTPFile* pDestination, uint32_t nDirection);
  ~CFTPActionCopy() override;
  bool GetFailureText(std::string& strText, const IFTPSession* pRunner) const override;

  std::unique_ptr<CFTPFile> m_pSource;
  std::unique_ptr<CFTPFile> m_pDestination;
  std::unique_ptr<plat::CFile> m_pFile1;     // open local source of an upload
  std::unique_ptr<plat::CFile> m_pFile2;     // open local destination of a download
  // The new file a download (not a resumed one) is received into, beside
  // its destination, until it is whole; removed with the action when it
  // is still there.
  std::unique_ptr<plat::CPartFile> m_pPartFile;
  std::unique_ptr<plat::CFile> m_pTempFile;  // temporary file of a remote-to-remote copy
  uint32_t m_nDirection;
  uint8_t m_nReplaceChoice = 0;
  uint64_t m_nResumeOffset = 0;
  // Bytes an upload sent, held against the size the server then gives
  // for the stored file before a move deletes its source.
  uint64_t m_nStoredBytes = 0;
  // A local read or write of the transfer failed (set by the transfer's
  // file objects, which the data connection may release before the final
  // reply arrives).
  bool m_bLocalFault = false;
  // Why, with the system's reason: the first local fault's sentence.
  std::string m_strLocalFault;
  // Folder levels between this copy's source and the item of the request
  // (0 for the request's own items); the folder machine gives each entry
  // one more than its folder.
  uint32_t m_nFolderLevel = 0;
  // Where a download to view (CFTPActionCallerDataOpen) is listed for deletion
  // when the program ends: the configuration of the manager that made the
  // action (null: not listed).
  CFTPEngineConfig* m_pConfig = nullptr;
};

// The actions of one session, head first. No lock of its own: the
// manager's critical section guards every access.
class CFTPActionQueue : public CFTPConstants {
 public:
  ~CFTPActionQueue();  // deletes every action still queued
  bool AddTail(CFTPAction* pAction);
  bool AddHead(CFTPAction* pAction);
  bool InsertAfterHead(CFTPAction* pAction);
  CFTPAction* GetHead() const;  // null when empty
  bool RemoveHead(bool bDelete);
  bool IsEmpty() const { return m_list.empty(); }
  size_t GetCount() const { return m_list.size(); }
  bool CancelAll();

 private:
  std::deque<CFTPAction*> m_list;
};
