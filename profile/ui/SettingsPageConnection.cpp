#include "profile/ui/SettingsPageConnection.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/Window.h"

namespace {

// Text of blanks alone gives an empty string. For " 30 " first is 1 and last is 2, so two
// characters from position 1 are kept: "30".
std::string TrimBlanks(const std::string& str) {
  const size_t first = str.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = str.find_last_not_of(" \t");
  return str.substr(first, last - first + 1);
}

}  // namespace

CSettingsPageConnection::CSettingsPageConnection(wxWindow* pParent, CFTPSettings& settings,
                                                 CFTPConnectionSettings& connection)
    : CSettingsPage(pParent, settings, "Connection"), m_connection(connection) {
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1, 1);
  pGrid->Add(new wxStaticText(this, wxID_STATIC, "Idle &timeout (seconds, 0 = never) : "), 0,
             wxALIGN_CENTER_VERTICAL);
  m_pIdle = new wxTextCtrl(this, IDC_IDLE_TIMEOUT);
  pGrid->Add(m_pIdle, 1, wxEXPAND);
  pTop->Add(pGrid, 0, wxEXPAND | wxALL, 12);

  m_pKeepAlive = new wxCheckBox(this, IDC_KEEP_ALIVE, "&Keep idle connections alive (NOOP)");
  pTop->Add(m_pKeepAlive, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
  auto* pInterval = new wxBoxSizer(wxHORIZONTAL);
  pInterval->Add(new wxStaticText(this, wxID_STATIC, "&Every (seconds) : "), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_pInterval = new wxTextCtrl(this, IDC_KEEP_ALIVE_INTERVAL);
  pInterval->Add(m_pInterval, 1, wxEXPAND);
  pTop->Add(pInterval, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  m_pKeepAlive->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_pInterval->Enable(event.IsChecked()); });

  m_pMlsd = new wxCheckBox(this, IDC_USE_MLSD, "List folders with &MLSD where the server offers it");
  pTop->Add(m_pMlsd, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
  m_pLogTimes = new wxCheckBox(this, IDC_LOG_TIMES, "Show the time before each line of the FTP &log");
  pTop->Add(m_pLogTimes, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizer(pTop);
}

bool CSettingsPageConnection::ParseSeconds(const std::string& strText, uint32_t nMin, uint32_t& nSeconds) {
  const std::string strDigits = TrimBlanks(strText);
  // Six digits reach at most 999999, so the sum below cannot overflow. Leading zeros count towards
  // the six: "000030" gives 30, "0000030" is refused.
  if (strDigits.empty() || strDigits.size() > 6) return false;
  uint32_t n = 0;
  for (char ch : strDigits) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + static_cast<uint32_t>(ch - '0');
  }
  // nSeconds is written after this test, so a refused text leaves the caller's value alone.
  if (n < nMin || n > CFTPConnectionSettings::kMaxSeconds) return false;
  nSeconds = n;
  return true;
}

void CSettingsPageConnection::LoadSettings() {
  m_values = m_connection;
  m_pIdle->ChangeValue(wxString::Format("%u", m_values.m_nIdleTimeoutSeconds));
  m_pKeepAlive->SetValue(m_values.m_bKeepAlive);
  m_pInterval->ChangeValue(wxString::Format("%u", m_values.m_nKeepAliveSeconds));
  m_pInterval->Enable(m_values.m_bKeepAlive);
  m_pMlsd->SetValue(m_values.m_bUseMlsd);
  m_pLogTimes->SetValue(m_values.m_bLogTimes);
}

bool CSettingsPageConnection::ReadControls() {
  uint32_t nIdle = 0;
  if (!ParseSeconds(m_pIdle->GetValue().utf8_string(), 0, nIdle)) {
    plat::MessageBox(kIdleRefused, plat::MB_OK | plat::MB_ICONWARNING);
    m_pIdle->SetFocus();
    return false;
  }
  const bool bKeepAlive = m_pKeepAlive->GetValue();
  uint32_t nInterval = m_values.m_nKeepAliveSeconds;
  // The interval counts only with the keep-alive on.
  if (bKeepAlive && !ParseSeconds(m_pInterval->GetValue().utf8_string(), 1, nInterval)) {
    plat::MessageBox(kIntervalRefused, plat::MB_OK | plat::MB_ICONWARNING);
    m_pInterval->SetFocus();
    return false;
  }
  m_values.m_nIdleTimeoutSeconds = nIdle;
  m_values.m_bKeepAlive = bKeepAlive;
  m_values.m_nKeepAliveSeconds = nInterval;
  m_values.m_bUseMlsd = m_pMlsd->GetValue();
  m_values.m_bLogTimes = m_pLogTimes->GetValue();
  return true;
}

void CSettingsPageConnection::StoreSettings() { m_connection = m_values; }
