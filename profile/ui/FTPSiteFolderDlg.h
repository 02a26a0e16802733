// The "FTP Site Folder" dialog (164): a new folder (the caller builds and
// adds it from m_strLabel and m_strComments) or editing a folder (OK writes
// the comments into it; the label is renamed in the tree, so its box is
// read-only here). DoModal gives plat::IDOK or plat::IDCANCEL; Esc and
// Cancel change nothing.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPSiteFolder;
class wxButton;
class wxTextCtrl;

class CFTPSiteFolderDlg : public wxDialog, public CFTPConstants {
 public:
  static constexpr uint16_t MODE_NEW = 0;
  static constexpr uint16_t MODE_EDIT = 1;
  static constexpr int IDC_LABEL = 1056;
  static constexpr int IDC_COMMENTS = 1057;
  static constexpr size_t kMaxComments = 512;

  // pFolder: null for a new folder, the folder to edit otherwise (it must
  // outlive the dialog). Label and comments set by the caller before
  // DoModal are shown (the values entered before, when a new folder is
  // asked for again).
  CFTPSiteFolderDlg(wxWindow* pParent, uint16_t nMode, CFTPSiteFolder* pFolder = nullptr);

  int DoModal();

  uint16_t m_nMode;
  std::string m_strLabel;     // blanks at both ends removed
  std::string m_strComments;  // as typed

  wxButton* GetOK() const { return m_pOK; }
  wxButton* GetCancel() const { return m_pCancel; }

 private:
  void OnInit(wxInitDialogEvent& event);
  void OnOK(wxCommandEvent& event);

  CFTPSiteFolder* m_pFolder;
  wxTextCtrl* m_pLabel = nullptr;
  wxTextCtrl* m_pComments = nullptr;
  wxButton* m_pOK = nullptr;
  wxButton* m_pCancel = nullptr;
};
