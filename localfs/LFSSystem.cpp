/*
 * Turns each drive-letter path into a system path, makes the POSIX call on it and reports failure
 * as false. Tests built on stat judge a link by its target, those on lstat judge the link itself,
 * and deleting relies on that difference to stay out of linked folders. Removing and renaming
 * share one retry: when permission is denied, a folder gets owner write permission for a moment
 * and then its old mode back.
 */
#include "localfs/LFSSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Drives.h"
#include "platform/File.h"

namespace lfs {

namespace {

// Sets errno itself because RenamePath reads it after a failed conversion; a stale EACCES would
// start the retry with empty paths.
bool Sys(const std::string& strPath, std::string& strSystem) {
  if (plat::ToSystemPath(strPath, strSystem)) return true;
  errno = ENOENT;
  return false;
}

struct DirCloser {
  void operator()(DIR* p) const { closedir(p); }
};

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
std::string ParentOf(const std::string& strSys) {
  const size_t nSlash = strSys.rfind('/');
  if (nSlash == std::string::npos) return ".";
  return nSlash == 0 ? std::string("/") : strSys.substr(0, nSlash);
}

// Owner write permission for one folder of ours that lacks it, for the
// life of the object; the folder gets its own mode back at the end, at the
// place Follow names if it was renamed meanwhile.
class CFolderWriteGrant {
 public:
  // Leaves m_strFolder empty unless the mode was really changed, which tells the destructor and
  // Follow that there is nothing to restore. Here lstat keeps a link from passing as a folder.
  explicit CFolderWriteGrant(const std::string& strSysFolder) {
    struct stat st {};
    if (lstat(strSysFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) ||
        st.st_uid != geteuid())
      return;
    // The mask keeps the setuid, setgid and sticky bits with the permissions: 0555 becomes 0755
    // for now and returns to 0555 later.
    m_nMode = st.st_mode & 07777;
    if (chmod(strSysFolder.c_str(), m_nMode | S_IWUSR) == 0) m_strFolder = strSysFolder;
  }
  ~CFolderWriteGrant() {
    if (!m_strFolder.empty()) chmod(m_strFolder.c_str(), m_nMode);
  }
  CFolderWriteGrant(const CFolderWriteGrant&) = delete;
  CFolderWriteGrant& operator=(const CFolderWriteGrant&) = delete;
  void Follow(const std::string& strSysNew) {
    if (!m_strFolder.empty()) m_strFolder = strSysNew;
  }

