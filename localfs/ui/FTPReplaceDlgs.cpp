// CReplaceConfirmationLFSDlg and CReplaceConfirmationTLDlg: see FTPReplaceDlgs.h.
#include "localfs/ui/FTPReplaceDlgs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/Time.h"
#include "platform/Types.h"

namespace {

// Builds two modal questions about replacing a file and turns the clicked button into an answer
// code. Both constructors lay out their path groups through AddGroup, and the text setters later
// find those controls again by id, so the ids link layout and content. Each button ends the modal
// loop with its own code, which Ask passes on after mapping or checking it. Callers construct a
// dialog, set its texts and then call Ask; the local question gives a cancel without showing
// anything if Fill was left out.
constexpr int kPathWidth = 420;

wxString FromUtf8(const std::string& str) { return wxString::FromUTF8(str.c_str()); }

// A group box holding a read-only path box (and, for the local question,
// the size and time texts below it).
wxStaticBoxSizer* AddGroup(wxWindow* pParent, const char* pszLabel, int nPathId, int nSizeId,
                           int nTimeId) {
  // The controls are children of the static box, not of the dialog, so they can only be reached
  // from the dialog by a search through its descendants.
  auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, pParent, pszLabel);
  wxWindow* pBox = pGroup->GetStaticBox();
  auto* pPath = new wxTextCtrl(pBox, nPathId, wxEmptyString, wxDefaultPosition,
                               wxSize(kPathWidth, -1), wxTE_READONLY);
  pGroup->Add(pPath, 0, wxEXPAND | wxALL, 4);
  for (int nId : {nSizeId, nTimeId}) {
    // An id of 0 means the group has no such text. The download question passes 0 for both and
    // gets only the path box.
    if (nId == 0) continue;
    pGroup->Add(new wxStaticText(pBox, nId, wxEmptyString), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  }
  return pGroup;
}

void SetWindowText(wxWindow* pParent, int nId, const std::string& strText) {
  // FindWindow searches nested children too, so it reaches controls inside the group boxes. An id
  // that is not found is ignored silently.
  wxWindow* pWin = pParent->FindWindow(nId);
  // The edit box has to be tried first, because SetLabel would not change its contents.
  // ChangeValue, unlike SetValue, sends no text event.
  if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pWin)) pEdit->ChangeValue(FromUtf8(strText));
  else if (pWin) pWin->SetLabel(FromUtf8(strText));
}

}  // namespace

// --- CReplaceConfirmationLFSDlg ---

CReplaceConfirmationLFSDlg::CReplaceConfirmationLFSDlg(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, kCaption) {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(new wxStaticText(this, wxID_ANY, kText), 0, wxALL, 10);
  pTop->Add(AddGroup(this, "  &Existing Item  ", IDC_EXISTING_PATH, IDC_EXISTING_SIZE, IDC_EXISTING_TIME), 0,
            wxEXPAND | wxLEFT | wxRIGHT, 10);
  pTop->AddSpacer(8);
  pTop->Add(AddGroup(this, "  &With  ", IDC_WITH_PATH, IDC_WITH_SIZE, IDC_WITH_TIME), 0,
            wxEXPAND | wxLEFT | wxRIGHT, 10);

  auto* pYes = new wxButton(this, wxID_YES, "&Yes");
  auto* pAll = new wxButton(this, IDC_YES_TO_ALL, "Yes To &All");
  auto* pNo = new wxButton(this, wxID_NO, "&No");
  auto* pCancel = new wxButton(this, wxID_CANCEL, "&Cancel");
  // The buttons carry wx ids, but the dialog ends with the program's own codes, which differ: Yes
  // ends with 6, not with wxID_YES. The handlers do not skip the event, so wxDialog's own button
  // handling cannot end the dialog with a wx id instead.
  pYes->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(plat::IDYES); });
  pAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(LFS_YES_TO_ALL); });
  pNo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(plat::IDNO); });
  pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(plat::IDCANCEL); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(plat::IDCANCEL); });
  SetEscapeId(wxID_CANCEL);
  pYes->SetDefault();

  auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
  pButtons->AddStretchSpacer();
  for (wxButton* pButton : {pYes, pAll, pNo, pCancel}) pButtons->Add(pButton, 0, wxLEFT, 6);
  pTop->Add(pButtons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(pTop);
  CentreOnParent();
  Bind(wxEVT_INIT_DIALOG, [pYes](wxInitDialogEvent& event) {
    // Skipping lets wxDialog's own initialisation run as well.
    event.Skip();
    pYes->SetFocus();
  });
}

std::string CReplaceConfirmationLFSDlg::SizeText(const CLFSFileStatus& status) {
  return "Size : " + FormatGroupedSize(static_cast<uint64_t>(status.m_size)) + " Bytes";
}

std::string CReplaceConfirmationLFSDlg::TimeText(const CLFSFileStatus& status) {
  return "Modified : " + plat::FormatTimeLocale(status.m_mtime);
}

