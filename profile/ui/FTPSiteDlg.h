// The "FTP Site" dialog (146) in its three modes: a new site (the caller
// builds the site from the values handed back), editing a site (OK writes
// the values into it, all but the label, which is renamed in the tree), and
// the login asked at connect time when a site's user id or password is
// empty (the user id and password handed back serve that connect only;
// nothing is written into the site).
//
// DoModal gives plat::IDOK or plat::IDCANCEL; after IDOK the m_ fields hold
// the values (blanks at both ends removed, comments as typed; an empty
// label became the host address; for an anonymous site user id and
// password are empty). Esc and Cancel change nothing.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPSite;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CFTPSiteDlg : public wxDialog, public CFTPConstants {
 public:
  static constexpr uint16_t MODE_NEW = 0;
  static constexpr uint16_t MODE_EDIT = 1;
  static constexpr uint16_t MODE_LOGIN = 2;

  static constexpr int IDC_LABEL = 1010;
  static constexpr int IDC_HOST = 1011;
  static constexpr int IDC_USERID = 1012;
  static constexpr int IDC_PASSWORD = 1013;
  static constexpr int IDC_ANONYMOUS = 1014;
  static constexpr int IDC_PORT = 1015;
  static constexpr int IDC_LOGIN_FOLDER = 1016;
  static constexpr int IDC_COMMENTS = 1039;
  static constexpr int IDC_INSIDE_FIREWALL = 1109;
  static constexpr size_t kMaxComments = 512;

  // pSite: null in new mode (which a null site always gives); the site to
  // edit or to log in to otherwise (it must outlive the dialog). The
  // fields start with the site's values (new mode: empty, anonymous, port
  // 21); what the caller sets in them before DoModal is shown instead (the
  // values entered before, when a new site is asked for again). The login
  // of an anonymous site offers strEmail, the e-mail address setting.
  CFTPSiteDlg(wxWindow* pParent, uint16_t nMode, CFTPSite* pSite = nullptr,
              const std::string& strEmail = std::string());

  // Shows the dialog modally: plat::IDOK or plat::IDCANCEL.
  int DoModal();

  static const char* TitleOf(uint16_t nMode);

  uint16_t m_nMode;
  std::string m_strLabel;
  std::string m_strHostAddress;
  bool m_bAnonymous = true;
  std::string m_strUserID;
  std::string m_strPassword;
  uint32_t m_nPort = 21;
  std::string m_strLoginFolder;
  std::string m_strComments;
  bool m_bInsideFirewall = false;

  wxButton* GetOK() const { return m_pOK; }
  wxButton* GetCancel() const { return m_pCancel; }

 private:
  void Build();
  void FillControls();
  void OnInit(wxInitDialogEvent& event);
  void UpdateLoginEdits();
  void UpdateOK();
  void OnOK(wxCommandEvent& event);
  // Takes the controls into the fields; false when the port is refused.
  bool ReadControls();
  void WriteIntoSite() const;

  CFTPSite* m_pSite;
  wxTextCtrl* m_pLabel = nullptr;
  wxTextCtrl* m_pHost = nullptr;
  wxCheckBox* m_pAnonymous = nullptr;
  wxTextCtrl* m_pUserID = nullptr;
  wxTextCtrl* m_pPassword = nullptr;
  wxTextCtrl* m_pPort = nullptr;
  wxTextCtrl* m_pLoginFolder = nullptr;
  wxTextCtrl* m_pComments = nullptr;
  wxCheckBox* m_pInsideFirewall = nullptr;
  wxButton* m_pOK = nullptr;
  wxButton* m_pCancel = nullptr;
};
