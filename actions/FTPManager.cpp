// The manager: requests (window thread), the queue operations of the
// sessions (session threads), closing a request when its last action has
// left every queue, stop and shutdown. m_lock guards every queue, the
// session list and the request tables; when the secretary's lock is also
// taken, it is taken after this one.
#include "actions/FTPManager.h"

#include <algorithm>
#include <functional>

#include "actions/FTPAction.h"
#include "app/shared/FTPBusyState.h"
#include "app/shared/FTPCallerData.h"
#include "actions/FTPSecretary.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Window.h"

namespace {
// How long the manager's destructor waits for a session it was not asked
// to shut down first.
constexpr std::chrono::seconds kSessionEndLimit{10};
// The last site handle given in this run (by any manager).
std::atomic<uint64_t> g_nLastSiteID{0};
}  // namespace

CFTPSiteHandle CFTPManager::NewSiteHandle() { return CFTPSiteHandle(++g_nLastSiteID); }

CFTPManager::CFTPManager(FTPSessionFactory fnMakeSession, IFTPEngineEvents& events, CFTPEngineConfig& config)
    : m_fnMakeSession(std::move(fnMakeSession)), m_events(events), m_config(config) {
  // The window thread deletes the manager (Shutdown), never its own thread.
  m_bAutoDelete = false;
}

CFTPManager::~CFTPManager() {
  std::vector<std::unique_ptr<IFTPSession>> owned;
  {
    plat::CSingleLock lock(m_lock);
    for (IFTPSession* pSession : m_sessions) pSession->EndSession();
    m_sessions.clear();
    m_mapCallerData.clear();
    m_mapKind.clear();
    owned.swap(m_owned);
  }
  // Shutdown has waited for every session; without it, a session whose
  // thread does not end in time is left alone rather than deleted under
  // its own thread.
  for (std::unique_ptr<IFTPSession>& pSession : owned) {
    if (!plat::CWinThread::WaitForEnd(pSession->GetEndState(), kSessionEndLimit)) (void)pSession.release();
  }
}

bool CFTPManager::InitInstance() { return plat::CWinThread::InitInstance(); }

bool CFTPManager::PreTranslateMessage(const plat::ThreadMsg& msg) {
  switch (msg.message) {
    case WM_MANAGER_QUIT:
      ExitThread(0);
      return true;
    case WM_MANAGER_END_SESSION:
      EndSessionMessage(CFTPSiteHandle(static_cast<uint64_t>(msg.lParam)), msg.wParam);
      return true;
    case WM_MANAGER_STOP:
      StopAll(msg.wParam != 0);
      SetThreadPriority(plat::ThreadPriority::BelowNormal);
      return true;
    default:
      return false;
  }
}

// The message names the session by its site and its serial: by the time it
// is handled the site may have ended, and the session that the site has
// then need not be the one meant.
void CFTPManager::EndSessionMessage(CFTPSiteHandle hSite, uint64_t nSerial) {
  plat::CSingleLock lock(m_lock);
  IFTPSession* pSession = FindLive(hSite);
  if (!pSession || pSession->GetSerial() != nSerial) return;
  std::erase(m_sessions, pSession);
  pSession->EndSession();
}

IFTPSession* CFTPManager::FindLive(CFTPSiteHandle hSite) const {
  if (!hSite) return nullptr;
  for (IFTPSession* p : m_sessions)
    if (p->GetSite() == hSite) return p;
  return nullptr;
}

bool CFTPManager::InList(const IFTPSession* pSession) const {
  return pSession && std::find(m_sessions.begin(), m_sessions.end(), pSession) != m_sessions.end();
}

bool CFTPManager::HasSession(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  const IFTPSession* pSession = FindLive(hSite);
  return pSession && !pSession->IsEnding();
}

IFTPSession* CFTPManager::SessionOfSite(CFTPSiteHandle hSite) {
  if (!hSite) return nullptr;
  plat::CSingleLock lock(m_lock);
  if (IFTPSession* pLive = FindLive(hSite)) return pLive;
  for (const std::unique_ptr<IFTPSession>& pSession : m_owned)
    if (pSession->GetSite() == hSite) return pSession.get();
  return nullptr;
}

