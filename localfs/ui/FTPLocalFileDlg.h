// The "Local File" dialog (182): name, location, modification time, size
// and the four attribute boxes of a local file (location + "/" + name, a
// drive-letter path). OK gives the file exactly the ticked bits when they
// changed; a bit the system cannot give shows "Failed to set file
// attributes!" and ends with IDCANCEL. A file that is missing or a folder
// shows "File not found!" and ends at once with IDCANCEL. Only "&OK"
// closes it; Esc cancels.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <string>

#include "localfs/ui/FTPLocalAttrBoxes.h"

class wxButton;

class CFTPLocalFileDlg : public wxDialog {
 public:
  static constexpr int IDC_NAME = 1094;
  static constexpr int IDC_LOCATION = 1095;
  static constexpr int IDC_MODIFIED = 1096;
  static constexpr int IDC_READONLY = 1097;
  static constexpr int IDC_ARCHIVE = 1098;
  static constexpr int IDC_HIDDEN = 1099;
  static constexpr int IDC_SYSTEM = 1100;
  static constexpr int IDC_SIZE = 1101;
  static constexpr const char* kCaption = "Local File";
  static constexpr const char* kNotFound = "File not found!";
  static constexpr const char* kSetFailed = "Failed to set file attributes!";

  CFTPLocalFileDlg(wxWindow* pParent, const std::string& strName, const std::string& strLocation);

  int ShowModal() override;
  // plat::IDOK or plat::IDCANCEL.
  int DoModal();

  bool m_bArchive = false;
  bool m_bHidden = false;
  std::string m_strLocation;
  std::string m_strModified;
  std::string m_strName;
  bool m_bReadOnly = false;
  bool m_bSystem = false;
  std::string m_strSize;
  uint32_t m_nOrigAttributes = 0;

  wxButton* GetOK() const { return m_pOK; }

 private:
  // Reads the file into the fields and controls; false when it is not a file.
  bool ReadFile();
  void OnOK(wxCommandEvent& event);

  CFTPLocalAttrBoxes m_boxes;
  wxButton* m_pOK = nullptr;
};
