#include "profile/ui/FTPDlgFields.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/shared/FTPHelpers.h"

namespace dlgfields {

wxTextCtrl* AddEdit(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId, long nStyle) {
  pGrid->Add(new wxStaticText(pParent, wxID_STATIC, pszLabel), 0,
             ((nStyle & wxTE_MULTILINE) ? wxALIGN_TOP | wxTOP : wxALIGN_CENTER_VERTICAL), 4);
  auto* pBox = new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxDefaultSize, nStyle);
  const int nWidth = pParent->ConvertDialogToPixels(wxSize(160, 0)).x;
  pBox->SetMinSize(wxSize(nWidth, (nStyle & wxTE_MULTILINE) ? pBox->GetCharHeight() * 4 + 12 : -1));
  pGrid->Add(pBox, 1, wxEXPAND);
  return pBox;
}

wxStaticText* AddText(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId) {
  pGrid->Add(new wxStaticText(pParent, wxID_STATIC, pszLabel), 0, wxALIGN_CENTER_VERTICAL);
  auto* pText = new wxStaticText(pParent, nId, wxEmptyString);
  pGrid->Add(pText, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
  return pText;
}

COKCancelRow AddOKCancel(wxWindow* pParent, const char* pszCancel) {
  COKCancelRow row;
  row.m_pOK = new wxButton(pParent, wxID_OK, "&OK");
  row.m_pCancel = new wxButton(pParent, wxID_CANCEL, pszCancel);
  row.m_pOK->SetDefault();
  row.m_pRow = new wxBoxSizer(wxHORIZONTAL);
  row.m_pRow->AddStretchSpacer();
  row.m_pRow->Add(row.m_pOK, 0, wxRIGHT, 8);
  row.m_pRow->Add(row.m_pCancel);
  return row;
}

void LayOutGridAndButtons(wxWindow* pDialog, wxSizer* pGrid, wxSizer* pButtons) {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pGrid, 1, wxEXPAND | wxALL, 12);
  pTop->Add(pButtons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  pDialog->SetSizerAndFit(pTop);
  pDialog->CentreOnParent();
}

void SetUpNameBox(wxTextCtrl* pName, wxButton* pOK, bool bNew) {
  if (!bNew) {
    pName->SetEditable(false);
    return;
  }
  pOK->Disable();
  pName->Bind(wxEVT_TEXT, [pName, pOK](wxCommandEvent& event) {
    event.Skip();
    pOK->Enable(!Trimmed(pName).empty());
  });
}

std::string Untrimmed(const wxTextCtrl* pBox) { return pBox->GetValue().utf8_string(); }

std::string Trimmed(const wxTextCtrl* pBox) {
  std::string str = Untrimmed(pBox);
  TrimSpaces(str);
  return str;
}

bool ParsePort(const std::string& strText, uint32_t& nPort) {
  std::string str = strText;
  TrimSpaces(str);
  if (str.empty()) return false;
  uint32_t n = 0;
  for (char ch : str) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + static_cast<uint32_t>(ch - '0');
    if (n > 65535) return false;
  }
  nPort = n;
  return true;
}

void LimitLength(wxTextCtrl* pBox, size_t nMax) {
  pBox->Bind(wxEVT_TEXT, [pBox, nMax](wxCommandEvent& event) {
    event.Skip();
    const wxString str = pBox->GetValue();
    if (str.length() <= nMax) return;
    const long nInsert = pBox->GetInsertionPoint();
    pBox->ChangeValue(str.Left(nMax));
    pBox->SetInsertionPoint(std::min<long>(nInsert, static_cast<long>(nMax)));
  });
}

}  // namespace dlgfields
