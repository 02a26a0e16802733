// CFTPPathsByKind: see FTPPathsByKind.h.
#include "explorer/FTPPathsByKind.h"

#include "explorer/FTPVI.h"
#include "profile/FTPProfile.h"

// Sorts item paths into six lists by kind, then answers questions about them as a whole. The lists
// are folded into three groups, each a pair of a file or site list and a folder list, and the
// group and the describing text are worked out afresh from the lists on each call. Nothing is
// cached, so paths may be added at any time, and the same path added twice counts twice.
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

CFTPPathsByKind::EGroup CFTPPathsByKind::GetPathGroup() const {
  const bool bLocal = !m_arrLocalFiles.empty() || !m_arrLocalFolders.empty();
  const bool bRemote = !m_arrRemoteFiles.empty() || !m_arrRemoteFolders.empty();
  const bool bSites = !m_arrSiteFolders.empty() || !m_arrSites.empty();
  // One local file and two sites give 1 + 0 + 1 = 2, hence Mixed; the number of paths within a
  // group does not matter.
  const int nGroups = int(bLocal) + int(bRemote) + int(bSites);
  if (nGroups == 0) return EGroup::Empty;
  if (nGroups > 1) return EGroup::Mixed;
  return bLocal ? EGroup::Local : bRemote ? EGroup::Remote : EGroup::Sites;
}

bool CFTPPathsByKind::DescribePaths(std::string& strText) const {
  // This order, not the order of adding, decides which path counts as the first.
  const std::vector<const std::vector<std::string>*> arrOrder = {
      &m_arrLocalFiles, &m_arrLocalFolders, &m_arrRemoteFiles, &m_arrRemoteFolders, &m_arrSites, &m_arrSiteFolders};
  size_t nCount = 0;
  const std::string* pFirst = nullptr;
  for (const auto* pArr : arrOrder) {
    nCount += pArr->size();
    if (!pFirst && !pArr->empty()) pFirst = &pArr->front();
  }
  if (!pFirst) {
    strText = "Unknown Item";
    return false;
  }
  if (nCount == 1) {
    strText = *pFirst;
    return true;
  }
  // Local files "c:/a/x" and "c:/a/y" give "2 items in c:/a". Only the first path is looked at,
  // even when the others lie in different folders.
  const size_t nSlash = pFirst->rfind('/');
  const std::string strFolder =
      nSlash == std::string::npos ? std::string(CFTPProfile::kAppTitle) : pFirst->substr(0, nSlash);
  strText = std::to_string(nCount) + " items in " + strFolder;
  return true;
}
