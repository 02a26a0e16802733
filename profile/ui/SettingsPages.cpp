#include "profile/ui/SettingsPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/Window.h"
#include "profile/FTPSettings.h"

namespace {

wxString FromUtf8(const std::string& str) { return wxString::FromUTF8(str.c_str()); }
std::string ToUtf8(const wxString& str) { return str.utf8_string(); }

// Removes spaces and tabs at both ends and keeps those inside: " a b " becomes "a b". Text of
// blanks alone gives an empty string.
std::string TrimBlanks(const std::string& str) {
  const size_t first = str.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = str.find_last_not_of(" \t");
  return str.substr(first, last - first + 1);
}

// A label and its box on one row of a two-column grid.
wxTextCtrl* AddLabelledBox(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* pszLabel, int nId,
                           long nStyle = 0) {
  pGrid->Add(new wxStaticText(pParent, wxID_STATIC, pszLabel), 0, wxALIGN_CENTER_VERTICAL);
  auto* pBox = new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxDefaultSize, nStyle);
  pGrid->Add(pBox, 1, wxEXPAND);
  return pBox;
}

// The second column takes the extra width, so the boxes grow with the page and the captions do
// not.
wxFlexGridSizer* TwoColumns() {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1, 1);
  return pGrid;
}

}  // namespace

// ------------------------------------------------------------------ base

CSettingsPage::CSettingsPage(wxWindow* pParent, CFTPSettings& settings, const char* pszTitle)
    : wxPanel(pParent, wxID_ANY), m_settings(settings), m_pszTitle(pszTitle) {}

// Loads once. Coming back to a page must not load again, or the edits made there before would be
// replaced by the stored settings.
void CSettingsPage::OnShowPage() {
  if (m_bShown) return;
  m_bShown = true;
  LoadSettings();
}

