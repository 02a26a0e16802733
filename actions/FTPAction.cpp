// Action records: constructors, failure sentences, report assembly, state
// texts, the parent/child bookkeeping, and the action queue.
#include "actions/FTPAction.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "actions/FTPEngineConfig.h"
#include "actions/FTPSession.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Drives.h"
#include "platform/Window.h"
#include "resources/FTPStateTexts.h"

namespace {

// printf-style "%s" filling without a fixed buffer: each "%s" in order takes
// the next argument.
std::string FillText(const char* pFormat, std::initializer_list<std::string> args) {
  // Text put in by an argument is not scanned again, so a path that itself holds "%s" comes out as
  // it is. For example, "from %s\nto %s\n" with "/a" and "/b" gives "from /a\nto /b\n".
  std::string strOut;
  auto it = args.begin();
  for (const char* p = pFormat; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      // With fewer arguments than places, the surplus "%s" vanish from the text; surplus arguments
      // are ignored.
      if (it != args.end()) strOut += *it++;
      // Skips the 's'; the loop's own step then moves past it, as p still stands on '%' here.
      ++p;
    } else {
      strOut.push_back(*p);
    }
  }
  return strOut;
}

// One item's full-form text, or the short form when the item is missing or
// its path is empty.
bool OneItemText(std::string& strText, const std::string& strPath, const char* pFull,
                 const char* pShort) {
  // The test for an empty path covers a missing item too, since ItemPath returns "" for null.
  strText = strPath.empty() ? std::string(pShort) : FillText(pFull, {strPath});
  return true;
}

bool TwoItemText(std::string& strText, const std::string& strFrom, const std::string& strTo,
                 const char* pFull, const char* pShort) {
  // Both paths are needed for the full form: a rename whose new path is empty gives just "Failed
  // to rename!", never a sentence with a gap in it.
  strText = (strFrom.empty() || strTo.empty()) ? std::string(pShort)
                                                : FillText(pFull, {strFrom, strTo});
  return true;
}

}  // namespace

// --- CFTPAction ---

CFTPAction::CFTPAction(uint32_t nID, CFTPCallerDataPtr pCallerData, uint16_t nKind, uint16_t nState)
    : m_nID(nID), m_pCallerData(std::move(pCallerData)), m_nKind(nKind), m_nState(nState) {}

// Runs after the destructor of the derived kind, so only base members may be used here. The order
// matters: the waker goes first, because deleting an attached child below calls ChildEnded on this
// same tally.
CFTPAction::~CFTPAction() {
  // Children that end later wake no one: this parent's session may be gone.
  m_pChildTally->SetWaker(nullptr);
  DeleteChild();
  // Every end closes the parent's accounting: one that did not succeed
  // (failed, or cancelled) keeps the parent from its last step, and a
  // parent waiting for its children is never left waiting for one that
  // has gone.
  if (m_pParentTally) {
    // The failure is noted before the count drops, so a parent that reads no pending children also
    // reads the right ChildrenOk. The wake comes last, when both values are final.
    if (!Succeeded()) m_pParentTally->bOk = false;
    --m_pParentTally->nPending;
    m_pParentTally->ChildEnded();
  }
}

// Gives the action a copy of its own, so the caller may free or change its item once the action is
// made. Null stays null, and the readers of m_pSource and m_pDestination check for it.
std::unique_ptr<CFTPFile> CFTPAction::CopyItem(const CFTPFile* pItem) {
  return pItem ? std::make_unique<CFTPFile>(*pItem) : nullptr;
}

// An item "/pub/a.txt" on a site labelled "host" gives "host : /pub/a.txt"; without a runner or a
// label it gives "/pub/a.txt". An empty path gives "" even when there is a label, as the failure
// sentences choose their short form by that.
std::string CFTPAction::ItemPath(const CFTPFile* pItem, const IFTPSession* pRunner) {
  if (!pItem) return std::string();
  const std::string strPath = pItem->GetPath();
  if (strPath.empty()) return std::string();
  // The session of an item's site outlives every action that holds the
  // item (the manager keeps an ended session while any queue holds an
  // action), and keeps its label after its connection has gone.
  const std::string strHost = pRunner ? pRunner->GetSiteLabelOf(*pItem) : std::string();
  return strHost.empty() ? strPath : strHost + " : " + strPath;
}

