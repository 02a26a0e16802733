// "Connection": the settings that the profile file has no field for, kept
// in the connection settings file beside it (CFTPConnectionSettings): the
// idle timeout, the keep-alive with its interval, MLSD listings, and the
// time before each line of the activity log. Like
// the other pages, it reads the settings when first shown, keeps its own
// copy while the sheet is open and writes them back on OK.
#pragma once
#include <cstdint>
#include <string>

#include "profile/FTPConnectionSettings.h"
#include "profile/ui/SettingsPages.h"

class CSettingsPageConnection : public CSettingsPage {
 public:
  CSettingsPageConnection(wxWindow* pParent, CFTPSettings& settings, CFTPConnectionSettings& connection);
  bool ReadControls() override;
  void StoreSettings() override;

  static constexpr int IDC_IDLE_TIMEOUT = 1051;
  static constexpr int IDC_KEEP_ALIVE = 1052;
  static constexpr int IDC_KEEP_ALIVE_INTERVAL = 1053;
  static constexpr int IDC_USE_MLSD = 1054;
  static constexpr int IDC_LOG_TIMES = 1055;
  static constexpr const char* kIdleRefused = "Please enter a whole number of seconds from 0 to 86400.";
  static constexpr const char* kIntervalRefused = "Please enter a whole number of seconds from 1 to 86400.";

  // Seconds from nMin to 86400, digits only (blanks around them allowed).
  static bool ParseSeconds(const std::string& strText, uint32_t nMin, uint32_t& nSeconds);

 protected:
  void LoadSettings() override;

 private:
  CFTPConnectionSettings& m_connection;
  CFTPConnectionSettings m_values;
  wxTextCtrl* m_pIdle;
  wxCheckBox* m_pKeepAlive;
  wxTextCtrl* m_pInterval;
  wxCheckBox* m_pMlsd;
  wxCheckBox* m_pLogTimes;
};
