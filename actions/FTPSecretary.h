// The secretary: the only channel by which session threads hand log lines
// and results to the windows. It applies the log settings, composes the
// lines, and posts them or calls the folder pane.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/Sync.h"

class CFTPAction;
class IFTPSession;
class CFTPActionCallerData;

class CFTPSecretary : public CFTPConstants {
 public:
  CFTPSecretary() = default;
  virtual ~CFTPSecretary() = default;

  virtual bool LogResponse(const IFTPSession* pSession, const std::vector<std::string>& lines);
  virtual bool LogCommand(const IFTPSession* pSession, const std::string& strCommand);
  virtual bool LogText(const std::string& strText);
  virtual void ActionDone(CFTPAction* pAction);
  // The caller data is the request's (null for none), alive for the call.
  virtual void RequestDone(uint32_t nID, uint16_t nKind, const CFTPActionCallerData* pCallerData);

  // The text of a command line as the log shows it (PASS masked, host
  // prefix when asked for). Exposed for tests.
  static std::string ComposeCommandLine(const std::string& strHost, bool bWithHost,
                                        const std::string& strCommand);
  static std::string ComposeResponseLine(const std::string& strHost, bool bWithHost,
                                         const std::string& strLine);

  plat::CCriticalSection m_lock;
  std::atomic<bool> m_bClosed{false};
};
