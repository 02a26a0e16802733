// CFTPSiteDlg: see FTPSiteDlg.h.
#include "profile/ui/FTPSiteDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "explorer/FTPVI.h"
#include "platform/Window.h"
#include "profile/FTPSite.h"
#include "profile/ui/FTPDlgFields.h"

using dlgfields::Trimmed;

// Static and free of member state, so the constructor can call it while the wxDialog base is still
// being built. A mode it does not know gets the title of a new site.
const char* CFTPSiteDlg::TitleOf(uint16_t nMode) {
  switch (nMode) {
    case MODE_EDIT: return "Edit FTP Site";
    case MODE_LOGIN: return "Login FTP Site";
    default: return "New FTP Site";
  }
}

CFTPSiteDlg::CFTPSiteDlg(wxWindow* pParent, uint16_t nMode, CFTPSite* pSite, const std::string& strEmail)
    : wxDialog(pParent, wxID_ANY, TitleOf(nMode)), m_nMode(pSite ? nMode : MODE_NEW), m_pSite(pSite) {
  if (m_pSite) {
    const CFTPSite& site = *m_pSite;
    m_strLabel = site.m_strLabel;
    m_strHostAddress = site.m_strHostAddress;
    m_bAnonymous = site.m_bAnonymous;
    m_nPort = site.m_nPort;
    m_strLoginFolder = site.m_strLoginFolder;
    m_strComments = site.m_strComments;
    m_bInsideFirewall = site.m_bInsideFirewall;
    // The login asks for what this connect would send: for an anonymous
    // site "ftp" and the e-mail setting.
    m_strUserID = m_nMode == MODE_LOGIN ? site.GetUserID() : site.m_strUserID;
    m_strPassword = m_nMode == MODE_LOGIN ? site.GetPassword(strEmail) : site.m_strPassword;
  }
  SetTitle(TitleOf(m_nMode));
  Build();
  Bind(wxEVT_INIT_DIALOG, &CFTPSiteDlg::OnInit, this);
}

void CFTPSiteDlg::Build() {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pLabel = dlgfields::AddEdit(this, pGrid, "&Label : ", IDC_LABEL);
  m_pHost = dlgfields::AddEdit(this, pGrid, "&Host Address : ", IDC_HOST);
  // The empty cell takes the caption column, which puts the check box under the edit boxes in the
  // second column.
  pGrid->AddSpacer(0);
  m_pAnonymous = new wxCheckBox(this, IDC_ANONYMOUS, "Use &anonymous login");
  pGrid->Add(m_pAnonymous);
  m_pUserID = dlgfields::AddEdit(this, pGrid, "&User ID : ", IDC_USERID);
  m_pPassword = dlgfields::AddEdit(this, pGrid, "&Password : ", IDC_PASSWORD, wxTE_PASSWORD);
  m_pPort = dlgfields::AddEdit(this, pGrid, "Por&t : ", IDC_PORT);
  m_pLoginFolder = dlgfields::AddEdit(this, pGrid, "Login &Directory : ", IDC_LOGIN_FOLDER);
  m_pComments = dlgfields::AddEdit(this, pGrid, "Co&mments : ", IDC_COMMENTS, wxTE_MULTILINE);
  dlgfields::LimitLength(m_pComments, kMaxComments);
  pGrid->AddSpacer(0);
  m_pInsideFirewall = new wxCheckBox(this, IDC_INSIDE_FIREWALL, "&Inside Firewall");
  pGrid->Add(m_pInsideFirewall);

  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  m_pCancel = buttons.m_pCancel;
  dlgfields::LayOutGridAndButtons(this, pGrid, buttons.m_pRow);

  m_pAnonymous->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateLoginEdits(); });
  // UpdateOK reads these boxes; the label is among them although it does not decide the state of
  // OK. Skip lets the control's own handling of the event go on.
  for (wxTextCtrl* pBox : {m_pLabel, m_pHost, m_pPort, m_pUserID, m_pPassword})
    pBox->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      event.Skip();
      UpdateOK();
    });
  m_pOK->Bind(wxEVT_BUTTON, &CFTPSiteDlg::OnOK, this);
}

