// CFTPRemoteFileDlg: see FTPRemoteFileDlg.h.
#include "explorer/ui/FTPRemoteFileDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/ui/shared/FTPUiText.h"
#include "explorer/FTPVI.h"
#include "platform/Types.h"
#include "profile/ui/FTPDlgFields.h"

// Lays out four read-only text boxes above an OK button and fills them from the public strings.
// wxWidgets calls TransferDataToWindow while the dialog is being initialised, so the strings must
// be set before DoModal, by the caller or by the second constructor.
CFTPRemoteFileDlg::CFTPRemoteFileDlg(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, kCaption) {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pName = dlgfields::AddEdit(this, pGrid, "&Name : ", IDC_NAME, wxTE_READONLY);
  m_pLocation = dlgfields::AddEdit(this, pGrid, "&Location : ", IDC_LOCATION, wxTE_READONLY);
  m_pModified = dlgfields::AddEdit(this, pGrid, "Modified : ", IDC_MODIFIED, wxTE_READONLY);
  m_pSize = dlgfields::AddEdit(this, pGrid, "Size : ", IDC_SIZE, wxTE_READONLY);
  auto* pOK = new wxButton(this, wxID_OK, "&OK");
  pOK->SetDefault();
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pGrid, 1, wxEXPAND | wxALL, 12);
  pTop->Add(pOK, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(pTop);
  CentreOnParent();
  // Esc ends it as "&OK" does: there is nothing to cancel.
  SetEscapeId(wxID_OK);
}

// Delegates first, then takes copies of the item's texts; the item is not kept and need not
// outlive this call.
CFTPRemoteFileDlg::CFTPRemoteFileDlg(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item)
    : CFTPRemoteFileDlg(pParent) {
  m_strLocation = strLocation;
  m_strName = item.GetDisplayName();
  m_strModified = item.GetModifiedText();
  m_strSize = item.GetSizeText();
}

bool CFTPRemoteFileDlg::TransferDataToWindow() {
  // ChangeValue, unlike SetValue, sends no text-changed event.
  m_pName->ChangeValue(ToWxText(m_strName));
  m_pLocation->ChangeValue(ToWxText(m_strLocation));
  m_pModified->ChangeValue(ToWxText(m_strModified));
  m_pSize->ChangeValue(ToWxText(m_strSize));
  return true;
}

int CFTPRemoteFileDlg::DoModal() {
  // The result is dropped, so callers get IDOK however the window was closed.
  ShowModal();
  return plat::IDOK;
}
