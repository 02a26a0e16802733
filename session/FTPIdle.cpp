// Idle timeout and keep-alive of a session, both driven by the session's
// own tick (WM_SESSION_TICK, posted delayed to itself, so nothing polls):
//
// - A reply that is awaited while neither connection moves a byte for the
//   idle limit (CFTPConnectionSettings, 120 s by default) fails the running
//   action with a message that says so (also the acknowledgment that an
//   action waits for after its ABOR); a data connection's blocking
//   receive or send gives up after the same limit (CSocket::SetIdleLimit).
//   The session then ends: its server is in a state that nobody knows.
// - With keep-alive on, a connected session that is idle sends NOOP every
//   interval (60 s by default), so that firewalls keep the connection. The
//   reply to a NOOP is the first final reply after it, whoever runs then.
#include <chrono>
#include <string>

#include "actions/FTPAction.h"
#include "actions/FTPSecretary.h"
#include "actions/FTPEngineConfig.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string SecondsText(uint32_t nSeconds) {
  return std::to_string(nSeconds) + (nSeconds == 1 ? " second" : " seconds");
}

}  // namespace

void CFTPRemoteManager::TakeConnectionSettings() {
  m_connection = Config().GetConnectionSettings();
  const std::chrono::milliseconds limit{static_cast<int64_t>(m_connection.m_nIdleTimeoutSeconds) * 1000};
  if (m_pDataSocket) m_pDataSocket->SetIdleLimit(limit);
  if (m_pCtrlSocket) m_pCtrlSocket->SetIdleLimit(limit);
  m_bAwaitingReply = false;
  m_bDataIdle = false;
  m_nNoopsPending = 0;
}

void CFTPRemoteManager::NoteCommandSent() {
  const Clock::time_point now = Clock::now();
  m_lastActivity = now;
  m_lastCommand = now;
  m_bAwaitingReply = true;
  ArmTick();
}

void CFTPRemoteManager::NoteReplyStillAwaited() {
  m_bAwaitingReply = true;
  ArmTick();
}

void CFTPRemoteManager::OnDataIdle() {
  m_bDataIdle = true;
  PostThreadMessage(WM_SESSION_TICK);
}

void CFTPRemoteManager::ArmTick() {
  if (m_bStopRequested) return;
  const Clock::time_point now = Clock::now();
  Clock::time_point due = Clock::time_point::max();
  if (m_pCurAction && m_bAwaitingReply && m_connection.m_nIdleTimeoutSeconds > 0)
    due = m_lastActivity + std::chrono::seconds(m_connection.m_nIdleTimeoutSeconds);
  const bool bIdleSession = !m_pCurAction && m_pLoginFolder && m_pCtrlSocket && m_pCtrlSocket->IsOpen();
  if (bIdleSession && m_connection.m_bKeepAlive)
    due = std::min(due, m_lastCommand + std::chrono::seconds(m_connection.m_nKeepAliveSeconds));
  // A tick that comes no later is on its way already (one that comes
  // later finds nothing to do and asks for the next).
  if (due == Clock::time_point::max() || due >= m_tickDue) return;
  const auto delay = std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(due - now));
  if (PostThreadMessageDelayed(WM_SESSION_TICK, 0, 0, delay)) m_tickDue = due;
}

void CFTPRemoteManager::OnTick() {
  const Clock::time_point now = Clock::now();
  // (a timer may fire a hair early)
  if (now + std::chrono::milliseconds(10) >= m_tickDue) m_tickDue = Clock::time_point::max();
  if (m_bStopRequested) return;
  if (m_bDataIdle) {
    m_bDataIdle = false;
    if (m_pCurAction) {
      FailIdle(true);
      return;
    }
  }
  const uint32_t nLimit = m_connection.m_nIdleTimeoutSeconds;
  if (m_pCurAction && m_bAwaitingReply && nLimit > 0 && now - m_lastActivity >= std::chrono::seconds(nLimit)) {
    FailIdle(false);
    return;
  }
  const bool bIdleSession = !m_pCurAction && m_pHost->IsEmpty(*this) && m_pLoginFolder && m_pCtrlSocket &&
                            m_pCtrlSocket->IsOpen() && !m_bConnectionLost;
  if (bIdleSession && m_connection.m_bKeepAlive &&
      now - m_lastCommand >= std::chrono::seconds(m_connection.m_nKeepAliveSeconds)) {
    if (!SendCommand(CMD_NOOP, std::string())) return;
    ++m_nNoopsPending;
    m_bAwaitingReply = false;  // no action waits for it
  }
  ArmTick();
}

bool CFTPRemoteManager::TakeKeepAliveReply(uint16_t nCode) {
  if (m_nNoopsPending == 0 || nCode < 200) return false;
  --m_nNoopsPending;
  return true;
}

void CFTPRemoteManager::FailIdle(bool bDataConnection) {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction) return;
  const std::string strSeconds = SecondsText(m_connection.m_nIdleTimeoutSeconds);
  const std::string strText =
      bDataConnection ? "Timeout: the data connection moved nothing for " + strSeconds + "."
                      : "Timeout: the server sent nothing for " + strSeconds + ".";
  LogText(strText);
  const bool bConnect = pAction->m_nKind == ACTION_CONNECT;
  // An action that failed and was reported before it broke its transfer
  // off (a listing past its limit) is not reported again for the silence
  // that followed its ABOR; a reconnect's parent runs again and reports the
  // time-out itself.
  const bool bReported = pAction->m_bAbortSent && pAction->m_nResult != RESULT_OK;
  const bool bReconnect = bConnect && static_cast<CFTPActionConnect*>(pAction)->m_bReconnect;
  const bool bWanted = ((pAction->m_bOwnedByParent && !bReconnect) || pAction->WantsFailureReport()) &&
                       !IsStopping() && !bReported;
  const bool bShow = bWanted && m_pHost->ClaimLossReport(pAction->m_nID);
  // Nothing of what the server sent late is taken any more; what arrived
  // of a listing or a file is not shown or placed as whole.
  m_replyLines.clear();
  m_replyCodes.clear();
  m_bConnectionLost = false;
  m_bAwaitingReply = false;
  pAction->m_nResult = RESULT_FAILED;
  if (m_pDataSocket) m_pDataSocket->m_bBroken = true;
  ReportFailure(RESULT_FAILED, {strText}, bShow ? EReport::Always : EReport::Never);
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  // A failed connect ends its session as every failed connect does.
  if (!bConnect) m_pHost->SessionLost(*this);
}