std::string CFTPManager::GetSiteLabel(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  const IFTPSession* pSession = SessionOfSite(hSite);
  return pSession ? pSession->GetSiteLabel() : std::string();
}

bool CFTPManager::IsEncrypted(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  const IFTPSession* pSession = SessionOfSite(hSite);
  return pSession && pSession->IsEncrypted();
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

uint32_t CFTPManager::QueueRequest(CFTPAction* pAction, uint16_t nKind, CFTPSiteHandle hSite,
                                   CFTPSiteHandle hSecond, const std::string& strLabel1,
                                   const std::string& strLabel2) {
  const uint32_t nID = pAction->m_nID;
  OpenRequest(nID, nKind, pAction->m_pCallerData);
  m_events.BeginSlots(strLabel1, strLabel2);
  bool bQueued = false;
  bool bSecure1 = false, bSecure2 = false;
  {
    // A site that has ended has no session in the list any more (a pane
    // may still hold items of it): the request is refused. The same holds
    // for the destination site of a copy between two sites.
    plat::CSingleLock lock(m_lock);
    IFTPSession* pFirst = FindLive(hSite);
    IFTPSession* pOther = FindLive(hSecond);
    if (pFirst && (!hSecond || pOther)) {
      pFirst->SetPane(1);
      if (pOther) pOther->SetPane(2);
      bSecure1 = pFirst->IsEncrypted();
      bSecure2 = pOther && pOther->IsEncrypted();
      bQueued = pFirst->GetQueue().AddTail(pAction);
    }
    if (bQueued) {
      // Woken under the lock: the session cannot end in between.
      Wake(*pFirst);
    } else {
      ForgetRequest(nID);
    }
  }
  // Before any notification of the session reaches the window thread,
  // which runs this.
  if (bQueued) m_events.SetSlotSites(hSite, bSecure1, hSecond, bSecure2);
  if (bQueued) {
    if (m_fnAfterQueued) m_fnAfterQueued(nID);
    return nID;
  }
  m_events.ResetSlots();
  delete pAction;
  GiveBackID();
  return 0;
}

void CFTPManager::OpenRequest(uint32_t nID, uint16_t nKind, CFTPCallerDataPtr pCallerData) {
  plat::CSingleLock lock(m_lock);
  const uint16_t nOperation = pCallerData->m_nOperation;
  m_mapCallerData[nID] = std::move(pCallerData);
  m_mapKind[nID] = nKind;
  if (m_pBusy) m_pBusy->RequestOpened(nID, nOperation);
}

void CFTPManager::ForgetRequest(uint32_t nID) {
  plat::CSingleLock lock(m_lock);
  m_mapCallerData.erase(nID);
  m_mapKind.erase(nID);
  if (m_pBusy) m_pBusy->RequestClosed(nID);
}

std::string CFTPManager::LabelOf(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  // A session that waits to connect again has its last host still.
  return HasSession(hSite) ? FindLive(hSite)->GetSiteLabel() : std::string();
}

uint32_t CFTPManager::Connect(const std::string& strHostAddress, const std::string& strUserID,
                              const std::string& strPassword, const std::string& strLoginFolder,
                              uint32_t nPort, CFTPCallerDataPtr pCallerData, CFTPSiteHandle* phSite,
                              bool bUseFirewall, uint16_t nFirewallType,
                              const std::string& strProxyAddress, uint32_t nProxyPort,
                              const std::string& strProxyUserID,
                              const std::string& strProxyPassword) {
  if (phSite) *phSite = CFTPSiteHandle();
  if (!pCallerData || strHostAddress.empty()) return 0;
  if (strUserID.empty() != strPassword.empty()) return 0;

  CFTPSessionSetup setup;
  setup.bUseFirewall = bUseFirewall;
  setup.nFirewallType = nFirewallType;
  setup.strProxyAddress = strProxyAddress;
  setup.nProxyPort = nProxyPort;
  setup.strProxyUserID = strProxyUserID;
  setup.strProxyPassword = strProxyPassword;
  const CFTPSiteHandle hSite = NewSiteHandle();
  std::unique_ptr<IFTPSession> pSession = m_fnMakeSession ? m_fnMakeSession(*this, hSite, setup) : nullptr;
  if (!pSession) return 0;  // never ran: deleted here
  IFTPSession* pRaw = pSession.get();
  {
    plat::CSingleLock lock(m_lock);
    ReapEndedSessions();
    m_sessions.push_back(pRaw);
    m_owned.push_back(std::move(pSession));
  }

  auto* pAction = new CFTPActionConnect(NextID(), pCallerData, strHostAddress, strUserID,
                                        strPassword, strLoginFolder, nPort);
  pAction->m_hSite = hSite;
  // The status bar names the site by its host, as later requests do.
  const std::string strLabel = pRaw->GetLabelFor(strHostAddress, nPort);
  const uint32_t nID = QueueRequest(pAction, ACTION_CONNECT, hSite, CFTPSiteHandle(), strLabel, "");
  if (nID == 0) {
    plat::CSingleLock lock(m_lock);
    std::erase(m_sessions, pRaw);
    pRaw->EndSession();
    return 0;
  }
  if (phSite) *phSite = hSite;
  return nID;
}

uint32_t CFTPManager::Explore(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData) {
  if (!pFolder || !pCallerData) return 0;
  auto* pAction = new CFTPActionDir(NextID(), pCallerData, pFolder, false, true);
  return QueueRequest(pAction, ACTION_DIR, pFolder->m_hSite, CFTPSiteHandle(), LabelOf(pFolder->m_hSite), "");
}

uint32_t CFTPManager::CreateFolder(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData) {
  if (!pFolder || !pCallerData) return 0;
  auto* pAction = new CFTPActionMd(NextID(), pCallerData, pFolder, false, true);
  return QueueRequest(pAction, ACTION_MD, pFolder->m_hSite, CFTPSiteHandle(), LabelOf(pFolder->m_hSite), "");
}

uint32_t CFTPManager::EnsureFolder(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData, bool bCreateFirst) {
  if (!pFolder || !pCallerData) return 0;
  const uint32_t nID = NextID();
  CFTPAction* pAction = nullptr;
  if (bCreateFirst) {
    pAction = new CFTPActionMdCd(nID, pCallerData, pFolder, false, true);
  } else {
    pAction = new CFTPActionCdMd(nID, pCallerData, pFolder, false, true);
  }
  // Kept as a folder creation, so that the end of the request refreshes the
  // content pane.
  return QueueRequest(pAction, ACTION_MD, pFolder->m_hSite, CFTPSiteHandle(), LabelOf(pFolder->m_hSite), "");
}

uint32_t CFTPManager::Delete(const std::vector<const CFTPFile*>& items, CFTPCallerDataPtr pCallerData) {
  if (!pCallerData || items.empty() || !items.front() || !items.front()->m_hSite) return 0;
  return QueueBatch(ACTION_DEL, pCallerData, items.front()->m_hSite, CFTPSiteHandle(), items,
                    [&](uint32_t nID, const CFTPFile& item) -> CFTPAction* {
                      return new CFTPActionDel(nID, pCallerData, &item, false, true, false);
                    });
}

uint32_t CFTPManager::QueueBatch(uint16_t nKind, CFTPCallerDataPtr pCallerData, CFTPSiteHandle hWorking,
                                 CFTPSiteHandle hSecond, const std::vector<const CFTPFile*>& items,
                                 const std::function<CFTPAction*(uint32_t, const CFTPFile&)>& makeAction) {
  const uint32_t nID = NextID();
  OpenRequest(nID, nKind, pCallerData);
  m_events.BeginSlots(LabelOf(hWorking), hSecond ? LabelOf(hSecond) : std::string());
  size_t nQueued = 0;
  bool bSecure1 = false, bSecure2 = false;
  {
    // All items are queued in one hold of the lock, so that the session
    // cannot finish the first before the last is in and close the request
    // early. Sites that have ended refuse the request (see QueueRequest).
    plat::CSingleLock lock(m_lock);
    IFTPSession* pFirst = FindLive(hWorking);
    IFTPSession* pOther = FindLive(hSecond);
    const bool bListed = pFirst && (!hSecond || pOther);
    if (bListed) {
      pFirst->SetPane(1);
      if (pOther) pOther->SetPane(2);
      bSecure1 = pFirst->IsEncrypted();
      bSecure2 = pOther && pOther->IsEncrypted();
    }
    for (const CFTPFile* pItem : items) {
      if (!pItem) continue;
      CFTPAction* pAction = makeAction(nID, *pItem);
      if (bListed && pFirst->GetQueue().AddTail(pAction)) {
        ++nQueued;
      } else {
        delete pAction;
      }
    }
    if (nQueued == 0) {
      ForgetRequest(nID);
    } else {
      Wake(*pFirst);
    }
  }
  if (nQueued == 0) {
    // Nothing would ever close the request: refuse it as a whole.
    m_events.ResetSlots();
    GiveBackID();
    return 0;
  }
  m_events.SetSlotSites(hWorking, bSecure1, hSecond, bSecure2);
  if (m_fnAfterQueued) m_fnAfterQueued(nID);
  return nID;
}

uint32_t CFTPManager::Rename(const CFTPFile* pItem, const std::string& strNewName, CFTPCallerDataPtr pCallerData) {
  if (!pItem || strNewName.empty() || !pCallerData) return 0;
  const std::string strPath = pItem->GetPath();
  const size_t nSlash = strPath.rfind('/');
  const std::string strNewPath =
      (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) + strNewName;
  CFTPFile newItem(strNewPath, pItem->m_hSite, pItem->m_bIsFile);
  auto* pAction = new CFTPActionRen(NextID(), pCallerData, pItem, &newItem);
  return QueueRequest(pAction, ACTION_REN, pItem->m_hSite, CFTPSiteHandle(), LabelOf(pItem->m_hSite), "");
}

uint32_t CFTPManager::DirectionFor(const CFTPFile& source, const CFTPFile& destination) {
  const CFTPSiteHandle hFrom = source.m_hSite;
  const CFTPSiteHandle hTo = destination.m_hSite;
  if (hFrom && !hTo) return DIR_REMOTE_TO_LOCAL;
  if (hFrom && hTo) return hFrom == hTo ? DIR_SAME_SITE : DIR_BETWEEN_SITES;
  if (!hFrom && hTo) return DIR_LOCAL_TO_REMOTE;
  return 0;
}

std::unique_ptr<CFTPFile> CFTPManager::DestinationFor(const CFTPFile& source, const CFTPFile& folder) {
  const std::string strFolder = folder.GetPath();
  const std::string strName = source.GetName();
  const std::string strPath = strFolder.empty() ? strName : strFolder + "/" + strName;
  return std::make_unique<CFTPFile>(strPath, folder.m_hSite, source.m_bIsFile);
}

uint32_t CFTPManager::Copy(const CFTPFile* pSource, const CFTPFile* pDestination, CFTPCallerDataPtr pCallerData,
                           bool bMove) {
  if (!pSource || !pDestination || !pCallerData) return 0;
  uint32_t nDirection = DirectionFor(*pSource, *pDestination);
  if (nDirection == 0) return 0;
  const CFTPSiteHandle hWorking = nDirection == DIR_LOCAL_TO_REMOTE ? pDestination->m_hSite : pSource->m_hSite;
  const CFTPSiteHandle hSecond = nDirection == DIR_BETWEEN_SITES ? pDestination->m_hSite : CFTPSiteHandle();
  const std::string strLabel2 = hSecond ? LabelOf(hSecond) : std::string();
  if (bMove) nDirection += DIR_MOVE;
  auto* pAction = new CFTPActionCopy(NextID(), pCallerData, pSource, pDestination, nDirection);
  pAction->m_pConfig = &m_config;
  return QueueRequest(pAction, ACTION_COPY, hWorking, hSecond, LabelOf(hWorking), strLabel2);
}

uint32_t CFTPManager::CopyItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                                CFTPCallerDataPtr pCallerData, bool bMove) {
  if (!pFolder || sources.empty() || !sources.front() || !pCallerData) return 0;
  uint32_t nDirection = DirectionFor(*sources.front(), *pFolder);
  if (nDirection == 0) return 0;
  const CFTPSiteHandle hWorking =
      nDirection == DIR_LOCAL_TO_REMOTE ? pFolder->m_hSite : sources.front()->m_hSite;
  const CFTPSiteHandle hSecond = nDirection == DIR_BETWEEN_SITES ? pFolder->m_hSite : CFTPSiteHandle();
  if (bMove) nDirection += DIR_MOVE;

  return QueueBatch(ACTION_COPY, pCallerData, hWorking, hSecond, sources,
                    [&](uint32_t nID, const CFTPFile& source) -> CFTPAction* {
                      const std::unique_ptr<CFTPFile> pDestination = DestinationFor(source, *pFolder);
                      auto* pAction = new CFTPActionCopy(nID, pCallerData, &source, pDestination.get(), nDirection);
                      pAction->m_pConfig = &m_config;
                      return pAction;
                    });
}

