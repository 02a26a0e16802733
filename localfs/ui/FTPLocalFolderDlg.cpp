// CFTPLocalFolderDlg: see FTPLocalFolderDlg.h.
#include "localfs/ui/FTPLocalFolderDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <vector>

#include "app/shared/FTPHelpers.h"
#include "app/ui/shared/FTPUiText.h"
#include "explorer/FTPVI.h"
#include "localfs/LFSSystem.h"
#include "platform/Drives.h"
#include "platform/File.h"
#include "profile/ui/FTPDlgFields.h"

// For a new folder m_strPath is not set; CreateNewFolder forms the path from the location and the
// typed name.
CFTPLocalFolderDlg::CFTPLocalFolderDlg(wxWindow* pParent, const std::string& strLocation)
    : wxDialog(pParent, wxID_ANY, kCaption), m_strLocation(strLocation), m_nMode(MODE_NEW) {
  Build();
}

CFTPLocalFolderDlg::CFTPLocalFolderDlg(wxWindow* pParent, const std::string& strName, const std::string& strLocation)
    : wxDialog(pParent, wxID_ANY, kCaption),
      m_strLocation(strLocation),
      m_strName(strName),
      m_nMode(MODE_PROPERTIES),
      m_strPath(strLocation + "/" + strName) {
  Build();
}

// The counting thread uses this object and posts to m_hWnd, so it must be joined before the handle
// is given up and the members go. Destroying a std::thread that is still joinable would end the
// program.
CFTPLocalFolderDlg::~CFTPLocalFolderDlg() {
  StopCount();
  if (m_hWnd) plat::UnregisterWindow(m_hWnd);
}