void CSettingsPage::AddSwitch(wxSizer* pSizer, int nId, const char* pszLabel, SwitchSetting pSetting) {
  auto* pBox = new wxCheckBox(this, nId, pszLabel);
  pSizer->Add(pBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
  m_switches.push_back({pSetting, pBox, false});
}

void CSettingsPage::LoadSwitches() {
  for (CSwitch& sw : m_switches) {
    sw.bValue = std::visit([this](auto pSetting) { return static_cast<bool>(m_settings.*pSetting); }, sw.pSetting);
    sw.pBox->SetValue(sw.bValue);
  }
}

void CSettingsPage::ReadSwitches() {
  for (CSwitch& sw : m_switches) sw.bValue = sw.pBox->GetValue();
}

void CSettingsPage::StoreSwitches() const {
  for (const CSwitch& sw : m_switches)
    std::visit([&](auto pSetting) { m_settings.*pSetting = sw.bValue; }, sw.pSetting);
}

// --------------------------------------------------------------- General

CSettingsPageGeneral::CSettingsPageGeneral(wxWindow* pParent, CFTPSettings& settings)
    : CSettingsPage(pParent, settings, "General") {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  auto* pGrid = TwoColumns();
  m_pEmail = AddLabelledBox(this, pGrid, "Your E-Mail &Address : ", IDC_EMAIL);
  pTop->Add(pGrid, 0, wxEXPAND | wxALL, 12);
  AddSwitch(pTop, IDC_LOG_COMMAND, "Log Command &Sent To Host", &CFTPSettings::m_bLogCommand);
  AddSwitch(pTop, IDC_LOG_RESPONSE, "Log Response &Received From Host", &CFTPSettings::m_bLogResponse);
  AddSwitch(pTop, IDC_LOG_HOST_ADDRESS, "Log &Host  Address", &CFTPSettings::m_bLogHostAddress);
  AddSwitch(pTop, IDC_AUTO_EXPLORE, "Auto &Explore Remote Folder When Selected", &CFTPSettings::m_bAutoExplore);
  SetSizer(pTop);
}

void CSettingsPageGeneral::LoadSettings() {
  m_strEmail = m_settings.m_strEmail;
  m_pEmail->ChangeValue(FromUtf8(m_strEmail));
  LoadSwitches();
}

// The address is taken as typed, blanks included, and nothing is refused.
bool CSettingsPageGeneral::ReadControls() {
  m_strEmail = ToUtf8(m_pEmail->GetValue());
  ReadSwitches();
  return true;
}

void CSettingsPageGeneral::StoreSettings() {
  m_settings.m_strEmail = m_strEmail;
  StoreSwitches();
}

// ------------------------------------------------------ Auto Mode Template

CSettingsPageTemplate::CSettingsPageTemplate(wxWindow* pParent, CFTPSettings& settings)
    : CSettingsPage(pParent, settings, "Auto Mode Template") {
  auto* pTop = new wxBoxSizer(wxHORIZONTAL);
  // The size is in dialog units, which follow the font, and becomes pixels here. With
  // wxLB_MULTIPLE several entries can be selected for one Remove.
  m_pList = new wxListBox(this, IDC_EXTENSIONS, wxDefaultPosition, ConvertDialogToPixels(wxSize(80, 100)), 0,
                          nullptr, wxLB_MULTIPLE | wxLB_NEEDED_SB);
  pTop->Add(m_pList, 1, wxEXPAND | wxALL, 12);

  auto* pSide = new wxBoxSizer(wxVERTICAL);
  pSide->Add(new wxStaticText(this, wxID_STATIC, "&New Extention :"), 0, wxBOTTOM, 4);
  m_pNewExtension = new wxTextCtrl(this, IDC_NEW_EXTENSION);
  // Capitals as the user types (or pastes). Not wxTextEntry::ForceUpper:
  // on GTK it puts each typed letter before the one typed last ("pl" -> "LP").
  m_pNewExtension->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    const wxString strText = m_pNewExtension->GetValue();
    const wxString strUpper = strText.Upper();
    // Text already in capitals is left alone, which spares the caret a needless reset.
    if (strUpper == strText) return;
    // ChangeValue replaces the whole text and moves the caret, so its position is saved and put
    // back; otherwise typing in the middle of a word would jump. ChangeValue sends no text event,
    // so the handler does not call itself.
    const long nPos = m_pNewExtension->GetInsertionPoint();
    m_pNewExtension->ChangeValue(strUpper);
    m_pNewExtension->SetInsertionPoint(nPos);
  });
  pSide->Add(m_pNewExtension, 0, wxEXPAND | wxBOTTOM, 8);
  auto* pAdd = new wxButton(this, IDC_ADD, "&Add");
  auto* pRemove = new wxButton(this, IDC_REMOVE, "&Remove");
  pSide->Add(pAdd, 0, wxEXPAND | wxBOTTOM, 6);
  pSide->Add(pRemove, 0, wxEXPAND);
  pTop->Add(pSide, 0, wxTOP | wxRIGHT | wxBOTTOM, 12);
  SetSizer(pTop);

  pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
  pRemove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); });
}

// The list keeps its entries in order without regard to letter case.
void CSettingsPageTemplate::InsertSorted(const wxString& strExtension) {
  // Walks past all entries that sort before or equal to the new one. With "C" and "H" listed, "F"
  // passes "C", stops at "H" and goes in at position 1. An empty list gives position 0.
  unsigned int nPos = 0;
  while (nPos < m_pList->GetCount() && m_pList->GetString(nPos).CmpNoCase(strExtension) <= 0) ++nPos;
  m_pList->Insert(strExtension, nPos);
}

// Entries from the settings go in without the duplicate and blank checks of OnAdd. The list shows
// them sorted, while m_arrTextExtensions keeps the stored order until ReadControls rebuilds it.
void CSettingsPageTemplate::LoadSettings() {
  m_arrTextExtensions = m_settings.m_arrTextExtensions;
  m_pList->Clear();
  for (const auto& str : m_arrTextExtensions) InsertSorted(FromUtf8(str));
}

// Blank text and an extension already listed in any letter case are dropped without a message:
// with "txt" listed, "TXT" adds nothing. The box is emptied and focused in each case, ready for
// the next entry.
void CSettingsPageTemplate::OnAdd() {
  const wxString strNew = FromUtf8(TrimBlanks(ToUtf8(m_pNewExtension->GetValue())));
  bool bListed = false;
  for (unsigned int i = 0; i < m_pList->GetCount() && !bListed; ++i)
    bListed = m_pList->GetString(i).CmpNoCase(strNew) == 0;
  if (!strNew.empty() && !bListed) InsertSorted(strNew);
  m_pNewExtension->Clear();
  m_pNewExtension->SetFocus();
}

void CSettingsPageTemplate::OnRemove() {
  wxArrayInt selections;
  m_pList->GetSelections(selections);
  // Deletes from the highest index down, because each deletion moves the later entries up. With 1
  // and 3 selected, deleting 1 first would leave the second entry at 2, and index 3 would hit the
  // wrong one.
  std::sort(selections.begin(), selections.end());
  for (auto it = selections.rbegin(); it != selections.rend(); ++it) m_pList->Delete(static_cast<unsigned>(*it));
}

// Rebuilds the copy from the list, so the extensions are stored in the order shown.
bool CSettingsPageTemplate::ReadControls() {
  m_arrTextExtensions.clear();
  for (unsigned int i = 0; i < m_pList->GetCount(); ++i) m_arrTextExtensions.push_back(ToUtf8(m_pList->GetString(i)));
  return true;
}

void CSettingsPageTemplate::StoreSettings() { m_settings.m_arrTextExtensions = m_arrTextExtensions; }

// ------------------------------------------------------------ Confirmation

CSettingsPageConfirmation::CSettingsPageConfirmation(wxWindow* pParent, CFTPSettings& settings)
    : CSettingsPage(pParent, settings, "Confirmation") {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->AddSpacer(12);
  AddSwitch(pTop, IDC_CONFIRM_DELETE, "&Delete Confirmation", &CFTPSettings::m_bConfirmDelete);
  AddSwitch(pTop, IDC_CONFIRM_MOVE, "&Move Confirmation", &CFTPSettings::m_bConfirmMove);
  AddSwitch(pTop, IDC_CONFIRM_COPY, "&Copy Confirmation", &CFTPSettings::m_bConfirmCopy);
  AddSwitch(pTop, IDC_CONFIRM_DISCONNECT, "Disco&nnect Confirmation", &CFTPSettings::m_bConfirmDisconnect);
  AddSwitch(pTop, IDC_CONFIRM_STOP, "&Stop Confirmation", &CFTPSettings::m_bConfirmStop);
  SetSizer(pTop);
}

void CSettingsPageConfirmation::LoadSettings() { LoadSwitches(); }

bool CSettingsPageConfirmation::ReadControls() {
  ReadSwitches();
  return true;
}

void CSettingsPageConfirmation::StoreSettings() { StoreSwitches(); }

// ---------------------------------------------------------------- Firewall

CSettingsPageFirewall::CSettingsPageFirewall(wxWindow* pParent, CFTPSettings& settings)
    : CSettingsPage(pParent, settings, "Firewall") {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  auto* pGrid = TwoColumns();
  m_pAddress = AddLabelledBox(this, pGrid, "Proxy &Address : ", IDC_PROXY_ADDRESS);
  m_pPort = AddLabelledBox(this, pGrid, "&Port : ", IDC_PROXY_PORT);
  m_pUserID = AddLabelledBox(this, pGrid, "User &ID : ", IDC_PROXY_USERID);
  m_pPassword = AddLabelledBox(this, pGrid, "Pass&word : ", IDC_PROXY_PASSWORD, wxTE_PASSWORD);
  pTop->Add(pGrid, 0, wxEXPAND | wxALL, 12);

  auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Firewall Type");
  // The order fixes the stored type numbers: the choice at index i is type i + 1, from 1 for the
  // SITE login to 5 for PASV mode. Moving a caption would change the meaning of saved settings.
  static const char* const kChoices[5] = {
      "Logon Proxy Then &SITE remote_host", "Logon Proxy Then &USER remote_userid@remote_host",
      "USE&R remote_userid@remote_host", "&OPEN remote_host", "PAS&V mode"};
  for (int i = 0; i < 5; ++i) {
    // wxRB_GROUP on the first button starts the group that the other four join, so one choice
    // excludes the rest. The ids follow on from IDC_FIREWALL_TYPE_FIRST.
    m_pTypes[i] = new wxRadioButton(pGroup->GetStaticBox(), IDC_FIREWALL_TYPE_FIRST + i, kChoices[i],
                                    wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    const uint16_t nType = static_cast<uint16_t>(i + 1);
    // The click itself records the type, so ReadControls does not read the buttons. nType is
    // captured by value, since each button needs its own number. SetValue in LoadSettings sends no
    // such event.
    m_pTypes[i]->Bind(wxEVT_RADIOBUTTON, [this, nType](wxCommandEvent&) { m_nFirewallType = nType; });
    pGroup->Add(m_pTypes[i], 0, wxALL, 4);
  }
  pTop->Add(pGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  m_pEnable = new wxCheckBox(this, IDC_ENABLE_FIREWALL, "&Enable Firewall Access");
  pTop->Add(m_pEnable, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizer(pTop);
}

// Empty or blank text passes and gives 0, the value LoadSettings shows as an empty box. On refusal
// nPort is left as it was.
bool CSettingsPageFirewall::ParsePort(const std::string& strText, uint32_t& nPort) {
  const std::string strDigits = TrimBlanks(strText);
  uint64_t n = 0;
  for (char ch : strDigits) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + static_cast<uint64_t>(ch - '0');
    // Tested after each digit, so n stays far below the 64-bit limit however long the text is.
    // 4294967295 passes; 4294967296 is refused at its last digit.
    if (n > UINT32_MAX) return false;
  }
  nPort = static_cast<uint32_t>(n);
  return true;
}

void CSettingsPageFirewall::LoadSettings() {
  m_strProxyAddress = m_settings.m_strProxyAddress;
  m_nProxyPort = m_settings.m_nProxyPort;
  m_strProxyUserID = m_settings.m_strProxyUserID;
  m_strProxyPassword = m_settings.m_strProxyPassword;
  m_nFirewallType = m_settings.m_nFirewallType;
  m_bEnableFirewall = m_settings.m_bEnableFirewall;
  m_pAddress->ChangeValue(FromUtf8(m_strProxyAddress));
  m_pPort->ChangeValue(m_nProxyPort == 0 ? wxString() : wxString::Format("%u", m_nProxyPort));
  m_pUserID->ChangeValue(FromUtf8(m_strProxyUserID));
  m_pPassword->ChangeValue(FromUtf8(m_strProxyPassword));
  // A type outside 1 .. 5 (from a damaged profile) checks no choice here
  // and is kept unless the user picks one (GTK shows the first as checked).
  for (int i = 0; i < 5; ++i)
    if (m_nFirewallType == i + 1) m_pTypes[i]->SetValue(true);
  m_pEnable->SetValue(m_bEnableFirewall);
}

// The port is checked first, so a refusal leaves every kept value unchanged. The texts are taken
// as typed here and trimmed in StoreSettings.
bool CSettingsPageFirewall::ReadControls() {
  uint32_t nPort = 0;
  if (!ParsePort(ToUtf8(m_pPort->GetValue()), nPort)) {
    plat::MessageBox(kPortRefused, plat::MB_OK | plat::MB_ICONWARNING);
    m_pPort->SetFocus();
    m_pPort->SelectAll();
    return false;
  }
  m_nProxyPort = nPort;
  m_strProxyAddress = ToUtf8(m_pAddress->GetValue());
  m_strProxyUserID = ToUtf8(m_pUserID->GetValue());
  m_strProxyPassword = ToUtf8(m_pPassword->GetValue());
  m_bEnableFirewall = m_pEnable->GetValue();
  return true;
}

void CSettingsPageFirewall::StoreSettings() {
  // Trimmed before the comparison, so that blanks added at the ends do not count as a change of
  // the login.
  m_strProxyAddress = TrimBlanks(m_strProxyAddress);
  m_strProxyUserID = TrimBlanks(m_strProxyUserID);
  m_strProxyPassword = TrimBlanks(m_strProxyPassword);
  // Has to run before the assignments below, after which old and new values would be equal. Any
  // change of address, port, account or type drops the login's valid mark; switching the firewall
  // on or off alone does not. The mark is never set here.
  if (m_strProxyAddress != m_settings.m_strProxyAddress || m_nProxyPort != m_settings.m_nProxyPort ||
      m_strProxyUserID != m_settings.m_strProxyUserID || m_strProxyPassword != m_settings.m_strProxyPassword ||
      m_nFirewallType != m_settings.m_nFirewallType)
    m_settings.m_bProxyLoginValid = false;
  m_settings.m_strProxyAddress = m_strProxyAddress;
  m_settings.m_nProxyPort = m_nProxyPort;
  m_settings.m_strProxyUserID = m_strProxyUserID;
  m_settings.m_strProxyPassword = m_strProxyPassword;
  m_settings.m_nFirewallType = m_nFirewallType;
  m_settings.m_bEnableFirewall = m_bEnableFirewall;
}
