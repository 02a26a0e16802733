// The delete worker: chosen files one by one, chosen folders as whole trees,
// walked without recursion (files of a folder first, then its first
// subfolder, and each emptied folder removed on the way back up).
#include <vector>

#include "app/shared/FTPEngineEvents.h"
#include "localfs/LFSData.h"
#include "localfs/LFSSystem.h"

namespace {

const char kDeleteFileFailed[] = "Failed to delete file\n";
const char kDeleteFolderFailed[] = "Failed to delete folder\n";

}  // namespace

bool CLFSData::AskDeleteFailed(const std::string& strPath) {
  if (AskQuestion(kDeleteFileFailed + strPath, plat::MB_OKCANCEL | plat::MB_ICONERROR) ==
      plat::IDOK)
    return true;
  CancelFromWorker();
  return false;
}

void CLFSData::DeleteWorker() {
  for (size_t i = 0; i < m_items.GetSize() && !IsCancelled(); ++i) {
    const CLFSFile& item = *m_items.GetAt(i);
    // A link to a folder is removed itself: its target is not part of the
    // operation. A chosen folder that is gone meanwhile still gets the
    // folder's walk, which ends in the folder's failure message.
    const bool bTree = !item.m_bFile && (lfs::IsRealFolder(item.m_strPath) ||
                                         !lfs::EntryExists(item.m_strPath));
    if (bTree) {
      DeleteFolderTree(item.m_strPath);
      continue;
    }
    SetCurrentFile(item.m_strPath);
    lfs::ClearAttributes(item.m_strPath);
    if (lfs::DeleteFile(item.m_strPath))
      m_events.LocalFileRemoved(item.m_strPath);
    else
      AskDeleteFailed(item.m_strPath);
  }
  PostDone();
}

void CLFSData::DeleteFilesIn(const std::string& strFolder) {
  std::vector<lfs::CLocalEntry> entries;
  if (!lfs::ListFolder(strFolder, entries)) return;
  for (const lfs::CLocalEntry& entry : entries) {
    if (IsCancelled()) return;
    if (entry.bIsFolder) continue;
    const std::string strPath = strFolder + "/" + entry.strName;
    SetCurrentFile(strPath);
    // A name that a drive-letter path cannot hold cannot be deleted by it.
    if (entry.bNameUsable) {
      lfs::ClearAttributes(strPath);
      if (lfs::DeleteFile(strPath)) {
        m_events.LocalFileRemoved(strPath);
        continue;
      }
    }
    if (!AskDeleteFailed(strPath)) return;
  }
}

bool CLFSData::FindFirstSubfolder(const std::string& strFolder, std::string& strSub) {
  std::vector<lfs::CLocalEntry> entries;
  if (!lfs::ListFolder(strFolder, entries)) return false;
  for (const lfs::CLocalEntry& entry : entries) {
    if (entry.bIsFolder && entry.bNameUsable) {
      strSub = strFolder + "/" + entry.strName;
      return true;
    }
  }
  return false;
}

void CLFSData::DeleteFolderTree(const std::string& strTop) {
  std::string strCurrent = strTop;
  // A folder's read-only state is cleared before its files go: a folder
  // without owner write permission keeps every entry.
  lfs::ClearAttributes(strCurrent);
  DeleteFilesIn(strCurrent);
  int nDepth = 0;
  while (true) {
    if (IsCancelled()) return;
    std::string strSub;
    if (FindFirstSubfolder(strCurrent, strSub)) {
      lfs::ClearAttributes(strSub);
      DeleteFilesIn(strSub);
      strCurrent = strSub;
      ++nDepth;
      continue;
    }
    const size_t nSlash = strCurrent.rfind('/');
    const std::string strParent =
        nSlash == std::string::npos ? std::string() : strCurrent.substr(0, nSlash);
    SetCurrentFile(strCurrent);
    lfs::ClearAttributes(strCurrent);
    if (!lfs::RemoveFolder(strCurrent)) {
      AskQuestion(kDeleteFolderFailed + strCurrent, plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
    m_events.LocalFolderRemoved(strCurrent);
    strCurrent = strParent;
    if (--nDepth < 0) return;
  }
}
