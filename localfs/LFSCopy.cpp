// The copy and move worker: the chosen files first, then each chosen folder
// with its whole tree. A move within one drive renames; otherwise each file
// is copied, and for a move its source deleted and the emptied folders
// removed on the way back.
#include <cerrno>
#include <cctype>
#include <vector>

#include "app/shared/FTPEngineEvents.h"
#include "localfs/LFSData.h"
#include "localfs/LFSHelpers.h"
#include "localfs/LFSSystem.h"

namespace {

const char kCreateFolderFailed[] = "Failed to create folder\n";
const char kDeleteMovedFailed[] = "Failed to delete moved item\n";

// The same drive-letter path: drive letters compare ignoring case, names on
// disk exactly.
bool IsSamePath(const std::string& strPath1, const std::string& strPath2) {
  if (strPath1.size() != strPath2.size() || strPath1.empty()) return false;
  return std::tolower(static_cast<unsigned char>(strPath1[0])) ==
             std::tolower(static_cast<unsigned char>(strPath2[0])) &&
         strPath1.compare(1, std::string::npos, strPath2, 1, std::string::npos) == 0;
}

}  // namespace

void CLFSData::CopyWorker() {
  for (std::unique_ptr<CLFSFile>& pItem : m_items.TakeAll()) {
    // A link to a folder is handled as a file: its target is not walked.
    if (!pItem->m_bFile && !lfs::IsRealFolder(pItem->m_strPath)) pItem->m_bFile = 1;
    if (pItem->m_bFile)
      m_fileQueue.Add(std::move(pItem));
    else
      m_folderStack.Add(std::move(pItem));
  }
  while (!IsCancelled()) {
    if (!m_fileQueue.IsEmpty()) {
      if (!CopyOneFile()) break;
      continue;
    }
    if (m_folderStack.IsEmpty()) break;
    if (!CopyOneFolder()) break;
  }
  PostDone();
}

bool CLFSData::FailCopy(const std::string& strSource, const std::string& strDestFolder) {
  const std::string strText = std::string(m_bMove ? "Failed to move file\n" : "Failed to copy file\n") +
                              strSource + "\nto folder\n" + strDestFolder;
  return AskQuestion(strText, plat::MB_OKCANCEL | plat::MB_ICONERROR) == plat::IDOK;
}

bool CLFSData::MoveByRename(const std::string& strSource, const std::string& strDest,
                            bool& bFallBack) {
  bFallBack = false;
  // The rename replaces an existing destination in one step: it stays
  // until the rename has worked, and a copy below replaces it only once
  // the copy is whole.
  int nErr = 0;
  if (!lfs::RenamePath(strSource, strDest, &nErr)) {
    // One drive letter may span several file systems (Z: is "/"): there a
    // rename cannot work and the file is copied and deleted instead, with
    // the progress of a copy.
    bFallBack = nErr == EXDEV;
    if (bFallBack) m_bMoveCopies = 1;
    return false;
  }
  m_events.LocalFileRemoved(strSource);
  m_events.LocalFileAdded(strDest);
  return true;
}

bool CLFSData::CopyOneFile(const CLFSFile* pItem) {
  std::unique_ptr<CLFSFile> pTaken;
  if (!pItem) {
    pTaken = m_fileQueue.TakeFront();
    if (!pTaken) return true;
    pItem = pTaken.get();
  }
  const std::string strSource = pItem->m_strPath;
  std::string strFolder, strName;
  bool bUnusableName = false;
  if (!ComputeDestination(strSource, strFolder, strName, &bUnusableName))
    return bUnusableName ? FailCopy(strSource, strFolder) : false;
  const std::string strDest = strFolder + "/" + strName;

  // Copying a file onto itself (the same path, or the same file reached
  // through another drive letter or a link) leaves it alone.
  if (IsSamePath(strSource, strDest) || lfs::IsSameFile(strSource, strDest)) return true;

  switch (AskReplace(strSource, strDest)) {
    case plat::IDYES:
      break;
    case plat::IDNO:
      return true;
    case plat::IDCANCEL:
    default:
      return false;
  }

  if (m_bMove && IsSameDriveMove()) {
    bool bFallBack = false;
    if (MoveByRename(strSource, strDest, bFallBack)) return true;
    if (!bFallBack) return FailCopy(strSource, strFolder);
  }

  switch (CopyContents(strSource, strDest)) {
    case CopyOutcome::Copied:
      break;
    case CopyOutcome::Cancelled:
      return false;
    case CopyOutcome::Failed:
    default:
      return FailCopy(strSource, strFolder);
  }
  m_events.LocalFileAdded(strDest);
  if (!m_bMove) return true;
  if (lfs::DeleteFile(strSource)) {
    m_events.LocalFileRemoved(strSource);
    return true;
  }
  return AskQuestion(kDeleteMovedFailed + strSource, plat::MB_OKCANCEL | plat::MB_ICONERROR) ==
         plat::IDOK;
}

