// The session thread: takes actions from its queue one at a time, starts
// them by kind, hands each complete reply to the running action's state
// machine, and finishes or fails actions. A stop request finishes every
// action at once; a lost control connection fails the running action and
// ends the session.
#include "session/FTPRemoteManager.h"

#include <atomic>
#include <utility>

#include "app/shared/FTPCallerData.h"
#include "actions/FTPSecretary.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Window.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"

namespace {

// The state names, for the helpers here as for the session's own members.
using enum res::EState;

constexpr const char* kConnectionClosed = "Connection closed by server";
constexpr const char* kOutOfMemory = "Not enough memory";

bool IsAbortWaitState(uint16_t nState) { return nState == STATE_DIR_ABORT || nState == STATE_GET_ABORT || nState == STATE_PUT_ABORT; }

}  // namespace

// Every field is set before the thread is created: the thread runs
// InitInstance (this class's, the most derived one) possibly before the
// constructor has returned. The object is never deleted by its thread: the
// manager owns it and deletes it once its thread has ended and nothing can
// reach it any more.
namespace {
std::atomic<uint64_t> g_nNextSessionSerial{1};
}  // namespace

CFTPRemoteManager::CFTPRemoteManager(IFTPSessionHost* pHost, CFTPSiteHandle hSite, const CFTPSessionSetup& setup)
    : m_pHost(pHost),
      m_hSite(hSite),
      m_setup(setup),
      m_nSerial(g_nNextSessionSerial.fetch_add(1)) {
  // The socket objects exist before the thread does, so that other threads
  // asking for the host label never race their creation; they are opened
  // (and so bound to this session's thread) only on the thread itself.
  m_pCtrlSocket = std::make_unique<CFTPCtrlSocket>(this);
  m_pListenSocket = std::make_unique<CFTPListenSocket>(this);
  m_pDataSocket = std::make_unique<CFTPDataSocket>(this);
  m_bAutoDelete = false;
  m_bThreadCreated = CreateThread();
}

CFTPRemoteManager::~CFTPRemoteManager() {
  if (m_pDataSocket) m_pDataSocket->Close();
  if (m_pListenSocket) m_pListenSocket->Close();
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  m_pDataSocket.reset();
  m_pListenSocket.reset();
  m_pCtrlSocket.reset();
  m_pLoginFolder.reset();
  m_pWorkFolder.reset();
  m_replyLines.clear();
  m_replyCodes.clear();
  // m_queue deletes the actions still queued.
}

std::unique_ptr<IFTPSession> CFTPRemoteManager::Create(IFTPSessionHost& host, CFTPSiteHandle hSite,
                                                       const CFTPSessionSetup& setup) {
  auto pSession = std::make_unique<CFTPRemoteManager>(&host, hSite, setup);
  if (!pSession->m_bThreadCreated) return nullptr;
  return pSession;
}

bool CFTPRemoteManager::InitInstance() {
  // The socket layer needs no per-thread tables: sockets register with the
  // thread that opens them, and they are only ever opened on this thread.
  return true;
}

int CFTPRemoteManager::ExitInstance() { return plat::CWinThread::ExitInstance(); }

bool CFTPRemoteManager::PreTranslateMessage(const plat::ThreadMsg& msg) {
  switch (msg.message) {
    case WM_SESSION_QUIT:
      ExitThread(0);
      return true;
    case WM_SESSION_RUN:
      OnRunNext();
      return true;
    case WM_SESSION_REPLY:
      OnReplyReady();
      return true;
    case WM_SESSION_TICK:
      OnTick();
      return true;
    default:
      return false;
  }
}

// --- offered to other parts ---

