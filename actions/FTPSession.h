// What the manager and the actions see of a session: the seam through
// which the manager starts, wakes and ends the session threads and reaches
// their queues, without knowing how a session speaks FTP. The sessions
// themselves (session/) implement it; whoever builds the manager gives it
// the factory that makes them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Thread.h"

class CFTPActionQueue;
class CFTPFile;
class CFTPRemoteManager;
class IFTPSessionHost;

// How a new session reaches its server: the firewall login scheme and the
// proxy, given with the connect that opens the session.
struct CFTPSessionSetup {
  bool bUseFirewall = false;
  uint32_t nFirewallType = 0;
  std::string strProxyAddress;
  uint32_t nProxyPort = 0;
  std::string strProxyUserID;
  std::string strProxyPassword;
};

class IFTPSession {
 public:
  virtual ~IFTPSession() = default;

  // The name under which items, panes and requests know this session
  // (CFTPFile::m_pSession).
  virtual CFTPRemoteManager* GetSite() = 0;
  // Unique for the run: a message that names a session by its address also
  // carries this, since a new session may be made at the address of one
  // that has ended.
  virtual uint64_t GetSerial() const = 0;

  // Asks the thread to end: the session finishes its actions without
  // starting them, its blocking steps give up, and its loop ends.
  virtual void EndSession() = 0;
  // The end of the session's thread, to wait for (also after the object
  // has gone).
  virtual std::shared_ptr<plat::ThreadEndState> GetEndState() const = 0;
  // Posts WM_SESSION_RUN: the session looks at its queue. bRaise first
  // raises the thread's priority (a request has been queued for it).
  virtual void PostRun(bool bRaise) = 0;

  // The session's actions, head first. Only under the host's queue lock.
  virtual CFTPActionQueue& GetQueue() = 0;
  // The running action has left the queue's head (finished, failed or
  // cancelled): the session lets go of it and closes its data connection.
  // Under the host's queue lock.
  virtual void ReleaseAction() = 0;
  // The status bar slot (1 or 2) that the session's states are shown in.
  virtual void SetPane(uint32_t nPane) = 0;

  // The session has been asked to end.
  virtual bool IsStopRequested() const = 0;
  // Its connection is gone for good and it is about to end (set before
  // the failure that ends it is reported).
  virtual bool IsEnding() const = 0;
  // The control connection is encrypted.
  virtual bool IsEncrypted() const = 0;
  // The host of the open control connection ("" while there is none).
  virtual std::string GetHostLabel() const = 0;
  // The host label as last shown, also after the control connection has
  // closed.
  virtual std::string GetSiteLabel() const = 0;
  // The label that the site of a connect to this host address (which may
  // carry a scheme: ftpes://host) goes by before its connection names it.
  virtual std::string GetLabelFor(const std::string& strHostAddress, uint32_t nPort) const = 0;
  // The host label of the session an item names ("" for a local item):
  // the failure texts of the actions this session runs name their items
  // with it. The session an item names outlives every action that holds
  // the item, and keeps its label after its connection has gone.
  virtual std::string GetSiteLabelOf(const CFTPFile& item) const = 0;
};

// Makes the session of a new connect, its thread started; null when the
// thread could not be made.
using FTPSessionFactory =
    std::function<std::unique_ptr<IFTPSession>(IFTPSessionHost& host, const CFTPSessionSetup& setup)>;
