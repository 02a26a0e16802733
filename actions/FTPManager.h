// The manager thread: owns the list of sessions, turns each user request
// into actions with a request id and caller data, owns the one lock around
// every session's action queue, and closes a request when its last action
// has left its queue. A site is known by the handle it got when it
// connected (items carry it); the manager keeps the session of each site
// and routes every request by the handles of its items. Everything it and its sessions tell the program goes
// to the events object it is made with; what they read of the program's
// configuration comes from the configuration object it is made with (both
// owned by the program, and outliving the manager and its sessions).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actions/FTPSession.h"
#include "actions/FTPSessionHost.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class CFTPAction;
class CFTPBusyState;
class CFTPEngineConfig;
class CFTPFile;
class CFTPSecretary;
class IFTPEngineEvents;

class CFTPManager : public plat::CWinThread, public IFTPSessionHost, public CFTPConstants {
 public:
  // fnMakeSession makes the session of each connect; everything the
  // manager and its sessions tell the program goes to events, and what
  // they read of its configuration comes from config (both the program's,
  // outliving the manager).
  CFTPManager(FTPSessionFactory fnMakeSession, IFTPEngineEvents& events, CFTPEngineConfig& config);
  ~CFTPManager() override;

  bool InitInstance() override;
  bool PreTranslateMessage(const plat::ThreadMsg& msg) override;

  void SetSecretary(CFTPSecretary* pSecretary) { m_pSecretary = pSecretary; }
  CFTPSecretary* GetSecretary() const override { return m_pSecretary; }
  IFTPEngineEvents& GetEvents() const override { return m_events; }
  CFTPEngineConfig& GetConfig() const override { return m_config; }
  // The windows' busy state: each request is entered in it, with its
  // operation, before it can run, and leaves it when it ends.
  void SetBusyState(CFTPBusyState* pBusy) { m_pBusy = pBusy; }