// Shared by both constructors, which must have set m_nMode, m_strName and m_strLocation in their
// initializers before this reads them.
void CFTPLocalFolderDlg::Build() {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  pGrid->AddGrowableCol(1);
  m_pName = dlgfields::AddEdit(this, pGrid, "&Name : ", IDC_NAME);
  dlgfields::AddEdit(this, pGrid, "&Location : ", IDC_LOCATION, wxTE_READONLY)->ChangeValue(ToWxText(m_strLocation));
  dlgfields::AddEdit(this, pGrid, "Modified : ", IDC_MODIFIED, wxTE_READONLY);
  m_pSize = dlgfields::AddText(this, pGrid, "Size : ", IDC_SIZE);
  m_pSize->SetLabel("0 bytes");
  m_pContains = dlgfields::AddText(this, pGrid, "Contains : ", IDC_CONTAINS);
  m_pContains->SetLabel("0 Files   0 Folders");
  wxSizer* pAttributes = m_boxes.Build(this, IDC_READONLY, IDC_HIDDEN, IDC_SYSTEM, IDC_ARCHIVE);
  const dlgfields::COKCancelRow buttons = dlgfields::AddOKCancel(this);
  m_pOK = buttons.m_pOK;
  m_pCancel = buttons.m_pCancel;
  wxBoxSizer* pButtons = buttons.m_pRow;
  auto* pTop = new wxBoxSizer(wxVERTICAL);
  pTop->Add(pGrid, 0, wxEXPAND | wxALL, 12);
  pTop->Add(pAttributes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  pTop->Add(pButtons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  // Room for the longest counter texts.
  pGrid->SetItemMinSize(m_pSize, ConvertDialogToPixels(wxSize(160, 8)));
  SetSizerAndFit(pTop);
  CentreOnParent();

  m_pName->ChangeValue(ToWxText(m_strName));
  dlgfields::SetUpNameBox(m_pName, m_pOK, m_nMode == MODE_NEW);
  m_pOK->Bind(wxEVT_BUTTON, &CFTPLocalFolderDlg::OnOK, this);
  m_pCancel->Bind(wxEVT_BUTTON, &CFTPLocalFolderDlg::OnCancel, this);
  Bind(wxEVT_INIT_DIALOG, &CFTPLocalFolderDlg::OnInit, this);
}

// The MB part appears from 1048576 bytes on: 1048575 gives "1048575 bytes", 1572864 gives "1572864
// bytes ( 1.50 MB )".
std::string CFTPLocalFolderDlg::SizeText(uint64_t nTotal) {
  char sz[96];
  if (nTotal >= 1048576)
    std::snprintf(sz, sizeof sz, "%" PRIu64 " bytes ( %.2f MB )", nTotal, static_cast<double>(nTotal) / 1048576.0);
  else
    std::snprintf(sz, sizeof sz, "%" PRIu64 " bytes", nTotal);
  return sz;
}

std::string CFTPLocalFolderDlg::ContainsText(int32_t nFiles, int32_t nFolders) {
  return std::to_string(nFiles) + " Files, " + std::to_string(nFolders) + " Folders";
}

// Needs m_strPath, so it serves the properties mode only. A missing folder or a file of that name
// fails before any field changes.
bool CFTPLocalFolderDlg::ReadFolder() {
  std::string strSystem;
  plat::CFileStatus status;
  uint32_t nAttributes = 0;
  if (!plat::ToSystemPath(m_strPath, strSystem) || !plat::GetFileStatus(strSystem, status) || !status.m_bIsFolder ||
      !plat::GetFileAttributes(strSystem, nAttributes))
    return false;
  m_timeModified = status.m_mtime;
  m_strModified = plat::FormatTimeLocale(status.m_mtime);
  static_cast<wxTextCtrl*>(FindWindow(IDC_MODIFIED))->ChangeValue(ToWxText(m_strModified));
  m_nOrigAttributes = nAttributes & plat::FILE_ATTRIBUTES_KNOWN;
  m_bReadOnly = nAttributes & plat::FILE_ATTRIBUTE_READONLY;
  m_bHidden = nAttributes & plat::FILE_ATTRIBUTE_HIDDEN;
  m_bSystem = nAttributes & plat::FILE_ATTRIBUTE_SYSTEM;
  m_bArchive = nAttributes & plat::FILE_ATTRIBUTE_ARCHIVE;
  m_boxes.Show(m_nOrigAttributes);
  return true;
}

// Counting starts before the modal loop, and its posted messages update the texts while the dialog
// is open. The StopCount after the loop also covers an end that passed through neither OnOK nor
// OnCancel.
int CFTPLocalFolderDlg::ShowModal() {
  if (m_nMode == MODE_PROPERTIES) {
    if (!ReadFolder()) {
      plat::MessageBox(kNotFound, plat::MB_OK | plat::MB_ICONWARNING);
      return wxID_CANCEL;
    }
    StartCount();
  } else if (m_nMode != MODE_NEW) {
    return wxID_CANCEL;
  }
  const int nResult = wxDialog::ShowModal();
  StopCount();
  return nResult;
}

int CFTPLocalFolderDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

void CFTPLocalFolderDlg::OnInit(wxInitDialogEvent& event) {
  // Lets the dialog's own init handling run as well.
  event.Skip();
  if (m_nMode == MODE_PROPERTIES) m_pCancel->SetFocus();
  else m_pName->SetFocus();
}

// ---------------------------------------------------------------- counting

void CFTPLocalFolderDlg::StartCount() {
  // An earlier run must be joined first: it could still add to the counters reset below, and
  // assigning to a joinable std::thread ends the program.
  StopCount();
  m_nTotalSize = 0;
  m_nFileCount = 0;
  m_nFolderCount = 0;
  // StopCount has just set this flag; left set, the new thread would leave its loop at once.
  m_bStopCount = false;
  // The handle must exist before the thread starts, since the thread posts to it. It is kept for
  // later runs until the destructor.
  if (!m_hWnd) m_hWnd = plat::RegisterWindow(this);
  m_thread = std::thread([this] { CountFolders(); });
}

// Can be called repeatedly or with no thread running. The flag is tested between folders and
// entries, so the join may wait for a folder listing in progress.
void CFTPLocalFolderDlg::StopCount() {
  m_bStopCount = true;
  if (m_thread.joinable()) m_thread.join();
}

// Runs on the counting thread and leaves the controls alone. It goes breadth first with a queue
// and does not count the starting folder itself. With a 100-byte file and a subfolder holding a
// 50-byte file, the first post finds 1 file, 1 folder and 100 bytes, the second 2 files, 1 folder
// and 150 bytes. Links are listed as files, so a link back to a parent cannot make it loop.
void CFTPLocalFolderDlg::CountFolders() {
  std::deque<std::string> queue{m_strPath};
  std::vector<lfs::CLocalEntry> entries;
  while (!queue.empty() && !m_bStopCount) {
    const std::string strFolder = queue.front();
    queue.pop_front();
    entries.clear();
    // An unreadable subfolder was already counted by its parent; its contents add nothing.
    if (!lfs::ListFolder(strFolder, entries)) continue;
    for (const lfs::CLocalEntry& entry : entries) {
      if (m_bStopCount) return;  // without posting
      if (entry.bIsFolder) {
        ++m_nFolderCount;
        queue.push_back(strFolder + "/" + entry.strName);
      } else {
        m_nTotalSize += entry.nSize;
        ++m_nFileCount;
      }
    }
    // One message per folder read, not per entry, which keeps the number of label updates down.
    plat::PostMessage(m_hWnd, WM_FOLDER_COUNTED);
  }
}

void CFTPLocalFolderDlg::OnPostedMessage(plat::UINT message, plat::WPARAM, plat::LPARAM,
                                         std::unique_ptr<plat::CMsgPayload>) {
  if (message != WM_FOLDER_COUNTED) return;
  // The message carries no numbers: the counters are read as they stand now and may already
  // include entries found after the post.
  m_pSize->SetLabel(SizeText(m_nTotalSize));
  m_pContains->SetLabel(ContainsText(m_nFileCount, m_nFolderCount));
}

// ---------------------------------------------------------------- closing

void CFTPLocalFolderDlg::OnCancel(wxCommandEvent&) {
  StopCount();
  EndModal(wxID_CANCEL);
}

void CFTPLocalFolderDlg::OnOK(wxCommandEvent&) {
  // The thread is joined before anything else, including the message box below.
  StopCount();
  m_bReadOnly = m_boxes.pReadOnly->GetValue();
  m_bHidden = m_boxes.pHidden->GetValue();
  m_bSystem = m_boxes.pSystem->GetValue();
  m_bArchive = m_boxes.pArchive->GetValue();
  if (m_nMode == MODE_NEW) {
    // A false result needs no action here: the dialog either stays open for another try or was
    // already ended with Cancel.
    if (CreateNewFolder()) EndModal(wxID_OK);
    return;
  }
  const uint32_t nTicked = m_boxes.Ticked();
  if (nTicked != m_nOrigAttributes && !lfs::SetAttributes(m_strPath, nTicked)) {
    plat::MessageBox(kSetFailed, plat::MB_OK | plat::MB_ICONWARNING);
    EndModal(wxID_CANCEL);
    return;
  }
  EndModal(wxID_OK);
}

// False while the dialog stays open (a refused name, Retry) and after it
// was ended with Cancel.
bool CFTPLocalFolderDlg::CreateNewFolder() {
  std::string strName = m_pName->GetValue().utf8_string();
  // Trimmed before the check, so the name that is tested is the one used in the path and stored.
  TrimSpaces(strName);
  if (!IsValidLabel(CFTPVI::LocalFolder, strName)) {
    m_pName->SetFocus();
    return false;
  }
  const std::string strPath = m_strLocation + "/" + strName;
  if (!lfs::CreateFolder(strPath)) {
    std::string strText = kCreateFailed;
    // kCreateFailed must contain "%s"; without it find returns npos and replace throws.
    strText.replace(strText.find("%s"), 2, strPath);
    // Retry repeats nothing by itself: it returns to the name box, and the next OK starts over
    // with whatever name is there.
    if (plat::MessageBox(strText, plat::MB_RETRYCANCEL | plat::MB_ICONWARNING) == plat::IDCANCEL)
      EndModal(wxID_CANCEL);
    else
      m_pName->SetFocus();
    return false;
  }
  // Stored only once the folder exists, so a refused attempt leaves m_strName alone.
  m_strName = strName;
  // Unlike in properties mode, a refusal here is only reported: the folder exists by now, so the
  // dialog still ends with OK.
  if (!lfs::SetAttributes(strPath, m_boxes.Ticked()))
    plat::MessageBox(kSetFailed, plat::MB_OK | plat::MB_ICONWARNING);
  std::string strSystem;
  plat::CFileStatus status;
  // Read after the attributes were set; the current time stands in when the new folder's status
  // cannot be read.
  m_timeModified = plat::ToSystemPath(strPath, strSystem) && plat::GetFileStatus(strSystem, status)
                       ? status.m_mtime
                       : plat::GetCurrentTime();
  return true;
}
