// The copier's drive table and its view of the file system.
//
// The copier thinks in drive-letter paths with backslashes ("C:\INSTALL\A.TXT"),
// as on the removable media it was written for. Two letters exist: C: is the
// user's home folder (or the folder named by QUORRACOPY_DRIVE_C), Z: is "/".
// A path becomes a system path only at the system call, through ToSystem.
//
// Directory entries carry the attribute bits the copier's rules judge by, with
// their Linux meaning: read-only is the owner's missing write permission on a
// file system mounted for writing (on a read-only mount, a CD or a
// write-protected stick, every entry lacks it, so it says nothing about the
// entry and is not set), hidden is a leading ".", a symbolic link to a folder is a folder with a
// further attribute (never entered), and sockets, pipes, devices and dangling
// links are not listed at all.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace qc {

// The copier's input/output error: its text is what the message box shows.
class CFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum : uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
  faSymLink = 0x400,  // outside faAnyFile: set on a link to a folder
};

class CDriveMap {
 public:
  // C: at strRootC (made canonical when it exists); Z: at "/".
  explicit CDriveMap(std::string strRootC);
  // C: from QUORRACOPY_DRIVE_C, else $HOME, else the user's home from the password file.
  static CDriveMap FromEnvironment();

  const std::string& RootOfC() const { return m_strRootC; }

  // "C:\A\B" -> "<root of C:>/A/B". A path without a known drive letter, or
  // with an empty, "." or ".." component, throws CFileError: nothing the copier
  // builds may reach outside its drive.
  std::string ToSystem(const std::string& strPath) const;
  // "/home/u/A/B" -> "C:\A\B" (the drive whose root is the longest prefix).
  // Empty when a component holds a backslash and so has no drive-path form.
  std::optional<std::string> FromSystem(const std::string& strSystemPath) const;

  // Free bytes on a drive ("C:"), for the user (not the reserve for root).
  int64_t DiskFree(const std::string& strDrive) const;

  // Whether a system path lies on a file system mounted read-only (statvfs).
  bool IsOnReadOnlyMount(const std::string& strSystemPath) const;
  // Replaces that check (tests that cannot mount a file system).
  void SetReadOnlyMountCheck(std::function<bool(const std::string&)> fnCheck) { m_fnReadOnlyMount = std::move(fnCheck); }

 private:
  std::string m_strRootC;
  std::function<bool(const std::string&)> m_fnReadOnlyMount;
};

struct CSearchRec {
  std::string strName;
  uint32_t nAttr = 0;
  int64_t nSize = 0;
};

// One folder's entries in the order the system lists them, "." and ".."
// included, filtered by an attribute mask the way a Windows search is.
class CFindFiles {
 public:
  // strFolder is a drive path of the folder (no pattern). A folder that
  // cannot be opened throws CFileError.
  CFindFiles(const CDriveMap& drives, const std::string& strFolder, uint32_t nMask = faAnyFile);
  ~CFindFiles();
  CFindFiles(const CFindFiles&) = delete;
  CFindFiles& operator=(const CFindFiles&) = delete;

  // The next entry; false at the end.
  bool Next(CSearchRec& rec);

 private:
  const CDriveMap& m_drives;
  DIR* m_pDir = nullptr;
  std::string m_strSystemFolder;
  uint32_t m_nMask;
};

// Attribute bits of one system path (lstat; a link is judged by its target
// unless the target is a folder). nullopt when it names nothing listable.
std::optional<uint32_t> AttributesOf(const CDriveMap& drives, const std::string& strSystemPath,
                                     int64_t* pSize = nullptr);

// The system path of the running program file (/proc/self/exe).
std::string ProgramSystemPath();

}  // namespace qc
