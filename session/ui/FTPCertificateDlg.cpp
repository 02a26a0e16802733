/*
 * Builds a modal wx dialog from a request's field map and turns the button that ended it into the
 * request's answer. The constructor lays out the warning, a read-only row for each kRows entry and
 * the buttons. The trust buttons end the modal loop with their own ids, which AnswerOf maps to
 * answer codes. RegisterCertificateDialog gives the backend a handler that runs these steps for
 * one request and returns the result.
 */
#include "session/ui/FTPCertificateDlg.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/WxBackend.h"
#include "session/FTPSecurity.h"

namespace {

wxString FromUtf8(const std::string& str) { return wxString::FromUTF8(str.c_str()); }

// pszField is the key looked up in the request's fields; bMultiLine selects a wrapping box for
// long values.
struct CRow {
  int nId;
  const char* pszLabel;
  const char* pszField;
  bool bMultiLine;
};

// The order here is the order on screen.
constexpr CRow kRows[] = {
    {CFTPCertificateDlg::IDC_SERVER, "Server:", "server", false},
    {CFTPCertificateDlg::IDC_SUBJECT, "Subject:", "subject", true},
    {CFTPCertificateDlg::IDC_ISSUER, "Issuer:", "issuer", true},
    {CFTPCertificateDlg::IDC_VALID_FROM, "Valid from:", "validFrom", false},
    {CFTPCertificateDlg::IDC_VALID_TO, "Valid to:", "validTo", false},
    {CFTPCertificateDlg::IDC_FINGERPRINT, "SHA-256 fingerprint:", "fingerprint", true},
    {CFTPCertificateDlg::IDC_REASON, "Reason:", "reason", true},
};

}  // namespace

CFTPCertificateDlg::CFTPCertificateDlg(wxWindow* pParent, const std::map<std::string, std::string>& fields)
    : wxDialog(pParent, wxID_ANY, kCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  auto* pIntro = new wxBoxSizer(wxHORIZONTAL);
  pIntro->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MESSAGE_BOX)),
              0, wxALIGN_TOP | wxRIGHT, 12);
  auto* pText = new wxStaticText(this, wxID_STATIC, kText);
  // Dialog units follow the font, so the wrap width grows with the text size.
  pText->Wrap(ConvertDialogToPixels(wxSize(240, 0)).x);
  pIntro->Add(pText, 1, wxALIGN_CENTER_VERTICAL);

  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1, 1);
  const int nWidth = ConvertDialogToPixels(wxSize(240, 0)).x;
  for (const CRow& row : kRows) {
    const auto it = fields.find(row.pszField);
    // A field the request lacks gives an empty box; the row still appears.
    const wxString strValue = it == fields.end() ? wxString() : FromUtf8(it->second);
    pGrid->Add(new wxStaticText(this, wxID_STATIC, row.pszLabel), 0, wxALIGN_TOP | wxTOP, 3);
    const long nStyle = wxTE_READONLY | (row.bMultiLine ? wxTE_MULTILINE | wxTE_WORDWRAP : 0);
    auto* pBox = new wxTextCtrl(this, row.nId, strValue, wxDefaultPosition, wxDefaultSize, nStyle);
    // Room for two text lines plus 14 pixels: a character height of 16 gives 46. For a single
    // line, -1 leaves the height to the control.
    pBox->SetMinSize(wxSize(nWidth, row.bMultiLine ? pBox->GetCharHeight() * 2 + 14 : -1));
    pGrid->Add(pBox, 1, wxEXPAND);
  }

  m_pOnce = new wxButton(this, IDC_TRUST_ONCE, "Trust &Once");
  m_pAlways = new wxButton(this, IDC_TRUST_ALWAYS, "&Always Trust");
  m_pCancel = new wxButton(this, wxID_CANCEL, "Cancel");
  // Cancel needs no such handler, because wxDialog itself ends the modal loop for wxID_CANCEL.
  m_pOnce->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDC_TRUST_ONCE); });
  m_pAlways->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDC_TRUST_ALWAYS); });
  m_pCancel->SetDefault();
  SetEscapeId(wxID_CANCEL);

  auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
  pButtons->AddStretchSpacer();
  pButtons->Add(m_pOnce, 0, wxRIGHT, 8);
  pButtons->Add(m_pAlways, 0, wxRIGHT, 8);
  pButtons->Add(m_pCancel, 0);

  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pIntro, 0, wxEXPAND | wxALL, 12);
  pTop->Add(pGrid, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
  pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
  // Comes after every control is in a sizer, since it fits the window to them; centring then works
  // with the final size.
  SetSizerAndFit(pTop);
  CentreOnParent();
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    // Lets wxDialog's own initialisation run as well.
    event.Skip();
    // With the focus on Cancel, a stray Space cancels too.
    m_pCancel->SetFocus();
  });
}

// Any id but the two trust buttons counts as cancel, so no other way of ending the dialog can
// trust a certificate.
int CFTPCertificateDlg::AnswerOf(int nEndId) {
  switch (nEndId) {
    case IDC_TRUST_ONCE: return CERT_TRUST_ONCE;
    case IDC_TRUST_ALWAYS: return CERT_TRUST_ALWAYS;
    default: return plat::IDCANCEL;
  }
}

void RegisterCertificateDialog(plat::CWxBackend& backend) {
  backend.RegisterDialog(CERT_DIALOG, [](plat::CDialogRequest& request) {
    // Without an application object or a top window the parent is null, and the dialog opens
    // unowned.
    wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    CFTPCertificateDlg dlg(pParent, request.fields);
    return CFTPCertificateDlg::AnswerOf(dlg.ShowModal());
  });
}
