// The "Local Drive" dialog (183): a drive's volume label (editable when the
// drive is ready, 11 characters at most), type, capacity, used and free
// space from the drive item. OK sets a changed label on the drive's root;
// when the system refuses it (Linux file systems always do, see
// platform/Drives.h) the message "Failed to set drive label!" is shown and
// the old label stays. After DoModal m_strLabel holds the label in force;
// the caller stores it with the drive item's SetVolumeLabel.
#pragma once
#include <wx/dialog.h>

#include <string>

#include "app/shared/FTPConstants.h"

class CFTPVILocalDrive;
class wxButton;
class wxTextCtrl;

class CFTPLocalDriveDlg : public wxDialog, public CFTPConstants {
 public:
  static constexpr int IDC_LABEL = 1101;
  static constexpr int IDC_TYPE = 1102;
  static constexpr int IDC_CAPACITY = 1103;
  static constexpr int IDC_USED = 1104;
  static constexpr int IDC_FREE = 1105;
  static constexpr size_t kMaxLabel = 11;
  static constexpr const char* kCaption = "Local Drive";
  static constexpr const char* kLabelFailed = "Failed to set drive label!";

  CFTPLocalDriveDlg(wxWindow* pParent, const CFTPVILocalDrive& drive);

  // plat::IDOK or plat::IDCANCEL.
  int DoModal();

  // The type text of a drive kind, and a space text ("N/A" when not ready).
  static const char* TypeText(uint16_t nKind);
  static std::string SpaceText(uint64_t nBytes, bool bReady);

  std::string m_strLabel;
  std::string m_strOrigLabel;

  wxButton* GetOK() const { return m_pOK; }

 private:
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  const CFTPVILocalDrive& m_drive;
  wxTextCtrl* m_pLabel = nullptr;
  wxButton* m_pOK = nullptr;
};
