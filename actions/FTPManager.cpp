// The manager: requests (window thread), the queue operations of the
// sessions (session threads), closing a request when its last action has
// left every queue, stop and shutdown. m_lock guards every queue, the
// session list and the request tables; when the secretary's lock is also
// taken, it is taken after this one.
#include "actions/FTPManager.h"

#include <functional>
#include <mutex>

#include "actions/FTPAction.h"
#include "app/shared/FTPCallerData.h"
#include "actions/FTPSecretary.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Window.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"
#include "session/FTPHostAddress.h"
#include "session/FTPRemoteManager.h"

namespace {
// How long the manager's destructor waits for a session it was not asked
// to shut down first.
constexpr std::chrono::seconds kSessionEndLimit{10};
}  // namespace

CFTPManager::CFTPManager(IFTPEngineEvents& events, CFTPEngineConfig& config)
    : m_events(events), m_config(config) {
  // The window thread deletes the manager (Shutdown), never its own thread.
  m_bAutoDelete = false;
}

CFTPManager::~CFTPManager() {
  std::vector<std::unique_ptr<CFTPRemoteManager>> owned;
  {
    plat::CSingleLock lock(m_lock);
    for (CFTPRemoteManager* pSession : m_sessions) pSession->EndSession();
    m_sessions.clear();
    m_mapCallerData.clear();
    m_mapKind.clear();
    owned.swap(m_owned);
  }
  // Shutdown has waited for every session; without it, a session whose
  // thread does not end in time is left alone rather than deleted under
  // its own thread.
  for (std::unique_ptr<CFTPRemoteManager>& pSession : owned) {
    if (!pSession->WaitForEnd(kSessionEndLimit)) (void)pSession.release();
  }
}

bool CFTPManager::InitInstance() { return plat::CWinThread::InitInstance(); }

bool CFTPManager::PreTranslateMessage(const plat::ThreadMsg& msg) {
  switch (msg.message) {
    case WM_MANAGER_QUIT:
      ExitThread(0);
      return true;
    case WM_MANAGER_END_SESSION:
      EndSessionMessage(reinterpret_cast<CFTPRemoteManager*>(msg.lParam), msg.wParam);
      return true;
    case WM_MANAGER_STOP:
      StopAll(msg.wParam != 0);
      SetThreadPriority(plat::ThreadPriority::BelowNormal);
      return true;
    default:
      return false;
  }
}

// The message names the session by address and serial: the address alone
// may by now belong to a newer session (the one named may have been
// disconnected and deleted before this message was handled).
void CFTPManager::EndSessionMessage(CFTPRemoteManager* pSession, uint64_t nSerial) {
  plat::CSingleLock lock(m_lock);
  if (!InList(pSession) || pSession->m_nSerial != nSerial) return;
  std::erase(m_sessions, pSession);
  pSession->EndSession();
}

bool CFTPManager::InList(CFTPRemoteManager* pSession) const {
  if (!pSession) return false;
  for (CFTPRemoteManager* p : m_sessions)
    if (p == pSession) return true;
  return false;
}

bool CFTPManager::HasSession(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  return InList(pSession) && !pSession->m_bEnding;
}

size_t CFTPManager::GetSessionCount() {
  plat::CSingleLock lock(m_lock);
  return m_sessions.size();
}

uint32_t CFTPManager::NextID() {
  plat::CSingleLock lock(m_lock);
  return ++m_nLastID;
}

void CFTPManager::GiveBackID() {
  plat::CSingleLock lock(m_lock);
  --m_nLastID;
}

// --- the common frame of a request ---