  // Requests (window thread). Each returns the request id, or 0 when refused.
  // The caller data names the request's operation (a request without one
  // is refused) and is shared: the caller may keep its own reference, and
  // the request's table and actions release theirs when they are done.
  // A connect gives the new site's handle in *phSite (empty when refused).
  uint32_t Connect(const std::string& strHostAddress, const std::string& strUserID,
                   const std::string& strPassword, const std::string& strLoginFolder,
                   uint32_t nPort, CFTPCallerDataPtr pCallerData, CFTPSiteHandle* phSite,
                   bool bUseFirewall, uint16_t nFirewallType, const std::string& strProxyAddress,
                   uint32_t nProxyPort, const std::string& strProxyUserID,
                   const std::string& strProxyPassword);
  uint32_t Explore(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData);
  uint32_t CreateFolder(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData);
  uint32_t Delete(const std::vector<const CFTPFile*>& items, CFTPCallerDataPtr pCallerData);
  uint32_t Rename(const CFTPFile* pItem, const std::string& strNewName, CFTPCallerDataPtr pCallerData);
  uint32_t Copy(const CFTPFile* pSource, const CFTPFile* pDestination, CFTPCallerDataPtr pCallerData,
                bool bMove);
  uint32_t CopyItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                     CFTPCallerDataPtr pCallerData, bool bMove);
  uint32_t MoveItems(const std::vector<const CFTPFile*>& sources, const CFTPFile* pFolder,
                     CFTPCallerDataPtr pCallerData) {
    return CopyItems(sources, pFolder, std::move(pCallerData), true);
  }
  // Ensure-folder requests (used by tools and folder copies): kind 9 or 10.
  uint32_t EnsureFolder(const CFTPFile* pFolder, CFTPCallerDataPtr pCallerData, bool bCreateFirst);

  // Ends the site's session; false when the site has none.
  bool RemoveSession(CFTPSiteHandle hSite);
  void StopAll(bool bDisconnect);
  void Shutdown();  // window thread, at exit; deletes this object

  // --- what the sessions see (IFTPSessionHost), each under m_lock ---
  plat::CCriticalSection& GetQueueLock() override { return m_lock; }
  CFTPAction* GetHead(IFTPSession& session) override;
  bool IsEmpty(IFTPSession& session) override;
  bool AddHead(IFTPSession& session, CFTPAction* pAction) override;
  bool AddTail(IFTPSession& session, CFTPAction* pAction) override;
  bool InsertAfterHead(IFTPSession& session, CFTPAction* pAction) override;
  bool RemoveHead(IFTPSession& session, bool bDelete) override;
  bool MoveHead(IFTPSession& from, CFTPSiteHandle hTo) override;
  bool ActionFinished(IFTPSession& session) override;
  // Ends a session whose control connection broke: removes it from the
  // list, ends it, and tells the folder pane (as StopAll does). The
  // request stays open while another session still works on it.
  void SessionLost(IFTPSession& session) override;
  // A lost connection is reported once per request: true the first time
  // it is asked for the request, false afterwards (the other side of a
  // copy between two sites, and the entries that follow, then fail
  // without a box of their own).
  bool ClaimLossReport(uint32_t nID) override;
  bool HasSession(CFTPSiteHandle hSite) override;
  // The host label of a site whose session the manager still holds, the
  // ended one too (the last host its connection reached, kept after the
  // connection closed; "" before any, and for any other site).
  std::string GetSiteLabel(CFTPSiteHandle hSite) override;
  bool IsShuttingDown() const override { return m_bShuttingDown; }
  uint8_t GetReplaceAllChoice() const override { return m_nReplaceAllChoice; }
  void SetReplaceAllChoice(uint8_t nChoice) override { m_nReplaceAllChoice = nChoice; }

  // Raises the priority of the site's session and posts it WM_SESSION_RUN;
  // nothing for a site that has ended (its session is never posted to).
  void Wake(CFTPSiteHandle hSite);
  size_t GetSessionCount();
  // Whether the control connection of the site's session is encrypted
  // (false once the manager no longer holds the session): the padlock the
  // windows show beside the site.
  bool IsEncrypted(CFTPSiteHandle hSite);
  // The session the manager holds for the site, until it deletes it (the
  // ended one too): for the tools and tests that look into a session.
  // Requests never need it: they go by the handles of their items.
  IFTPSession* SessionOfSite(CFTPSiteHandle hSite);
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

 private:
  void RequestFinished(uint32_t nID);
  // The requests of several items: one action per item, all under one id.
  // hWorking: the site whose session runs the actions; hSecond: the other
  // site of a copy between two sites (empty for any other request).
  uint32_t QueueBatch(uint16_t nKind, CFTPCallerDataPtr pCallerData, CFTPSiteHandle hWorking,
                      CFTPSiteHandle hSecond, const std::vector<const CFTPFile*>& items,
                      const std::function<CFTPAction*(uint32_t, const CFTPFile&)>& makeAction);
  uint32_t QueueRequest(CFTPAction* pAction, uint16_t nKind, CFTPSiteHandle hSite,
                        CFTPSiteHandle hSecond, const std::string& strLabel1,
                        const std::string& strLabel2);
  // The request's entries in the tables (and the busy state), under m_lock;
  // and their removal when it is refused.
  void OpenRequest(uint32_t nID, uint16_t nKind, CFTPCallerDataPtr pCallerData);
  void ForgetRequest(uint32_t nID);
  // The live session of a site (one each), or null: a site that has ended,
  // or the empty handle. Under m_lock.
  IFTPSession* FindLive(CFTPSiteHandle hSite) const;
  bool InList(const IFTPSession* pSession) const;
  // The host label of a site that still has a live session; empty for any
  // other (see QueueRequest: an ended site refuses the request).
  std::string LabelOf(CFTPSiteHandle hSite);
  void Wake(IFTPSession& session);
  void EndSessionMessage(CFTPSiteHandle hSite, uint64_t nSerial);

  FTPSessionFactory m_fnMakeSession;
  IFTPEngineEvents& m_events;
  CFTPEngineConfig& m_config;
  plat::CCriticalSection m_lock;
  std::atomic<uint8_t> m_nReplaceAllChoice{0};
  std::atomic<bool> m_bShuttingDown{false};
  CFTPSecretary* m_pSecretary = nullptr;
  CFTPBusyState* m_pBusy = nullptr;
  // The live sessions, in order of creation; each knows its site.
  std::vector<IFTPSession*> m_sessions;
  // Every session this manager created, live or ended: the manager owns
  // them. An ended session is kept, its thread finishing or finished,
  // until nothing can reach it any more (see ReapEndedSessions): the items
  // of actions on the other session of a copy between two sites name its
  // site, and their failure texts read its host label.
  std::vector<std::unique_ptr<IFTPSession>> m_owned;
  uint32_t m_nLastID = 0;
  // The caller data of every open request: held until the request ends.
  std::unordered_map<uint32_t, CFTPCallerDataPtr> m_mapCallerData;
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