std::string CFTPAction::GetStateText(uint16_t nState) const {
  // A finished action has no status text: the empty string clears the way for the next one.
  if (nState == STATE_FINISHED) return std::string();
  const char* pText = res::StateString(res::TextIdOf(static_cast<res::EState>(nState)));
  if (!pText) return std::string();
  // These two texts have a place for a file name. A download takes it from its source and an
  // upload from its destination, which is the remote item in both cases. An action that is not a
  // copy, or has no such item, fills in an empty name.
  if (nState == STATE_GET_RETR || nState == STATE_PUT_STOR) {
    std::string strName;
    if (const auto* pCopy = dynamic_cast<const CFTPActionCopy*>(this)) {
      const CFTPFile* pItem = nState == STATE_GET_RETR ? pCopy->m_pSource.get() : pCopy->m_pDestination.get();
      if (pItem) strName = pItem->GetName();
    }
    return FillText(pText, {strName});
  }
  return pText;
}

// The state is stored before the checks, so the state machine moves on even when nothing is shown.
void CFTPAction::SetState(IFTPEngineEvents& events, int nPane, uint16_t nState) {
  m_nState = nState;
  if (m_bCancelled || nPane <= 0) return;
  events.SetSlotText(nPane, GetStateText(nState), true);
}

// Builds the report in a fixed order: own sentence, then the given lines, each ended by a newline,
// then the pieces of the child. It appends to m_arrMessages, so a second call without clearing
// them makes the report longer. The child must still exist here, as its result and messages are
// copied from it.
void CFTPAction::SetResult(uint16_t nCode, const std::vector<std::string>& lines,
                           const IFTPSession* pRunner) {
  m_nResult = nCode;
  std::string strOwn;
  // Virtual call: each kind of action supplies its own sentence, with site labels when pRunner is
  // given.
  GetFailureText(strOwn, pRunner);
  m_arrMessages.push_back(std::move(strOwn));
  if (!lines.empty()) {
    m_arrMessages.emplace_back("\n");
    for (const std::string& strLine : lines) m_arrMessages.push_back(strLine + "\n");
  }
  // A child that failed more precisely (no connection, say) names the
  // failure; one that succeeded does not make this failure a success.
  if (m_nResult == RESULT_FAILED && m_pChild && m_pChild->m_nResult != RESULT_OK)
    m_nResult = m_pChild->m_nResult;
  if (m_pChild && !m_pChild->m_arrMessages.empty()) {
    m_arrMessages.emplace_back("\n\n");
    // The child has already gathered the pieces of its own child in the same way, so a chain of
    // nested actions ends up in one report, outermost failure first.
    m_arrMessages.insert(m_arrMessages.end(), m_pChild->m_arrMessages.begin(),
                         m_pChild->m_arrMessages.end());
  }
}

std::string CFTPAction::GetReport() const {
  std::string strReport;
  for (const std::string& strPiece : m_arrMessages) strReport += strPiece;
  return strReport;
}

bool CFTPAction::Succeeded() const {
  // All three are needed: ResetConnect, for one, leaves RESULT_OK in an action that has not
  // finished, and a cancelled action counts as failed even if its last step went through.
  return !m_bCancelled && m_nState == STATE_FINISHED && m_nResult == RESULT_OK;
}

// The pointer is cleared so that the destructor, which calls this again, does not delete the child
// twice. Deleting null does nothing, so it may be called without a child.
void CFTPAction::DeleteChild() {
  delete m_pChild;
  m_pChild = nullptr;
}

// Call this before the child can run or be deleted, since its destructor takes one off the count
// again. It does not set m_pChild: counting a child and owning it are separate, and an attached
// child may sit in the queue of another session.
bool CFTPAction::AttachChild(CFTPAction* pChild) {
  pChild->m_pParentTally = m_pChildTally;
  ++m_pChildTally->nPending;
  return true;
}

