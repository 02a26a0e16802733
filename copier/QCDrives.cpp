// Drive table, path conversion and directory search for the copier.
#include "copier/QCDrives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copier/QCText.h"

namespace qc {

namespace {

// Translates between the copier's drive paths and system paths, and lists folders with
// Windows-style attribute bits. Paths from the copier pass through CDriveMap::ToSystem, which
// rejects components that could leave the drive, before any system call sees them. CFindFiles
// converts its folder once, then builds each entry's system path from it and lets AttributesOf
// judge the entry. Bad paths and unreadable folders throw CFileError, while an entry that cannot
// be listed is skipped.
std::string Canonical(const std::string& strPath) {
  char* pReal = ::realpath(strPath.c_str(), nullptr);
  if (!pReal) return strPath;
  std::string strOut(pReal);
  std::free(pReal);
  return strOut;
}

// A lone "/" is kept, since stripping it would leave an empty path.
std::string StripTrailingSlashes(std::string strPath) {
  while (strPath.size() > 1 && strPath.back() == '/') strPath.pop_back();
  return strPath;
}

std::string HomeFolder() {
  if (const char* pHome = std::getenv("HOME"); pHome && *pHome) return pHome;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// "rest" is the part of a drive path after "X:", with backslashes. Each
// component must be a real name: the copier never builds "..", and a path that
// holds one did not come from the copier's own walk.
std::string JoinChecked(const std::string& strRoot, const std::string& strRest, const std::string& strWhole) {
  // The root "/" becomes empty because every component brings its own slash: "A" gives "/A", not
  // "//A".
  std::string strOut = strRoot == "/" ? "" : strRoot;
  size_t nPos = 0;
  while (nPos < strRest.size()) {
    size_t nEnd = strRest.find('\\', nPos);
    if (nEnd == std::string::npos) nEnd = strRest.size();
    const std::string strPart = strRest.substr(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    if (strPart.empty() && nEnd == strRest.size()) break;  // trailing backslash
    // A slash inside a component would add a folder level, and a NUL would cut the path short at
    // the system call.
    if (strPart.empty() || strPart == "." || strPart == ".." || strPart.find('/') != std::string::npos ||
        strPart.find('\0') != std::string::npos)
      throw CFileError("Percorso non valido: " + strWhole);
    strOut += '/';
    strOut += strPart;
  }
  return strOut.empty() ? "/" : strOut;
}

}  // namespace

// Links in the root are resolved here once. FromSystem compares text only, so a path spelled
// through such a link does not match C: and comes out under Z:.
CDriveMap::CDriveMap(std::string strRootC)
    : m_strRootC(StripTrailingSlashes(Canonical(strRootC.empty() ? std::string("/") : strRootC))) {}

CDriveMap CDriveMap::FromEnvironment() {
  if (const char* pDrive = std::getenv("QUORRACOPY_DRIVE_C"); pDrive && *pDrive) return CDriveMap(pDrive);
  return CDriveMap(HomeFolder());
}

// The letter's case and the first backslash are optional: with C: at "/home/u", both "c:A" and
// "C:\A" give "/home/u/A". Only one backslash is dropped, so a doubled one leaves an empty
// component and throws.
std::string CDriveMap::ToSystem(const std::string& strPath) const {
  if (strPath.size() < 2 || strPath[1] != ':') throw CFileError("Percorso non valido: " + strPath);
  const char chDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(strPath[0])));
  std::string strRest = strPath.substr(2);
  if (!strRest.empty() && strRest[0] == '\\') strRest.erase(0, 1);
  if (chDrive == 'C') return JoinChecked(m_strRootC, strRest, strPath);
  if (chDrive == 'Z') return JoinChecked("/", strRest, strPath);
  throw CFileError("Unità non disponibile: " + strPath.substr(0, 2));
}

// With C: at "/home/u", "/home/u/A/" gives "C:\A" and "/etc" gives "Z:\etc". If C: is at "/", it
// covers every path and Z: is never chosen.
std::optional<std::string> CDriveMap::FromSystem(const std::string& strSystemPath) const {
  std::string strPath = StripTrailingSlashes(strSystemPath);
  std::string strDrive = "Z:";
  std::string strRest = strPath;
  auto under = [&](const std::string& strRoot) {
    if (strRoot == "/") return true;
    // The slash after the prefix keeps "/home/u2" from counting as inside "/home/u".
    return strPath == strRoot || (strPath.compare(0, strRoot.size(), strRoot) == 0 && strPath[strRoot.size()] == '/');
  };
  if (under(m_strRootC)) {
    strDrive = "C:";
    strRest = m_strRootC == "/" ? strPath : strPath.substr(m_strRootC.size());
  }
  // Must come before the slashes are turned, while a backslash can still only belong to a name.
  if (strRest.find('\\') != std::string::npos) return std::nullopt;
  for (char& ch : strRest)
    if (ch == '/') ch = '\\';
  // The path was the root of C: itself, which is written "C:\".
  if (strRest.empty()) strRest = "\\";
  return strDrive + strRest;
}

// Gives -1 when the file system cannot be asked, but an unknown drive letter throws from ToSystem.
// Free blocks are counted in units of f_frsize: 1,000 blocks of 4,096 bytes are 4,096,000 bytes.
int64_t CDriveMap::DiskFree(const std::string& strDrive) const {
  struct statvfs fs {};
  if (::statvfs(ToSystem(strDrive.substr(0, 2) + "\\").c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

// A failed statvfs counts as not read-only, so a missing write permission then still marks the
// entry faReadOnly.
bool CDriveMap::IsOnReadOnlyMount(const std::string& strSystemPath) const {
  if (m_fnReadOnlyMount) return m_fnReadOnlyMount(strSystemPath);
  struct statvfs fs {};
  return ::statvfs(strSystemPath.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// pSize is written only when a value is returned. The hidden bit is not set here, since
// CFindFiles::Next derives it from the name.
std::optional<uint32_t> AttributesOf(const CDriveMap& drives, const std::string& strSystemPath, int64_t* pSize) {
  struct stat st {};
  if (::lstat(strSystemPath.c_str(), &st) != 0) return std::nullopt;
  uint32_t nAttr = 0;
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    if (::stat(strSystemPath.c_str(), &target) != 0) return std::nullopt;  // dangling
    if (S_ISDIR(target.st_mode)) nAttr |= faDirectory | faSymLink;
    else if (!S_ISREG(target.st_mode)) return std::nullopt;
    // From here on size and permission are the target's, so a link to a file looks like a plain
    // file.
    st = target;
  } else if (S_ISDIR(st.st_mode)) {
    nAttr |= faDirectory;
  } else if (!S_ISREG(st.st_mode)) {
    return std::nullopt;  // sockets, pipes and devices have no place on the media
  }
  // Asked only of entries without write permission: most entries cost no
  // further call. A link is asked about where its target lies.
  if (!(st.st_mode & S_IWUSR) && !drives.IsOnReadOnlyMount(strSystemPath)) nAttr |= faReadOnly;
  if (pSize) *pSize = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
  return nAttr;
}

// readlink cuts a long path without an error, so a completely filled buffer is taken as cut and
// doubled for another try. The result is empty on failure or after four tries.
std::string ProgramSystemPath() {
  std::vector<char> buf(PATH_MAX + 1);
  for (int nTry = 0; nTry < 4; ++nTry) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
  return {};
}

// Keeps a reference to drives, which must outlive this object.
CFindFiles::CFindFiles(const CDriveMap& drives, const std::string& strFolder, uint32_t nMask)
    : m_drives(drives), m_strSystemFolder(drives.ToSystem(strFolder)), m_nMask(nMask) {
  m_pDir = ::opendir(m_strSystemFolder.c_str());
  if (!m_pDir) {
    // Saved first, because building the message may change errno.
    const int nErr = errno;
    throw CFileError("Errore di I/O: impossibile leggere la cartella " + DisplayName(strFolder) + " (" +
                     SystemErrorText(nErr) + ")");
  }
}

CFindFiles::~CFindFiles() {
  if (m_pDir) ::closedir(m_pDir);
}

// After a false return rec holds nothing usable: skipped entries have written their names into it
// too.
bool CFindFiles::Next(CSearchRec& rec) {
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared each round because the calls for the previous entry may have set it.
    errno = 0;
    const dirent* pEnt = ::readdir(m_pDir);
    if (!pEnt) {
      if (const int nErr = errno; nErr != 0)
        throw CFileError("Errore di I/O: lettura della cartella interrotta (" + SystemErrorText(nErr) + ")");
      return false;
    }
    rec.strName = pEnt->d_name;
    // Returned before the mask is applied, so callers get these two even without asking for
    // folders.
    if (rec.strName == "." || rec.strName == "..") {
      rec.nAttr = faDirectory;
      rec.nSize = 0;
      return true;
    }
    const std::string strPath = (m_strSystemFolder == "/" ? "" : m_strSystemFolder) + "/" + rec.strName;
    int64_t nSize = 0;
    const auto attr = AttributesOf(m_drives, strPath, &nSize);
    if (!attr) continue;
    rec.nAttr = *attr | (rec.strName[0] == '.' ? faHidden : 0u);
    rec.nSize = nSize;
    // Like a Windows search: normal files always match; directory, hidden
    // and system entries only when the mask asks for them; links to folders
    // carry a bit outside any mask and match as folders when folders are asked.
    const uint32_t nSpecial = rec.nAttr & (faHidden | faSysFile | faDirectory | faVolumeID);
    // With mask faDirectory (0x10), a folder ".x" has 0x12, which leaves 0x02 and is passed over.
    // faReadOnly is not among the tested bits, so it never excludes an entry.
    if ((nSpecial & ~m_nMask) == 0) return true;
  }
}

}  // namespace qc
