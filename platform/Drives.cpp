// The drive table and the conversion between drive-letter paths and
// system paths.
#include "platform/Drives.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace plat {

namespace {

// Keeps one table of drives, built on first use from an environment variable or from the home
// folder and the mount list, and translates paths both ways against it. Roots and paths are first
// brought to the same plain form, so that matching them is a text comparison. This mutex guards
// the table and its loaded flag: the public functions take it, and the helpers ending in "Locked"
// expect it to be held already. It is not recursive, so such a helper must not call a public
// function that locks.
std::mutex g_drivesMutex;
std::vector<CDriveInfo> g_drives;
bool g_bLoaded = false;

// Splits at "/", dropping empty and "." parts and resolving "..". False when
// ".." would climb above the start.
bool SplitResolved(const std::string& strPath, std::vector<std::string>& parts) {
  // Works on the text alone and follows no links: "/a/./b/../c" gives "a" and "c". Parts are
  // appended, so callers pass an empty vector, and after a false result it may hold leftovers.
  std::stringstream in(strPath);
  std::string strPart;
  while (std::getline(in, strPart, '/')) {
    if (strPart.empty() || strPart == ".") continue;
    if (strPart == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(strPart);
  }
  return true;
}

std::string Join(const std::vector<std::string>& parts) {
  // No parts give an empty string, not "/"; the callers put in the "/" themselves.
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out;
}

// The plain form of an absolute folder ("/srv//data/." is "/srv/data"), or
// the text as it is when it has none.
std::string PlainPath(const std::string& strPath) {
  std::vector<std::string> parts;
  if (strPath.empty() || strPath[0] != '/' || !SplitResolved(strPath, parts)) return strPath;
  return parts.empty() ? std::string("/") : Join(parts);
}

std::string LabelOf(const std::string& strRoot) {
  if (strRoot == "/") return std::string();
  // "/media/u/disk" gives "disk". This relies on the plain form, as a trailing "/" would leave the
  // label empty.
  return strRoot.substr(strRoot.rfind('/') + 1);
}

// A root is kept in its plain form ("/srv//data/." is "/srv/data") so that
// system paths compare against it as text. False for a root with ".." above "/".
bool NormaliseRoot(const std::string& strRoot, std::string& strOut) {
  std::vector<std::string> parts;
  if (strRoot.empty() || strRoot[0] != '/' || !SplitResolved(strRoot, parts)) return false;
  strOut = parts.empty() ? std::string("/") : Join(parts);
  return true;
}

void AddDrive(std::vector<CDriveInfo>& drives, char cLetter, const std::string& strRoot, DriveKind nKind) {
  CDriveInfo info;
  info.cLetter = cLetter;
  // A root that is refused adds no drive at all. The letter is stored as given, so callers pass it
  // in upper case, which the lookups compare against.
  if (!NormaliseRoot(strRoot, info.strRoot)) return;
  info.nKind = nKind;
  info.strLabel = LabelOf(info.strRoot);
  drives.push_back(info);
}

bool HasLetter(const std::vector<CDriveInfo>& drives, char cLetter) {
  return std::any_of(drives.begin(), drives.end(), [&](const CDriveInfo& d) { return d.cLetter == cLetter; });
}

// "C=/some/dir;D=/other". An entry that is not a letter, "=" and an absolute
// folder is skipped with a message; the first entry for a letter wins.
std::vector<CDriveInfo> ParseDriveVariable(const std::string& strValue) {
  std::vector<CDriveInfo> drives;
  std::stringstream in(strValue);
  std::string strEntry;
  while (std::getline(in, strEntry, ';')) {
    if (strEntry.empty()) continue;
    std::string strRoot;
    // The size is tested first so that the characters looked at exist; the shortest valid entry is
    // "C=/", three long.
    const bool bValid = strEntry.size() >= 3 && std::isalpha(static_cast<unsigned char>(strEntry[0])) &&
                        strEntry[1] == '=' && NormaliseRoot(strEntry.substr(2), strRoot);
    // Raised to upper case before the duplicate check, so "c=/a;C=/b" keeps "/a" and reports the
    // second entry.
    const char cLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(strEntry[0])));
    if (!bValid || HasLetter(drives, cLetter)) {
      std::fprintf(stderr, "BRISENDAL_DRIVES: entry \"%s\" ignored (expected LETTER=/folder, once per letter)\n",
                   strEntry.c_str());
      continue;
    }
    AddDrive(drives, cLetter, strRoot, DriveKind::Fixed);
  }
  std::sort(drives.begin(), drives.end(), [](const CDriveInfo& a, const CDriveInfo& b) { return a.cLetter < b.cLetter; });
  return drives;
}