// Looks at this action first, then at its direct child, for an action that had its folder listed
// by a child. After the listing is taken, GetFolderContent returns null. The cast also gives null
// when there is no child.
std::unique_ptr<CFTPFolderContent> CFTPAction::TakeFolderContent() {
  if (auto* pDir = dynamic_cast<CFTPActionDir*>(this)) return std::move(pDir->m_pDestination);
  if (auto* pChildDir = dynamic_cast<CFTPActionDir*>(m_pChild)) return std::move(pChildDir->m_pDestination);
  return nullptr;
}

// The action or its child still owns the listing, so the pointer is good only until that one is
// deleted or TakeFolderContent is called.
CFTPFolderContent* CFTPAction::GetFolderContent() const {
  if (const auto* pDir = dynamic_cast<const CFTPActionDir*>(this)) return pDir->m_pDestination.get();
  if (const auto* pChildDir = dynamic_cast<const CFTPActionDir*>(m_pChild))
    return pChildDir->m_pDestination.get();
  return nullptr;
}

bool CFTPAction::WantsFailureReport() const { return m_bReportFailure; }

// --- CFTPActionConnect ---

CFTPActionConnect::CFTPActionConnect(uint32_t nID, CFTPCallerDataPtr pCallerData,
                                     const std::string& strHostAddress,
                                     const std::string& strUserID,
                                     const std::string& strPassword,
                                     const std::string& strLoginFolder, uint32_t nPort)
    : CFTPAction(nID, std::move(pCallerData), ACTION_CONNECT, STATE_TRY_CONNECT),
      m_strHostAddress(strHostAddress),
      m_strUserID(strUserID),
      m_strPassword(strPassword),
      m_strLoginFolder(strLoginFolder),
      m_nPort(nPort) {}

bool CFTPActionConnect::GetFailureText(std::string& strText, const IFTPSession* /*pRunner*/) const {
  strText = "Failed to connect!";
  return true;
}

// Returns false and changes nothing when the login may not start again: after a cancel, for a
// reconnect, or once the login has passed the user name step.
bool CFTPActionConnect::ResetConnect() {
  if (m_bCancelled || m_bReconnect) return false;
  if (m_nState != STATE_TRY_CONNECT && m_nState != STATE_WELCOME && m_nState != STATE_USER)
    return false;
  m_nState = STATE_TRY_CONNECT;
  m_nResult = RESULT_OK;
  // SetResult appends, so without this the report of a later failure would still carry the refusal
  // of the earlier try.
  m_arrMessages.clear();
  m_bAbortSent = false;
  return true;
}

// --- CFTPActionDir ---

CFTPActionDir::CFTPActionDir(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                             bool bOwnedByParent, bool bReportFailure)
    : CFTPAction(nID, std::move(pCallerData), ACTION_DIR, STATE_DIR), m_pSource(CopyItem(pFolder)) {
  // Both flags belong to the base class, so they are set in the body; a constructor's initializer
  // list cannot name them.
  m_bOwnedByParent = bOwnedByParent;
  m_bReportFailure = bReportFailure;
}

// Closes the listing's file when the action ends before its transfer has released it, as on a
// cancel.
CFTPActionDir::~CFTPActionDir() {
  if (m_pFile) m_pFile->Close();
}

bool CFTPActionDir::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner), "Failed to explore folder\n%s\n",
                     "Failed to explore folder!\n");
}

// The caller's wish comes first: a listing made with bReportFailure false stays quiet for every
// kind of item.
bool CFTPActionDir::WantsFailureReport() const {
  if (!m_bReportFailure) return false;
  // A symbolic link entry that is not a folder after all fails quietly.
  if (m_pSource && !m_pSource->m_strLinkTarget.empty()) return false;
  return true;
}

// --- folder kinds ---

CFTPActionFolder::CFTPActionFolder(uint32_t nID, CFTPCallerDataPtr pCallerData, uint16_t nKind,
                                   uint16_t nState, const CFTPFile* pFolder, bool bOwnedByParent,
                                   bool bReportFailure)
    : CFTPAction(nID, std::move(pCallerData), nKind, nState), m_pSource(CopyItem(pFolder)) {
  m_bOwnedByParent = bOwnedByParent;
  m_bReportFailure = bReportFailure;
}

CFTPActionCd::CFTPActionCd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                           bool bOwnedByParent, bool bReportFailure)
    : CFTPActionFolder(nID, std::move(pCallerData), ACTION_CD, STATE_CD, pFolder, bOwnedByParent, bReportFailure) {}

