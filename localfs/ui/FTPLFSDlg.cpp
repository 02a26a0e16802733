// CFTPLFSDlg, CFTPCopyDlg and CFTPDeleteDlg: see FTPLFSDlg.h.
#include "localfs/ui/FTPLFSDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "localfs/ui/FTPReplaceDlgs.h"

namespace {

constexpr int kTextWidth = 420;

wxWindow* ParentOr(wxWindow* pParent) {
  if (pParent) return pParent;
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxStaticText* MakePathText(wxWindow* pParent, int nId) {
  // A long path is shortened in its middle: its folder start and its name
  // stay readable, and the dialog keeps its size.
  return new wxStaticText(pParent, nId, wxEmptyString, wxDefaultPosition, wxSize(kTextWidth, -1),
                          wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
}

}  // namespace

CFTPLFSDlg::CFTPLFSDlg(Kind nKind, IFTPEngineEvents& events, wxWindow* pParent)
    : CLFSDialogCore(nKind, events) {
  m_pWnd = std::make_unique<wxDialog>(ParentOr(pParent), wxID_ANY, GetCaption());
  Build();
}

CFTPLFSDlg::~CFTPLFSDlg() = default;

void CFTPLFSDlg::Build() {
  wxDialog* pWnd = m_pWnd.get();
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  if (GetKind() == Kind::Delete) {
    m_pFile = MakePathText(pWnd, static_cast<int>(IDC_LFS_FILE));
    pTop->Add(m_pFile, 0, wxEXPAND | wxALL, 10);
  } else {
    auto* pGrid = new wxFlexGridSizer(2, 6, 8);
    pGrid->AddGrowableCol(1);
    m_pSource = MakePathText(pWnd, static_cast<int>(IDC_LFS_SOURCE));
    m_pDest = MakePathText(pWnd, static_cast<int>(IDC_LFS_DEST));
    pGrid->Add(new wxStaticText(pWnd, wxID_ANY, "From :"), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pSource, 1, wxEXPAND);
    pGrid->Add(new wxStaticText(pWnd, wxID_ANY, "To :"), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(m_pDest, 1, wxEXPAND);
    pTop->Add(pGrid, 0, wxEXPAND | wxALL, 10);
    m_pProgress = new wxGauge(pWnd, static_cast<int>(IDC_LFS_PROGRESS), 100);
    pTop->Add(m_pProgress, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  }
  m_pCancel = new wxButton(pWnd, wxID_CANCEL, "Cancel");
  pTop->Add(m_pCancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  pWnd->SetSizerAndFit(pTop);

  // Cancel, Esc (which presses it) and the close box only ask the worker
  // to stop; the window closes when the worker is done.
  m_pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelPressed(); });
  pWnd->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
    OnCancelPressed();
  });
  pWnd->SetEscapeId(wxID_CANCEL);
}

void CFTPLFSDlg::OnCancelPressed() {
  OnCancel();
  // Shows that the cancel was taken while the current file is dropped.
  m_pCancel->Disable();
}

wxStaticText* CFTPLFSDlg::GetText(plat::HWND hControl) const {
  switch (hControl) {
    case IDC_LFS_FILE: return m_pFile;
    case IDC_LFS_SOURCE: return m_pSource;
    case IDC_LFS_DEST: return m_pDest;
    default: return nullptr;
  }
}

void CFTPLFSDlg::ShowProgressWindow() {
  // The caption follows m_bMove, which the caller sets after construction.
  m_pWnd->SetTitle(GetCaption());
  if (m_pProgress && IsProgressBarHidden()) {
    m_pProgress->Hide();
    m_pWnd->GetSizer()->Fit(m_pWnd.get());
  }
  m_pWnd->CentreOnParent();
}

void CFTPLFSDlg::ShowProgressBar() {
  if (!m_pProgress) return;
  m_pProgress->Show();
  m_pWnd->GetSizer()->Fit(m_pWnd.get());
}

void CFTPLFSDlg::RunUntilEnded() {
  // The worker ends the modal loop (WM_LFS_DONE). Should anything else end
  // it first, the operation is cancelled and the window stays until the
  // worker has stopped: nothing may outlive the data it works on.
  while (!HasEnded()) {
    m_pWnd->ShowModal();
    if (!HasEnded()) OnCancel();
  }
  m_pWnd->Hide();
}

void CFTPLFSDlg::EndDialog(int nResult) {
  CLFSDialogCore::EndDialog(nResult);
  if (m_pWnd->IsModal()) m_pWnd->EndModal(nResult);
}

int CFTPLFSDlg::ShowReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with) {
  CReplaceConfirmationLFSDlg dlg(m_pWnd.get());
  dlg.Fill(existing, with);
  return dlg.Ask();
}

void CFTPLFSDlg::SetControlText(plat::HWND hControl, const std::string& strText) {
  // As text, not as a label: an "&" in a name is shown, not taken as a
  // mnemonic.
  if (wxStaticText* pText = GetText(hControl)) pText->SetLabelText(wxString::FromUTF8(strText.c_str()));
}

void CFTPLFSDlg::SetProgressPos(plat::HWND hControl, int nPercent) {
  if (hControl == IDC_LFS_PROGRESS && m_pProgress) m_pProgress->SetValue(nPercent < 0 ? 0 : nPercent > 100 ? 100 : nPercent);
}
