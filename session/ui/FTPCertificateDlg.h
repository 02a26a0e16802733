// The question about a server certificate that the system does not trust
// (CERT_DIALOG, session/FTPSecurity.h): the server, the certificate's
// subject, issuer, validity and SHA-256 fingerprint, the reason, and Trust
// Once, Always Trust and Cancel. A session thread asks through the
// platform's modal dialogs; RegisterCertificateDialog makes the wx backend
// show this dialog for it. Cancel is the default button (Enter), and Esc
// and the close box cancel too: a certificate is trusted only by a
// deliberate choice.
#pragma once
#include <wx/dialog.h>

#include <map>
#include <string>

class wxButton;
class wxTextCtrl;

namespace plat {
class CWxBackend;
}

class CFTPCertificateDlg : public wxDialog {
 public:
  // fields: the request's fields (server, subject, issuer, validFrom,
  // validTo, fingerprint, reason).
  CFTPCertificateDlg(wxWindow* pParent, const std::map<std::string, std::string>& fields);

  // The request's answer for the button that ended the dialog.
  static int AnswerOf(int nEndId);

  static constexpr const char* kCaption = "Server Certificate";
  static constexpr const char* kText =
      "The certificate of this server is not trusted. Check its fingerprint with the server's "
      "administrator before you trust it.";
  static constexpr int IDC_SERVER = 2101;
  static constexpr int IDC_SUBJECT = 2102;
  static constexpr int IDC_ISSUER = 2103;
  static constexpr int IDC_VALID_FROM = 2104;
  static constexpr int IDC_VALID_TO = 2105;
  static constexpr int IDC_FINGERPRINT = 2106;
  static constexpr int IDC_REASON = 2107;
  static constexpr int IDC_TRUST_ONCE = 2110;
  static constexpr int IDC_TRUST_ALWAYS = 2111;

  wxButton* GetTrustOnceButton() const { return m_pOnce; }
  wxButton* GetAlwaysTrustButton() const { return m_pAlways; }
  wxButton* GetCancelButton() const { return m_pCancel; }

 private:
  wxButton* m_pOnce = nullptr;
  wxButton* m_pAlways = nullptr;
  wxButton* m_pCancel = nullptr;
};

// Shows the dialog for CERT_DIALOG requests (call once at start-up).
void RegisterCertificateDialog(plat::CWxBackend& backend);