// The four folder kinds differ here only in their sentences; the item and its label come from the
// shared m_pSource.
bool CFTPActionCd::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner), "Failed to change working folder to\n%s\n",
                     "Failed to change working folder!\n");
}

CFTPActionMd::CFTPActionMd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                           bool bOwnedByParent, bool bReportFailure)
    : CFTPActionFolder(nID, std::move(pCallerData), ACTION_MD, STATE_MD, pFolder, bOwnedByParent, bReportFailure) {}

bool CFTPActionMd::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner), "Failed to create folder\n%s\n",
                     "Failed to create folder!\n");
}

CFTPActionCdMd::CFTPActionCdMd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                               bool bOwnedByParent, bool bReportFailure)
    : CFTPActionFolder(nID, std::move(pCallerData), ACTION_CDMD, STATE_CDMD, pFolder, bOwnedByParent,
                       bReportFailure) {}

bool CFTPActionCdMd::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner),
                     "Failed to change working folder or create folder\n%s\n",
                     "Failed to create folder!\n");
}

CFTPActionMdCd::CFTPActionMdCd(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pFolder,
                               bool bOwnedByParent, bool bReportFailure)
    : CFTPActionFolder(nID, std::move(pCallerData), ACTION_MDCD, STATE_MDCD, pFolder, bOwnedByParent,
                       bReportFailure) {}

bool CFTPActionMdCd::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner),
                     "Failed to create folder or change working folder\n%s\n",
                     "Failed to create folder or change working folder!\n");
}

// --- CFTPActionDel ---

CFTPActionDel::CFTPActionDel(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pItem,
                             bool bOwnedByParent, bool bReportFailure, bool bContentDone)
    : CFTPAction(nID, std::move(pCallerData), ACTION_DEL, STATE_DEL),
      m_pSource(CopyItem(pItem)),
      m_bContentDone(bContentDone) {
  m_bOwnedByParent = bOwnedByParent;
  m_bReportFailure = bReportFailure;
}

bool CFTPActionDel::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return OneItemText(strText, ItemPath(m_pSource.get(), pRunner), "Failed to delete\n%s\n",
                     "Failed to delete!\n");
}

// --- CFTPActionRen ---

CFTPActionRen::CFTPActionRen(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pItem,
                             const CFTPFile* pNewItem)
    : CFTPAction(nID, std::move(pCallerData), ACTION_REN, STATE_REN),
      m_pSource(CopyItem(pItem)),
      m_pDestination(CopyItem(pNewItem)) {}

// Both items are labelled through the same runner, so the sentence shows the site before the old
// and the new path.
bool CFTPActionRen::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  return TwoItemText(strText, ItemPath(m_pSource.get(), pRunner), ItemPath(m_pDestination.get(), pRunner),
                     "Failed to rename\nfrom %s\nto %s\n", "Failed to rename!\n");
}

// --- CFTPActionCopy ---

CFTPActionCopy::CFTPActionCopy(uint32_t nID, CFTPCallerDataPtr pCallerData, const CFTPFile* pSource,
                               const CFTPFile* pDestination, uint32_t nDirection)
    : CFTPAction(nID, std::move(pCallerData), ACTION_COPY, STATE_COPY),
      m_pSource(CopyItem(pSource)),
      m_pDestination(CopyItem(pDestination)),
      m_nDirection(nDirection) {}

namespace {

// A downloaded file to view: opened with its program when there is
// something to show (a download that failed before creating the file, or
// made it empty, opens nothing), and listed for deletion at exit either
// way. The path is handed to the system in its system form.
void OpenDownloaded(const std::string& strPath, CFTPEngineConfig* pConfig) {
  // When the path cannot be converted, it is used as given, so the file can still be listed.
  std::string strSystem;
  if (!plat::ToSystemPath(strPath, strSystem)) strSystem = strPath;
  plat::CFileStatus status;
  // A file of 0 bytes is thus listed for deletion but not opened, and a folder of that name is not
  // opened either.
  const bool bShow = plat::GetFileStatus(strSystem, status) && !status.m_bIsFolder &&
                     status.m_size > 0;
  if (bShow) plat::Ui().ShellOpen(strSystem);
  if (pConfig) pConfig->AddOpenedDownload(strSystem);
}

}  // namespace