 private:
  std::string m_strFolder;
  mode_t m_nMode = 0;
};

// Removes the entry with pfnRemove (unlink or rmdir); when its folder
// refuses for want of write permission, the folder gets it for this one
// removal.
bool RemoveEntry(const std::string& strPath, int (*pfnRemove)(const char*)) {
  std::string strSys;
  if (!Sys(strPath, strSys)) return false;
  if (pfnRemove(strSys.c_str()) == 0) return true;
  // Write permission would not cure other errors, such as a folder that is not empty.
  if (errno != EACCES) return false;
  // Must outlive the second attempt: its destructor restores the mode after the return value is
  // computed.
  const CFolderWriteGrant grant(ParentOf(strSys));
  return pfnRemove(strSys.c_str()) == 0;
}

}  // namespace

bool IsUsableName(const std::string& strName) {
  return !strName.empty() && strName != "." && strName != ".." &&
         strName.find_first_of("/\\") == std::string::npos;
}

bool ListFolder(const std::string& strPath, std::vector<CLocalEntry>& entries) {
  entries.clear();
  std::string strSys;
  if (!Sys(strPath, strSys)) return false;
  std::unique_ptr<DIR, DirCloser> pDir(opendir(strSys.c_str()));
  if (!pDir) return false;
  const int nDirFd = dirfd(pDir.get());
  while (const dirent* pEnt = readdir(pDir.get())) {
    const std::string strName = pEnt->d_name;
    if (strName == "." || strName == "..") continue;
    CLocalEntry entry;
    entry.strName = strName;
    entry.bNameUsable = IsUsableName(strName);
    struct stat st {};
    // Without following links, a link to a folder is listed as a non-folder, so a tree delete
    // removes the link and does not descend into its target.
    if (fstatat(nDirFd, pEnt->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.bIsFolder = S_ISDIR(st.st_mode);
      entry.nTime = st.st_mtime;
      entry.nSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    } else {
      // The entry may have vanished since it was read. The directory's own type is the fallback,
      // and an unknown type counts as a file.
      entry.bIsFolder = pEnt->d_type == DT_DIR;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

bool PathExists(const std::string& strPath) {
  std::string strSys;
  struct stat st {};
  return Sys(strPath, strSys) && stat(strSys.c_str(), &st) == 0;
}

// Unlike PathExists, this also finds a link whose target is gone.
bool EntryExists(const std::string& strPath) {
  std::string strSys;
  struct stat st {};
  return Sys(strPath, strSys) && lstat(strSys.c_str(), &st) == 0;
}

bool IsFolder(const std::string& strPath) {
  std::string strSys;
  struct stat st {};
  return Sys(strPath, strSys) && stat(strSys.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRealFolder(const std::string& strPath) {
  std::string strSys;
  struct stat st {};
  return Sys(strPath, strSys) && lstat(strSys.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ClearAttributes(const std::string& strPath) {
  std::string strSys;
  struct stat st {};
  if (!Sys(strPath, strSys) || lstat(strSys.c_str(), &st) != 0) return false;
  // chmod follows links, so going on with one would change the target's mode.
  if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
  return chmod(strSys.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool GetAttributes(const std::string& strPath, uint32_t& nAttributes) {
  std::string strSys;
  return Sys(strPath, strSys) && plat::GetFileAttributes(strSys, nAttributes);
}

bool SetAttributes(const std::string& strPath, uint32_t nAttributes) {
  std::string strSys;
  return Sys(strPath, strSys) && plat::SetFileAttributes(strSys, nAttributes);
}

bool DeleteFile(const std::string& strPath) { return RemoveEntry(strPath, unlink); }

bool RemoveFolder(const std::string& strPath) { return RemoveEntry(strPath, rmdir); }

// The umask narrows 0777. A folder that already exists makes this fail.
bool CreateFolder(const std::string& strPath) {
  std::string strSys;
  return Sys(strPath, strSys) && mkdir(strSys.c_str(), 0777) == 0;
}

bool RenamePath(const std::string& strFrom, const std::string& strTo, int* pErrno) {
  std::string strSysFrom, strSysTo;
  bool bOk = Sys(strFrom, strSysFrom) && Sys(strTo, strSysTo) &&
             std::rename(strSysFrom.c_str(), strSysTo.c_str()) == 0;
  if (!bOk && errno == EACCES) {
    // The folder it leaves, and a folder that moves to another parent (its
    // ".." entry changes), need write permission for the rename only.
    const CFolderWriteGrant parent(ParentOf(strSysFrom));
    CFolderWriteGrant moved(strSysFrom);
    bOk = std::rename(strSysFrom.c_str(), strSysTo.c_str()) == 0;
    // After the rename the old path is gone, so the destructor must restore the mode at the new
    // one.
    if (bOk) moved.Follow(strSysTo);
  }
  if (pErrno) *pErrno = bOk ? 0 : errno;
  return bOk;
}

bool IsSameOrInside(const std::string& strInner, const std::string& strOuter) {
  std::string strSysInner, strSysOuter;
  if (!Sys(strInner, strSysInner) || !Sys(strOuter, strSysOuter)) return false;
  // realpath resolves links and needs an existing path, so the answer is false when either one is
  // missing.
  std::unique_ptr<char, decltype(&free)> pInner(realpath(strSysInner.c_str(), nullptr), &free);
  std::unique_ptr<char, decltype(&free)> pOuter(realpath(strSysOuter.c_str(), nullptr), &free);
  if (!pInner || !pOuter) return false;
  std::string strI = pInner.get(), strO = pOuter.get();
  // The closing slash keeps "/a/bc" from counting as inside "/a/b", while "/a/b/c" does. The root
  // already ends in one.
  if (strO != "/") strO += "/";
  return strI + "/" == strO || strI.compare(0, strO.size(), strO) == 0;
}

// Compares device and inode, so two hard links or a link and its target count as the same file
// whatever their names.
bool IsSameFile(const std::string& strPath1, const std::string& strPath2) {
  std::string strSys1, strSys2;
  struct stat st1 {}, st2 {};
  return Sys(strPath1, strSys1) && Sys(strPath2, strSys2) && stat(strSys1.c_str(), &st1) == 0 &&
         stat(strSys2.c_str(), &st2) == 0 && st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
}

}  // namespace lfs
