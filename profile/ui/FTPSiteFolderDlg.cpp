// CFTPSiteFolderDlg: see FTPSiteFolderDlg.h.
#include "profile/ui/FTPSiteFolderDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "explorer/FTPVI.h"
#include "platform/Window.h"
#include "profile/FTPSiteFolder.h"
#include "profile/ui/FTPDlgFields.h"

// As in the site dialog, a null folder forces MODE_NEW, so m_pFolder is not null wherever m_nMode
// is MODE_EDIT. The boxes are filled later, in OnInit, to pick up fields set by the caller.
CFTPSiteFolderDlg::CFTPSiteFolderDlg(wxWindow* pParent, uint16_t nMode, CFTPSiteFolder* pFolder)
    : wxDialog(pParent, wxID_ANY, wxEmptyString), m_nMode(pFolder ? nMode : MODE_NEW), m_pFolder(pFolder) {
  SetTitle(m_nMode == MODE_EDIT ? "Edit FTP Site Folder" : "New FTP Site Folder");
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pLabel = dlgfields::AddEdit(this, pGrid, "&Label : ", IDC_LABEL);
  m_pComments = dlgfields::AddEdit(this, pGrid, "&Comments :", IDC_COMMENTS, wxTE_MULTILINE);
  dlgfields::LimitLength(m_pComments, kMaxComments);
  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  m_pCancel = buttons.m_pCancel;
  dlgfields::LayOutGridAndButtons(this, pGrid, buttons.m_pRow);

  if (m_nMode == MODE_EDIT) {
    m_strLabel = m_pFolder->GetLabel();
    m_strComments = m_pFolder->m_strComments;
    m_pLabel->SetEditable(false);
  } else {
    // A new folder needs a label first; the text handler below turns OK on once the box holds more
    // than blanks, and off again if it is emptied.
    m_pOK->Disable();
  }
  m_pLabel->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    event.Skip();
    m_pOK->Enable(!dlgfields::Trimmed(m_pLabel).empty());
  });
  m_pOK->Bind(wxEVT_BUTTON, &CFTPSiteFolderDlg::OnOK, this);
  Bind(wxEVT_INIT_DIALOG, &CFTPSiteFolderDlg::OnInit, this);
}

void CFTPSiteFolderDlg::OnInit(wxInitDialogEvent& event) {
  event.Skip();
  // ChangeValue sends no text event, so filling the box does not alter the state of OK chosen in
  // the constructor.
  m_pLabel->ChangeValue(wxString::FromUTF8(m_strLabel));
  m_pComments->ChangeValue(wxString::FromUTF8(m_strComments).Left(kMaxComments));
  if (m_nMode == MODE_EDIT) m_pCancel->SetFocus();
  else m_pLabel->SetFocus();
}

// The label is checked before any field changes, so a refused one leaves label, comments and
// folder as they were and the dialog open.
void CFTPSiteFolderDlg::OnOK(wxCommandEvent&) {
  const std::string strLabel = dlgfields::Trimmed(m_pLabel);
  if (!IsValidLabel(CFTPVI::SiteFolder, strLabel)) {
    m_pLabel->SetFocus();
    return;
  }
  m_strLabel = strLabel;
  m_strComments = m_pComments->GetValue().Left(kMaxComments).utf8_string();
  if (m_nMode == MODE_EDIT) m_pFolder->m_strComments = m_strComments;
  EndModal(wxID_OK);
}

int CFTPSiteFolderDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }
