#include "profile/FTPProfileStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/File.h"

namespace profilestore {

namespace {

std::string ErrnoText(const std::string& strWhat, int nErr) {
  return strWhat + ": " + std::strerror(nErr);
}

std::string FolderOf(const std::string& strPath) {
  const auto n = strPath.rfind('/');
  if (n == std::string::npos) return ".";
  if (n == 0) return "/";
  return strPath.substr(0, n);
}

// A profile reached through symbolic links is replaced where it really
// lies, so that the links stay; a dangling link names the file to create.
std::string ResolveTarget(const std::string& strPath) {
  constexpr int kMaxLinks = 40;  // as the system's own limit on a chain
  std::string strTarget = strPath;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(strTarget.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return strTarget;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(strTarget.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return strTarget;
    const std::string strLink(buf, static_cast<size_t>(n));
    strTarget = strLink[0] == '/' ? strLink : FolderOf(strTarget) + "/" + strLink;
  }
  return strTarget;  // a loop: the write fails on it
}

void SyncFolder(const std::string& strFolder) {
  const int fd = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse; the rename has happened either way
  ::close(fd);
}

bool CreateTempBeside(const std::string& strTarget, plat::CFile& file, std::string& strTemp,
                      std::string& strError, int& nErr) {
  static const char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::mt19937 gen(rd());
  for (int nTry = 0; nTry < 100; ++nTry) {
    std::string strSuffix = ".tmp-";
    for (int i = 0; i < 4; ++i) strSuffix += kHex[gen() & 0xF];
    strTemp = strTarget + strSuffix;
    nErr = 0;
    if (file.Open(strTemp,
                  plat::CFile::modeWrite | plat::CFile::modeCreate | plat::CFile::modeExclusive |
                      plat::CFile::modeNoFollow | plat::CFile::modePrivate,
                  &nErr))
      return true;
    if (nErr != EEXIST) {
      strError = ErrnoText("cannot create " + strTemp, nErr);
      return false;
    }
  }
  strError = "cannot find a free temporary name beside " + strTarget;
  return false;
}

}  // namespace

CDefaultLocation ChooseDefaultPath(const std::string& strProgramFolder, bool bProgramFolderWritable,
                                   const char* pszXdgConfigHome, const char* pszHome) {
  CDefaultLocation loc;
  // Without the program's own path there is no profile path at all.
  if (strProgramFolder.empty()) return loc;
  const std::string strBeside =
      strProgramFolder + (strProgramFolder.back() == '/' ? "" : "/") + kProfileName;
  if (bProgramFolderWritable) {
    loc.m_strPath = strBeside;
    return loc;
  }
  std::string strConfig;
  // The XDG rules ignore a relative $XDG_CONFIG_HOME.
  if (pszXdgConfigHome && pszXdgConfigHome[0] == '/')
    strConfig = pszXdgConfigHome;
  else if (pszHome && pszHome[0] == '/')
    strConfig = std::string(pszHome) + "/.config";
  if (strConfig.empty()) {
    // No configuration folder to turn to: the file beside the program is
    // still read, and a save that cannot write there asks Retry or Cancel,
    // instead of the program refusing to start for want of a path.
    loc.m_strPath = strBeside;
    return loc;
  }
  while (strConfig.size() > 1 && strConfig.back() == '/') strConfig.pop_back();
  loc.m_strPath = strConfig + "/brisendal/" + kProfileName;
  loc.m_bConfigFolder = true;
  return loc;
}

CDefaultLocation DefaultPath() {
  const std::string strFolder = plat::GetProgramFolder();
  if (strFolder.empty()) return {};
  const bool bWritable = ::access(strFolder.c_str(), W_OK) == 0;
  const char* pszHome = std::getenv("HOME");
  if (!pszHome || !*pszHome) {
    if (const passwd* pw = ::getpwuid(::getuid())) pszHome = pw->pw_dir;
  }
  return ChooseDefaultPath(strFolder, bWritable, std::getenv("XDG_CONFIG_HOME"), pszHome);
}

bool ReadWholeFile(const std::string& strPath, std::vector<char>& data, std::string& strError) {
  plat::CFile file;
  int nErr = 0;
  // A pipe or a device named as the profile would hold the start.
  if (!file.Open(strPath, plat::CFile::modeRead | plat::CFile::modeRegular, &nErr)) {
    strError = ErrnoText("cannot open " + strPath, nErr);
    return false;
  }
  data.clear();
  char buf[65536];
  for (;;) {
    const long long n = file.Read(buf, sizeof buf);
    if (n < 0) {
      strError = ErrnoText("cannot read " + strPath, errno);
      return false;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  return true;
}

namespace {

// The folder holds no room for a new name (somebody else's folder, or one
// kept read-only): the existing file is overwritten instead. The space is
// taken first, so that a full disk fails before a byte changes; then the
// bytes, the length, and the flush to the disk.
bool WriteInPlace(const std::string& strTarget, const std::vector<char>& data,
                  std::string& strError) {
  plat::CFile file;
  int nErr = 0;
  if (!file.Open(strTarget, plat::CFile::modeWrite | plat::CFile::modeNoFollow | plat::CFile::modeRegular,
                 &nErr)) {
    strError = ErrnoText("cannot create a file beside " + strTarget + " nor open it", nErr);
    return false;
  }
  const int fd = file.GetDescriptor();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    strError = ErrnoText("cannot read the status of " + strTarget, errno);
    return false;
  }
  const off_t nSize = static_cast<off_t>(data.size());
  if (nSize > st.st_size && ::fallocate(fd, 0, 0, nSize) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    strError = ErrnoText("no room for the profile in " + strTarget, errno);
    return false;
  }
  // Mode 0600 (it holds passwords); a file of somebody else that we may
  // write keeps the mode its owner gave it.
  (void)::fchmod(fd, 0600);
  if (!file.Write(data.data(), data.size()) || !file.SetLength(nSize) || !file.Flush()) {
    strError = ErrnoText("cannot write " + strTarget, errno);
    return false;
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& strPath, const std::vector<char>& data,
                        std::string& strError) {
  const std::string strTarget = ResolveTarget(strPath);
  plat::CFile file;
  std::string strTemp;
  int nTempErr = 0;
  if (!CreateTempBeside(strTarget, file, strTemp, strError, nTempErr)) {
    struct stat st;
    if ((nTempErr == EACCES || nTempErr == EPERM) && ::lstat(strTarget.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      return WriteInPlace(strTarget, data, strError);
    return false;
  }

  auto fail = [&](const std::string& strWhat) {
    strError = ErrnoText(strWhat, errno);
    file.Close();
    ::unlink(strTemp.c_str());
    return false;
  };
  // Mode 0600 whatever the umask made of it.
  if (::fchmod(file.GetDescriptor(), 0600) != 0) return fail("cannot set the mode of " + strTemp);
  if (!file.Write(data.data(), data.size())) return fail("cannot write " + strTemp);
  if (!file.Flush()) return fail("cannot flush " + strTemp);
  file.Close();
  if (::rename(strTemp.c_str(), strTarget.c_str()) != 0) {
    strError = ErrnoText("cannot replace " + strTarget, errno);
    ::unlink(strTemp.c_str());
    return false;
  }
  SyncFolder(FolderOf(strTarget));
  return true;
}

bool IsRegularFile(const std::string& strPath) {
  struct stat st;
  return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool KeepDamagedCopy(const std::string& strPath, const std::vector<char>& data, std::string& strKept,
                     std::string& strError) {
  // A bound on the names tried, so that a folder full of kept copies ends
  // the search; nobody keeps a thousand damaged profiles.
  constexpr int kMaxCopies = 1000;
  strKept.clear();
  for (int n = 0; n < kMaxCopies; ++n) {
    const std::string strCopy = strPath + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
    plat::CFile file;
    int nErr = 0;
    if (!file.Open(strCopy,
                   plat::CFile::modeWrite | plat::CFile::modeCreate | plat::CFile::modeExclusive |
                       plat::CFile::modeNoFollow | plat::CFile::modePrivate,
                   &nErr)) {
      if (nErr == EEXIST) continue;
      strError = ErrnoText("cannot create " + strCopy, nErr);
      return false;
    }
    if (!file.Write(data.data(), data.size()) || !file.Flush()) {
      strError = ErrnoText("cannot write " + strCopy, errno);
      file.Close();
      ::unlink(strCopy.c_str());
      return false;
    }
    file.Close();
    SyncFolder(FolderOf(strCopy));
    strKept = strCopy;
    return true;
  }
  strError = "no free name for a copy beside " + strPath;
  return false;
}

bool ReadSmallFile(const std::string& strPath, uint64_t nMaxBytes, const char* pszWhat,
                   std::string& strText, bool& bFound, std::string& strError) {
  bFound = false;
  strText.clear();
  struct stat st;
  if (::stat(strPath.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    strError = "cannot read " + strPath + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > nMaxBytes) {
    strError = strPath + " is not a file of " + pszWhat;
    return false;
  }
  std::vector<char> data;
  if (!ReadWholeFile(strPath, data, strError)) return false;
  strText.assign(data.begin(), data.end());
  bFound = true;
  return true;
}

void ForEachSideFileLine(const std::string& strText, const std::function<void(const std::string& strLine)>& fnLine) {
  size_t nStart = 0;
  while (nStart < strText.size()) {
    size_t nEnd = strText.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strText.size();
    std::string strLine = strText.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    const size_t nFirst = strLine.find_first_not_of(" \t");
    if (nFirst == std::string::npos || strLine[nFirst] == '#') continue;
    fnLine(strLine.substr(nFirst, strLine.find_last_not_of(" \t") - nFirst + 1));
  }
}

bool ReadSideFileLines(const std::string& strPath, uint64_t nMaxBytes, const char* pszWhat,
                       const std::function<void(const std::string& strLine)>& fnLine, std::string& strError) {
  std::string strText;
  bool bFound = false;
  if (!ReadSmallFile(strPath, nMaxBytes, pszWhat, strText, bFound, strError)) return false;
  ForEachSideFileLine(strText, fnLine);
  return true;
}

bool WriteTextReplacing(const std::string& strPath, const std::string& strText, std::string& strError) {
  return WriteFileReplacing(strPath, std::vector<char>(strText.begin(), strText.end()), strError);
}

std::string PathBeside(const std::string& strProfilePath, const char* pszFileName) {
  const size_t nSlash = strProfilePath.rfind('/');
  if (nSlash == std::string::npos) return pszFileName;
  return strProfilePath.substr(0, nSlash + 1) + pszFileName;
}

bool MakeFolders(const std::string& strFolder, std::string& strError) {
  if (strFolder.empty()) return false;
  std::string strPart;
  size_t nPos = 0;
  while (nPos != std::string::npos) {
    nPos = strFolder.find('/', nPos + 1);
    strPart = strFolder.substr(0, nPos);
    if (strPart.empty()) continue;
    if (::mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) {
      strError = ErrnoText("cannot create " + strPart, errno);
      return false;
    }
  }
  struct stat st;
  if (::stat(strFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    strError = "not a folder: " + strFolder;
    return false;
  }
  return true;
}

}  // namespace profilestore