// ChangeValue and SetValue on a check box send no events, so none of the handlers bound in Build
// run here. The state of OK and of the account boxes therefore has to be set by hand below.
void CFTPSiteDlg::FillControls() {
  m_pLabel->ChangeValue(wxString::FromUTF8(m_strLabel));
  m_pHost->ChangeValue(wxString::FromUTF8(m_strHostAddress));
  m_pAnonymous->SetValue(m_bAnonymous);
  m_pUserID->ChangeValue(wxString::FromUTF8(m_strUserID));
  m_pPassword->ChangeValue(wxString::FromUTF8(m_strPassword));
  m_pPort->ChangeValue(wxString::Format("%u", m_nPort));
  m_pLoginFolder->ChangeValue(wxString::FromUTF8(m_strLoginFolder));
  m_pComments->ChangeValue(wxString::FromUTF8(m_strComments).Left(kMaxComments));
  m_pInsideFirewall->SetValue(m_bInsideFirewall);

  // In new and login mode OK starts off, and the first change in a watched box lets UpdateOK
  // decide. An edited site can be confirmed at once.
  m_pOK->Enable(m_nMode == MODE_EDIT);
  UpdateLoginEdits();
  if (m_nMode == MODE_EDIT) m_pLabel->SetEditable(false);
  if (m_nMode == MODE_LOGIN) {
    m_pAnonymous->Disable();
    m_pInsideFirewall->Disable();
    for (wxTextCtrl* pBox : {m_pLabel, m_pHost, m_pPort, m_pLoginFolder, m_pComments}) pBox->SetEditable(false);
  }
}

void CFTPSiteDlg::OnInit(wxInitDialogEvent& event) {
  event.Skip();
  FillControls();
  // A login starts in the first box that still needs text: the user id if it is empty, otherwise
  // the password.
  if (m_nMode == MODE_EDIT) m_pCancel->SetFocus();
  else if (m_nMode == MODE_LOGIN) (m_strUserID.empty() ? m_pUserID : m_pPassword)->SetFocus();
}

void CFTPSiteDlg::UpdateLoginEdits() {
  // The login asks exactly for the user id and password, so their boxes
  // stay open there whatever the site's anonymous choice.
  const bool bEnable = m_nMode == MODE_LOGIN || !m_pAnonymous->GetValue();
  m_pUserID->Enable(bEnable);
  m_pPassword->Enable(bEnable);
}

// Tests just for text other than blanks, in the account boxes for a login and in host and port
// otherwise. Whether the port is a number is left to ReadControls when OK is pressed.
void CFTPSiteDlg::UpdateOK() {
  if (m_nMode == MODE_LOGIN)
    m_pOK->Enable(!Trimmed(m_pUserID).empty() && !Trimmed(m_pPassword).empty());
  else
    m_pOK->Enable(!Trimmed(m_pHost).empty() && !Trimmed(m_pPort).empty());
}

// The port is checked before any field is assigned, so a refused port leaves all m_ fields as they
// were and the dialog open with the bad text selected.
bool CFTPSiteDlg::ReadControls() {
  uint32_t nPort = 0;
  if (!dlgfields::ParsePort(m_pPort->GetValue().utf8_string(), nPort)) {
    plat::MessageBox(dlgfields::kPortRefused, plat::MB_OK | plat::MB_ICONWARNING);
    m_pPort->SetFocus();
    m_pPort->SelectAll();
    return false;
  }
  m_nPort = nPort;
  m_strLabel = Trimmed(m_pLabel);
  m_strHostAddress = Trimmed(m_pHost);
  m_bAnonymous = m_pAnonymous->GetValue();
  m_strUserID = Trimmed(m_pUserID);
  m_strPassword = Trimmed(m_pPassword);
  m_strLoginFolder = Trimmed(m_pLoginFolder);
  // The cut counts characters, before the conversion to UTF-8, so 512 characters can give more
  // than 512 bytes.
  m_strComments = m_pComments->GetValue().Left(kMaxComments).utf8_string();
  m_bInsideFirewall = m_pInsideFirewall->GetValue();
  if (m_strLabel.empty()) m_strLabel = m_strHostAddress;
  return true;
}

// Does not skip the event, so wxDialog's default OK handling does not close the dialog; EndModal
// at the end does. Each early return keeps it open for a correction. A login passes straight from
// ReadControls to EndModal and leaves the site untouched.
void CFTPSiteDlg::OnOK(wxCommandEvent&) {
  if (!ReadControls()) return;
  if (m_nMode != MODE_LOGIN) {
    if (!IsValidLabel(CFTPVI::Site, m_strLabel)) {
      m_pLabel->SetFocus();
      return;
    }
    // Ticking anonymous disables the account boxes but does not empty them. Clearing the fields
    // before WriteIntoSite keeps an account typed earlier out of the site.
    if (m_bAnonymous) {
      m_strUserID.clear();
      m_strPassword.clear();
    }
    if (m_nMode == MODE_EDIT) WriteIntoSite();
  }
  EndModal(wxID_OK);
}

void CFTPSiteDlg::WriteIntoSite() const {
  if (!m_pSite) return;
  CFTPSite& site = *m_pSite;
  site.m_strHostAddress = m_strHostAddress;
  site.m_bAnonymous = m_bAnonymous;
  site.m_strUserID = m_strUserID;
  site.m_strPassword = m_strPassword;
  site.m_nPort = m_nPort;
  site.m_strLoginFolder = m_strLoginFolder;
  site.m_strComments = m_strComments;
  site.m_bInsideFirewall = m_bInsideFirewall;
}

int CFTPSiteDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }
