/*
 * Builds the modal yes/no questions and runs them. Each Confirm function makes a dialog on the
 * stack, sets its texts where it has some, and returns true only when ShowModal gives wxID_YES. A
 * derived constructor builds its body and hands it to FinishLayout, which makes the buttons, so a
 * dialog is not ready to show before that call. Texts set after construction reach their boxes
 * through TransferDataToWindow as the dialog opens.
 */
#include "app/ui/shared/FTPConfirmDlgs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString FromUtf8(const std::string& str) { return wxString::FromUTF8(str.c_str()); }

// A read-only box for the names the caller gives.
wxTextCtrl* ReadOnlyBox(wxWindow* pParent, int nId, bool bMultiLine) {
  const long nStyle = wxTE_READONLY | (bMultiLine ? wxTE_MULTILINE : 0);
  auto* pBox = new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxDefaultSize, nStyle);
  const int nLines = bMultiLine ? 4 : 1;
  // 220 dialog units make the width follow the font. A multi-line box is four text lines plus 12
  // pixels high (76 for a character height of 16); -1 sets no minimum height for a single line.
  pBox->SetMinSize(wxSize(pParent->ConvertDialogToPixels(wxSize(220, 0)).x,
                          bMultiLine ? pBox->GetCharHeight() * nLines + 12 : -1));
  return pBox;
}

// An icon beside the question, for the two questions without fields.
wxSizer* IconAndText(wxWindow* pParent, const char* pszText) {
  auto* pRow = new wxBoxSizer(wxHORIZONTAL);
  pRow->Add(new wxStaticBitmap(pParent, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_QUESTION, wxART_MESSAGE_BOX)),
            0, wxALIGN_TOP | wxRIGHT, 12);
  pRow->Add(new wxStaticText(pParent, wxID_STATIC, pszText), 1, wxALIGN_CENTER_VERTICAL);
  return pRow;
}

}  // namespace

CFTPConfirmDlg::CFTPConfirmDlg(wxWindow* pParent, const wxString& strCaption, bool bDefaultYes)
    : wxDialog(pParent, wxID_ANY, strCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_bDefaultYes(bDefaultYes) {
  // Esc is handled here (there is no Cancel button for wx to find).
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_INIT_DIALOG, &CFTPConfirmDlg::OnInit, this);
  // The hook sees a key before the focused child does, so Esc also works with the focus in a
  // read-only box.
  Bind(wxEVT_CHAR_HOOK, &CFTPConfirmDlg::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CFTPConfirmDlg::OnClose, this);
}

void CFTPConfirmDlg::FinishLayout(wxSizer* pBody) {
  m_pYes = new wxButton(this, wxID_YES, "&Yes");
  m_pNo = new wxButton(this, wxID_NO, "&No");
  // wxDialog does not end itself for the Yes and No ids, so each button has to do it.
  m_pYes->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_YES); });
  m_pNo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_NO); });
  // Both buttons must exist by now; GetDefaultButton returns null before.
  GetDefaultButton()->SetDefault();

  auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
  pButtons->AddStretchSpacer();
  pButtons->Add(m_pYes, 0, wxRIGHT, 8);
  pButtons->Add(m_pNo, 0);
  pButtons->AddStretchSpacer();

  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pBody, 1, wxEXPAND | wxALL, 12);
  pTop->Add(pButtons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(pTop);
  CentreOnParent();
}

void CFTPConfirmDlg::OnInit(wxInitDialogEvent& event) {
  event.Skip();  // the data transfer of the dialog
  // A focused button can take Enter itself, so the focus goes to the default button too; in the
  // exit question that is No, although Yes comes first in the tab order.
  GetDefaultButton()->SetFocus();
}

void CFTPConfirmDlg::OnCharHook(wxKeyEvent& event) {
  // Only a plain Esc cancels. Other keys are skipped onward, or Tab and Enter would stop working.
  if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
    EndModal(wxID_CANCEL);
    return;
  }
  event.Skip();
}

void CFTPConfirmDlg::OnClose(wxCloseEvent&) {
  // EndModal is valid only while ShowModal runs.
  if (IsModal()) EndModal(wxID_CANCEL);
}

CFTPExitDlg::CFTPExitDlg(wxWindow* pParent) : CFTPConfirmDlg(pParent, kCaption, false) {
  FinishLayout(IconAndText(this, kText));
}

CFTPStopByDisconnectDlg::CFTPStopByDisconnectDlg(wxWindow* pParent) : CFTPConfirmDlg(pParent, kCaption, false) {
  FinishLayout(IconAndText(this, kText));
}

CDeleteConfirmationDlg::CDeleteConfirmationDlg(wxWindow* pParent) : CFTPConfirmDlg(pParent, kCaption, true) {
  auto* pBody = new wxBoxSizer(wxVERTICAL);
  pBody->Add(new wxStaticText(this, wxID_STATIC, kText), 0, wxBOTTOM, 6);
  m_pItems = ReadOnlyBox(this, IDC_ITEMS, true);
  pBody->Add(m_pItems, 1, wxEXPAND);
  FinishLayout(pBody);
}

// Runs while the dialog initializes, when the caller has set m_strItems; in the constructor the
// string is still empty. ChangeValue sends no text event.
bool CDeleteConfirmationDlg::TransferDataToWindow() {
  m_pItems->ChangeValue(FromUtf8(m_strItems));
  return true;
}

// bMove picks the wording alone; the boxes and the default button are the same for both.
CMoveConfirmationDlg::CMoveConfirmationDlg(wxWindow* pParent, bool bMove)
    : CFTPConfirmDlg(pParent, bMove ? "Confirm Move" : "Confirm Copy", true), m_bMove(bMove) {
  auto* pBody = new wxBoxSizer(wxVERTICAL);
  pBody->Add(new wxStaticText(this, IDC_QUESTION,
                              bMove ? "Are you sure you want to move" : "Are you sure you want to copy"),
             0, wxBOTTOM, 6);
  m_pItems = ReadOnlyBox(this, IDC_ITEMS, true);
  pBody->Add(m_pItems, 1, wxEXPAND | wxBOTTOM, 10);
  pBody->Add(new wxStaticText(this, wxID_STATIC, "To Folder"), 0, wxBOTTOM, 6);
  m_pFolder = ReadOnlyBox(this, IDC_FOLDER, false);
  pBody->Add(m_pFolder, 0, wxEXPAND);
  FinishLayout(pBody);
}

bool CMoveConfirmationDlg::TransferDataToWindow() {
  m_pItems->ChangeValue(FromUtf8(m_strItems));
  m_pFolder->ChangeValue(FromUtf8(m_strFolder));
  return true;
}

bool ConfirmExit(wxWindow* pParent) {
  CFTPExitDlg dlg(pParent);
  return dlg.ShowModal() == wxID_YES;
}

bool ConfirmStopByDisconnect(wxWindow* pParent) {
  CFTPStopByDisconnectDlg dlg(pParent);
  return dlg.ShowModal() == wxID_YES;
}

bool ConfirmDelete(wxWindow* pParent, const std::string& strItems) {
  CDeleteConfirmationDlg dlg(pParent);
  dlg.m_strItems = strItems;
  return dlg.ShowModal() == wxID_YES;
}

bool ConfirmMoveCopy(wxWindow* pParent, const std::string& strItems, const std::string& strFolder, bool bMove) {
  CMoveConfirmationDlg dlg(pParent, bMove);
  // Must come before ShowModal, which fills the boxes as it opens.
  dlg.m_strItems = strItems;
  dlg.m_strFolder = strFolder;
  return dlg.ShowModal() == wxID_YES;
}
