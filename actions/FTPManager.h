// The manager thread: owns the list of sessions, turns each user request
// into actions with a request id and caller data, owns the one lock around
// every session's action queue, and closes a request when its last action
// has left its queue. A site is known by the handle it got when it
// connected (items carry it); the manager keeps the session of each site
// and routes every request by the handles of its items.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class CFTPAction;
class CFTPFile;
class CFTPRemoteManager;
class CFTPSecretary;

class CFTPManager : public plat::CWinThread, public CFTPConstants {
 public:
  CFTPManager();
  ~CFTPManager() override;

  bool InitInstance() override;
  bool PreTranslateMessage(const plat::ThreadMsg& msg) override;

  void SetSecretary(CFTPSecretary* pSecretary) { m_pSecretary = pSecretary; }
  CFTPSecretary* GetSecretary() const { return m_pSecretary; }

  // Requests (window thread). Each returns the request id, or 0 when refused.
  // A connect gives the new site's handle in *phSite (empty when refused).
  uint32_t Connect(const std::string& strHostAddress, const std::string& strUserID,
                   const std::string& strPassword, const std::string& strLoginFolder,
                   uint32_t nPort, intptr_t pCallerData, CFTPSiteHandle* phSite,
                   bool bUseFirewall, uint16_t nFirewallType, const std::string& strProxyAddress,
                   uint32_t nProxyPort, const std::string& strProxyUserID,
                   const std::string& strProxyPassword);
  uint32_t Explore(const CFTPFile* pFolder, intptr_t pCallerData);
  uint32_t CreateFolder(const CFTPFile* pFolder, intptr_t pCallerData);
  uint32_t Delete(const std::vector<const CFTPFile*>& items, intptr_t pCallerData);
  uint32_t Rename(const CFTPFile* pItem, const std::string& strNewName, intptr_t pCallerData);
  uint32_t Copy(const CFTPFile* pSource, const CFTPFile* pDestination, intptr_t pCallerData,
                bool bMove);
  uint32_t CopyItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                     intptr_t pCallerData, bool bMove);
  uint32_t MoveItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                     intptr_t pCallerData) {
    return CopyItems(sources, pFolder, pCallerData, true);
  }
  // Ensure-folder requests (used by tools and folder copies): kind 9 or 10.
  uint32_t EnsureFolder(const CFTPFile* pFolder, intptr_t pCallerData, bool bCreateFirst);

  // Ends the site's session; false when the site has none.
  bool RemoveSession(CFTPSiteHandle hSite);
  void StopAll(bool bDisconnect);
  void Shutdown();  // window thread, at exit; deletes this object

  // Session-thread operations, each under m_lock.
  CFTPAction* GetHead(CFTPRemoteManager* pSession);
  bool IsEmpty(CFTPRemoteManager* pSession);
  bool AddHead(CFTPRemoteManager* pSession, CFTPAction* pAction);
  bool AddTail(CFTPRemoteManager* pSession, CFTPAction* pAction);
  bool InsertAfterHead(CFTPRemoteManager* pSession, CFTPAction* pAction);
  bool RemoveHead(CFTPRemoteManager* pSession, bool bDelete);
  // Hands the head of pFrom's queue to the session of the site hTo (the
  // other side of a copy between two sites); false when that site has none.
  bool MoveHead(CFTPRemoteManager* pFrom, CFTPSiteHandle hTo);
  // Raises the session's priority and posts it WM_SESSION_RUN; nothing for
  // a session that is not in the list (an ended one is never posted to).
  void Wake(CFTPRemoteManager* pSession);
  bool ActionFinished(CFTPRemoteManager* pSession);

  // Ends a session whose control connection broke: removes it from the
  // list, ends it, and tells the folder pane (as StopAll does). The
  // request stays open while another session still works on it.
  void SessionLost(CFTPRemoteManager* pSession);
  // A lost connection is reported once per request: true the first time
  // it is asked for the request, false afterwards (the other side of a
  // copy between two sites, and the entries that follow, then fail
  // without a box of their own).
  bool ClaimLossReport(uint32_t nID);

  // The site has a session that is not about to end.
  bool HasSession(CFTPSiteHandle hSite);
  size_t GetSessionCount();
  // What the windows show of a site, asked by its handle (any thread): its
  // host label (the last host its connection reached, kept after the
  // connection closed; "" before any), and whether the control connection
  // of its session is encrypted (false once the manager no longer holds
  // the session).
  std::string GetSiteLabel(CFTPSiteHandle hSite);
  bool IsEncrypted(CFTPSiteHandle hSite);
  // The session the manager holds for the site, until it deletes it (the
  // ended one too): for the tools and tests that look into a session.
  // Requests never need it: they go by the handles of their items.
  CFTPRemoteManager* SessionOfSite(CFTPSiteHandle hSite);
  // A handle for a new site: never one given before in this run, so that
  // an ended site's handle never names a newer site.
  static CFTPSiteHandle NewSiteHandle();
  // A request that has been queued and has not finished yet.
  bool IsRequestOpen(uint32_t nID);
  // Called on the issuing thread once a request is queued, before the
  // request call returns. A session may finish the request before its
  // caller resumes (on a busy machine it does); tests wait here for that.
  std::function<void(uint32_t nID)> m_fnAfterQueued;

  // The destination item of one source copied into a folder: the source's
  // name under the folder's path, on the folder's site, with the source's
  // folder flag.
  static std::unique_ptr<CFTPFile> DestinationFor(const CFTPFile& source, const CFTPFile& folder);
  // The copy direction of a source and a destination item (0: both local).
  static uint32_t DirectionFor(const CFTPFile& source, const CFTPFile& destination);

  plat::CCriticalSection m_lock;
  std::atomic<uint8_t> m_nReplaceAllChoice{0};
  std::atomic<bool> m_bShuttingDown{false};

 private:
  void RequestFinished(uint32_t nID);
  // The requests of several items: one action per item, all under one id.
  // hWorking: the site whose session runs the actions; hSecond: the other
  // site of a copy between two sites (empty for any other request).
  uint32_t QueueBatch(uint16_t nKind, intptr_t pCallerData, CFTPSiteHandle hWorking,
                      CFTPSiteHandle hSecond, const std::vector<const CFTPFile*>& items,
                      const std::function<CFTPAction*(uint32_t, const CFTPFile&)>& makeAction);
  uint32_t QueueRequest(CFTPAction* pAction, uint16_t nKind, CFTPSiteHandle hSite,
                        CFTPSiteHandle hSecond, const std::string& strLabel1,
                        const std::string& strLabel2);
  bool InList(CFTPRemoteManager* pSession) const;
  // The live session of a site (one each), or null: a site that has ended,
  // or the empty handle. Under m_lock.
  CFTPRemoteManager* LiveSessionOf(CFTPSiteHandle hSite) const;
  void EndSessionMessage(CFTPRemoteManager* pSession, uint64_t nSerial);

  CFTPSecretary* m_pSecretary = nullptr;
  // The live sessions, in order of creation; each knows its site.
  std::vector<CFTPRemoteManager*> m_sessions;
  // Every session this manager created, live or ended: the manager owns
  // them. An ended session is kept, its thread finishing or finished,
  // until nothing can reach it any more (see ReapEndedSessions): the
  // entries of a folder move between two sites, on the other session, wake
  // the moving folder's session when they end.
  std::vector<std::unique_ptr<CFTPRemoteManager>> m_owned;
  uint32_t m_nLastID = 0;
  std::unordered_map<uint32_t, intptr_t> m_mapCallerData;
  std::unordered_map<uint32_t, uint16_t> m_mapKind;
  // Requests whose lost connection has been reported.
  std::unordered_set<uint32_t> m_lossReported;
  uint32_t NextID();
  void GiveBackID();
  void WaitForSessions();
  // Any live session's queue holds an action.
  bool AnyQueueBusy() const;
  // Deletes the ended sessions whose threads have ended, once no request
  // is open and no queue holds an action. Under m_lock.
  void ReapEndedSessions();
};
