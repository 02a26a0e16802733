// What a session sees of the manager: the operations on its own queue
// (each under the one lock that guards every queue), the hand-over of an
// action to the other session of a copy between two sites, the end of an
// action and the loss of the connection, and the few shared things the
// sessions read (the secretary, the shutdown, the overwrite answer that
// holds for the rest of a request), and the program's events and
// configuration, through which a session reaches the program.
#pragma once
#include <cstdint>
#include <string>

#include "app/shared/FTPSiteHandle.h"
#include "platform/Sync.h"

class CFTPAction;
class CFTPEngineConfig;
class CFTPSecretary;
class IFTPEngineEvents;
class IFTPSession;

class IFTPSessionHost {
 public:
  virtual ~IFTPSessionHost() = default;

  // The lock that guards every session's queue; a session holds it to do
  // several things to its own queue in one go.
  virtual plat::CCriticalSection& GetQueueLock() = 0;
  // The session's queue, each under the lock.
  virtual CFTPAction* GetHead(IFTPSession& session) = 0;
  virtual bool IsEmpty(IFTPSession& session) = 0;
  virtual bool AddHead(IFTPSession& session, CFTPAction* pAction) = 0;
  virtual bool AddTail(IFTPSession& session, CFTPAction* pAction) = 0;
  virtual bool InsertAfterHead(IFTPSession& session, CFTPAction* pAction) = 0;
  virtual bool RemoveHead(IFTPSession& session, bool bDelete) = 0;
  // Moves the head of the session's queue to the tail of the session of the
  // site hTo and wakes that one; false (and the action stays) when that
  // site has ended.
  virtual bool MoveHead(IFTPSession& from, CFTPSiteHandle hTo) = 0;

  // The running action is done: it leaves the queue, the panes hear of
  // it, and the request closes when no queue holds an action any more.
  // False when the session's stop was asked for (the session then removes
  // the action itself).
  virtual bool ActionFinished(IFTPSession& session) = 0;
  // The session's control connection is gone for good: the session leaves
  // the list and ends.
  virtual void SessionLost(IFTPSession& session) = 0;
  // A lost connection is reported once per request: true the first time
  // it is asked for the request.
  virtual bool ClaimLossReport(uint32_t nID) = 0;
  // The site has a live session (in the list and not ending).
  virtual bool HasSession(CFTPSiteHandle hSite) = 0;
  // The host label of a site whose session the host still holds ("" for
  // any other): the other site of a copy between two sites.
  virtual std::string GetSiteLabel(CFTPSiteHandle hSite) = 0;

  // The log and the panes' results; null when there is none.
  virtual CFTPSecretary* GetSecretary() const = 0;
  // Everything a session tells the program (the items it changed, its
  // states in the status bar, its end), and what it reads of the
  // program's configuration.
  virtual IFTPEngineEvents& GetEvents() const = 0;
  virtual CFTPEngineConfig& GetConfig() const = 0;
  // The program is shutting down: nothing is reported any more.
  virtual bool IsShuttingDown() const = 0;
  // The answer to the overwrite question that holds for the rest of the
  // request (0: ask).
  virtual uint8_t GetReplaceAllChoice() const = 0;
  virtual void SetReplaceAllChoice(uint8_t nChoice) = 0;
};
