// CFTPLocalDriveDlg: see FTPLocalDriveDlg.h.
#include "localfs/ui/FTPLocalDriveDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "app/ui/shared/FTPUiText.h"
#include "explorer/FTPVI.h"
#include "platform/Drives.h"
#include "platform/Window.h"
#include "profile/ui/FTPDlgFields.h"

const char* CFTPLocalDriveDlg::TypeText(uint16_t nKind) {
  switch (nKind) {
    case CFTPVI::RamDrive: return "RAM Drive";
    case CFTPVI::FloppyDrive: return "Floppy Drive";
    case CFTPVI::FixedDrive: return "Fixed Drive";
    case CFTPVI::CdromDrive: return "CDROM Drive";
    case CFTPVI::RemovableDrive: return "Removable Drive";
    case CFTPVI::NetworkDrive: return "Network Drive";
    default: return "Local Drive";
  }
}

// One MB is 1048576 bytes here, so 1572864 bytes show as 1.50 MB beside the grouped byte count.
// The byte value is ignored when the drive is not ready.
std::string CFTPLocalDriveDlg::SpaceText(uint64_t nBytes, bool bReady) {
  if (!bReady) return "N/A";
  char szMB[64];
  std::snprintf(szMB, sizeof szMB, "%.2f", static_cast<double>(nBytes) / 1048576.0);
  return CFTPVI::FormatGrouped(nBytes) + " bytes   ( " + szMB + " MB )";
}

// The drive item is kept by reference, not copied, and OnOK asks it for its letter, so it must
// outlive the dialog.
CFTPLocalDriveDlg::CFTPLocalDriveDlg(wxWindow* pParent, const CFTPVILocalDrive& drive)
    : wxDialog(pParent, wxID_ANY, kCaption), m_drive(drive) {
  const bool bReady = m_drive.IsReady();
  // Both start equal; m_strOrigLabel then stays as the value to compare with and to fall back to.
  m_strOrigLabel = m_strLabel = m_drive.GetVolumeLabel();

  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pLabel = dlgfields::AddEdit(this, pGrid, "&Label : ", IDC_LABEL);
  m_pLabel->SetMaxLength(kMaxLabel);
  m_pLabel->ChangeValue(ToWxText(m_strLabel));
  if (!bReady) m_pLabel->SetEditable(false);
  dlgfields::AddText(this, pGrid, "Type : ", IDC_TYPE)->SetLabel(TypeText(m_drive.GetKind()));
  const uint64_t nUsed = m_drive.GetUsedBytes(), nFree = m_drive.GetFreeBytes();
  // Capacity is the sum of the two figures below it, so the three lines agree with each other.
  dlgfields::AddText(this, pGrid, "Capacity : ", IDC_CAPACITY)->SetLabel(SpaceText(nUsed + nFree, bReady));
  dlgfields::AddText(this, pGrid, "Used Space : ", IDC_USED)->SetLabel(SpaceText(nUsed, bReady));
  dlgfields::AddText(this, pGrid, "Free Space : ", IDC_FREE)->SetLabel(SpaceText(nFree, bReady));

  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this, "&Cancel");
  m_pOK = buttons.m_pOK;
  wxButton* pCancel = buttons.m_pCancel;
  dlgfields::LayOutGridAndButtons(this, pGrid, buttons.m_pRow);
  m_pOK->Bind(wxEVT_BUTTON, &CFTPLocalDriveDlg::OnOK, this);
  pCancel->Bind(wxEVT_BUTTON, &CFTPLocalDriveDlg::OnCancel, this);
}

void CFTPLocalDriveDlg::OnOK(wxCommandEvent&) {
  m_strLabel = m_pLabel->GetValue().utf8_string();
  // The system is asked only when the text differs from the original label. A refusal puts the old
  // label back but still ends with wxID_OK, so callers must take the label from m_strLabel and not
  // read success from the result.
  if (m_strLabel != m_strOrigLabel && !plat::SetVolumeLabel(m_drive.GetLetter(), m_strLabel)) {
    plat::MessageBox(kLabelFailed, plat::MB_OK | plat::MB_ICONWARNING);
    m_strLabel = m_strOrigLabel;
  }
  EndModal(wxID_OK);
}

void CFTPLocalDriveDlg::OnCancel(wxCommandEvent&) {
  m_strLabel = m_strOrigLabel;
  EndModal(wxID_CANCEL);
}

int CFTPLocalDriveDlg::DoModal() {
  const int nResult = ShowModal();
  // Covers an end by any way other than OK, so that text from the box is not left in m_strLabel.
  if (nResult != wxID_OK) m_strLabel = m_strOrigLabel;
  return nResult == wxID_OK ? plat::IDOK : plat::IDCANCEL;
}