uint32_t CFTPManager::QueueRequest(CFTPAction* pAction, uint16_t nKind, CFTPRemoteManager* pSession,
                                   CFTPRemoteManager* pSecond, const std::string& strLabel1,
                                   const std::string& strLabel2) {
  const uint32_t nID = pAction->m_nID;
  {
    plat::CSingleLock lock(m_lock);
    m_mapCallerData[nID] = pAction->m_pCallerData;
    m_mapKind[nID] = nKind;
  }
  m_events.BeginSlots(strLabel1, strLabel2);
  bool bQueued = false;
  bool bSecure1 = false, bSecure2 = false;
  {
    // A session that is no longer in the list may already be deleted (its
    // thread ends soon after it left the list, while a pane may still hold
    // items of it): such a session is never touched, and the request is
    // refused. The same holds for the destination session of a copy
    // between two sites.
    plat::CSingleLock lock(m_lock);
    if (InList(pSession) && (!pSecond || InList(pSecond))) {
      pSession->m_nPane = 1;
      if (pSecond) pSecond->m_nPane = 2;
      bSecure1 = pSession->IsEncrypted();
      bSecure2 = pSecond && pSecond->IsEncrypted();
      bQueued = pSession->m_queue.AddTail(pAction);
    }
    if (bQueued) {
      // Woken under the lock: the session cannot end in between.
      Wake(pSession);
    } else {
      m_mapCallerData.erase(nID);
      m_mapKind.erase(nID);
    }
  }
  // Before any notification of the session reaches the window thread,
  // which runs this.
  if (bQueued) m_events.SetSlotSessions(pSession, bSecure1, pSecond, bSecure2);
  if (bQueued) {
    if (m_fnAfterQueued) m_fnAfterQueued(nID);
    return nID;
  }
  m_events.ResetSlots();
  delete pAction;
  GiveBackID();
  return 0;
}

namespace {

// The host label of a session that is still in the manager's list; empty
// for any other (see QueueRequest: an ended session is never touched).
std::string LabelOf(CFTPManager& manager, CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(manager.m_lock);
  // A session that waits to connect again has its last host still.
  return manager.HasSession(pSession) ? pSession->GetSiteLabel() : std::string();
}

}  // namespace

uint32_t CFTPManager::Connect(const std::string& strHostAddress, const std::string& strUserID,
                              const std::string& strPassword, const std::string& strLoginFolder,
                              uint32_t nPort, intptr_t pCallerData, CFTPRemoteManager** ppSession,
                              bool bUseFirewall, uint16_t nFirewallType,
                              const std::string& strProxyAddress, uint32_t nProxyPort,
                              const std::string& strProxyUserID,
                              const std::string& strProxyPassword) {
  if (ppSession) *ppSession = nullptr;
  if (strHostAddress.empty()) return 0;
  if (strUserID.empty() != strPassword.empty()) return 0;

  auto pSession = std::make_unique<CFTPRemoteManager>(this);
  if (!pSession->m_bThreadCreated) return 0;  // never ran: deleted here
  pSession->m_bUseFirewall = bUseFirewall;
  pSession->m_nFirewallType = nFirewallType;
  pSession->m_strProxyAddress = strProxyAddress;
  pSession->m_nProxyPort = nProxyPort;
  pSession->m_strProxyUserID = strProxyUserID;
  pSession->m_strProxyPassword = strProxyPassword;
  CFTPRemoteManager* pRaw = pSession.get();
  {
    plat::CSingleLock lock(m_lock);
    ReapEndedSessions();
    m_sessions.push_back(pRaw);
    m_owned.push_back(std::move(pSession));
  }

  auto* pAction = new CFTPActionConnect(NextID(), pCallerData, strHostAddress, strUserID,
                                        strPassword, strLoginFolder, nPort);
  pAction->m_pSession = pRaw;
  // The status bar names the site by its host, as later requests do (the
  // field may carry a scheme: ftpes://host).
  CFTPHostAddress address;
  std::string strIgnored;
  const std::string strLabel =
      ParseHostAddress(strHostAddress, nPort, address, strIgnored) ? address.m_strHost : strHostAddress;
  const uint32_t nID = QueueRequest(pAction, ACTION_CONNECT, pRaw, nullptr, strLabel, "");
  if (nID == 0) {
    plat::CSingleLock lock(m_lock);
    std::erase(m_sessions, pRaw);
    pRaw->EndSession();
    return 0;
  }
  if (ppSession) *ppSession = pRaw;
  return nID;
}

uint32_t CFTPManager::Explore(const CFTPFile* pFolder, intptr_t pCallerData) {
  if (!pFolder) return 0;
  auto* pAction = new CFTPActionDir(NextID(), pCallerData, pFolder, false, true);
  return QueueRequest(pAction, ACTION_DIR, pFolder->m_pSession, nullptr, LabelOf(*this, pFolder->m_pSession), "");
}

uint32_t CFTPManager::CreateFolder(const CFTPFile* pFolder, intptr_t pCallerData) {
  if (!pFolder) return 0;
  auto* pAction = new CFTPActionMd(NextID(), pCallerData, pFolder, false, true);
  return QueueRequest(pAction, ACTION_MD, pFolder->m_pSession, nullptr, LabelOf(*this, pFolder->m_pSession), "");
}

