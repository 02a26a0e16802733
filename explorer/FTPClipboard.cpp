// The program's own clipboard: see FTPClipboard.h.
#include "explorer/FTPClipboard.h"

#include "app/shared/FTPFile.h"
#include "explorer/FTPVI.h"
#include "localfs/LFSFile.h"
#include "profile/FTPProfile.h"

namespace {

// "C:/Temp/a.txt" gives "a.txt"; a path without a slash is its own name.
std::string NameOf(const std::string& strPath) {
  const size_t nPos = strPath.rfind('/');
  return nPos == std::string::npos ? strPath : strPath.substr(nPos + 1);
}

bool IsSiteTarget(uint16_t nKind) { return nKind == CFTPVI::Root || nKind == CFTPVI::SiteFolder; }

}  // namespace

CFTPClipboard::~CFTPClipboard() = default;

// A top-level path such as "C:" has an empty folder. The same empty string is the target path for
// which the app title is shown.
std::string CFTPClipboard::FolderOf(const std::string& strPath) {
  const size_t nPos = strPath.rfind('/');
  return nPos == std::string::npos ? std::string() : strPath.substr(0, nPos);
}

// The character after the common prefix must be a slash, so "C:/Temp/a" lies below "C:/Temp" but
// "C:/Temp2" does not. The size test comes first and keeps that index inside strInner. The
// comparison is case-sensitive.
bool CFTPClipboard::IsSameOrBelow(const std::string& strInner, const std::string& strOuter) {
  if (strInner == strOuter) return true;
  return strInner.size() > strOuter.size() && strInner.compare(0, strOuter.size(), strOuter) == 0 &&
         strInner[strOuter.size()] == '/';
}

// Besides the paths this drops the cut mark, delete mode and the target; the host stays set.
void CFTPClipboard::Clear() {
  m_arrLocalFiles.clear();
  m_arrLocalFolders.clear();
  m_arrRemoteFolders.clear();
  m_arrRemoteFiles.clear();
  m_arrSiteFolders.clear();
  m_arrSites.clear();
  ResetCursors();
  m_bCut = 0;
  m_bDeleteMode = 0;
  m_pTarget = nullptr;
  m_nTargetKind = 0;
  m_strTargetPath.clear();
  m_hCutNode = 0;
}

bool CFTPClipboard::Add(uint16_t nKind, const std::string& strItemPath) { return AddPath(nKind, strItemPath); }

bool CFTPClipboard::IsEmpty() const { return HasNoPaths(); }

bool CFTPClipboard::HasOnlyLocal() const { return GetPathGroup() == EGroup::Local; }

bool CFTPClipboard::HasOnlyRemote() const { return GetPathGroup() == EGroup::Remote; }

bool CFTPClipboard::HasOnlySites() const { return GetPathGroup() == EGroup::Sites; }

bool CFTPClipboard::Describe(std::string& strText) const { return DescribePaths(strText); }

// The unconnected site is refused first, whatever the clipboard holds. After that the contents'
// group decides which targets fit. Contents that belong to none of the three groups reach the last
// line and are refused without a message.
CFTPClipboard::CPasteRoute CFTPClipboard::RoutePaste(uint16_t nTargetKind, bool bTargetExplored,
                                                     bool bTargetLocalContainer) const {
  if (nTargetKind == CFTPVI::Site && !bTargetExplored) return {EPaste::None, kTargetDisconnected};
  const bool bRemoteTarget = nTargetKind == CFTPVI::Site || nTargetKind == CFTPVI::RemoteFolder;
  if (HasOnlyLocal()) {
    if (bTargetLocalContainer) return {EPaste::Local, nullptr};
    if (bRemoteTarget) return {EPaste::Transfer, nullptr};
    return {EPaste::None, kCannotPasteLocal};
  }
  if (HasOnlyRemote()) {
    if (bTargetLocalContainer || bRemoteTarget) return {EPaste::Transfer, nullptr};
    return {EPaste::None, kCannotPasteRemote};
  }
  if (HasOnlySites()) {
    if (IsSiteTarget(nTargetKind)) return {EPaste::Sites, nullptr};
    return {EPaste::None, kCannotPasteSites};
  }
  return {EPaste::None, nullptr};
}

std::string CFTPClipboard::TargetPathText() const {
  return m_strTargetPath.empty() ? std::string(CFTPProfile::kAppTitle) : m_strTargetPath;
}

// The question comes before any member changes, so a No leaves the previous target and cursors as
// they were. Without a host nothing is asked and the paste begins.
bool CFTPClipboard::BeginPaste(const CFTPFile* pTarget, uint16_t nTargetKind, const std::string& strTargetPath,
                               bool bMove) {
  if (m_pHost && (bMove ? m_pHost->IsMoveConfirmed() : m_pHost->IsCopyConfirmed())) {
    std::string strItems;
    Describe(strItems);
    // TargetPathText can't serve here, as m_strTargetPath still holds the previous target.
    const std::string strFolder = strTargetPath.empty() ? std::string(CFTPProfile::kAppTitle) : strTargetPath;
    if (!m_pHost->ConfirmMoveCopy(strItems, strFolder, bMove)) return false;
  }
  ResetCursors();
  m_pTarget = pTarget;
  m_nTargetKind = nTargetKind;
  m_strTargetPath = strTargetPath;
  return true;
}

// The target kind is checked before the user is asked anything. Site entries are tested by path
// and kind alone, so no target file is recorded.
bool CFTPClipboard::BeginSitePaste(const std::string& strTargetPath, uint16_t nTargetKind, bool bMove) {
  if (!IsSiteTarget(nTargetKind)) return false;
  return BeginPaste(nullptr, nTargetKind, strTargetPath, bMove);
}

// In delete mode the Next operations skip the target tests, so no target is needed. The mode lasts
// until Clear; EndPaste leaves it on.
bool CFTPClipboard::BeginDelete() {
  if (m_pHost && m_pHost->IsDeleteConfirmed()) {
    std::string strItems;
    Describe(strItems);
    if (!m_pHost->ConfirmDelete(strItems)) return false;
  }
  m_bDeleteMode = 1;
  ResetCursors();
  return true;
}

// The paths and the cut mark stay, so the same contents can be walked again.
void CFTPClipboard::EndPaste() {
  ResetCursors();
  m_pTarget = nullptr;
  m_nTargetKind = 0;
  m_strTargetPath.clear();
}

void CFTPClipboard::ResetCursors() {
  m_nLocalFileCursor = m_nLocalFolderCursor = m_nRemoteFileCursor = m_nRemoteFolderCursor = 0;
  m_nSiteFolderCursor = m_nSiteCursor = 0;
}

// Without a host this counts as Cancel: bContinue is cleared and the walk ends.
bool CFTPClipboard::SkipEntry(const std::string& strPath, bool& bContinue) const {
  const std::string strText = std::string(kCannotPaste) + strPath + kToFolder + TargetPathText();
  if (m_pHost && m_pHost->AskCannotPaste(strText)) return true;
  bContinue = false;
  return false;
}

bool CFTPClipboard::CanPasteLocal(const std::string& strPath, bool bFolder) const {
  if (IsSiteTarget(m_nTargetKind)) return false;
  if (FolderOf(strPath) == m_strTargetPath) return false;  // it is there already
  // A folder can't go into itself or its own subtree: "C:/Temp" is refused for the target
  // "C:/Temp/Sub".
  if (bFolder && IsSameOrBelow(m_strTargetPath, strPath)) return false;
  return true;
}

std::unique_ptr<CFTPFile> CFTPClipboard::NextLocal(const std::vector<std::string>& arr, int32_t& nCursor,
                                                   bool bFolder, bool& bContinue) {
  while (bContinue && static_cast<size_t>(nCursor) < arr.size()) {
    const std::string& strPath = arr[static_cast<size_t>(nCursor++)];
    if (m_bDeleteMode || CanPasteLocal(strPath, bFolder))
      return std::make_unique<CFTPFile>(strPath, CFTPSiteHandle(), !bFolder);
    if (!SkipEntry(strPath, bContinue)) return nullptr;
  }
  return nullptr;
}

bool CFTPClipboard::ResolveRemote(const std::string& strPath, CFTPSiteHandle& hSite, std::string& strRemote,
                                  std::string& strParentRemote) const {
  hSite = CFTPSiteHandle();
  if (!m_pHost || !m_pHost->ResolveRemoteParent(FolderOf(strPath), hSite, strParentRemote) || !hSite)
    return false;
  const std::string strName = NameOf(strPath);
  strRemote = strParentRemote.empty() ? strName : strParentRemote + "/" + strName;
  return true;
}

bool CFTPClipboard::CanPasteRemote(const std::string& strPath, bool bFolder, CFTPSiteHandle hSite,
                                   const std::string& strRemote, const std::string& strParentRemote) const {
  (void)strPath;
  if (IsSiteTarget(m_nTargetKind) || !m_pTarget) return false;
  // Another site (a copy between two sites) or a local target passes.
  if (m_pTarget->m_hSite != hSite) return true;
  const std::string strTargetRemote = m_pTarget->GetPath();
  if (strParentRemote == strTargetRemote) return false;
  if (bFolder && IsSameOrBelow(strTargetRemote, strRemote)) return false;
  return true;
}

