// The secretary: composes the log lines of commands and replies (password
// masked, optional host prefix, TABs widened) and posts them to the log
// pane under its own lock, so that the lines of one reply stay together;
// hands finished actions and requests to the folder pane. All of it goes
// out through the program's events object.
//
// Lines are composed in growing strings: a long command or host address is
// kept whole rather than cut at a fixed buffer size.
#include "actions/FTPSecretary.h"

#include "actions/FTPAction.h"
#include "actions/FTPEngineConfig.h"
#include "actions/FTPSession.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPEngineEvents.h"
#include "profile/FTPSettings.h"

namespace {

struct LogSwitches {
  bool bCommands = true;
  bool bResponses = true;
  bool bHostAddress = true;
};

LogSwitches CurrentSwitches(const CFTPEngineConfig& config) {
  LogSwitches switches;
  if (const CFTPSettings* pSettings = config.GetSettings()) {
    switches.bCommands = pSettings->m_bLogCommand;
    switches.bResponses = pSettings->m_bLogResponse;
    switches.bHostAddress = pSettings->m_bLogHostAddress;
  }
  return switches;
}

}  // namespace

std::string CFTPSecretary::ComposeCommandLine(const std::string& strHost, bool bWithHost,
                                              const std::string& strCommand) {
  std::string strShown = strCommand;
  // "PASS secret" -> "PASS XXXXXX"; the comparison is case-sensitive.
  if (strShown.size() > 5 && strShown.compare(0, 4, "PASS") == 0)
    strShown.replace(5, std::string::npos, strShown.size() - 5, 'X');
  if (!bWithHost) return strShown;
  return strHost + " : " + strShown;
}

std::string CFTPSecretary::ComposeResponseLine(const std::string& strHost, bool bWithHost,
                                               const std::string& strLine) {
  std::string strOut = bWithHost ? strHost + " : " : std::string();
  strOut.reserve(strOut.size() + strLine.size());
  for (char c : strLine) {
    if (c == '\t') {
      strOut += "    ";
    } else {
      strOut.push_back(c);
    }
  }
  return strOut;
}

bool CFTPSecretary::LogCommand(const IFTPSession* pSession, const std::string& strCommand) {
  if (!pSession) return false;
  const LogSwitches switches = CurrentSwitches(m_config);
  if (m_bClosed || !switches.bCommands) return true;
  const std::string strLine =
      ComposeCommandLine(pSession->GetHostLabel(), switches.bHostAddress, strCommand);
  plat::CSingleLock lock(m_lock);
  if (!pSession->IsStopRequested()) m_events.LogCommand(strLine);
  return true;
}

bool CFTPSecretary::LogResponse(const IFTPSession* pSession, const std::vector<std::string>& lines) {
  if (!pSession) return false;
  const LogSwitches switches = CurrentSwitches(m_config);
  if (m_bClosed || !switches.bResponses) return true;
  const std::string strHost = switches.bHostAddress ? pSession->GetHostLabel() : std::string();
  plat::CSingleLock lock(m_lock);
  if (pSession->IsStopRequested()) return true;
  for (const std::string& strLine : lines)
    m_events.LogResponse(ComposeResponseLine(strHost, switches.bHostAddress, strLine));
  return true;
}

bool CFTPSecretary::LogText(const std::string& strText) {
  plat::CSingleLock lock(m_lock);
  m_events.LogText(strText);
  return true;
}

void CFTPSecretary::ActionDone(CFTPAction* pAction) {
  if (m_bClosed || !pAction) return;
  // A connect that a parent keeps is the session's own reconnect: the
  // panes see only the action it was made for.
  if (pAction->m_nKind == ACTION_CONNECT && !pAction->m_bOwnedByParent) {
    m_events.OnConnectDone(pAction);
  } else if (pAction->m_nKind == ACTION_DIR && !pAction->m_bOwnedByParent) {
    m_events.OnExploreDone(pAction);
  }
}

void CFTPSecretary::RequestDone(uint32_t nID, uint16_t nKind, const CFTPActionCallerData* pCallerData) {
  (void)nID;
  if (m_bClosed) return;
  switch (nKind) {
    case ACTION_CONNECT:
    case ACTION_DIR:
      if (const auto* pDir = dynamic_cast<const CFTPActionCallerDataDir*>(pCallerData))
        m_events.SetItemOverlay(pDir->m_hItem, 0);
      m_events.RefreshContent();
      break;
    case ACTION_MD:
    case ACTION_DEL:
    case ACTION_COPY:
      m_events.RefreshContent();
      break;
    default:  // change folder and rename refresh nothing
      break;
  }
}