uint32_t CFTPManager::EnsureFolder(const CFTPFile* pFolder, intptr_t pCallerData, bool bCreateFirst) {
  if (!pFolder) return 0;
  const uint32_t nID = NextID();
  CFTPAction* pAction = nullptr;
  if (bCreateFirst) {
    pAction = new CFTPActionMdCd(nID, pCallerData, pFolder, false, true);
  } else {
    pAction = new CFTPActionCdMd(nID, pCallerData, pFolder, false, true);
  }
  // Kept as a folder creation, so that the end of the request refreshes the
  // content pane.
  return QueueRequest(pAction, ACTION_MD, pFolder->m_pSession, nullptr, LabelOf(*this, pFolder->m_pSession), "");
}

uint32_t CFTPManager::Delete(const std::vector<const CFTPFile*>& items, intptr_t pCallerData) {
  if (items.empty() || !items.front() || !items.front()->m_pSession) return 0;
  CFTPRemoteManager* pSession = items.front()->m_pSession;
  return QueueBatch(ACTION_DEL, pCallerData, pSession, nullptr, items,
                    [&](uint32_t nID, const CFTPFile& item) -> CFTPAction* {
                      return new CFTPActionDel(nID, pCallerData, &item, false, true, false);
                    });
}

uint32_t CFTPManager::QueueBatch(uint16_t nKind, intptr_t pCallerData, CFTPRemoteManager* pWorking,
                                 CFTPRemoteManager* pSecond, const std::vector<const CFTPFile*>& items,
                                 const std::function<CFTPAction*(uint32_t, const CFTPFile&)>& makeAction) {
  const uint32_t nID = NextID();
  {
    plat::CSingleLock lock(m_lock);
    m_mapCallerData[nID] = pCallerData;
    m_mapKind[nID] = nKind;
  }
  m_events.BeginSlots(LabelOf(*this, pWorking), pSecond ? LabelOf(*this, pSecond) : std::string());
  size_t nQueued = 0;
  bool bSecure1 = false, bSecure2 = false;
  {
    // All items are queued in one hold of the lock, so that the session
    // cannot finish the first before the last is in and close the request
    // early. Ended sessions are never touched (see QueueRequest).
    plat::CSingleLock lock(m_lock);
    const bool bListed = InList(pWorking) && (!pSecond || InList(pSecond));
    if (bListed) {
      pWorking->m_nPane = 1;
      if (pSecond) pSecond->m_nPane = 2;
      bSecure1 = pWorking->IsEncrypted();
      bSecure2 = pSecond && pSecond->IsEncrypted();
    }
    for (const CFTPFile* pItem : items) {
      if (!pItem) continue;
      CFTPAction* pAction = makeAction(nID, *pItem);
      if (bListed && pWorking->m_queue.AddTail(pAction)) {
        ++nQueued;
      } else {
        delete pAction;
      }
    }
    if (nQueued == 0) {
      m_mapCallerData.erase(nID);
      m_mapKind.erase(nID);
    } else {
      Wake(pWorking);
    }
  }
  if (nQueued == 0) {
    // Nothing would ever close the request: refuse it as a whole.
    m_events.ResetSlots();
    GiveBackID();
    return 0;
  }
  m_events.SetSlotSessions(pWorking, bSecure1, pSecond, bSecure2);
  if (m_fnAfterQueued) m_fnAfterQueued(nID);
  return nID;
}

uint32_t CFTPManager::Rename(const CFTPFile* pItem, const std::string& strNewName, intptr_t pCallerData) {
  if (!pItem || strNewName.empty()) return 0;
  const std::string strPath = pItem->GetPath();
  const size_t nSlash = strPath.rfind('/');
  const std::string strNewPath =
      (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) + strNewName;
  CFTPFile newItem(strNewPath, pItem->m_pSession, pItem->m_bIsFile);
  auto* pAction = new CFTPActionRen(NextID(), pCallerData, pItem, &newItem);
  return QueueRequest(pAction, ACTION_REN, pItem->m_pSession, nullptr, LabelOf(*this, pItem->m_pSession), "");
}

uint32_t CFTPManager::DirectionFor(const CFTPFile& source, const CFTPFile& destination) {
  CFTPRemoteManager* pFrom = source.m_pSession;
  CFTPRemoteManager* pTo = destination.m_pSession;
  if (pFrom && !pTo) return DIR_REMOTE_TO_LOCAL;
  if (pFrom && pTo) return pFrom == pTo ? DIR_SAME_SITE : DIR_BETWEEN_SITES;
  if (!pFrom && pTo) return DIR_LOCAL_TO_REMOTE;
  return 0;
}

std::unique_ptr<CFTPFile> CFTPManager::DestinationFor(const CFTPFile& source, const CFTPFile& folder) {
  const std::string strFolder = folder.GetPath();
  const std::string strName = source.GetName();
  const std::string strPath = strFolder.empty() ? strName : strFolder + "/" + strName;
  return std::make_unique<CFTPFile>(strPath, folder.m_pSession, source.m_bIsFile);
}

uint32_t CFTPManager::Copy(const CFTPFile* pSource, const CFTPFile* pDestination, intptr_t pCallerData,
                           bool bMove) {
  return QueueCopy(pSource, pDestination, pCallerData, bMove, false, false);
}

uint32_t CFTPManager::ViewText(const CFTPFile* pSource, const CFTPFile* pLocal, bool bPathAsGiven) {
  return QueueCopy(pSource, pLocal, OPEN_AFTER_DOWNLOAD, false, true, bPathAsGiven);
}

uint32_t CFTPManager::QueueCopy(const CFTPFile* pSource, const CFTPFile* pDestination, intptr_t pCallerData,
                                bool bMove, bool bViewText, bool bPathAsGiven) {
  if (!pSource || !pDestination) return 0;
  uint32_t nDirection = DirectionFor(*pSource, *pDestination);
  if (nDirection == 0) return 0;
  CFTPRemoteManager* pWorking =
      nDirection == DIR_LOCAL_TO_REMOTE ? pDestination->m_pSession : pSource->m_pSession;
  CFTPRemoteManager* pSecond = nDirection == DIR_BETWEEN_SITES ? pDestination->m_pSession : nullptr;
  const std::string strLabel2 = pSecond ? LabelOf(*this, pSecond) : std::string();
  if (bMove) nDirection += DIR_MOVE;
  auto* pAction = new CFTPActionCopy(NextID(), pCallerData, pSource, pDestination, nDirection);
  pAction->m_pConfig = &m_config;
  pAction->m_bViewText = bViewText;
  pAction->m_bPathAsGiven = bPathAsGiven;
  return QueueRequest(pAction, ACTION_COPY, pWorking, pSecond, LabelOf(*this, pWorking), strLabel2);
}

uint32_t CFTPManager::CopyItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                                intptr_t pCallerData, bool bMove) {
  if (!pFolder || sources.empty() || !sources.front()) return 0;
  uint32_t nDirection = DirectionFor(*sources.front(), *pFolder);
  if (nDirection == 0) return 0;
  CFTPRemoteManager* pWorking =
      nDirection == DIR_LOCAL_TO_REMOTE ? pFolder->m_pSession : sources.front()->m_pSession;
  CFTPRemoteManager* pSecond = nDirection == DIR_BETWEEN_SITES ? pFolder->m_pSession : nullptr;
  if (bMove) nDirection += DIR_MOVE;

  return QueueBatch(ACTION_COPY, pCallerData, pWorking, pSecond, sources,
                    [&](uint32_t nID, const CFTPFile& source) -> CFTPAction* {
                      const std::unique_ptr<CFTPFile> pDestination = DestinationFor(source, *pFolder);
                      auto* pAction = new CFTPActionCopy(nID, pCallerData, &source, pDestination.get(), nDirection);
                      pAction->m_pConfig = &m_config;
                      return pAction;
                    });
}

// --- sessions ---

bool CFTPManager::RemoveSession(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  if (!InList(pSession)) return false;
  std::erase(m_sessions, pSession);
  pSession->EndSession();
  return true;
}

void CFTPManager::StopAll(bool bDisconnect) {
  plat::CSingleLock lock(m_lock);
  uint32_t nID = 0;
  for (size_t i = m_sessions.size(); i-- > 0;) {
    CFTPRemoteManager* pSession = m_sessions[i];
    if (pSession->m_queue.IsEmpty()) continue;
    if (bDisconnect) nID = pSession->m_queue.GetHead() ? pSession->m_queue.GetHead()->m_nID : nID;
    pSession->m_queue.CancelAll();
    if (bDisconnect) {
      pSession->EndSession();
      m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
      if (!m_bShuttingDown) m_events.SessionEnded(pSession);
    } else {
      // A connect waiting out its retry pause notices the stop at once.
      pSession->PostThreadMessage(WM_SESSION_RUN);
    }
  }
  if (nID != 0) RequestFinished(nID);
}