// --- sessions ---

bool CFTPManager::RemoveSession(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  IFTPSession* pSession = FindLive(hSite);
  if (!pSession) return false;
  std::erase(m_sessions, pSession);
  pSession->EndSession();
  return true;
}

void CFTPManager::StopAll(bool bDisconnect) {
  plat::CSingleLock lock(m_lock);
  uint32_t nID = 0;
  for (size_t i = m_sessions.size(); i-- > 0;) {
    IFTPSession* pSession = m_sessions[i];
    CFTPActionQueue& queue = pSession->GetQueue();
    if (queue.IsEmpty()) continue;
    if (bDisconnect) nID = queue.GetHead() ? queue.GetHead()->m_nID : nID;
    queue.CancelAll();
    if (bDisconnect) {
      pSession->EndSession();
      m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
      if (!m_bShuttingDown) m_events.SessionEnded(pSession->GetSite());
    } else {
      // A connect waiting out its retry pause notices the stop at once.
      pSession->PostRun(false);
    }
  }
  if (nID != 0) RequestFinished(nID);
}

void CFTPManager::SessionLost(IFTPSession& session) {
  plat::CSingleLock lock(m_lock);
  if (!InList(&session)) return;
  uint32_t nID = 0;
  CFTPActionQueue& queue = session.GetQueue();
  if (!queue.IsEmpty()) {
    if (CFTPAction* pHead = queue.GetHead()) nID = pHead->m_nID;
    queue.CancelAll();
  }
  session.EndSession();
  std::erase(m_sessions, &session);
  if (!m_bShuttingDown) m_events.SessionEnded(session.GetSite());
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
  for (IFTPSession* pSession : m_sessions)
    if (!pSession->GetQueue().IsEmpty()) return true;
  return false;
}

