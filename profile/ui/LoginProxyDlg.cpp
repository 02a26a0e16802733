// CLoginProxyDlg: see LoginProxyDlg.h.
#include "profile/ui/LoginProxyDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "platform/Window.h"
#include "platform/wx/WxBackend.h"
#include "profile/FTPSettings.h"
#include "profile/ui/FTPDlgFields.h"

using dlgfields::Trimmed;

// NeedsAccount and the constructor test the same numbers, so a new type has to be added in all
// three places. Any other number, 0 and 5 included, shows as "Unknown".
const char* CLoginProxyDlg::TypeName(uint16_t nType) {
  switch (nType) {
    case 1: return "Logon Proxy Then SITE remote_host";
    case 2: return "Logon Proxy Then USER remote_userid@remote_host";
    case 3: return "USER remote_userid@remote_host";
    case 4: return "OPEN remote_host";
    default: return "Unknown";
  }
}

CLoginProxyDlg::CLoginProxyDlg(wxWindow* pParent, const CFTPSettings& settings)
    : CLoginProxyDlg(pParent, settings.m_nFirewallType, settings.m_strProxyAddress, settings.m_nProxyPort,
                     settings.m_strProxyUserID, settings.m_strProxyPassword) {}

// Unlike the site dialog, this one fills its boxes here, so fields changed between construction
// and DoModal are not shown.
CLoginProxyDlg::CLoginProxyDlg(wxWindow* pParent, uint16_t nFirewallType, const std::string& strAddress,
                               uint32_t nPort, const std::string& strUserID, const std::string& strPassword)
    : wxDialog(pParent, wxID_ANY, kCaption),
      m_nFirewallType(nFirewallType),
      m_strAddress(strAddress),
      m_nPort(nPort),
      m_strUserID(strUserID),
      m_strPassword(strPassword) {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pAddress = dlgfields::AddEdit(this, pGrid, "&Address : ", IDC_ADDRESS);
  m_pPort = dlgfields::AddEdit(this, pGrid, "Por&t : ", IDC_PORT);
  // Keeps other characters than digits from being typed. The range is still checked in OnOK: 70000
  // can be typed but is refused there.
  m_pPort->SetValidator(wxTextValidator(wxFILTER_DIGITS));
  m_pUserID = dlgfields::AddEdit(this, pGrid, "&User ID : ", IDC_USERID);
  m_pPassword = dlgfields::AddEdit(this, pGrid, "&Password : ", IDC_PASSWORD, wxTE_PASSWORD);
  dlgfields::AddText(this, pGrid, "Type : ", IDC_TYPE)->SetLabel(TypeName(m_nFirewallType));
  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  dlgfields::LayOutGridAndButtons(this, pGrid, buttons.m_pRow);

  m_pAddress->ChangeValue(wxString::FromUTF8(m_strAddress));
  m_pPort->ChangeValue(wxString::Format("%u", m_nPort));
  m_pUserID->ChangeValue(wxString::FromUTF8(m_strUserID));
  m_pPassword->ChangeValue(wxString::FromUTF8(m_strPassword));
  // Read-only rather than disabled: given values stay visible, and OnOK still hands them back.
  if (m_nFirewallType == 3 || m_nFirewallType == 4) {
    m_pUserID->SetEditable(false);
    m_pPassword->SetEditable(false);
  }
  // ChangeValue above sent no events, so the first state of OK has to be worked out here.
  UpdateOK();
  // The port box is left out because UpdateOK does not look at it; a bad port is reported when OK
  // is pressed.
  for (wxTextCtrl* pBox : {m_pAddress, m_pUserID, m_pPassword})
    pBox->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      event.Skip();
      UpdateOK();
    });
  m_pOK->Bind(wxEVT_BUTTON, &CLoginProxyDlg::OnOK, this);
}

// The address is required for every type, user id and password just for types 1 and 2. With type 3
// an address alone is enough to turn OK on.
void CLoginProxyDlg::UpdateOK() {
  bool bOK = !Trimmed(m_pAddress).empty();
  if (NeedsAccount()) bOK = bOK && !Trimmed(m_pUserID).empty() && !Trimmed(m_pPassword).empty();
  m_pOK->Enable(bOK);
}

// Nothing is assigned until the port has passed, and the dialog then stays open with the port text
// selected.
void CLoginProxyDlg::OnOK(wxCommandEvent&) {
  uint32_t nPort = 0;
  if (!dlgfields::ParsePort(m_pPort->GetValue().utf8_string(), nPort)) {
    plat::MessageBox(dlgfields::kPortRefused, plat::MB_OK | plat::MB_ICONWARNING);
    m_pPort->SetFocus();
    m_pPort->SelectAll();
    return;
  }
  m_nPort = nPort;
  m_strAddress = Trimmed(m_pAddress);
  m_strUserID = Trimmed(m_pUserID);
  m_strPassword = Trimmed(m_pPassword);
  EndModal(wxID_OK);
}

int CLoginProxyDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

// Turns the request's text fields into constructor arguments, runs the dialog and writes the
// results back as text. After Cancel the four values are not written back.
int RunLoginProxyRequest(plat::CDialogRequest& request) {
  auto field = [&request](const char* pszName) { return request.fields[pszName]; };
  uint32_t nPort = 0;
  dlgfields::ParsePort(field("port"), nPort);
  uint16_t nType = 0;
  // stoul throws on text that does not start with a number and on one too large for its type. Both
  // end as type 0, which shows "Unknown" and asks for no account.
  try {
    nType = static_cast<uint16_t>(std::stoul(field("type")));
  } catch (...) {
    nType = 0;
  }
  wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  CLoginProxyDlg dlg(pParent, nType, field("address"), nPort, field("userid"), field("password"));
  const int nResult = dlg.DoModal();
  if (nResult == plat::IDOK) {
    request.fields["address"] = dlg.m_strAddress;
    request.fields["port"] = std::to_string(dlg.m_nPort);
    request.fields["userid"] = dlg.m_strUserID;
    request.fields["password"] = dlg.m_strPassword;
  }
  return nResult;
}

// The caption serves as the key under which the backend is given the handler, so it must match the
// one used by the request.
void RegisterLoginProxyDialog(plat::CWxBackend& backend) {
  backend.RegisterDialog(CLoginProxyDlg::kCaption, RunLoginProxyRequest);
}
