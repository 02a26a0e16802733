// The "Login Proxy Server" dialog (178): the proxy's address, port, user id
// and password for a connect through the firewall, asked by the settings'
// GetProxyLogin when they lack something. It shows the firewall type's
// name; for the types that log in to the proxy without an account of their
// own (3 and 4) the user id and password boxes are read-only.
//
// DoModal gives plat::IDOK or plat::IDCANCEL; after IDOK the m_ fields hold
// what was typed (blanks at both ends removed). Nothing is stored.
// RegisterLoginProxyDialog makes the wx backend answer GetProxyLogin's
// dialog request with it.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPSettings;
class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace plat {
class CWxBackend;
struct CDialogRequest;
}

class CLoginProxyDlg : public wxDialog, public CFTPConstants {
 public:
  static constexpr int IDC_ADDRESS = 1079;
  static constexpr int IDC_PORT = 1080;
  static constexpr int IDC_USERID = 1081;
  static constexpr int IDC_PASSWORD = 1082;
  static constexpr int IDC_TYPE = 1083;
  static constexpr const char* kCaption = "Login Proxy Server";

  // The fields start with the given values (the firewall settings).
  CLoginProxyDlg(wxWindow* pParent, uint16_t nFirewallType, const std::string& strAddress = {},
                 uint32_t nPort = 21, const std::string& strUserID = {}, const std::string& strPassword = {});
  // The same, filled from the settings' firewall values.
  CLoginProxyDlg(wxWindow* pParent, const CFTPSettings& settings);

  int DoModal();

  // The name shown for a firewall type.
  static const char* TypeName(uint16_t nType);

  uint16_t m_nFirewallType;
  std::string m_strAddress;
  uint32_t m_nPort;
  std::string m_strUserID;
  std::string m_strPassword;

  wxButton* GetOK() const { return m_pOK; }

 private:
  void UpdateOK();
  void OnOK(wxCommandEvent& event);
  bool NeedsAccount() const { return m_nFirewallType == 1 || m_nFirewallType == 2; }

  wxTextCtrl* m_pAddress = nullptr;
  wxTextCtrl* m_pPort = nullptr;
  wxTextCtrl* m_pUserID = nullptr;
  wxTextCtrl* m_pPassword = nullptr;
  wxButton* m_pOK = nullptr;
};

// The dialog for GetProxyLogin's request, with the program's main window
// as parent: the request's fields type, address, port, userid and password
// in, and the typed ones out after IDOK. Call once at start-up.
int RunLoginProxyRequest(plat::CDialogRequest& request);
void RegisterLoginProxyDialog(plat::CWxBackend& backend);