void CFTPManager::ReapEndedSessions() {
  if (!m_mapKind.empty()) return;
  for (const std::unique_ptr<IFTPSession>& pSession : m_owned)
    if (!pSession->GetQueue().IsEmpty()) return;
  std::erase_if(m_owned, [this](const std::unique_ptr<IFTPSession>& pSession) {
    return !InList(pSession.get()) &&
           plat::CWinThread::WaitForEnd(pSession->GetEndState(), std::chrono::milliseconds(0));
  });
}

void CFTPManager::WaitForSessions() {
  std::vector<std::shared_ptr<plat::ThreadEndState>> ends;
  {
    plat::CSingleLock lock(m_lock);
    for (IFTPSession* pSession : m_sessions) pSession->EndSession();
    m_sessions.clear();
    for (const std::unique_ptr<IFTPSession>& pSession : m_owned) ends.push_back(pSession->GetEndState());
  }
  // A session whose stop is requested finishes its actions without
  // starting them and ends; its blocking steps (name lookup, connect,
  // send, receive) give up on the stop.
  for (const auto& state : ends) plat::CWinThread::WaitForEnd(state, std::chrono::milliseconds::max());
  std::vector<std::unique_ptr<IFTPSession>> owned;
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

CFTPAction* CFTPManager::GetHead(IFTPSession& session) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().GetHead();
}