bool CLFSData::MakeDestinationFolder(const std::string& strSource, const std::string& strDest) {
  bool bOk = false;
  const size_t nSlash = strDest.rfind('/');
  // A folder copied into itself or into one of its own folders would grow
  // without end.
  const bool bInsideSource =
      nSlash != std::string::npos && lfs::IsSameOrInside(strDest.substr(0, nSlash), strSource);
  if (!bInsideSource) {
    if (!lfs::EntryExists(strDest)) {
      if (lfs::CreateFolder(strDest)) {
        m_events.LocalFolderAdded(strDest);
        bOk = true;
      } else {
        bOk = CreateLocalPath(strDest, m_events);
      }
    } else {
      bOk = lfs::IsFolder(strDest);
    }
  }
  if (bOk) return true;
  AskQuestion(kCreateFolderFailed + strDest, plat::MB_OK | plat::MB_ICONERROR);
  CancelFromWorker();
  return false;
}

bool CLFSData::HandOutFolderContent(const CLFSFile& entry, const std::string& strDest) {
  std::vector<lfs::CLocalEntry> entries;
  if (!lfs::ListFolder(entry.m_strPath, entries)) return true;
  for (const lfs::CLocalEntry& child : entries) {
    if (IsCancelled()) return false;
    const std::string strPath = entry.m_strPath + "/" + child.strName;
    if (!child.bNameUsable) {
      if (!FailCopy(strPath, strDest)) return false;
      continue;
    }
    if (child.bIsFolder) {
      m_folderStack.AddFront(std::make_unique<CLFSFile>(false, strPath, child.nTime, child.nSize));
      continue;
    }
    const CLFSFile file(true, strPath, child.nTime, child.nSize);
    if (!CopyOneFile(&file)) return false;
  }
  return true;
}

void CLFSData::RemoveVisitedFolder() {
  std::unique_ptr<CLFSFile> pEntry = m_folderStack.TakeFront();
  // Fails quietly when something was left in it (a skipped file).
  if (pEntry) ForceRemoveFolder(pEntry->m_strPath, m_events);
}

bool CLFSData::CopyOneFolder() {
  CLFSFile* pEntry = m_folderStack.GetFront();
  if (!pEntry) return true;
  const std::string strSource = pEntry->m_strPath;
  std::string strFolder, strName;
  if (!ComputeDestination(strSource, strFolder, strName)) {
    plat::MessageBox("Failed!", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  const std::string strDest = strFolder + "/" + strName;
  SetCurrentSourceDest(strSource, strDest, false);

  if (pEntry->m_bVisited) {
    RemoveVisitedFolder();
    return true;
  }
  if (IsSameDriveMove() && lfs::RenamePath(strSource, strDest)) {
    m_events.LocalFolderRemoved(strSource);
    m_events.LocalFolderAdded(strDest);
    m_folderStack.TakeFront();
    return true;
  }

  // First visit. A copy is done with the entry once its content is handed
  // out; a move keeps it, marked visited, behind its subfolders so that it
  // is removed once they are.
  std::unique_ptr<CLFSFile> pOwned;
  if (!m_bMove) pOwned = m_folderStack.TakeFront();
  if (!MakeDestinationFolder(strSource, strDest)) return false;
  const bool bOk = HandOutFolderContent(*pEntry, strDest);
  if (m_bMove) pEntry->m_bVisited = 1;
  return bOk;
}
