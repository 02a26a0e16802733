// The secretary: the only channel by which session threads hand log lines
// and results to the windows. It applies the log settings, composes the
// lines, and gives them and the finished actions and requests to the
// program's events object; the log settings come from the engine's
// configuration.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/Sync.h"

class CFTPAction;
class CFTPActionCallerData;
class CFTPEngineConfig;
class IFTPEngineEvents;
class IFTPSession;

class CFTPSecretary : public CFTPConstants {
 public:
  // Both are the program's and outlive the secretary.
  CFTPSecretary(IFTPEngineEvents& events, const CFTPEngineConfig& config) : m_events(events), m_config(config) {}
  virtual ~CFTPSecretary() = default;
  CFTPSecretary(const CFTPSecretary&) = delete;
  CFTPSecretary& operator=(const CFTPSecretary&) = delete;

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

 private:
  IFTPEngineEvents& m_events;
  const CFTPEngineConfig& m_config;
};