std::unique_ptr<CFTPFile> CFTPClipboard::NextRemote(const std::vector<std::string>& arr, int32_t& nCursor,
                                                    bool bFolder, bool& bContinue) {
  while (bContinue && static_cast<size_t>(nCursor) < arr.size()) {
    const std::string& strPath = arr[static_cast<size_t>(nCursor++)];
    CFTPSiteHandle hSite;
    std::string strRemote, strParentRemote;
    const bool bResolved = ResolveRemote(strPath, hSite, strRemote, strParentRemote);
    if (m_bDeleteMode) {
      if (bResolved) return std::make_unique<CFTPFile>(strRemote, hSite, !bFolder);
      bContinue = false;
      return nullptr;
    }
    if (bResolved && CanPasteRemote(strPath, bFolder, hSite, strRemote, strParentRemote)) {
      auto pItem = std::make_unique<CFTPFile>(strRemote, hSite, !bFolder);
      // A download is held against the size the listing gave.
      uint64_t nSize = 0;
      if (!bFolder && m_pHost->FindListedFileSize(FolderOf(strPath), NameOf(strPath), nSize)) {
        pItem->m_nSize = nSize;
        pItem->m_bSizeInBytes = true;
      }
      return pItem;
    }
    if (!SkipEntry(strPath, bContinue)) return nullptr;
  }
  return nullptr;
}

intptr_t CFTPClipboard::NextSiteEntry(const std::vector<std::string>& arr, int32_t& nCursor, uint16_t nKind,
                                      bool& bContinue) {
  while (bContinue && static_cast<size_t>(nCursor) < arr.size()) {
    const std::string& strPath = arr[static_cast<size_t>(nCursor++)];
    const intptr_t hNode = m_pHost ? m_pHost->FindSiteNode(strPath, nKind) : 0;
    if (m_bDeleteMode) return hNode;
    // The node must exist, the target must be able to hold sites, and the entry must not be there
    // already. Only a site folder can contain the target, so only that kind gets the subtree test:
    // "Company Sites" can't go into "Company Sites/Archive".
    const bool bPasses = hNode != 0 && IsSiteTarget(m_nTargetKind) && FolderOf(strPath) != m_strTargetPath &&
                         !(nKind == CFTPVI::SiteFolder && IsSameOrBelow(m_strTargetPath, strPath));
    if (bPasses) return hNode;
    if (!SkipEntry(strPath, bContinue)) return 0;
  }
  return 0;
}

std::unique_ptr<CFTPFile> CFTPClipboard::NextLocalFile(bool& bContinue) {
  return NextLocal(m_arrLocalFiles, m_nLocalFileCursor, false, bContinue);
}
std::unique_ptr<CFTPFile> CFTPClipboard::NextLocalFolder(bool& bContinue) {
  return NextLocal(m_arrLocalFolders, m_nLocalFolderCursor, true, bContinue);
}
std::unique_ptr<CFTPFile> CFTPClipboard::NextRemoteFile(bool& bContinue) {
  return NextRemote(m_arrRemoteFiles, m_nRemoteFileCursor, false, bContinue);
}
std::unique_ptr<CFTPFile> CFTPClipboard::NextRemoteFolder(bool& bContinue) {
  return NextRemote(m_arrRemoteFolders, m_nRemoteFolderCursor, true, bContinue);
}
intptr_t CFTPClipboard::NextSiteFolder(bool& bContinue) {
  return NextSiteEntry(m_arrSiteFolders, m_nSiteFolderCursor, CFTPVI::SiteFolder, bContinue);
}
intptr_t CFTPClipboard::NextSite(bool& bContinue) {
  return NextSiteEntry(m_arrSites, m_nSiteCursor, CFTPVI::Site, bContinue);
}

// Each call starts again at the local files, but the cursors persist, so a used-up list gives null
// at once and the next list takes over. After a Cancel bContinue is false, and the remaining lists
// return null without asking.
std::unique_ptr<CFTPFile> CFTPClipboard::NextTransferItem(bool& bContinue) {
  if (auto p = NextLocalFile(bContinue)) return p;
  if (auto p = NextLocalFolder(bContinue)) return p;
  if (auto p = NextRemoteFile(bContinue)) return p;
  return NextRemoteFolder(bContinue);
}

// Looks only at local entries, files before folders. The kind and the name are carried over into
// the new object, and the intermediate CFTPFile is destroyed on return.
std::unique_ptr<CLFSFile> CFTPClipboard::NextLocalItem(bool& bContinue) {
  std::unique_ptr<CFTPFile> pFile = NextLocalFile(bContinue);
  if (!pFile) pFile = NextLocalFolder(bContinue);
  if (!pFile) return nullptr;
  return std::make_unique<CLFSFile>(pFile->m_bIsFile, pFile->m_strName);
}