void CReplaceConfirmationLFSDlg::Fill(const CLFSFileStatus& existing, const CLFSFileStatus& with) {
  SetWindowText(this, IDC_EXISTING_PATH, existing.m_strFullName);
  SetWindowText(this, IDC_EXISTING_SIZE, SizeText(existing));
  SetWindowText(this, IDC_EXISTING_TIME, TimeText(existing));
  SetWindowText(this, IDC_WITH_PATH, with.m_strFullName);
  SetWindowText(this, IDC_WITH_SIZE, SizeText(with));
  SetWindowText(this, IDC_WITH_TIME, TimeText(with));
  // The constructor fitted the window while the size and time texts were still empty, so it is
  // fitted again now that they have a width.
  GetSizer()->Fit(this);
  m_bFilled = true;
}

int CReplaceConfirmationLFSDlg::Ask() {
  // Nothing to ask about: the safe answer.
  if (!m_bFilled) return plat::IDCANCEL;
  const int nResult = ShowModal();
  // Only the three real answers pass through. Any other result of ShowModal counts as a cancel, so
  // an unexpected code never leads to a replacement.
  switch (nResult) {
    case plat::IDYES:
    case LFS_YES_TO_ALL:
    case plat::IDNO:
      return nResult;
    default:
      return plat::IDCANCEL;
  }
}

// --- CReplaceConfirmationTLDlg ---

CReplaceConfirmationTLDlg::CReplaceConfirmationTLDlg(bool bResumePossible, wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, kCaption), m_bResumePossible(bResumePossible) {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(new wxStaticText(this, wxID_ANY, kText), 0, wxALL, 10);
  pTop->Add(AddGroup(this, "  &Existing Item  ", IDC_EXISTING, 0, 0), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  pTop->AddSpacer(8);
  pTop->Add(AddGroup(this, "  &With  ", IDC_NEW, 0, 0), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

  struct CButton {
    int nId;
    const char* pszLabel;
  };
  // The grid is filled row by row, so this table is also the layout on screen: single answers
  // above, their "all" counterparts below in the same column.
  const CButton rows[2][3] = {
      {{IDC_OVERWRITE, "&Overwrite"}, {IDC_RESUME, "&Resume"}, {IDC_CANCEL, "Ca&ncel"}},
      {{IDC_OVERWRITE_ALL, "Overwrite &All"}, {IDC_RESUME_ALL, "Resume A&ll"}, {IDC_CANCEL_ALL, "&Cancel All"}}};
  auto* pGrid = new wxGridSizer(2, 3, 6, 6);
  wxButton* pOverwrite = nullptr;
  for (const auto& row : rows) {
    for (const CButton& button : row) {
      auto* pButton = new wxButton(this, button.nId, button.pszLabel);
      // The code is worked out here and captured by value, as the table and loop variables are
      // gone by the time of a click. For example, Resume (1112) ends the dialog with TL_RESUME
      // (4).
      const int nAnswer = AnswerOf(button.nId);
      pButton->Bind(wxEVT_BUTTON, [this, nAnswer](wxCommandEvent&) { EndModal(nAnswer); });
      if (button.nId == IDC_RESUME || button.nId == IDC_RESUME_ALL) pButton->Enable(m_bResumePossible);
      // The table must keep an IDC_OVERWRITE entry: pOverwrite is used after the loop without a
      // null check.
      if (button.nId == IDC_OVERWRITE) pOverwrite = pButton;
      pGrid->Add(pButton, 0, wxEXPAND);
    }
  }
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(TL_CANCEL); });
  // There is no wxID_CANCEL button here, so Esc has to be tied to this dialog's own cancel button,
  // whose handler gives TL_CANCEL.
  SetEscapeId(IDC_CANCEL);
  pOverwrite->SetDefault();
  pTop->Add(pGrid, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(pTop);
  CentreOnParent();
  Bind(wxEVT_INIT_DIALOG, [pOverwrite](wxInitDialogEvent& event) {
    event.Skip();
    pOverwrite->SetFocus();
  });
}

// No new fit is needed, since both texts go into path boxes of fixed minimum width.
void CReplaceConfirmationTLDlg::SetTexts(const std::string& strExisting, const std::string& strNew) {
  SetWindowText(this, IDC_EXISTING, strExisting);
  SetWindowText(this, IDC_NEW, strNew);
}

int CReplaceConfirmationTLDlg::AnswerOf(int nButtonId) {
  switch (nButtonId) {
    case IDC_OVERWRITE: return TL_OVERWRITE;
    case IDC_RESUME: return TL_RESUME;
    case IDC_OVERWRITE_ALL: return TL_OVERWRITE_ALL;
    case IDC_RESUME_ALL: return TL_RESUME_ALL;
    case IDC_CANCEL_ALL: return TL_CANCEL_ALL;
    // IDC_CANCEL has no case of its own and arrives here with the unknown ids.
    default: return TL_CANCEL;
  }
}

int CReplaceConfirmationTLDlg::Ask() { return OverwriteAnswer(ShowModal(), m_bResumePossible); }