void CFTPManager::SessionLost(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  if (!InList(pSession)) return;
  uint32_t nID = 0;
  if (!pSession->m_queue.IsEmpty()) {
    if (CFTPAction* pHead = pSession->m_queue.GetHead()) nID = pHead->m_nID;
    pSession->m_queue.CancelAll();
  }
  pSession->EndSession();
  std::erase(m_sessions, pSession);
  if (!m_bShuttingDown) m_events.SessionEnded(pSession);
  // While the other session of a copy between two sites still works on
  // the request, its last action closes it (the lost session's own
  // actions end cancelled, without reporting).
  if (nID != 0 && !AnyQueueBusy()) RequestFinished(nID);
}

bool CFTPManager::IsRequestOpen(uint32_t nID) {
  // RequestFinished forgets the request first and holds the lock until it
  // has set the program idle: seen closed here, it is wholly finished.
  plat::CSingleLock lock(m_lock);
  return m_mapCallerData.count(nID) != 0;
}

bool CFTPManager::ClaimLossReport(uint32_t nID) {
  plat::CSingleLock lock(m_lock);
  return m_lossReported.insert(nID).second;
}

bool CFTPManager::AnyQueueBusy() const {
  for (CFTPRemoteManager* pSession : m_sessions)
    if (!pSession->m_queue.IsEmpty()) return true;
  return false;
}

void CFTPManager::ReapEndedSessions() {
  if (!m_mapKind.empty()) return;
  for (const std::unique_ptr<CFTPRemoteManager>& pSession : m_owned)
    if (!pSession->m_queue.IsEmpty()) return;
  std::erase_if(m_owned, [this](const std::unique_ptr<CFTPRemoteManager>& pSession) {
    return !InList(pSession.get()) && pSession->WaitForEnd(std::chrono::milliseconds(0));
  });
}

void CFTPManager::WaitForSessions() {
  std::vector<std::shared_ptr<plat::ThreadEndState>> ends;
  {
    plat::CSingleLock lock(m_lock);
    for (CFTPRemoteManager* pSession : m_sessions) pSession->EndSession();
    m_sessions.clear();
    for (const std::unique_ptr<CFTPRemoteManager>& pSession : m_owned) ends.push_back(pSession->GetEndState());
  }
  // A session whose stop is requested finishes its actions without
  // starting them and ends; its blocking steps (name lookup, connect,
  // send, receive) give up on the stop.
  for (const auto& state : ends) plat::CWinThread::WaitForEnd(state, std::chrono::milliseconds::max());
  std::vector<std::unique_ptr<CFTPRemoteManager>> owned;
  {
    plat::CSingleLock lock(m_lock);
    owned.swap(m_owned);
  }
}

void CFTPManager::Shutdown() {
  if (m_pSecretary) m_pSecretary->m_bClosed = true;
  m_bShuttingDown = true;
  StopAll(false);
  SetThreadPriority(plat::ThreadPriority::BelowNormal);
  SetThreadPriority(plat::ThreadPriority::Highest);
  const bool bPosted = PostThreadMessage(WM_MANAGER_QUIT);
  if (bPosted || GetThreadId() != 0) WaitForEnd();
  // The sessions use the manager's lock until their threads end, so the
  // manager is deleted only after every one of them has ended.
  WaitForSessions();
  delete this;
}

// --- session-thread operations ---

CFTPAction* CFTPManager::GetHead(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.GetHead();
}

bool CFTPManager::IsEmpty(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.IsEmpty();
}

bool CFTPManager::AddHead(CFTPRemoteManager* pSession, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.AddHead(pAction);
}

bool CFTPManager::AddTail(CFTPRemoteManager* pSession, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.AddTail(pAction);
}

bool CFTPManager::InsertAfterHead(CFTPRemoteManager* pSession, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.InsertAfterHead(pAction);
}

bool CFTPManager::RemoveHead(CFTPRemoteManager* pSession, bool bDelete) {
  plat::CSingleLock lock(m_lock);
  return pSession->m_queue.RemoveHead(bDelete);
}

