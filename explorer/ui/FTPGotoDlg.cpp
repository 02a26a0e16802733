// CFTPGotoDlg: see FTPGotoDlg.h.
#include "explorer/ui/FTPGotoDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/shared/FTPHelpers.h"
#include "platform/Types.h"
#include "profile/ui/FTPDlgFields.h"

// Builds a modal dialog around one editable drop-down and an OK button whose state follows its
// text. Typing and picking an entry both lead to OnTextChanged, which reads the combo afresh, and
// pressing OK stores the trimmed text in m_strPath before the modal loop ends, so callers read it
// after DoModal returns.
CFTPGotoDlg::CFTPGotoDlg(wxWindow* pParent, const std::vector<std::string>& arrHistory)
    : wxDialog(pParent, wxID_ANY, kCaption) {
  m_pCombo = new wxComboBox(this, IDC_PATH, wxEmptyString, wxDefaultPosition,
                            wxSize(ConvertDialogToPixels(wxSize(200, 0)).x, -1), 0, nullptr, wxCB_DROPDOWN);
  for (const std::string& strPath : arrHistory) m_pCombo->Append(wxString::FromUTF8(strPath));
  if (!arrHistory.empty()) {
    m_pCombo->SetSelection(0);
    m_pCombo->SelectAll();
  }
  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  wxBoxSizer* pButtons = buttons.m_pRow;
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(new wxStaticText(this, wxID_STATIC, kPrompt), 0, wxLEFT | wxRIGHT | wxTOP, 12);
  pTop->Add(m_pCombo, 0, wxEXPAND | wxALL, 12);
  pTop->Add(pButtons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(pTop);
  CentreOnParent();

  // Bound only after the history is filled in and its first entry selected, so that setup does not
  // run through OnTextChanged.
  m_pCombo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChanged(); });
  m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTextChanged(); });
  m_pOK->Bind(wxEVT_BUTTON, &CFTPGotoDlg::OnOK, this);
  m_pCombo->SetFocus();
}

void CFTPGotoDlg::OnTextChanged() {
  std::string strText = m_pCombo->GetValue().utf8_string();
  TrimSpaces(strText);
  m_pOK->Enable(!strText.empty());
}

void CFTPGotoDlg::OnOK(wxCommandEvent&) {
  // Trimmed again because OnTextChanged works on a copy of its own and leaves the combo's text as
  // typed.
  m_strPath = m_pCombo->GetValue().utf8_string();
  TrimSpaces(m_strPath);
  EndModal(wxID_OK);
}

int CFTPGotoDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }
