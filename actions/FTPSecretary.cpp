// The secretary: composes the log lines of commands and replies (password
// masked, optional host prefix, TABs widened) and posts them to the log
// pane under its own lock, so that the lines of one reply stay together;
// hands finished actions and requests to the folder pane.
//
// Lines are composed in growing strings: a long command or host address is
// kept whole rather than cut at a fixed buffer size.
#include "actions/FTPSecretary.h"

#include "actions/FTPAction.h"
#include "actions/FTPSession.h"
#include "app/shared/FTPCallerData.h"
#include "app/FTPAppState.h"
#include "profile/FTPSettings.h"

namespace {

struct LogSwitches {
  bool bCommands = true;
  bool bResponses = true;
  bool bHostAddress = true;
};

LogSwitches CurrentSwitches() {
  LogSwitches switches;
  if (const CFTPSettings* pSettings = TheAppState().m_pSettings) {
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
  const LogSwitches switches = CurrentSwitches();
  if (m_bClosed || !switches.bCommands) return true;
  const std::string strLine =
      ComposeCommandLine(pSession->GetHostLabel(), switches.bHostAddress, strCommand);
  plat::CSingleLock lock(m_lock);
  if (!pSession->IsStopRequested()) TheAppState().PostLogCommand(strLine);
  return true;
}

bool CFTPSecretary::LogResponse(const IFTPSession* pSession, const std::vector<std::string>& lines) {
  if (!pSession) return false;
  const LogSwitches switches = CurrentSwitches();
  if (m_bClosed || !switches.bResponses) return true;
  const std::string strHost = switches.bHostAddress ? pSession->GetHostLabel() : std::string();
  plat::CSingleLock lock(m_lock);
  if (pSession->IsStopRequested()) return true;
  for (const std::string& strLine : lines)
    TheAppState().PostLogResponse(ComposeResponseLine(strHost, switches.bHostAddress, strLine));
  return true;
}

bool CFTPSecretary::LogText(const std::string& strText) {
  plat::CSingleLock lock(m_lock);
  TheAppState().PostLogText(strText);
  return true;
}

void CFTPSecretary::ActionDone(CFTPAction* pAction) {
  if (m_bClosed || !pAction) return;
  IFTPFolderPane* pPane = TheAppState().m_pFolderPane;
  if (!pPane) return;
  // A connect that a parent keeps is the session's own reconnect: the
  // panes see only the action it was made for.
  if (pAction->m_nKind == ACTION_CONNECT && !pAction->m_bOwnedByParent) {
    pPane->OnConnectDone(pAction);
  } else if (pAction->m_nKind == ACTION_DIR && !pAction->m_bOwnedByParent) {
    pPane->OnExploreDone(pAction);
  }
}

void CFTPSecretary::RequestDone(uint32_t nID, uint16_t nKind, const CFTPActionCallerData* pCallerData) {
  (void)nID;
  if (m_bClosed) return;
  CFTPAppState& app = TheAppState();
  switch (nKind) {
    case ACTION_CONNECT:
    case ACTION_DIR:
      if (const auto* pDir = dynamic_cast<const CFTPActionCallerDataDir*>(pCallerData); pDir && app.m_pFolderPane)
        app.m_pFolderPane->SetItemOverlay(pDir->m_hItem, 0);
      app.PostRefreshContent();
      break;
    case ACTION_MD:
    case ACTION_DEL:
    case ACTION_COPY:
      app.PostRefreshContent();
      break;
    default:  // change folder and rename refresh nothing
      break;
  }
}
