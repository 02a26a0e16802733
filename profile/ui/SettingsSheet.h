// The "Brisendal Settings" sheet: the General, Auto Mode Template,
// Confirmation and Firewall pages over the settings of the profile, and,
// when the sheet is given them, the Connection page over the connection
// settings that live beside the profile (SettingsPageConnection.h). OK
// writes back every page that has been shown (after the current page's
// values are accepted); Cancel changes nothing. The profile file itself is
// written only at exit or by Save Settings Now.
#pragma once
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <vector>

class CFTPSettings;
struct CFTPConnectionSettings;
class CSettingsPage;
class CSettingsPageGeneral;
class CSettingsPageTemplate;
class CSettingsPageConfirmation;
class CSettingsPageFirewall;
class CSettingsPageConnection;

class CSettingsSheet : public wxPropertySheetDialog {
 public:
  static constexpr const char* kCaption = "Brisendal Settings";

  // The sheet opens on its first page, General.
  explicit CSettingsSheet(CFTPSettings& settings, wxWindow* pParent = nullptr,
                          CFTPConnectionSettings* pConnection = nullptr);

  CSettingsPageGeneral* GetGeneralPage() const { return m_pGeneral; }
  CSettingsPageTemplate* GetTemplatePage() const { return m_pTemplate; }
  CSettingsPageConfirmation* GetConfirmationPage() const { return m_pConfirmation; }
  CSettingsPageFirewall* GetFirewallPage() const { return m_pFirewall; }
  // Null when the sheet was given no connection settings.
  CSettingsPageConnection* GetConnectionPage() const { return m_pConnection; }
  CSettingsPage* GetCurrentPage() const;

 private:
  void OnInit(wxInitDialogEvent& event);
  void OnPageChanging(wxBookCtrlEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnOK(wxCommandEvent& event);

  CFTPSettings& m_settings;
  CSettingsPageGeneral* m_pGeneral;
  CSettingsPageTemplate* m_pTemplate;
  CSettingsPageConfirmation* m_pConfirmation;
  CSettingsPageFirewall* m_pFirewall;
  CSettingsPageConnection* m_pConnection = nullptr;
  std::vector<CSettingsPage*> m_pages;
};

// The Settings command: the sheet, modal, with no parent. Returns wxID_OK
// or wxID_CANCEL. With pConnection the sheet has the Connection page, and
// OK writes its values there.
int ShowSettingsSheet(CFTPSettings& settings, CFTPConnectionSettings* pConnection = nullptr);
