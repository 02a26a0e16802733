// The dialogs of the folder tree's commands: see FTPTreeDialogs.h.
#include "explorer/ui/FTPTreeDialogs.h"

#include <wx/window.h>

#include "explorer/ui/FTPRemoteFileDlg.h"
#include "explorer/ui/FTPRemoteFolderDlg.h"
#include "localfs/ui/FTPLocalDriveDlg.h"
#include "localfs/ui/FTPLocalFileDlg.h"
#include "localfs/ui/FTPLocalFolderDlg.h"
#include "platform/Types.h"
#include "profile/FTPSite.h"
#include "profile/FTPSiteFolder.h"
#include "profile/ui/FTPSiteDlg.h"
#include "profile/ui/FTPSiteFolderDlg.h"

namespace treedlg {

// Both strings go in and come out: they fill the dialog first and are overwritten only on OK, so
// after a Cancel the caller still holds what it passed.
bool AskNewSiteFolder(wxWindow* pParent, std::string& strLabel, std::string& strComments) {
  CFTPSiteFolderDlg dlg(pParent, CFTPSiteFolderDlg::MODE_NEW);
  // A Retry shows the values entered before.
  dlg.m_strLabel = strLabel;
  dlg.m_strComments = strComments;
  if (dlg.DoModal() != plat::IDOK) return false;
  strLabel = dlg.m_strLabel;
  strComments = dlg.m_strComments;
  return true;
}

// pSite may be null, and the dialog then keeps the values it was constructed with. On Cancel pSite
// is left as it was, so values held for a Retry survive.
bool AskNewSite(wxWindow* pParent, std::unique_ptr<CFTPSite>& pSite) {
  CFTPSiteDlg dlg(pParent, CFTPSiteDlg::MODE_NEW);
  // A Retry shows the values entered before.
  if (pSite) {
    dlg.m_strLabel = pSite->m_strLabel;
    dlg.m_strHostAddress = pSite->m_strHostAddress;
    dlg.m_bAnonymous = pSite->m_bAnonymous;
    dlg.m_strUserID = pSite->m_strUserID;
    dlg.m_strPassword = pSite->m_strPassword;
    dlg.m_nPort = pSite->m_nPort;
    dlg.m_strLoginFolder = pSite->m_strLoginFolder;
    dlg.m_strComments = pSite->m_strComments;
    dlg.m_bInsideFirewall = pSite->m_bInsideFirewall;
  }
  if (dlg.DoModal() != plat::IDOK) return false;
  // A fresh site is filled and swapped in at the end, which destroys the one that held the Retry
  // values. A field has to appear both in this list and in the one above, or it is lost on a Retry
  // or missing from the new site.
  auto pNew = std::make_unique<CFTPSite>();
  pNew->m_strLabel = dlg.m_strLabel;
  pNew->m_strHostAddress = dlg.m_strHostAddress;
  pNew->m_bAnonymous = dlg.m_bAnonymous;
  pNew->m_strUserID = dlg.m_strUserID;
  pNew->m_strPassword = dlg.m_strPassword;
  pNew->m_nPort = dlg.m_nPort;
  pNew->m_strLoginFolder = dlg.m_strLoginFolder;
  pNew->m_strComments = dlg.m_strComments;
  pNew->m_bInsideFirewall = dlg.m_bInsideFirewall;
  pSite = std::move(pNew);
  return true;
}

// No values are copied here because the dialog gets the record itself; the result only tells
// whether it was closed with OK.
bool EditSiteFolder(wxWindow* pParent, CFTPSiteFolder& folder) {
  CFTPSiteFolderDlg dlg(pParent, CFTPSiteFolderDlg::MODE_EDIT, &folder);
  return dlg.DoModal() == plat::IDOK;
}

bool EditSite(wxWindow* pParent, CFTPSite& site) {
  CFTPSiteDlg dlg(pParent, CFTPSiteDlg::MODE_EDIT, &site);
  return dlg.DoModal() == plat::IDOK;
}

// False means Cancel or an OK with an empty name. In the second case strName has already been
// overwritten with the empty text, so use it only after true.
bool AskNewRemoteFolder(wxWindow* pParent, const std::string& strLocation, const CFTPVI& parentItem,
                        const std::function<bool(const std::string&)>& fnIsNameFree, std::string& strName) {
  CFTPRemoteFolderDlg dlg(pParent, strLocation, &parentItem, fnIsNameFree);
  if (dlg.DoModal() != plat::IDOK) return false;
  strName = dlg.m_strName;
  return !strName.empty();
}

// Same dialog class as in AskNewRemoteFolder, but constructed without the name check; the result
// is dropped, so OK and Cancel look alike to the caller.
void ShowRemoteFolder(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item) {
  CFTPRemoteFolderDlg dlg(pParent, strLocation, &item);
  dlg.DoModal();
}

void ShowRemoteFile(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item) {
  CFTPRemoteFileDlg dlg(pParent, strLocation, item);
  dlg.DoModal();
}

// Unlike AskNewRemoteFolder, an OK is passed on without testing the name for being empty. The
// two-argument constructor selects creating; ShowLocalFolder passes a name as well.
bool CreateLocalFolder(wxWindow* pParent, const std::string& strLocation, std::string& strName) {
  CFTPLocalFolderDlg dlg(pParent, strLocation);
  if (dlg.DoModal() != plat::IDOK) return false;
  strName = dlg.m_strName;
  return true;
}

bool ShowLocalDrive(wxWindow* pParent, CFTPVILocalDrive& drive, std::string& strLabel) {
  CFTPLocalDriveDlg dlg(pParent, drive);
  const bool bOk = dlg.DoModal() == plat::IDOK;
  // The label is handed back after a Cancel too, so the caller must look at the result before
  // using it.
  strLabel = dlg.m_strLabel;
  return bOk;
}

void ShowLocalFolder(wxWindow* pParent, const std::string& strName, const std::string& strLocation) {
  CFTPLocalFolderDlg dlg(pParent, strName, strLocation);
  dlg.DoModal();
}

void ShowLocalFile(wxWindow* pParent, const std::string& strName, const std::string& strLocation) {
  CFTPLocalFileDlg dlg(pParent, strName, strLocation);
  dlg.DoModal();
}

}  // namespace treedlg