std::string HomeFolder() {
  const char* pHome = std::getenv("HOME");
  // A HOME that is unset or not absolute is passed over in favour of the user database, and "/" is
  // the last resort.
  if (pHome && pHome[0] == '/') return pHome;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// /proc/self/mounts writes blanks and the like as octal escapes ("\040").
std::string UnescapeMountField(const std::string& strField) {
  auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < strField.size(); ++i) {
    // All three digits must be present inside the field; otherwise the backslash is copied as an
    // ordinary character.
    if (strField[i] == '\\' && i + 3 < strField.size() && isOctal(strField[i + 1]) && isOctal(strField[i + 2]) &&
        isOctal(strField[i + 3])) {
      // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out.push_back(static_cast<char>((strField[i + 1] - '0') * 64 + (strField[i + 2] - '0') * 8 + (strField[i + 3] - '0')));
      // Skips the three digits; the loop's own step passes the backslash.
      i += 3;
    } else {
      out.push_back(strField[i]);
    }
  }
  return out;
}

// A string shorter than the prefix compares as different, so no length check is needed.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool IsNetworkType(const std::string& strType) {
  static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "davfs", "fuse.sshfs"};
  return std::find_if(std::begin(kTypes), std::end(kTypes), [&](const char* p) { return strType == p; }) != std::end(kTypes);
}

bool IsCdType(const std::string& strType) { return strType == "iso9660" || strType == "udf"; }

std::vector<CDriveInfo> DefaultDrives() {
  std::vector<CDriveInfo> drives;
  // Put in plain form so that the comparison with the mount folders below finds the home folder
  // however HOME was written.
  const std::string strHome = PlainPath(HomeFolder());
  AddDrive(drives, 'C', strHome, DriveKind::Fixed);
  char cNext = 'D';
  std::ifstream mounts("/proc/self/mounts");
  std::string strLine;
  // Letters D to Y are handed out, 22 at most. Z stays free for the root, and the letter is tested
  // first so that no further line is read in vain.
  while (cNext < 'Z' && std::getline(mounts, strLine)) {
    std::istringstream fields(strLine);
    std::string strDevice, strDir, strType;
    if (!(fields >> strDevice >> strDir >> strType)) continue;
    // The escapes are undone after the line was split: a blank restored earlier would have cut the
    // folder's name in two.
    strDir = PlainPath(UnescapeMountField(strDir));
    const bool bRemovablePlace = StartsWith(strDir, "/media/") || StartsWith(strDir, "/run/media/") ||
                                 StartsWith(strDir, "/mnt/");
    DriveKind nKind = DriveKind::Removable;
    // The type goes before the place: a disc under /media is a CdRom, and a network mount counts
    // wherever it lies. Any other type needs one of the three removable places.
    if (IsCdType(strType))
      nKind = DriveKind::CdRom;
    else if (IsNetworkType(strType))
      nKind = DriveKind::Remote;
    else if (!bRemovablePlace)
      continue;
    // These two folders are covered by Z: and C:.
    if (strDir == "/" || strDir == strHome) continue;
    // A folder can appear more than once in the mount list; the first line for it gets the letter.
    if (std::any_of(drives.begin(), drives.end(), [&](const CDriveInfo& d) { return d.strRoot == strDir; })) continue;
    AddDrive(drives, cNext++, strDir, nKind);
  }
  AddDrive(drives, 'Z', "/", DriveKind::Fixed);
  return drives;
}

void LoadLocked() {
  const char* pVar = std::getenv("BRISENDAL_DRIVES");
  // A variable that is set but empty still replaces the default table, and leaves it without
  // drives.
  g_drives = pVar ? ParseDriveVariable(pVar) : DefaultDrives();
  g_bLoaded = true;
}

// Needs g_drivesMutex held. The root is copied out, so the caller can go on using it after
// releasing the lock.
bool FindRootLocked(char cLetter, std::string& strRoot) {
  if (!g_bLoaded) LoadLocked();
  const char cUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(cLetter)));
  for (const CDriveInfo& d : g_drives)
    if (d.cLetter == cUpper) {
      strRoot = d.strRoot;
      return true;
    }
  return false;
}

}  // namespace

// Hands out the table itself, not a copy: references to its entries do not outlive a ReloadDrives.
const std::vector<CDriveInfo>& GetDrives() {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  if (!g_bLoaded) LoadLocked();
  return g_drives;
}

void ReloadDrives() {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  LoadLocked();
}

