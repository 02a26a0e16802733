// FTP over TLS (RFC 4217) in the session: the handshake of the control
// connection (after AUTH TLS, or at once for implicit TLS), the check of
// the server's certificate, and the TLS of every data connection.
//
// A certificate passes without a word when the system's trust store
// accepts it for the host name, or when the user trusted exactly this
// certificate (its SHA-256 fingerprint) for this host and port before
// ("Always Trust", kept in the trust store file). Any other is shown to
// the user, with the reason: a self-signed, expired or wrongly named one,
// and one whose fingerprint differs from the one trusted before (never
// taken silently). Data connections resume the control connection's TLS
// session (vsftpd's require_ssl_reuse insists on it) and must show the
// same certificate.
#include "session/FTPSecurity.h"

#include <cstring>

#include "actions/FTPSecretary.h"
#include "actions/FTPEngineConfig.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Window.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPTrustStore.h"

namespace {

using enum res::EState;

std::string TlsFailureText(const plat::CSocket& socket) {
  const int nError = socket.GetLastError();
  std::string strText = "The secure connection could not be set up";
  if (nError == ETIMEDOUT) return strText + ": the server did not answer.";
  if (nError == plat::SOCK_EPLAIN) return strText + ": the server answered without encryption.";
  if (nError == plat::SOCK_ETLS || nError == plat::SOCK_ETRUNCATED) {
    const std::string strDetail = plat::LastTlsErrorText();
    return strText + (strDetail.empty() ? std::string(".") : ": " + strDetail);
  }
  return strText + ": " + std::strerror(nError) + ".";
}

}  // namespace

void CFTPRemoteManager::LogText(const std::string& strText) const {
  if (CFTPSecretary* pSecretary = GetSecretary())
    pSecretary->LogText(strText);
}

bool CFTPRemoteManager::SecureControlConnection(CFTPActionConnect* pAction) {
  Enter(*this, pAction, STATE_AUTH_TLS);
  CFTPCtrlSocket& ctrl = *m_pCtrlSocket;
  plat::CTlsOptions options;
  options.m_strHost = m_address.m_strHost;
  const bool bShaken = ctrl.StartTls(options) && ctrl.HandshakeTls();
  if (IsStopping()) {
    FinishAction();
    return false;
  }
  if (!bShaken) {
    const std::string strWhy = TlsFailureText(ctrl);
    LogText(strWhy);
    ReportFailure(RESULT_FAILED, {strWhy}, EReport::IfWanted);
    return false;
  }
  plat::CTlsPeer peer;
  ctrl.GetTlsPeer(peer);
  std::string strWhy;
  if (!AcceptCertificate(peer, strWhy)) {
    if (IsStopping()) {
      FinishAction();
      return false;
    }
    const std::string strReport = "The server's certificate was not accepted: " + strWhy;
    LogText(strReport);
    ReportFailure(RESULT_FAILED, {strReport}, EReport::IfWanted);
    return false;
  }
  m_strCertFingerprint = peer.m_strFingerprint;
  m_pResumeSession.reset();
  m_spareSessions.clear();
  m_bSparesTaken = false;
  m_bTlsControl = true;
  m_bEncrypted = true;
  LogText("Secure connection: " + peer.m_strVersion + ", " + peer.m_strCipher);
  Events().SessionSecured(m_hSite);
  return true;
}

bool CFTPRemoteManager::AcceptCertificate(const plat::CTlsPeer& peer, std::string& strWhy) {
  if (peer.m_bTrusted) return true;
  if (!m_strLostFingerprint.empty() && peer.m_strFingerprint == m_strLostFingerprint) {
    LogText("The certificate is the one the lost connection had.");
    return true;
  }
  const std::string strKey = CFTPTrustStore::KeyOf(m_address.m_strHost, m_address.m_nPort);
  const std::string strStorePath = Config().GetTrustStorePath();
  CFTPTrustStore store;
  std::string strError;
  if (!strStorePath.empty() && !store.Load(strStorePath, strError)) LogText("Trusted certificates: " + strError);
  const std::string* pTrusted = store.Find(strKey);
  if (pTrusted && *pTrusted == peer.m_strFingerprint && !peer.m_strFingerprint.empty()) {
    LogText("The certificate of " + strKey + " is one you trusted before.");
    return true;
  }
  strWhy = peer.m_strProblem;
  if (pTrusted)
    strWhy = "the certificate has changed since you trusted it (the trusted one has the fingerprint " +
             *pTrusted + "); " + strWhy;

  plat::CDialogRequest request;
  request.strDialog = CERT_DIALOG;
  request.fields = {{"server", strKey},
                    {"subject", peer.m_strSubject},
                    {"issuer", peer.m_strIssuer},
                    {"validFrom", peer.m_strValidFrom},
                    {"validTo", peer.m_strValidTo},
                    {"fingerprint", peer.m_strFingerprint},
                    {"reason", strWhy}};
  const int nAnswer = plat::Ui().RunDialog(request);
  if (nAnswer == CERT_TRUST_ONCE) return true;
  if (nAnswer != CERT_TRUST_ALWAYS) return false;
  if (strStorePath.empty()) {
    LogText("The certificate is trusted for this connection only: there is no file of trusted certificates.");
  } else if (!RememberTrustedCertificate(strStorePath, strKey, peer.m_strFingerprint, strError)) {
    LogText("The certificate is trusted for this connection only: " + strError);
  }
  return true;
}

plat::TlsSessionPtr CFTPRemoteManager::TakeResumeSession() {
  if (plat::TlsSessionPtr pSession = std::move(m_pResumeSession)) return pSession;
  if (!m_bSparesTaken) {
    m_bSparesTaken = true;
    m_spareSessions = m_pCtrlSocket->GetTlsSessions();
  }
  if (!m_spareSessions.empty()) {
    plat::TlsSessionPtr pSession = std::move(m_spareSessions.back());
    m_spareSessions.pop_back();
    return pSession;
  }
  // None left: the control connection's newest, which a server that takes
  // sessions more than once still resumes.
  return m_pCtrlSocket->GetTlsSession();
}

bool CFTPRemoteManager::SecureDataConnection() {
  plat::CTlsOptions options;
  options.m_strHost = m_address.m_strHost;
  options.m_pResume = TakeResumeSession();
  options.m_strRequiredFingerprint = m_strCertFingerprint;
  options.m_bGatherWrites = true;
  // The handshake begins once the transfer command has gone out (now, in
  // active mode, when the server connects only after it).
  return m_pDataSocket->StartTls(options, m_pDataSocket->m_bCommandSent);
}