bool CFTPManager::MoveHead(CFTPRemoteManager* pFrom, CFTPRemoteManager* pTo) {
  plat::CSingleLock lock(m_lock);
  CFTPAction* pAction = pFrom->m_queue.GetHead();
  // pFrom's current action is its own thread's: the session that hands
  // over clears it itself.
  if (!InList(pTo)) {
    // The other session has ended (its control connection was lost, say).
    // The action stays here, and this session's next run finds it on the
    // wrong side and fails it with the lost connection, which closes the
    // accounting of its parent and, with its last action, the request.
    return false;
  }
  pFrom->m_queue.RemoveHead(false);
  if (pAction && !pTo->m_queue.AddTail(pAction)) delete pAction;
  // Woken under the lock: the session cannot end in between.
  Wake(pTo);
  return true;
}

void CFTPManager::Wake(CFTPRemoteManager* pSession) {
  plat::CSingleLock lock(m_lock);
  if (!InList(pSession)) return;
  pSession->SetThreadPriority(plat::ThreadPriority::AboveNormal);
  pSession->PostThreadMessage(WM_SESSION_RUN);
}

bool CFTPManager::ActionFinished(CFTPRemoteManager* pSession) {
  // Let go before the end of the session is posted (below): the message is
  // sent without the lock.
  std::unique_lock<plat::CCriticalSection> lock(m_lock);
  if (pSession->m_bStopRequested) return false;
  CFTPAction* pAction = pSession->m_queue.GetHead();
  // (A reconnect that failed is reported by the action it ran for, which
  // then ends the session.)
  const bool bEndSession =
      pAction && pAction->m_nKind == ACTION_CONNECT && !pAction->m_bOwnedByParent && !pAction->Succeeded();
  pSession->m_pCurAction = nullptr;
  if (pSession->m_pListenSocket) pSession->m_pListenSocket->Close();
  if (pSession->m_pDataSocket) pSession->m_pDataSocket->Close();
  if (pAction && !m_bShuttingDown && m_pSecretary) m_pSecretary->ActionDone(pAction);
  const uint32_t nID = pAction ? pAction->m_nID : 0;
  pSession->m_queue.RemoveHead(pAction && !pAction->m_bOwnedByParent);

  if (!m_bShuttingDown) {
    bool bBusy = false;
    for (CFTPRemoteManager* p : m_sessions)
      if (!p->m_queue.IsEmpty()) bBusy = true;
    if (bBusy) {
      lock.unlock();
      if (bEndSession) PostThreadMessage(WM_MANAGER_END_SESSION, pSession->m_nSerial, reinterpret_cast<plat::LPARAM>(pSession));
      return true;
    }
  }
  RequestFinished(nID);
  lock.unlock();
  if (!m_bShuttingDown && bEndSession)
    PostThreadMessage(WM_MANAGER_END_SESSION, pSession->m_nSerial, reinterpret_cast<plat::LPARAM>(pSession));
  return true;
}

void CFTPManager::RequestFinished(uint32_t nID) {
  plat::CSingleLock lock(m_lock);
  m_nReplaceAllChoice = 0;
  m_lossReported.erase(nID);
  if (m_bShuttingDown) return;
  auto itData = m_mapCallerData.find(nID);
  if (itData == m_mapCallerData.end()) return;
  const intptr_t pCallerData = itData->second;
  m_mapCallerData.erase(itData);
  uint16_t nKind = 0;
  if (auto itKind = m_mapKind.find(nID); itKind != m_mapKind.end()) {
    nKind = itKind->second;
    m_mapKind.erase(itKind);
  }
  ReapEndedSessions();
  if (m_pSecretary) m_pSecretary->RequestDone(nID, nKind, pCallerData);

  m_events.OperationEnded();
  plat::Ui().EndWaitCursor();
  plat::Ui().RestoreCursorPosition();
  m_events.UpdateToolbar();
  m_events.ResetSlots();

  // The rename action owns its caller data; OPEN_AFTER_DOWNLOAD is a plain
  // value, never an object.
  if (pCallerData != 0 && pCallerData != OPEN_AFTER_DOWNLOAD && nKind != ACTION_REN)
    delete reinterpret_cast<CFTPActionCallerData*>(pCallerData);
  if (!m_bShuttingDown) m_events.RequestFinished();
}
