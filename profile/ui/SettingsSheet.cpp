/*
 * Builds the tabbed settings dialog and decides when each page loads, checks and stores its
 * values. Showing a page loads it; leaving it or pressing OK reads its controls, and a refusal
 * keeps the user there. OK stores only after every shown page has been accepted, so a refusal
 * leaves the settings untouched.
 */
#include "profile/ui/SettingsSheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

#include <algorithm>

#include "profile/FTPSettings.h"
#include "profile/ui/SettingsPageConnection.h"
#include "profile/ui/SettingsPages.h"

CSettingsSheet::CSettingsSheet(CFTPSettings& settings, wxWindow* pParent, CFTPConnectionSettings* pConnection)
    : m_settings(settings) {
  Create(pParent, wxID_ANY, kCaption);
  CreateButtons(wxOK | wxCANCEL);
  wxBookCtrlBase* pBook = GetBookCtrl();
  m_pGeneral = new CSettingsPageGeneral(pBook, m_settings);
  m_pTemplate = new CSettingsPageTemplate(pBook, m_settings);
  m_pConfirmation = new CSettingsPageConfirmation(pBook, m_settings);
  m_pFirewall = new CSettingsPageFirewall(pBook, m_settings);
  // The order here must match the AddPage order below, because GetCurrentPage uses the book's
  // selection as an index into m_pages. The book, as parent window, deletes the pages.
  m_pages = {m_pGeneral, m_pTemplate, m_pConfirmation, m_pFirewall};
  if (pConnection) {
    m_pConnection = new CSettingsPageConnection(pBook, m_settings, *pConnection);
    m_pages.push_back(m_pConnection);
  }
  int nTabsWidth = 0;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    pBook->AddPage(m_pages[i], m_pages[i]->GetTitle(), i == 0);
    // Five titles of 60 pixels each would give 5 * (60 + 36) + 24 = 504 as the minimum width,
    // unless the book's best size is wider.
    nTabsWidth += pBook->GetTextExtent(m_pages[i]->GetTitle()).x + 36;
  }
  // Wide enough for every tab: GTK would otherwise scroll the tab row.
  pBook->SetMinSize(wxSize(std::max(nTabsWidth + 24, pBook->GetBestSize().x), -1));
  LayoutDialog();
  Centre();

  // General was selected before these handlers were bound, so OnInit has to load it.
  Bind(wxEVT_INIT_DIALOG, &CSettingsSheet::OnInit, this);
  pBook->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CSettingsSheet::OnPageChanging, this);
  pBook->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CSettingsSheet::OnPageChanged, this);
  Bind(wxEVT_BUTTON, &CSettingsSheet::OnOK, this, wxID_OK);
}

CSettingsPage* CSettingsSheet::GetCurrentPage() const {
  const int nPage = GetBookCtrl()->GetSelection();
  // With no page selected the book returns -1, which yields null.
  return nPage >= 0 && static_cast<size_t>(nPage) < m_pages.size() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

void CSettingsSheet::OnInit(wxInitDialogEvent& event) {
  event.Skip();
  if (CSettingsPage* pPage = GetCurrentPage()) pPage->OnShowPage();
}

// A page whose values are refused cannot be left.
void CSettingsSheet::OnPageChanging(wxBookCtrlEvent& event) {
  // Book events propagate upwards, so one from a book nested inside a page could arrive here.
  if (event.GetEventObject() != GetBookCtrl()) return event.Skip();
  CSettingsPage* pPage = GetCurrentPage();
  if (pPage && pPage->HasBeenShown() && !pPage->ReadControls()) {
    event.Veto();
    return;
  }
  event.Skip();
}

void CSettingsSheet::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  if (event.GetEventObject() != GetBookCtrl()) return;
  if (CSettingsPage* pPage = GetCurrentPage()) pPage->OnShowPage();
}

void CSettingsSheet::OnOK(wxCommandEvent&) {
  // The current page first: it is the only one whose values can still be
  // wrong, since a refused page cannot be left.
  CSettingsPage* pCurrent = GetCurrentPage();
  if (pCurrent && pCurrent->HasBeenShown() && !pCurrent->ReadControls()) return;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CSettingsPage* pPage = m_pages[i];
    if (pPage == pCurrent || !pPage->HasBeenShown()) continue;
    if (!pPage->ReadControls()) {
      // ChangeSelection sends no page-changing event, so OnPageChanging cannot veto the jump to
      // the refused page.
      GetBookCtrl()->ChangeSelection(i);
      return;
    }
  }
  // An unshown page still holds unloaded values, such as proxy port 0, which would overwrite the
  // real settings.
  for (CSettingsPage* pPage : m_pages)
    if (pPage->HasBeenShown()) pPage->StoreSettings();
  EndModal(wxID_OK);
}

int ShowSettingsSheet(CFTPSettings& settings, CFTPConnectionSettings* pConnection) {
  CSettingsSheet sheet(settings, nullptr, pConnection);
  return sheet.ShowModal();
}
