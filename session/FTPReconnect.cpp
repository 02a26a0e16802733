// Connecting again after the connection was lost. A session whose server
// closed the connection (a restart, the server's idle timeout) while
// nothing ran stays, without a connection; the next action that runs on
// it first gets a reconnect child: a connect with the data of the one that
// opened the session, which logs in, reads the features and the server
// type as a connect does, keeps the login folder the session had (the
// panes' items are relative to it) and lists nothing. The action then runs
// as it would have. The log says what happens.
//
// Once in a session's life: a second loss ends the session as every lost
// connection did before (the folder pane learns of it), and so does a
// reconnect that fails, after its action reported why. A reconnect that
// the user stopped is tried again by the next action. A connection that
// the client closed itself (a server past the reply limits) is not made
// again.
#include <memory>

#include "actions/FTPAction.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

using enum res::EState;

bool IsReconnect(const CFTPAction* pAction) {
  const auto* pConnect = dynamic_cast<const CFTPActionConnect*>(pAction);
  return pConnect && pConnect->m_bReconnect;
}

}  // namespace

bool CFTPRemoteManager::KeepForReconnect() {
  if (m_bReconnected || !m_pLoginFolder || !m_strLossReason.empty() || m_connectData.strHostAddress.empty())
    return false;
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  m_bReconnectPending = true;
  LogText("The server closed the connection; the next action connects again.");
  return true;
}

void CFTPRemoteManager::NoticeCloseBeforeStart() {
  const CFTPAction* pAction = m_pCurAction;
  if (m_bReconnectPending || !pAction || pAction->m_bStarted || pAction->m_bOwnedByParent ||
      pAction->m_nKind == ACTION_CONNECT || !m_pCtrlSocket || !m_pCtrlSocket->ServerHasClosed())
    return;
  if (KeepForReconnect()) m_bConnectionLost = false;
}

bool CFTPRemoteManager::StartReconnectIfPending() {
  CFTPAction* pAction = m_pCurAction;
  if (!m_bReconnectPending || !pAction) return false;
  if (pAction->m_nKind == ACTION_CONNECT || pAction->m_pChild) {
    // Nothing that could wait for a reconnect: it fails with the lost
    // connection, as it would have before.
    m_bReconnectPending = false;
    ReportConnectionLost(false);
    m_pHost->SessionLost(*this);
    return true;
  }
  m_bReconnectPending = false;
  const CConnectData& data = m_connectData;
  auto* pReconnect = new CFTPActionConnect(pAction->m_nID, nullptr, data.strHostAddress, data.strUserID,
                                           data.strPassword, data.strLoginFolder, data.nPort);
  pReconnect->m_pSession = this;
  pReconnect->m_bOwnedByParent = true;
  pReconnect->m_bReportFailure = false;  // the action it runs for reports
  pReconnect->m_bReconnect = true;
  m_strLostFingerprint = m_strCertFingerprint;
  LogText("Connecting again to " + GetSiteLabel() + ": the connection was lost.");
  // The action keeps its state and starts from it once the reconnect has run.
  StartChild(pAction, pReconnect, pAction->m_nState);
  PostThreadMessage(WM_SESSION_RUN);
  return true;
}

bool CFTPRemoteManager::TakeReconnectResult() {
  CFTPAction* pAction = m_pCurAction;
  if (!pAction || !IsReconnect(pAction->m_pChild)) return false;
  const bool bStopped = pAction->m_pChild->m_bCancelled || IsStopping();
  if (pAction->m_pChild->Succeeded() || bStopped) {
    if (bStopped) {
      m_bReconnectPending = true;  // the next action tries it
    } else {
      m_bReconnected = true;
      LogText("Connected again.");
    }
    pAction->DeleteChild();
    return false;
  }
  // The report names the action, then why the reconnect failed; it is the
  // request's one report of the lost connection (the other side of a copy
  // between two sites fails without a box of its own).
  const bool bShow = pAction->WantsFailureReport() && m_pHost->ClaimLossReport(pAction->m_nID);
  m_bEnding = true;
  ReportFailure(RESULT_NO_CONNECTION, {}, bShow ? EReport::Always : EReport::Never);
  if (m_pCtrlSocket) m_pCtrlSocket->Close();
  m_pHost->SessionLost(*this);
  return true;
}

void CFTPRemoteManager::FinishReconnect(const std::string& strPwdLine) {
  // The session's paths stay relative to the login folder it had; the
  // server's working folder is that folder only when the server put the
  // login there again.
  const std::string strFolder = FolderFromPwdReply(strPwdLine);
  if (m_pLoginFolder && m_pLoginFolder->GetPath() == strFolder) {
    m_pWorkFolder = std::make_unique<CFTPFile>(std::string(), this, false);
  } else {
    m_pWorkFolder.reset();
  }
  FinishAction();
}
