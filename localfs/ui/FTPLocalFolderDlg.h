// The "Local Folder" dialog (165) in its two modes. New folder: asks for a
// name in a local folder and creates the folder itself (with the ticked
// attributes); after IDOK m_strName and m_timeModified describe the new
// folder. Properties: name, location, modification time and attributes of
// a local folder, with its size, files and subfolders counted on a thread
// of its own while the dialog is open; OK gives the folder exactly the
// ticked bits when they changed.
//
// The counting thread reads only the disk and the stop flag, writes only
// the counters, and posts WM_FOLDER_COUNTED after each folder it listed;
// OK, Cancel, Esc and the destructor stop it and wait for it, so it never
// outlives the dialog. Paths are drive-letter paths ("c:/dir").
#pragma once
#include <wx/dialog.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/shared/FTPConstants.h"
#include "localfs/ui/FTPLocalAttrBoxes.h"
#include "platform/Time.h"
#include "platform/Window.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

class CFTPLocalFolderDlg : public wxDialog, public CFTPConstants, private plat::CWndTarget {
 public:
  static constexpr uint16_t MODE_NEW = 0;
  static constexpr uint16_t MODE_PROPERTIES = 1;
  static constexpr int IDC_NAME = 1058;
  static constexpr int IDC_LOCATION = 1059;
  static constexpr int IDC_MODIFIED = 1060;
  static constexpr int IDC_READONLY = 1062;
  static constexpr int IDC_HIDDEN = 1063;
  static constexpr int IDC_ARCHIVE = 1064;
  static constexpr int IDC_SYSTEM = 1065;
  static constexpr int IDC_SIZE = 1106;
  static constexpr int IDC_CONTAINS = 1107;
  static constexpr const char* kCaption = "Local Folder";
  static constexpr const char* kNotFound = "Folder not found!";
  static constexpr const char* kSetFailed = "Failed to set folder attributes!";
  static constexpr const char* kCreateFailed = "Failed to create local folder\n%s";

  // New-folder mode in the folder strLocation.
  CFTPLocalFolderDlg(wxWindow* pParent, const std::string& strLocation);
  // Properties mode for strLocation + "/" + strName.
  CFTPLocalFolderDlg(wxWindow* pParent, const std::string& strName, const std::string& strLocation);
  ~CFTPLocalFolderDlg() override;

  int ShowModal() override;
  // plat::IDOK or plat::IDCANCEL.
  int DoModal();

  // The counters' texts: "%llu bytes ( %.2f MB )" from 1 MB on, else
  // "%llu bytes"; "%d Files, %d Folders".
  static std::string SizeText(uint64_t nTotal);
  static std::string ContainsText(int32_t nFiles, int32_t nFolders);

  bool m_bArchive = false;
  bool m_bHidden = false;
  std::string m_strLocation;
  std::string m_strModified;
  std::string m_strName;
  bool m_bReadOnly = false;
  bool m_bSystem = false;
  plat::CTime m_timeModified = 0;
  uint16_t m_nMode;
  uint32_t m_nOrigAttributes = 0;
  std::string m_strPath;  // the full path (properties mode)

  // Written by the counting thread only.
  std::atomic<uint64_t> m_nTotalSize{0};
  std::atomic<int32_t> m_nFileCount{0};
  std::atomic<int32_t> m_nFolderCount{0};

  wxButton* GetOK() const { return m_pOK; }
  wxButton* GetCancel() const { return m_pCancel; }
  bool IsCounting() const { return m_thread.joinable(); }

 private:
  void Build();
  bool ReadFolder();
  void OnInit(wxInitDialogEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  bool CreateNewFolder();
  void StartCount();
  void StopCount();
  void CountFolders();
  void OnPostedMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                       std::unique_ptr<plat::CMsgPayload> payload) override;

  std::atomic<bool> m_bStopCount{false};
  std::thread m_thread;
  plat::HWND m_hWnd = 0;
  CFTPLocalAttrBoxes m_boxes;
  wxTextCtrl* m_pName = nullptr;
  wxStaticText* m_pSize = nullptr;
  wxStaticText* m_pContains = nullptr;
  wxButton* m_pOK = nullptr;
  wxButton* m_pCancel = nullptr;
};