// The pointer leads into the table, so it holds only until the next ReloadDrives. Null means that
// no drive has the letter.
const CDriveInfo* FindDrive(char cLetter) {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  if (!g_bLoaded) LoadLocked();
  const char cUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(cLetter)));
  for (const CDriveInfo& d : g_drives)
    if (d.cLetter == cUpper) return &d;
  return nullptr;
}

bool GetDriveSpace(char cLetter, uint64_t& nFree, uint64_t& nTotal) {
  std::string strRoot;
  {
    // The lock covers only the lookup. The statvfs call may wait on a slow network mount and must
    // not hold up other users of the table.
    std::lock_guard<std::mutex> lock(g_drivesMutex);
    if (!FindRootLocked(cLetter, strRoot)) return false;
  }
  struct statvfs vfs;
  if (::statvfs(strRoot.c_str(), &vfs) != 0) return false;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening comes before
  // the multiplication so that it is done in 64 bits: 1000 blocks of 4096 are 4096000 bytes.
  nFree = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  nTotal = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

bool SetVolumeLabel(char cLetter, const std::string& strLabel) {
  (void)cLetter;
  (void)strLabel;
  return false;
}

bool ToSystemPath(const std::string& strDrivePath, std::string& strSystem) {
  if (strDrivePath.size() < 2 || strDrivePath[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(strDrivePath[0])))
    return false;
  // A NUL would cut the name short at the system call.
  if (strDrivePath.find('\0') != std::string::npos) return false;
  std::string strRoot;
  {
    std::lock_guard<std::mutex> lock(g_drivesMutex);
    if (!FindRootLocked(strDrivePath[0], strRoot)) return false;
  }
  // What follows the colon is taken from the drive's root with or without a leading separator:
  // "c:dir" and "c:/dir" give the same path, and "c:" is the root itself.
  std::string strRest = strDrivePath.substr(2);
  std::replace(strRest.begin(), strRest.end(), '\\', '/');
  std::vector<std::string> parts;
  if (!SplitResolved(strRest, parts)) return false;  // would climb above the drive's root
  // A root of "/" is left out, as "/" + "/etc" would double the slash. "z:/" then yields an empty
  // text, which the next line turns into "/".
  const std::string out = (strRoot == "/" ? std::string() : strRoot) + Join(parts);
  strSystem = out.empty() ? std::string("/") : out;
  return true;
}

bool FromSystemPath(const std::string& strSystem, std::string& strDrivePath) {
  if (strSystem.empty() || strSystem[0] != '/' || strSystem.find('\0') != std::string::npos) return false;
  std::vector<std::string> parts;
  if (!SplitResolved(strSystem, parts)) return false;
  const std::string strPath = parts.empty() ? std::string("/") : Join(parts);
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  if (!g_bLoaded) LoadLocked();
  const CDriveInfo* pBest = nullptr;
  for (const CDriveInfo& d : g_drives) {
    // The "/" after the root keeps "/home/anna" out of a drive at "/home/ann". The root "/" is
    // tested apart, because "//" would match nothing.
    const bool bInside = d.strRoot == "/" || strPath == d.strRoot || StartsWith(strPath, d.strRoot + "/");
    // With drives at "/" and "/home/u", the path "/home/u/x" goes to the second, whose root is
    // longer. Equal lengths keep the earlier entry.
    if (bInside && (!pBest || d.strRoot.size() > pBest->strRoot.size())) pBest = &d;
  }
  if (!pBest) return false;
  std::string strRest = pBest->strRoot == "/" ? strPath : strPath.substr(pBest->strRoot.size());
  // The drive's own folder leaves nothing after the root, and is written as "c:/".
  if (strRest.empty()) strRest = "/";
  strDrivePath = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(pBest->cLetter)))) + ":" + strRest;
  return true;
}

bool FromTypedSystemPath(const std::string& strTyped, std::string& strDrivePath) {
  // Drive-letter paths take "\" for a separator at the system call: a name
  // that holds one could not be reached through them.
  if (strTyped.find('\\') != std::string::npos) return false;
  // "~/x" becomes the home folder, "/" and "/x"; FromSystemPath drops the doubled slash. "~other"
  // fails both tests and is refused below.
  if (strTyped == "~" || strTyped.compare(0, 2, "~/") == 0)
    return FromSystemPath(HomeFolder() + "/" + strTyped.substr(1), strDrivePath);
  if (strTyped.empty() || strTyped[0] != '/') return false;
  return FromSystemPath(strTyped, strDrivePath);
}

}  // namespace plat