bool CFTPManager::IsEmpty(IFTPSession& session) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().IsEmpty();
}

bool CFTPManager::AddHead(IFTPSession& session, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().AddHead(pAction);
}

bool CFTPManager::AddTail(IFTPSession& session, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().AddTail(pAction);
}

bool CFTPManager::InsertAfterHead(IFTPSession& session, CFTPAction* pAction) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().InsertAfterHead(pAction);
}

bool CFTPManager::RemoveHead(IFTPSession& session, bool bDelete) {
  plat::CSingleLock lock(m_lock);
  return session.GetQueue().RemoveHead(bDelete);
}

bool CFTPManager::MoveHead(IFTPSession& from, CFTPSiteHandle hTo) {
  plat::CSingleLock lock(m_lock);
  CFTPAction* pAction = from.GetQueue().GetHead();
  // The sending session's current action is its own thread's: the session
  // that hands over clears it itself.
  IFTPSession* pToSession = FindLive(hTo);
  if (!pToSession) {
    // The other site has ended (its control connection was lost, say).
    // The action stays here, and this session's next run finds it on the
    // wrong side and fails it with the lost connection, which closes the
    // accounting of its parent and, with its last action, the request.
    return false;
  }
  from.GetQueue().RemoveHead(false);
  if (pAction && !pToSession->GetQueue().AddTail(pAction)) delete pAction;
  // Woken under the lock: the session cannot end in between.
  Wake(*pToSession);
  return true;
}