void CFTPRemoteManager::EndSession() {
  m_bStopRequested = true;
  SetThreadPriority(plat::ThreadPriority::Normal);
  PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::PostRun(bool bRaise) {
  if (bRaise) SetThreadPriority(plat::ThreadPriority::AboveNormal);
  PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::ReleaseAction() {
  m_pCurAction = nullptr;
  if (m_pListenSocket) m_pListenSocket->Close();
  if (m_pDataSocket) m_pDataSocket->Close();
}

bool CFTPRemoteManager::IsStopping() const {
  if (m_bStopRequested) return true;
  const CFTPAction* pAction = m_pCurAction;
  return pAction && pAction->m_bCancelled;
}

std::string CFTPRemoteManager::GetHostLabel() const {
  return m_pCtrlSocket ? m_pCtrlSocket->m_strHost.Get() : std::string();
}

std::string CFTPRemoteManager::GetSiteLabel() const {
  return m_pCtrlSocket ? m_pCtrlSocket->m_strHost.GetLast() : std::string();
}

std::string CFTPRemoteManager::GetLabelFor(const std::string& strHostAddress, uint32_t nPort) const {
  CFTPHostAddress address;
  std::string strIgnored;
  return ParseHostAddress(strHostAddress, nPort, address, strIgnored) ? address.m_strHost : strHostAddress;
}

std::string CFTPRemoteManager::GetSiteLabelOf(const CFTPFile& item) const {
  if (!item.m_hSite) return std::string();
  if (item.m_hSite == m_hSite) return GetSiteLabel();
  // The other site of a copy between two sites.
  return m_pHost ? m_pHost->GetSiteLabel(item.m_hSite) : std::string();
}

void CFTPRemoteManager::ReportPercent(int nPercent) {
  if (IsStopping()) return;
  Events().SetSlotPercent(static_cast<int>(m_nPane), nPercent, true);
}

void CFTPRemoteManager::ReportBytes(uint64_t nBytes) {
  if (nBytes != 0) NoteActivity();
  if (IsStopping()) return;
  Events().SetSlotBytes(static_cast<int>(m_nPane), nBytes, true);
}

void Enter(CFTPRemoteManager& session, CFTPAction* pAction, uint16_t nState) {
  pAction->SetState(session.Events(), static_cast<int>(session.GetPane()), nState);
}

// --- running actions ---

void CFTPRemoteManager::OnRunNext() {
  if (m_bRetryPending && std::chrono::steady_clock::now() >= m_retryAt) m_bRetryPending = false;
  if (m_pCurAction) {
    if (m_bStopRequested) {
      if (m_pCtrlSocket) m_pCtrlSocket->Close();
      FinishAction();
    }
    return;
  }
  if (m_pHost->IsEmpty(*this)) {
    if (m_bStopRequested) {
      ExitThread(0);
    } else {
      SetThreadPriority(plat::ThreadPriority::Idle);
      ArmTick();  // the keep-alive of an idle session
    }
    return;
  }
  if (m_bStopRequested) {
    // Finished in turn without being started, each closing its parent's
    // accounting as one that did not succeed.
    plat::CSingleLock lock(m_pHost->GetQueueLock());
    m_queue.CancelAll();
  }

  m_pCurAction = m_pHost->GetHead(*this);
  if (!m_pCurAction) {
    PostThreadMessage(WM_SESSION_RUN);
    return;
  }
  if (TakeReconnectResult()) return;
  if (IsStopping()) {
    FinishAction();
    return;
  }
  NoticeCloseBeforeStart();
  if (StartReconnectIfPending()) return;
  if (m_pCurAction->m_nKind == ACTION_CONNECT && m_pCurAction->m_nState == STATE_TRY_CONNECT) {
    const auto now = std::chrono::steady_clock::now();
    if (now < m_retryAt) {
      // A refused login waits out its pause before the next attempt.
      m_pCurAction = nullptr;
      if (!m_bRetryPending) {
        m_bRetryPending = true;
        PostThreadMessageDelayed(WM_SESSION_RUN, 0, 0,
                                 std::chrono::ceil<std::chrono::milliseconds>(m_retryAt - now));
      }
      return;
    }
  }
  m_bWaitsForEntries = false;
  m_pCurAction->m_bStarted = true;
  StartRunning();
  if (!std::exchange(m_bWaitsForEntries, false)) PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::StartRunning() {
  CFTPAction* pAction = m_pCurAction;
  switch (pAction->m_nKind) {
    case ACTION_CONNECT:
      StartConnect(static_cast<CFTPActionConnect*>(pAction));
      break;
    case ACTION_DIR:
      StartDir(static_cast<CFTPActionDir*>(pAction));
      break;
    case ACTION_CD:
      StartCd(static_cast<CFTPActionFolder*>(pAction));
      break;
    case ACTION_MD:
      StartMd(static_cast<CFTPActionFolder*>(pAction));
      break;
    case ACTION_DEL:
      StartDel(static_cast<CFTPActionDel*>(pAction));
      break;
    case ACTION_REN:
      StartRen(static_cast<CFTPActionRen*>(pAction));
      break;
    case ACTION_COPY: {
      auto* pCopy = static_cast<CFTPActionCopy*>(pAction);
      if (FailIfOtherSideLost(pCopy)) break;
      switch (pCopy->m_nDirection & ~DIR_MOVE) {
        case DIR_LOCAL_TO_REMOTE:
        case DIR_REMOTE_TO_LOCAL:
        case DIR_SAME_SITE:
        case DIR_BETWEEN_SITES:
          StartCopy(pCopy);
          break;
        default:
          FailAction(RESULT_FAILED);
          break;
      }
      break;
    }
    case ACTION_CDMD:
      StartCdMd(static_cast<CFTPActionFolder*>(pAction));
      break;
    case ACTION_MDCD:
      StartMdCd(static_cast<CFTPActionFolder*>(pAction));
      break;
    default:
      FailAction(RESULT_FAILED);
      break;
  }
}

void CFTPRemoteManager::QueueReply(std::vector<std::string> lines, uint16_t nCode) {
  NoteAnnouncedSize(lines, nCode);
  m_replyLines.push_back(std::move(lines));
  m_replyCodes.push_back(nCode);
}

// A download's data may start to flow before its 125 or 150 reply is
// handled: the data connection is read until it ends, and replies wait
// their turn meanwhile. The size announced there counts as soon as the
// reply arrives, so the percentage shows from the start of the file.
void CFTPRemoteManager::NoteAnnouncedSize(const std::vector<std::string>& lines, uint16_t nCode) {
  if (nCode != 125 && nCode != 150) return;
  if (!m_pCurAction || m_pCurAction->m_nKind != ACTION_COPY || !m_pDataSocket) return;
  const auto* pCopy = static_cast<const CFTPActionCopy*>(m_pCurAction);
  if (!pCopy->m_pSource || !pCopy->m_pSource->m_bIsFile) return;
  CFTPDataSocket& data = *m_pDataSocket;
  if (!data.IsPrepared() || data.m_bSending || data.m_nTotal != 0) return;
  const uint64_t nSize = ParseExpectedSize(lines);
  if (nSize != CFTPDataSocket::kNoTransfer) data.m_nTotal = nSize;
}

void CFTPRemoteManager::OnReplyReady() {
  if (m_replyLines.empty()) {
    // Every reply that arrived before the connection went away has been
    // handled; now the loss itself.
    if (m_bConnectionLost) OnControlConnectionLost();
    return;
  }
  // Taken off the queue before it is dispatched: a command sent by the
  // state machine then finds only replies that arrived before it.
  std::vector<std::string> lines = std::move(m_replyLines.front());
  const uint16_t nCode = m_replyCodes.front();
  m_replyLines.pop_front();
  m_replyCodes.pop_front();
  NoteActivity();
  if (TakeKeepAliveReply(nCode)) {
    if (CFTPSecretary* pSecretary = GetSecretary())
      pSecretary->LogResponse(this, lines);
  } else {
    if (nCode >= 200) NoteFinalReply();
    DispatchReply(lines, nCode);
    // A machine that answered this reply by going on to wait for the end
    // of its abort sent nothing new, yet waits for the server.
    if (const CFTPAction* pAction = m_pCurAction;
        pAction && pAction->m_bAbortSent && IsAbortWaitState(pAction->m_nState))
      NoteReplyStillAwaited();
  }
  if (!m_replyLines.empty() || m_bConnectionLost) PostThreadMessage(WM_SESSION_REPLY);
}

void CFTPRemoteManager::DiscardStaleReplies() {
  CFTPSecretary* pSecretary = GetSecretary();
  while (!m_replyLines.empty()) {
    if (pSecretary) pSecretary->LogResponse(this, m_replyLines.front());
    TakeKeepAliveReply(m_replyCodes.front());
    m_replyLines.pop_front();
    m_replyCodes.pop_front();
  }
}

void CFTPRemoteManager::DispatchReply(const std::vector<std::string>& lines, uint16_t nCode) {
  if (CFTPSecretary* pSecretary = GetSecretary())
    pSecretary->LogResponse(this, lines);
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  if (pAction->m_bAbortSent && IsAbortWaitState(pAction->m_nState)) {
    FinishAction();
    return;
  }
  if (!pAction->m_bAbortSent && IsStopping() && nCode != 150 && nCode != 125) {
    ApplyCancelledReply(nCode);
    FinishAction();
    return;
  }
  switch (pAction->m_nKind) {
    case ACTION_CONNECT:
      ReplyConnect(static_cast<CFTPActionConnect*>(pAction), lines, nCode);
      break;
    case ACTION_DIR:
      ReplyDir(static_cast<CFTPActionDir*>(pAction), lines, nCode);
      break;
    case ACTION_CD:
      ReplyCd(static_cast<CFTPActionFolder*>(pAction), lines, nCode);
      break;
    case ACTION_MD:
      // State 47 with 257: the folder was created; anything else fails.
      ReplyMd(static_cast<CFTPActionFolder*>(pAction), lines, nCode);
      break;
    case ACTION_DEL:
      ReplyDel(static_cast<CFTPActionDel*>(pAction), lines, nCode);
      break;
    case ACTION_REN:
      ReplyRen(static_cast<CFTPActionRen*>(pAction), lines, nCode);
      break;
    case ACTION_COPY: {
      auto* pCopy = static_cast<CFTPActionCopy*>(pAction);
      // A folder copy works through child actions: its own replies are dropped.
      if (pCopy->m_pSource && pCopy->m_pSource->m_bIsFile) ReplyCopy(pCopy, lines, nCode);
      break;
    }
    case ACTION_CDMD:
    case ACTION_MDCD:
      break;  // they work through child actions
    default:
      FailAction(RESULT_FAILED, nCode, lines);
      break;
  }
}

void CFTPRemoteManager::ApplyCancelledReply(uint16_t nCode) {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  IFTPEngineEvents& events = Events();
  switch (pAction->m_nState) {
    case STATE_CD_SENT:  // CWD sent
      if (nCode == 250) {
        if (auto* pFolder = dynamic_cast<CFTPActionFolder*>(pAction); pFolder && pFolder->m_pSource)
          m_pWorkFolder = std::make_unique<CFTPFile>(*pFolder->m_pSource);
      }
      break;
    case STATE_DEL_CDUP:  // CDUP sent
      if (nCode == 250 && m_pWorkFolder) m_pWorkFolder->GoToParent();
      break;
    case STATE_DEL_SENT:  // DELE or RMD sent
      if (nCode == 250) {
        if (auto* pDel = dynamic_cast<CFTPActionDel*>(pAction); pDel && pDel->m_pSource) {
          if (pDel->m_pSource->m_bIsFile) {
            events.RemoteFileRemoved(*pDel->m_pSource);
          } else {
            events.RemoteFolderRemoved(*pDel->m_pSource);
          }
        }
      }
      break;
    case STATE_RNTO:  // RNTO sent
      if (nCode == 250) {
        if (auto* pRen = dynamic_cast<CFTPActionRen*>(pAction)) ForgetRenamedWorkFolder(*pRen);
        if (const auto* pData = pAction->CallerData<CFTPActionCallerDataRen>())
          events.RemoteRenamed(*pData);
      }
      break;
    case STATE_MD_SENT:  // MKD sent
      if (nCode == 257) {
        if (auto* pFolder = dynamic_cast<CFTPActionFolder*>(pAction); pFolder && pFolder->m_pSource)
          events.RemoteFolderAdded(*pFolder->m_pSource);
      }
      break;
    default:  // no command of this state completes with a side effect
      break;
  }
}

void CFTPRemoteManager::FinishAction() {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  const bool bQuiet = IsStopping() || pAction->m_bCancelled;
  pAction->SetState(Events(), bQuiet ? 0 : static_cast<int>(m_nPane), STATE_FINISHED);
  bool bDone = false;
  if (!m_bStopRequested) bDone = m_pHost->ActionFinished(*this);
  if (!bDone) {
    ReleaseAction();
    plat::CSingleLock lock(m_pHost->GetQueueLock());
    CFTPAction* pHead = m_queue.GetHead();
    m_queue.RemoveHead(pHead && !pHead->m_bOwnedByParent);
  }
  PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::FailAction(uint16_t nResult, uint16_t nReplyCode,
                                   const std::vector<std::string>& lines) {
  (void)nReplyCode;
  if (auto* pConnect = dynamic_cast<CFTPActionConnect*>(m_pCurAction);
      pConnect && pConnect->ResetConnect()) {
    // The server refused the greeting or the user name: start again from
    // the beginning after a pause, on a fresh connection.
    if (m_pCtrlSocket) m_pCtrlSocket->Close();
    m_retryAt = std::chrono::steady_clock::now() + kConnectRetryPause;
    m_pCurAction = nullptr;
    if (!m_bRetryPending) {
      m_bRetryPending = true;
      PostThreadMessageDelayed(WM_SESSION_RUN, 0, 0, kConnectRetryPause);
    }
    return;
  }
  ReportFailure(nResult, lines, EReport::IfWanted);
}

void CFTPRemoteManager::ReportFailure(uint16_t nResult, const std::vector<std::string>& lines,
                                      EReport eReport) {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  if (pAction->m_nKind == ACTION_COPY) SettleIncompleteDownload(static_cast<CFTPActionCopy*>(pAction));
  pAction->SetResult(nResult, lines, this);
  // A stopped session finishes without a message, also when the stop broke
  // off a blocking step (a connect that gave up on the stop).
  const bool bShow = (eReport == EReport::Always ||
                      (eReport == EReport::IfWanted && pAction->WantsFailureReport())) &&
                     !IsStopping();
  if (bShow) plat::MessageBox(pAction->GetReport(), plat::MB_OK | plat::MB_ICONERROR);
  FinishAction();
}

void CFTPRemoteManager::ReportConnectionLost(bool bShowAlways) {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  const bool bWanted = (bShowAlways || pAction->WantsFailureReport()) && !IsStopping();
  const bool bShow = bWanted && m_pHost->ClaimLossReport(pAction->m_nID);
  const std::string strWhy = m_strLossReason.empty() ? std::string(kConnectionClosed) : m_strLossReason;
  ReportFailure(RESULT_FAILED, {strWhy}, bShow ? EReport::Always : EReport::Never);
}

namespace {

// The states of a copy between two sites that run on the destination's
// session: the destination folder of a folder copy, and the upload of a
// file from the temporary file. All others run on the source's.
bool IsDestinationTurn(uint16_t nState) {
  return nState == STATE_COPY_AT_DEST || nState == STATE_COPY_MAKE_DEST ||
         (nState >= STATE_PUT_WAIT && nState <= STATE_PUT_ABORT) || nState == STATE_PUT_SIZE;
}

}  // namespace

bool CFTPRemoteManager::FailIfOtherSideLost(CFTPActionCopy* pAction) {
  if ((pAction->m_nDirection & ~DIR_MOVE) != DIR_BETWEEN_SITES) return false;
  if (!pAction->m_pSource || !pAction->m_pDestination) return false;
  const CFTPSiteHandle hSource = pAction->m_pSource->m_hSite;
  const CFTPSiteHandle hDestination = pAction->m_pDestination->m_hSite;
  const CFTPSiteHandle hTurn = IsDestinationTurn(pAction->m_nState) ? hDestination : hSource;
  // A copy that is about to start would only receive a file, or look at a
  // folder, that nothing can take any more.
  const bool bLost = hTurn != m_hSite ||
                     (pAction->m_nState == STATE_COPY && !m_pHost->HasSession(hDestination));
  if (!bLost) return false;
  ReportConnectionLost(false);
  return true;
}

void CFTPRemoteManager::OnControlConnectionLost() {
  m_bConnectionLost = false;
  if (m_bStopRequested) return;
  if (!m_strLossReason.empty()) LogText(m_strLossReason);
  if (!m_pCurAction) {
    // A connect that waits for its next attempt opens a fresh connection.
    CFTPAction* pHead = m_pHost->GetHead(*this);
    if (pHead && pHead->m_nKind == ACTION_CONNECT) {
      if (m_pCtrlSocket) m_pCtrlSocket->Close();
      return;
    }
    // Idle: the next action may connect again; otherwise the session ends.
    if (!pHead) {
      if (KeepForReconnect()) return;
      if (m_strLossReason.empty()) LogText("The server closed the connection.");
    }
    // An action that waits for its turn here (one handed over from the
    // other session of a copy between two sites, say) fails with the loss.
    m_pCurAction = pHead;
  }
  if (m_pCurAction) {
    // A child's parent will never run again, so the child's report is the
    // one the user gets; a reconnect's parent does run again, and reports.
    const bool bConnect = m_pCurAction->m_nKind == ACTION_CONNECT;
    const bool bReconnect = bConnect && static_cast<CFTPActionConnect*>(m_pCurAction)->m_bReconnect;
    if (!bReconnect) m_bEnding = true;
    ReportConnectionLost(m_pCurAction->m_bOwnedByParent && !bReconnect);
    if (bConnect) {
      // A connect that failed ends its session as every failed connect
      // does (the manager's end-session message), told to the folder pane
      // by OnConnectDone.
      if (m_pCtrlSocket) m_pCtrlSocket->Close();
      return;
    }
  }
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  m_pHost->SessionLost(*this);
}

void CFTPRemoteManager::OnAllocationFailure() {
  // What a listing held is let go first: the report needs a little memory,
  // and the data connection, when it closes, flushes into the listing.
  if (auto* pDir = dynamic_cast<CFTPActionDir*>(m_pCurAction)) {
    if (pDir->m_pFile) pDir->m_pFile->Close();
    pDir->m_pDestination.reset();
  }
  if (m_pCurAction && !m_bStopRequested) {
    m_pCurAction->m_nResult = RESULT_FAILED;  // nothing of it is parsed or shown as done
    ReportFailure(RESULT_FAILED, {kOutOfMemory},
                  m_pCurAction->m_bOwnedByParent ? EReport::Always : EReport::IfWanted);
  }
  // The step broke off somewhere in its exchange with the server, whose
  // replies can no longer be matched to commands: the session ends, as
  // after a lost connection (a stop in progress ends it anyway).
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  if (m_pDataSocket) m_pDataSocket->Close();
  if (m_pListenSocket) m_pListenSocket->Close();
  if (!m_bStopRequested) {
    m_bConnectionLost = false;
    m_replyLines.clear();
    m_replyCodes.clear();
    m_pHost->SessionLost(*this);
  } else {
    PostThreadMessage(WM_SESSION_RUN);
  }
}

void CFTPRemoteManager::StartChild(CFTPAction* pParent, CFTPAction* pChild, uint16_t nNextState) {
  if (pParent->m_pChild != pChild) pParent->DeleteChild();
  pParent->m_pChild = pChild;
  pParent->SetState(Events(), IsStopping() ? 0 : static_cast<int>(m_nPane), nNextState);
  if (!QueueAtHead(pChild)) {
    pParent->DeleteChild();
    FailAction(RESULT_FAILED);
    return;
  }
  m_pCurAction = nullptr;
}

void CFTPRemoteManager::SetFoldersForTest(const std::string& strLoginPath,
                                          const std::optional<std::string>& workPath) {
  m_pLoginFolder = std::make_unique<CFTPFile>(strLoginPath, m_hSite, false);
  m_pWorkFolder = workPath ? std::make_unique<CFTPFile>(*workPath, m_hSite, false) : nullptr;
}

void CFTPRemoteManager::SetServerForTest(const std::string& strHost, uint32_t nPort) {
  m_address.m_strHost = strHost;
  m_address.m_nPort = nPort;
}

bool CFTPRemoteManager::QueueAtHead(CFTPAction* pAction) { return m_pHost->AddHead(*this, pAction); }

void CFTPRemoteManager::HandOver(CFTPSiteHandle hTo, bool bCloseData) {
  if (bCloseData) {
    m_pListenSocket->Close();
    m_pDataSocket->Close();
  }
  m_pHost->MoveHead(*this, hTo);
  m_pCurAction = nullptr;
  PostThreadMessage(WM_SESSION_RUN);
}

void CFTPRemoteManager::ForgetConnectionLoss() {
  m_bConnectionLost = false;
  m_strLossReason.clear();
}

void CFTPRemoteManager::BreakOffReplies(const std::string& strWhy) {
  m_replyLines.clear();
  m_replyCodes.clear();
  m_strLossReason = strWhy;
}

void CFTPRemoteManager::AbortTransfer() {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction || pAction->m_bAbortSent) return;
  pAction->m_bAbortSent = true;
  SendCommand(CMD_ABOR, std::string());
}
