// CFTPPathsByKind: see FTPPathsByKind.h.
#include "explorer/FTPPathsByKind.h"

#include "explorer/FTPVI.h"

bool CFTPPathsByKind::AddPath(uint16_t nKind, const std::string& strPath) {
  switch (nKind) {
    case CFTPVI::LocalFile: m_arrLocalFiles.push_back(strPath); return true;
    case CFTPVI::LocalFolder: m_arrLocalFolders.push_back(strPath); return true;
    case CFTPVI::RemoteFolder: m_arrRemoteFolders.push_back(strPath); return true;
    case CFTPVI::RemoteFile: m_arrRemoteFiles.push_back(strPath); return true;
    case CFTPVI::SiteFolder: m_arrSiteFolders.push_back(strPath); return true;
    case CFTPVI::Site: m_arrSites.push_back(strPath); return true;
    default: return false;
  }
}

bool CFTPPathsByKind::HasNoPaths() const {
  return m_arrLocalFiles.empty() && m_arrLocalFolders.empty() && m_arrRemoteFolders.empty() &&
         m_arrRemoteFiles.empty() && m_arrSiteFolders.empty() && m_arrSites.empty();
}