void CFTPManager::Wake(CFTPSiteHandle hSite) {
  plat::CSingleLock lock(m_lock);
  if (IFTPSession* pSession = FindLive(hSite)) Wake(*pSession);
}

void CFTPManager::Wake(IFTPSession& session) {
  plat::CSingleLock lock(m_lock);
  if (InList(&session)) session.PostRun(true);
}

bool CFTPManager::ActionFinished(IFTPSession& session) {
  bool bEndSession = false;
  bool bBusy = false;
  {
    plat::CSingleLock lock(m_lock);
    if (session.IsStopRequested()) return false;
    CFTPAction* pAction = session.GetQueue().GetHead();
    // (A reconnect that failed is reported by the action it ran for, which
    // then ends the session.)
    bEndSession =
        pAction && pAction->m_nKind == ACTION_CONNECT && !pAction->m_bOwnedByParent && !pAction->Succeeded();
    session.ReleaseAction();
    if (pAction && !m_bShuttingDown && m_pSecretary) m_pSecretary->ActionDone(pAction);
    const uint32_t nID = pAction ? pAction->m_nID : 0;
    session.GetQueue().RemoveHead(pAction && !pAction->m_bOwnedByParent);
    bBusy = !m_bShuttingDown && AnyQueueBusy();
    if (!bBusy) RequestFinished(nID);
  }
  // A connect that failed ends its session through the manager's thread;
  // not once the shutdown, which ends every session, has begun.
  if (bEndSession && (bBusy || !m_bShuttingDown))
    PostThreadMessage(WM_MANAGER_END_SESSION, session.GetSerial(),
                      static_cast<plat::LPARAM>(session.GetSite().GetID()));
  return true;
}

void CFTPManager::RequestFinished(uint32_t nID) {
  plat::CSingleLock lock(m_lock);
  m_nReplaceAllChoice = 0;
  m_lossReported.erase(nID);
  if (m_bShuttingDown) return;
  auto itData = m_mapCallerData.find(nID);
  if (itData == m_mapCallerData.end()) return;
  // The table's share of the caller data, released once the secretary has
  // read it and before the end is announced (the request's actions hold
  // their own for as long as they live; they are gone by now).
  CFTPCallerDataPtr pCallerData = std::move(itData->second);
  m_mapCallerData.erase(itData);
  uint16_t nKind = 0;
  if (auto itKind = m_mapKind.find(nID); itKind != m_mapKind.end()) {
    nKind = itKind->second;
    m_mapKind.erase(itKind);
  }
  ReapEndedSessions();
  if (m_pSecretary) m_pSecretary->RequestDone(nID, nKind, pCallerData.get());
  pCallerData.reset();

  m_events.OperationEnded();
  if (m_pBusy) m_pBusy->RequestClosed(nID);
  plat::Ui().EndWaitCursor();
  plat::Ui().RestoreCursorPosition();
  m_events.UpdateToolbar();
  m_events.ResetSlots();

  if (!m_bShuttingDown) m_events.RequestFinished();
}
