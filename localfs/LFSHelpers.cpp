/*
 * Works on the local disk through the lfs calls and tells the events object of a change only after
 * the call succeeded, so listeners hear of nothing that did not happen. EnsureLocalFolder tries a
 * single creation first and falls back to CreateLocalPath, which walks down from the drive.
 * ReadLocalFolder only reads and announces nothing.
 */
#include "localfs/LFSHelpers.h"

#include <vector>

#include "app/shared/FTPEngineEvents.h"
#include "localfs/LFSSystem.h"
#include "app/shared/FTPFile.h"

bool EnsureLocalFolder(const std::string& strPath, IFTPEngineEvents& events) {
  if (lfs::PathExists(strPath)) return lfs::IsFolder(strPath);
  if (lfs::CreateFolder(strPath)) {
    events.LocalFolderAdded(strPath);
    return true;
  }
  return CreateLocalPath(strPath, events);
}

bool CreateLocalPath(const std::string& strPath, IFTPEngineEvents& events) {
  std::vector<std::string> parts;
  size_t nStart = 0;
  while (true) {
    const size_t nSlash = strPath.find('/', nStart);
    if (nSlash == std::string::npos) {
      if (nStart < strPath.size()) parts.push_back(strPath.substr(nStart));
      break;
    }
    parts.push_back(strPath.substr(nStart, nSlash - nStart));
    nStart = nSlash + 1;
  }
  // A drive and at least one name are needed: "c:/a/b" splits into "c:", "a", "b" and creates
  // "c:/a", then "c:/a/b", while "c:/" leaves only "c:" and fails.
  if (parts.size() < 2) return false;
  std::string strPrefix = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    strPrefix += "/" + parts[i];
    if (!lfs::PathExists(strPrefix)) {
      if (!lfs::CreateFolder(strPrefix)) return false;
      events.LocalFolderAdded(strPrefix);
    } else if (!lfs::IsFolder(strPrefix)) {
      return false;
    }
  }
  return true;
}

bool ForceDeleteFile(const std::string& strPath, IFTPEngineEvents& events) {
  // The result is ignored on purpose of the flow: the deletion below decides.
  lfs::ClearAttributes(strPath);
  if (!lfs::DeleteFile(strPath)) return false;
  events.LocalFileRemoved(strPath);
  return true;
}

bool ForceRemoveFolder(const std::string& strPath, IFTPEngineEvents& events) {
  lfs::ClearAttributes(strPath);
  if (!lfs::RemoveFolder(strPath)) return false;
  events.LocalFolderRemoved(strPath);
  return true;
}

bool ReadLocalFolder(CFTPFolderContent& content) {
  if (!content.m_pFolder) return false;
  std::vector<lfs::CLocalEntry> entries;
  // An unreadable folder adds nothing to the content and still counts as success.
  if (!lfs::ListFolder(content.m_pFolder->GetPath(), entries)) return true;
  // A name that a drive-letter path cannot hold is left out: it would name
  // another item.
  for (const lfs::CLocalEntry& entry : entries)
    if (entry.bNameUsable)
      content.Add(entry.strName, !entry.bIsFolder, entry.nTime, entry.nSize, std::string());
  return true;
}