// Order matters: the path is copied before the items are released, and the files are closed before
// the download is opened, so that its program finds the file closed. This runs however the action
// ended, so OpenDownloaded checks what is really there.
CFTPActionCopy::~CFTPActionCopy() {
  std::string strOpenPath;
  // Only a request with caller data of the "open" kind, and with a destination, leads to a view.
  const bool bOpen = CallerData<CFTPActionCallerDataOpen>() && m_pDestination;
  if (bOpen) strOpenPath = m_pDestination->GetPath();
  m_pSource.reset();
  m_pDestination.reset();
  if (m_pFile1) m_pFile1->Close();
  m_pFile1.reset();
  if (m_pFile2) m_pFile2->Close();
  m_pFile2.reset();
  if (m_pTempFile) {
    // The path is read while the file object still exists, and the file is removed after it is
    // closed, because some systems refuse to delete an open file.
    const std::string strTemp = m_pTempFile->GetFilePath();
    m_pTempFile->Close();
    m_pTempFile.reset();
    std::error_code ec;
    // The form with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the program. A file that cannot be removed is left behind.
    if (!strTemp.empty()) std::filesystem::remove(strTemp, ec);
  }
  if (bOpen) OpenDownloaded(strOpenPath, m_pConfig);
}

bool CFTPActionCopy::GetFailureText(std::string& strText, const IFTPSession* pRunner) const {
  // The move is a flag added to the direction, so it is tested as a bit and not by comparing the
  // whole value.
  const bool bMove = (m_nDirection & DIR_MOVE) != 0;
  return TwoItemText(strText, ItemPath(m_pSource.get(), pRunner), ItemPath(m_pDestination.get(), pRunner),
                     bMove ? "Failed to move\nfrom %s\nto %s\n" : "Failed to copy\nfrom %s\nto %s\n",
                     bMove ? "Failed to move!\n" : "Failed to copy!\n");
}

// --- CFTPActionQueue ---

CFTPActionQueue::~CFTPActionQueue() {
  // The actions still queued end unrun: cancelled.
  CancelAll();
  // Since they are marked cancelled, none of them counts as succeeded: each attached one clears
  // bOk in its parent's tally as it goes.
  for (CFTPAction* pAction : m_list) delete pAction;
  m_list.clear();
}

// The queue takes the action over only on true. On false, out of memory, it still belongs to the
// caller, as in CFTPManager::QueueRequest, which deletes it.
bool CFTPActionQueue::AddTail(CFTPAction* pAction) {
  try {
    m_list.push_back(pAction);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Puts an action before the running one, which is how a child gets to run before the parent that
// needs it. Ownership on false is as in AddTail.
bool CFTPActionQueue::AddHead(CFTPAction* pAction) {
  try {
    m_list.push_front(pAction);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// With A, B queued, inserting C gives A, C, B: it runs next without displacing the current head.
// An empty queue is refused, since there is no head to follow.
bool CFTPActionQueue::InsertAfterHead(CFTPAction* pAction) {
  if (m_list.empty()) return false;
  try {
    m_list.insert(m_list.begin() + 1, pAction);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

CFTPAction* CFTPActionQueue::GetHead() const { return m_list.empty() ? nullptr : m_list.front(); }

// An empty queue counts as success. With bDelete false the action lives on, for a child that its
// parent owns or an action handed to another session's queue.
bool CFTPActionQueue::RemoveHead(bool bDelete) {
  if (m_list.empty()) return true;
  CFTPAction* pAction = m_list.front();
  // Taken out before it is deleted, so the queue never holds a pointer to a freed action while the
  // destructor runs.
  m_list.pop_front();
  if (bDelete && pAction) delete pAction;
  return true;
}

// Only marks the actions; they stay queued until the session or the destructor removes them. Null
// entries are dropped first because the loop reads through each pointer.
bool CFTPActionQueue::CancelAll() {
  std::erase(m_list, nullptr);
  for (CFTPAction* pAction : m_list) pAction->m_bCancelled = true;
  return true;
}
