// CFTPRemoteFolderDlg: see FTPRemoteFolderDlg.h.
#include "explorer/ui/FTPRemoteFolderDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/ui/shared/FTPUiText.h"
#include "explorer/FTPVI.h"
#include "platform/Window.h"
#include "profile/ui/FTPDlgFields.h"

// Uses one set of controls both to name a new folder and to show an existing one, with m_nMode
// deciding the difference. The two short constructors delegate to the one that takes a mode, which
// reads the item's texts and calls Build. ShowModal turns away what cannot be shown, OnInit sets
// the focus, and OnOK closes the dialog or checks the name first. The item pointers are borrowed
// and have to stay valid while the dialog is in use.
CFTPRemoteFolderDlg::CFTPRemoteFolderDlg(wxWindow* pParent, const std::string& strLocation,
                                         const CFTPVI* pParentFolder, NameFreeFn fnIsNameFree)
    : CFTPRemoteFolderDlg(pParent, MODE_NEW, strLocation, pParentFolder, std::move(fnIsNameFree)) {}

CFTPRemoteFolderDlg::CFTPRemoteFolderDlg(wxWindow* pParent, const std::string& strLocation, const CFTPVI* pFolder)
    : CFTPRemoteFolderDlg(pParent, MODE_PROPERTIES, strLocation, pFolder) {}

CFTPRemoteFolderDlg::CFTPRemoteFolderDlg(wxWindow* pParent, uint16_t nMode, const std::string& strLocation,
                                         const CFTPVI* pItem, NameFreeFn fnIsNameFree)
    : wxDialog(pParent, wxID_ANY, kCaption), m_nMode(nMode), m_strLocation(strLocation),
      m_fnIsNameFree(std::move(fnIsNameFree)) {
  if (m_nMode == MODE_NEW) m_pParentFolder = pItem;
  else m_pItem = pItem;
  // The texts must be read before Build, which copies them into the controls.
  if (m_nMode == MODE_PROPERTIES && m_pItem) {
    m_strName = m_pItem->GetDisplayName();
    m_strModified = m_pItem->GetModifiedText();
    m_strSize = m_pItem->GetSizeText();
  }
  Build();
}

void CFTPRemoteFolderDlg::Build() {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pName = dlgfields::AddEdit(this, pGrid, "&Name : ", IDC_NAME);
  dlgfields::AddEdit(this, pGrid, "&Location : ", IDC_LOCATION, wxTE_READONLY)->ChangeValue(ToWxText(m_strLocation));
  dlgfields::AddEdit(this, pGrid, "Modified : ", IDC_MODIFIED, wxTE_READONLY)->ChangeValue(ToWxText(m_strModified));
  dlgfields::AddEdit(this, pGrid, "Size : ", IDC_SIZE, wxTE_READONLY)->ChangeValue(ToWxText(m_strSize));
  m_pName->ChangeValue(ToWxText(m_strName));
  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  m_pCancel = buttons.m_pCancel;
  dlgfields::LayOutGridAndButtons(this, pGrid, buttons.m_pRow);

  dlgfields::SetUpNameBox(m_pName, m_pOK, m_nMode == MODE_NEW);
  m_pOK->Bind(wxEVT_BUTTON, &CFTPRemoteFolderDlg::OnOK, this);
  Bind(wxEVT_INIT_DIALOG, &CFTPRemoteFolderDlg::OnInit, this);
}

int CFTPRemoteFolderDlg::ShowModal() {
  // New-folder mode is valid without a parent item; IsNameFree then has nothing to compare with
  // and accepts the name.
  const bool bValid = m_nMode == MODE_NEW || (m_nMode == MODE_PROPERTIES && m_pItem);
  return bValid ? wxDialog::ShowModal() : wxID_CANCEL;
}

int CFTPRemoteFolderDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

void CFTPRemoteFolderDlg::OnInit(wxInitDialogEvent& event) {
  // Skip lets the default handler run too, which transfers data to the window.
  event.Skip();
  if (m_nMode == MODE_PROPERTIES) m_pCancel->SetFocus();
  else m_pName->SetFocus();
}

std::string CFTPRemoteFolderDlg::NameTakenText(const std::string& strName) {
  return "An item named \"" + strName + "\" already exists in the same folder!";
}

bool CFTPRemoteFolderDlg::IsNameFree(const std::string& strName) const {
  // A given callback replaces the parent item's own check; the two are not combined.
  if (m_fnIsNameFree) return m_fnIsNameFree(strName);
  return !m_pParentFolder || m_pParentFolder->IsNameFree(strName);
}

void CFTPRemoteFolderDlg::OnOK(wxCommandEvent&) {
  if (m_nMode == MODE_PROPERTIES) {
    EndModal(wxID_OK);
    return;
  }
  if (m_nMode != MODE_NEW) {
    EndModal(wxID_CANCEL);
    return;
  }
  // The trimmed text is both checked and stored: " docs " is tested, and returned, as "docs".
  const std::string strName = dlgfields::Trimmed(m_pName);
  bool bRefused = true;
  // The chain ends at the first rule that fails, so one OK brings up one message at most.
  if (strName.empty())
    plat::MessageBox(kEmptyName, plat::MB_OK | plat::MB_ICONWARNING);
  else if (!IsValidLabel(CFTPVI::RemoteFolder, strName))
    ;  // the rules showed their message
  else if (!IsNameFree(strName))
    plat::MessageBox(NameTakenText(strName), plat::MB_OK | plat::MB_ICONWARNING);
  else
    bRefused = false;
  // A refused name keeps the dialog open, with the text selected for retyping and m_strName
  // unchanged.
  if (bRefused) {
    m_pName->SetFocus();
    m_pName->SelectAll();
    return;
  }
  m_strName = strName;
  EndModal(wxID_OK);
}
