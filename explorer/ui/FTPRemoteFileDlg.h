// The "Remote File" dialog (181): the properties of a remote file as the
// item model holds them (no server is asked). The caller sets the four
// texts, or hands the item and the path of the folder shown; only "&OK"
// (and Esc) closes it, and its result is not used.
#pragma once
#include <wx/dialog.h>

#include <string>

class CFTPVI;
class wxTextCtrl;

class CFTPRemoteFileDlg : public wxDialog {
 public:
  static constexpr int IDC_NAME = 1090;
  static constexpr int IDC_LOCATION = 1091;
  static constexpr int IDC_MODIFIED = 1092;
  static constexpr int IDC_SIZE = 1093;
  static constexpr const char* kCaption = "Remote File";

  explicit CFTPRemoteFileDlg(wxWindow* pParent);
  // Filled from a RemoteFile item: location = the folder's path, name, and
  // the item's modified and size texts.
  CFTPRemoteFileDlg(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item);

  bool TransferDataToWindow() override;
  // Shows it modally; plat::IDOK (the only way out).
  int DoModal();

  std::string m_strLocation;
  std::string m_strModified;
  std::string m_strName;
  std::string m_strSize;

 private:
  wxTextCtrl* m_pName = nullptr;
  wxTextCtrl* m_pLocation = nullptr;
  wxTextCtrl* m_pModified = nullptr;
  wxTextCtrl* m_pSize = nullptr;
};
