// The dialogs that the folder tree's commands open, each behind one
// function, so that the commands read as their steps and the tests see
// one place where a dialog comes in. Every function returns true for OK.
#pragma once
#include <functional>
#include <memory>
#include <string>

class wxWindow;
class CFTPSite;
class CFTPSiteFolder;
class CFTPVI;
class CFTPVILocalDrive;

namespace treedlg {

// "FTP Site Folder", new: label and comments as entered (given values are
// shown again, for a Retry).
bool AskNewSiteFolder(wxWindow* pParent, std::string& strLabel, std::string& strComments);
// "FTP Site", new: the site built from the values (pSite holds the values
// of a Retry and receives the new ones).
bool AskNewSite(wxWindow* pParent, std::unique_ptr<CFTPSite>& pSite);
// Edit modes: the dialogs write into the record themselves.
bool EditSiteFolder(wxWindow* pParent, CFTPSiteFolder& folder);
bool EditSite(wxWindow* pParent, CFTPSite& site);

// "Local Folder" creating a folder in strLocation: its name and time.
bool CreateLocalFolder(wxWindow* pParent, const std::string& strLocation, std::string& strName);
// "Remote Folder" asking for the name of a new folder of parentItem.
// fnIsNameFree: the tree's IsNameFreeInFolder of the parent.
bool AskNewRemoteFolder(wxWindow* pParent, const std::string& strLocation, const CFTPVI& parentItem,
                        const std::function<bool(const std::string&)>& fnIsNameFree, std::string& strName);

// Properties.
bool ShowLocalDrive(wxWindow* pParent, CFTPVILocalDrive& drive, std::string& strLabel);
void ShowLocalFolder(wxWindow* pParent, const std::string& strName, const std::string& strLocation);
void ShowLocalFile(wxWindow* pParent, const std::string& strName, const std::string& strLocation);
void ShowRemoteFolder(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item);
void ShowRemoteFile(wxWindow* pParent, const std::string& strLocation, const CFTPVI& item);

}  // namespace treedlg
