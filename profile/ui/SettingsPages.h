// The four pages of the settings sheet. Each page reads its settings into
// its controls when it is first shown, keeps its own copy of the values
// while the sheet is open, and writes them back only when the sheet closes
// with OK (and only if it has been shown).
#pragma once
#include <wx/panel.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "profile/FTPSettings.h"

class CFTPSettings;
class wxButton;
class wxCheckBox;
class wxListBox;
class wxRadioButton;
class wxSizer;
class wxTextCtrl;

class CSettingsPage : public wxPanel {
 public:
  CSettingsPage(wxWindow* pParent, CFTPSettings& settings, const char* pszTitle);
  const char* GetTitle() const { return m_pszTitle; }

  // The page becomes the sheet's current page; the first time, the
  // settings are read into the controls.
  void OnShowPage();
  bool HasBeenShown() const { return m_bShown; }
  // Takes the controls' values into the page's copy; false when one is
  // refused (the user has been told, and the control has the focus).
  virtual bool ReadControls() { return true; }
  // Writes the page's copy into the settings (OK).
  virtual void StoreSettings() = 0;

 protected:
  virtual void LoadSettings() = 0;

  // Check boxes that each stand for one switch of the settings, one to
  // one, with no check: the page's copy of each is loaded from the
  // settings into its box, read back from the box and stored.
  // AddSwitch puts a new box below the others in pSizer.
  using SwitchSetting = std::variant<bool CFTPSettings::*, CFTPSharedSwitch CFTPSettings::*>;
  void AddSwitch(wxSizer* pSizer, int nId, const char* pszLabel, SwitchSetting pSetting);
  void LoadSwitches();
  void ReadSwitches();
  void StoreSwitches() const;

  CFTPSettings& m_settings;

 private:
  struct CSwitch {
    SwitchSetting pSetting;
    wxCheckBox* pBox;
    bool bValue;
  };
  std::vector<CSwitch> m_switches;
  const char* m_pszTitle;
  bool m_bShown = false;
};

// "General": the e-mail address and four check boxes, one to one, no check.
class CSettingsPageGeneral : public CSettingsPage {
 public:
  CSettingsPageGeneral(wxWindow* pParent, CFTPSettings& settings);
  bool ReadControls() override;
  void StoreSettings() override;

  static constexpr int IDC_EMAIL = 1001;
  static constexpr int IDC_LOG_COMMAND = 1002;
  static constexpr int IDC_LOG_RESPONSE = 1003;
  static constexpr int IDC_LOG_HOST_ADDRESS = 1004;
  static constexpr int IDC_AUTO_EXPLORE = 1005;

 protected:
  void LoadSettings() override;

 private:
  std::string m_strEmail;
  wxTextCtrl* m_pEmail;
};

// "Auto Mode Template": the extensions transferred as text, in a sorted
// list; Add takes the typed extension (in capitals) unless it is listed
// already in any letter case; Remove deletes the selected ones.
class CSettingsPageTemplate : public CSettingsPage {
 public:
  CSettingsPageTemplate(wxWindow* pParent, CFTPSettings& settings);
  bool ReadControls() override;
  void StoreSettings() override;

  static constexpr int IDC_NEW_EXTENSION = 1011;
  static constexpr int IDC_ADD = 1012;
  static constexpr int IDC_REMOVE = 1013;
  static constexpr int IDC_EXTENSIONS = 1014;

 protected:
  void LoadSettings() override;

 private:
  void OnAdd();
  void OnRemove();
  void InsertSorted(const wxString& strExtension);

  std::vector<std::string> m_arrTextExtensions;
  wxTextCtrl* m_pNewExtension;
  wxListBox* m_pList;
};

// "Confirmation": five check boxes, one to one.
class CSettingsPageConfirmation : public CSettingsPage {
 public:
  CSettingsPageConfirmation(wxWindow* pParent, CFTPSettings& settings);
  bool ReadControls() override;
  void StoreSettings() override;

  static constexpr int IDC_CONFIRM_DELETE = 1021;
  static constexpr int IDC_CONFIRM_MOVE = 1022;
  static constexpr int IDC_CONFIRM_COPY = 1023;
  static constexpr int IDC_CONFIRM_DISCONNECT = 1024;
  static constexpr int IDC_CONFIRM_STOP = 1025;

 protected:
  void LoadSettings() override;

};

// "Firewall": the proxy server, its login, the firewall type and the
// switch. The port must be a whole number (an empty box is 0); a change of
// any proxy value forgets the proxy login of this run.
class CSettingsPageFirewall : public CSettingsPage, public CFTPConstants {
 public:
  CSettingsPageFirewall(wxWindow* pParent, CFTPSettings& settings);
  bool ReadControls() override;
  void StoreSettings() override;

  static constexpr int IDC_PROXY_ADDRESS = 1031;
  static constexpr int IDC_PROXY_PORT = 1032;
  static constexpr int IDC_PROXY_USERID = 1033;
  static constexpr int IDC_PROXY_PASSWORD = 1034;
  static constexpr int IDC_FIREWALL_TYPE_FIRST = 1041;  // + type - 1, types 1 .. 5
  static constexpr int IDC_ENABLE_FIREWALL = 1036;
  static constexpr const char* kPortRefused = "Please enter an integer.";

  // A whole number for the port box: digits only (blanks around them
  // allowed), at most 4294967295; an empty box is 0.
  static bool ParsePort(const std::string& strText, uint32_t& nPort);

 protected:
  void LoadSettings() override;

 private:
  std::string m_strProxyAddress, m_strProxyUserID, m_strProxyPassword;
  uint32_t m_nProxyPort = 0;
  uint16_t m_nFirewallType = 0;
  bool m_bEnableFirewall = false;
  wxTextCtrl *m_pAddress, *m_pPort, *m_pUserID, *m_pPassword;
  wxRadioButton* m_pTypes[5];
  wxCheckBox* m_pEnable;
};
