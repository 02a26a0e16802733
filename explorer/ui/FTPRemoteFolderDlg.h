// The "Remote Folder" dialog (166) in its two modes. New folder: asks for
// the name of a folder to create in a remote parent folder; OK is refused
// for an empty name, a name the remote folder rules refuse, and a name the
// parent already holds (each with its message), and after IDOK the caller
// creates m_strName. Properties: shows a remote folder's name, location,
// modified and size texts as the item model holds them; the name cannot be
// changed. No server is asked in either mode.
//
// DoModal gives plat::IDOK or plat::IDCANCEL; a properties dialog without
// an item, or an unknown mode, ends at once with IDCANCEL.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPVI;
class wxButton;
class wxTextCtrl;

class CFTPRemoteFolderDlg : public wxDialog, public CFTPConstants {
 public:
  static constexpr uint16_t MODE_NEW = 0;
  static constexpr uint16_t MODE_PROPERTIES = 1;
  static constexpr int IDC_NAME = 1066;
  static constexpr int IDC_LOCATION = 1067;
  static constexpr int IDC_MODIFIED = 1068;
  static constexpr int IDC_SIZE = 1069;
  static constexpr const char* kCaption = "Remote Folder";

  // Whether a name is free in the parent folder (the tree's
  // IsNameFreeInFolder: no child node and no file item of that name).
  using NameFreeFn = std::function<bool(const std::string& strName)>;

  // New-folder mode in the parent folder item at strLocation. Without
  // fnIsNameFree only the parent item's file children are looked at.
  CFTPRemoteFolderDlg(wxWindow* pParent, const std::string& strLocation, const CFTPVI* pParentFolder,
                      NameFreeFn fnIsNameFree);
  // Properties mode for the folder item (may be null: the dialog ends at
  // once) in the folder at strLocation.
  CFTPRemoteFolderDlg(wxWindow* pParent, const std::string& strLocation, const CFTPVI* pFolder);
  // Either mode, named by its number (0 new, 1 properties); the item is
  // the parent folder or the folder shown.
  CFTPRemoteFolderDlg(wxWindow* pParent, uint16_t nMode, const std::string& strLocation, const CFTPVI* pItem,
                      NameFreeFn fnIsNameFree = {});

  int ShowModal() override;
  int DoModal();

  static constexpr const char* kEmptyName = "You must type a name!";
  // "An item named \"%s\" already exists in the same folder!" with the name.
  static std::string NameTakenText(const std::string& strName);

  uint16_t m_nMode;
  const CFTPVI* m_pParentFolder = nullptr;  // new-folder mode
  const CFTPVI* m_pItem = nullptr;          // properties mode
  std::string m_strLocation;
  std::string m_strModified;
  std::string m_strName;  // after IDOK in new-folder mode: blanks at both ends removed
  std::string m_strSize;

  wxButton* GetOK() const { return m_pOK; }
  wxButton* GetCancel() const { return m_pCancel; }

 private:
  void Build();
  void OnInit(wxInitDialogEvent& event);
  void OnOK(wxCommandEvent& event);
  bool IsNameFree(const std::string& strName) const;

  NameFreeFn m_fnIsNameFree;
  wxTextCtrl* m_pName = nullptr;
  wxButton* m_pOK = nullptr;
  wxButton* m_pCancel = nullptr;
};
