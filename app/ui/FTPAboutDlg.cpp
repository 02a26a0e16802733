/*
 * Shows embedded HTML pages in a modal dialog. ShowAboutBox chooses the first page before
 * ShowModal; the init event then makes OnInit build the pages through PageText and keep them in
 * m_strPages. LoadPage puts the page that m_nPage names into the HTML window, and a page button
 * only changes m_nPage and calls it again.
 */
#include "app/ui/FTPAboutDlg.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "resources/ui/FTPEmbedded.h"

#ifndef BRISENDAL_VERSION
#define BRISENDAL_VERSION "0.1"
#endif

namespace {

// The search goes on behind the inserted text, so a strTo that contains strFrom is not replaced
// again. strFrom must not be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& str, const std::string& strFrom, const std::string& strTo) {
  for (size_t pos = str.find(strFrom); pos != std::string::npos; pos = str.find(strFrom, pos + strTo.size()))
    str.replace(pos, strFrom.size(), strTo);
}

// One pass over the characters keeps the "&" of a new entity from being escaped again: "<a&b>"
// becomes "&lt;a&amp;b&gt;".
std::string EscapeHtml(const std::string& str) {
  std::string strOut;
  for (char ch : str) {
    switch (ch) {
      case '&': strOut += "&amp;"; break;
      case '<': strOut += "&lt;"; break;
      case '>': strOut += "&gt;"; break;
      case '"': strOut += "&quot;"; break;
      default: strOut += ch;
    }
  }
  return strOut;
}

// The licence file as HTML paragraphs: its blank lines separate them, its
// other line breaks only wrap the text file.
std::string LicenceAsHtml(const std::string& strLicence) {
  std::string strHtml, strPara;
  size_t pos = 0;
  auto flush = [&] {
    if (!strPara.empty()) strHtml += "<p>" + EscapeHtml(strPara) + "</p>\n";
    strPara.clear();
  };
  // "A\nB\n\nC" gives "<p>A B</p>" and "<p>C</p>". When the text ends in a line break, the last
  // round sees an empty line, which adds no paragraph.
  while (pos <= strLicence.size()) {
    size_t end = strLicence.find('\n', pos);
    if (end == std::string::npos) end = strLicence.size();
    std::string strLine = strLicence.substr(pos, end - pos);
    // Without this, an empty line of a CRLF file would hold "\r", count as text and join two
    // paragraphs.
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.find_first_not_of(" \t") == std::string::npos) {
      flush();
    } else {
      if (!strPara.empty()) strPara += ' ';
      strPara += strLine;
    }
    pos = end + 1;
  }
  flush();
  return strHtml;
}

}  // namespace

std::string CFTPAboutDlg::PageText(int nPage) {
  static const char* const kFiles[kPageCount] = {"about-product.html", "about-licence.html", "about-notes.html"};
  if (nPage < 0 || nPage >= kPageCount) return {};
  std::string strHtml(res::ui::EmbeddedFile(kFiles[nPage]));
  ReplaceAll(strHtml, "@VERSION@", BRISENDAL_VERSION);
  // The licence goes in after the version, so an "@VERSION@" within its text would stay as it is.
  if (nPage == PAGE_LICENCE) ReplaceAll(strHtml, "<!--LICENCE-->", LicenceAsHtml(std::string(res::ui::EmbeddedFile("LICENSE"))));
  return strHtml;
}

CFTPAboutDlg::CFTPAboutDlg(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, "About Brisendal", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  m_pText = new wxHtmlWindow(this, IDC_TEXT, wxDefaultPosition, wxDefaultSize,
                             wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
  m_pText->SetBackgroundColour(*wxWHITE);  // the pages are written black on white
  m_pText->SetBorders(8);

  auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    int nId;
    const char* pszLabel;
    uint16_t nPage;
  } kButtons[] = {{IDC_PAGE_PRODUCT, "&Brisendal", PAGE_PRODUCT},
                  {IDC_PAGE_LICENCE, "&Licence Agreement", PAGE_LICENCE},
                  {IDC_PAGE_NOTES, "&Release Notes", PAGE_NOTES}};
  for (const auto& b : kButtons) {
    auto* pButton = new wxButton(this, b.nId, b.pszLabel);
    // The handler runs after the constructor has returned, when kButtons is gone, so it captures a
    // copy of the number.
    const uint16_t nPage = b.nPage;
    pButton->Bind(wxEVT_BUTTON, [this, nPage](wxCommandEvent&) { OnPageButton(nPage); });
    pButtons->Add(pButton, 0, wxRIGHT, 6);
  }
  pButtons->AddStretchSpacer();
  auto* pClose = new wxButton(this, IDC_CLOSE, "Cl&ose");
  pClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
  pButtons->Add(pClose, 0);
  SetEscapeId(IDC_CLOSE);

  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(m_pText, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  pTop->Add(pButtons, 0, wxEXPAND | wxALL, 10);
  SetSizer(pTop);
  SetSize(ConvertDialogToPixels(wxSize(408, 244)));
  SetMinSize(ConvertDialogToPixels(wxSize(240, 140)));
  CentreOnParent();
  Bind(wxEVT_INIT_DIALOG, &CFTPAboutDlg::OnInit, this);
}

void CFTPAboutDlg::OnInit(wxInitDialogEvent& event) {
  wxBusyCursor wait;
  event.Skip();
  for (int i = 0; i < kPageCount; ++i) m_strPages[i] = PageText(i);
  // m_nPage is public and indexes m_strPages, so a value out of range falls back to the product
  // page.
  if (m_nPage >= kPageCount) m_nPage = PAGE_PRODUCT;
  LoadPage();
  FindWindow(IDC_CLOSE)->SetFocus();
}

void CFTPAboutDlg::OnPageButton(uint16_t nPage) {
  if (nPage == m_nPage) return;  // the page is already shown
  m_nPage = nPage;
  LoadPage();
}

void CFTPAboutDlg::LoadPage() { m_pText->SetPage(wxString::FromUTF8(m_strPages[m_nPage])); }

void ShowAboutBox(wxWindow* pParent, int nPage) {
  CFTPAboutDlg dlg(pParent);
  // The range is checked before the cast: 65537 would otherwise wrap to 1 and open the licence.
  if (nPage >= 0 && nPage < CFTPAboutDlg::kPageCount) dlg.m_nPage = static_cast<uint16_t>(nPage);
  dlg.ShowModal();
}
