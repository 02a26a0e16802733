// CFTPLocalFileDlg: see FTPLocalFileDlg.h.
#include "localfs/ui/FTPLocalFileDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/ui/shared/FTPUiText.h"
#include "explorer/FTPVI.h"
#include "localfs/LFSSystem.h"
#include "platform/Drives.h"
#include "platform/File.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "profile/ui/FTPDlgFields.h"

// Only builds the controls and leaves the text boxes empty; ReadFile fills them when ShowModal is
// called, so the file is read at that moment and not at construction.
CFTPLocalFileDlg::CFTPLocalFileDlg(wxWindow* pParent, const std::string& strName, const std::string& strLocation)
    : wxDialog(pParent, wxID_ANY, kCaption), m_strLocation(strLocation), m_strName(strName) {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  dlgfields::AddEdit(this, pGrid, "&Name : ", IDC_NAME, wxTE_READONLY);
  dlgfields::AddEdit(this, pGrid, "&Location : ", IDC_LOCATION, wxTE_READONLY);
  dlgfields::AddEdit(this, pGrid, "Modified : ", IDC_MODIFIED, wxTE_READONLY);
  dlgfields::AddEdit(this, pGrid, "Size : ", IDC_SIZE, wxTE_READONLY);
  wxSizer* pAttributes = m_boxes.Build(this, IDC_READONLY, IDC_HIDDEN, IDC_SYSTEM, IDC_ARCHIVE);
  m_pOK = new wxButton(this, wxID_OK, "&OK");
  m_pOK->SetDefault();
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pGrid, 0, wxEXPAND | wxALL, 12);
  pTop->Add(pAttributes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  pTop->Add(m_pOK, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(pTop);
  CentreOnParent();
  // Esc cancels although there is no Cancel button.
  SetEscapeId(wxID_NONE);
  // Only a plain Esc is taken here; other keys are skipped on so that typing, tabbing and
  // shortcuts keep working.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) EndModal(wxID_CANCEL);
    else event.Skip();
  });
  // EndModal may be called only while the modal loop runs, hence the test.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    if (IsModal()) EndModal(wxID_CANCEL);
  });
  m_pOK->Bind(wxEVT_BUTTON, &CFTPLocalFileDlg::OnOK, this);
}

bool CFTPLocalFileDlg::ReadFile() {
  std::string strSystem;
  plat::CFileStatus status;
  uint32_t nAttributes = 0;
  const std::string strPath = m_strLocation + "/" + m_strName;
  // The order matters: the system path must be filled before the status and attribute calls use
  // it. Fields and controls are touched only after every check has passed, so a failure leaves
  // them as they were.
  if (!plat::ToSystemPath(strPath, strSystem) || !plat::GetFileStatus(strSystem, status) || status.m_bIsFolder ||
      !plat::GetFileAttributes(strSystem, nAttributes))
    return false;
  m_strModified = plat::FormatTimeLocale(status.m_mtime);
  m_strSize = CFTPVI::FormatGrouped(static_cast<uint64_t>(status.m_size));
  // This is the value OnOK compares the ticks with, reduced to the bits the program knows.
  m_nOrigAttributes = nAttributes & plat::FILE_ATTRIBUTES_KNOWN;
  m_bReadOnly = nAttributes & plat::FILE_ATTRIBUTE_READONLY;
  m_bHidden = nAttributes & plat::FILE_ATTRIBUTE_HIDDEN;
  m_bSystem = nAttributes & plat::FILE_ATTRIBUTE_SYSTEM;
  m_bArchive = nAttributes & plat::FILE_ATTRIBUTE_ARCHIVE;
  static_cast<wxTextCtrl*>(FindWindow(IDC_NAME))->ChangeValue(ToWxText(m_strName));
  static_cast<wxTextCtrl*>(FindWindow(IDC_LOCATION))->ChangeValue(ToWxText(m_strLocation));
  static_cast<wxTextCtrl*>(FindWindow(IDC_MODIFIED))->ChangeValue(ToWxText(m_strModified));
  static_cast<wxTextCtrl*>(FindWindow(IDC_SIZE))->ChangeValue(ToWxText(m_strSize));
  m_boxes.Show(m_nOrigAttributes);
  return true;
}

// The file is read again at each call, and a failed read returns before any window appears.
int CFTPLocalFileDlg::ShowModal() {
  if (!ReadFile()) {
    plat::MessageBox(kNotFound, plat::MB_OK | plat::MB_ICONWARNING);
    return wxID_CANCEL;
  }
  return wxDialog::ShowModal();
}

int CFTPLocalFileDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

// The ticks replace the whole set of bits and are sent only when they changed. A file with
// read-only and archive has 0x21; unticking read-only gives 0x20, which differs and is set. After
// a refusal the m_b fields hold the ticks, not necessarily the file's bits, so use them only with
// wxID_OK.
void CFTPLocalFileDlg::OnOK(wxCommandEvent&) {
  const uint32_t nTicked = m_boxes.Ticked();
  m_bReadOnly = m_boxes.pReadOnly->GetValue();
  m_bHidden = m_boxes.pHidden->GetValue();
  m_bSystem = m_boxes.pSystem->GetValue();
  m_bArchive = m_boxes.pArchive->GetValue();
  if (nTicked != m_nOrigAttributes && !lfs::SetAttributes(m_strLocation + "/" + m_strName, nTicked)) {
    plat::MessageBox(kSetFailed, plat::MB_OK | plat::MB_ICONWARNING);
    EndModal(wxID_CANCEL);
    return;
  }
  EndModal(wxID_OK);
}
