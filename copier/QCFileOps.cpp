// File operations of the copier: sizes, whole-file copies, folder creation,
// and the path and number texts the window shows.
#include "copier/QCFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copier/QCText.h"

namespace qc {

namespace {

// The path as the window can show it: a name from the media need not be UTF-8.
std::string ErrorText(const std::string& strWhat, const std::string& strPath, int nErr) {
  return strWhat + " " + DisplayName(strPath) + " (" + SystemErrorText(nErr) + ")";
}

// A file descriptor that closes itself.
class CFd {
 public:
  explicit CFd(int fd = -1) : m_fd(fd) {}
  ~CFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

bool WriteAll(int fd, const char* pData, size_t nLength) {
  while (nLength > 0) {
    const ssize_t n = ::write(fd, pData, nLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    pData += n;
    nLength -= static_cast<size_t>(n);
  }
  return true;
}

// The temporary file a copy goes into, beside its target; removed unless
// the copy completed and renamed it into place.
class CTempBeside {
 public:
  explicit CTempBeside(const std::string& strTarget) {
    const size_t nSlash = strTarget.rfind('/');
    const std::string strFolder = nSlash == std::string::npos ? "." : strTarget.substr(0, nSlash);
    m_strPath = strFolder + "/.quorracopy-XXXXXX";
    m_fd = ::mkostemp(m_strPath.data(), O_CLOEXEC);
    if (m_fd < 0) m_strPath.clear();
  }
  ~CTempBeside() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_strPath.empty()) ::unlink(m_strPath.c_str());
  }
  CTempBeside(const CTempBeside&) = delete;
  CTempBeside& operator=(const CTempBeside&) = delete;

  int Fd() const { return m_fd; }
  // Closes the file and renames it over strTarget; errno on failure.
  bool Commit(const std::string& strTarget) {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return false;
    if (::rename(m_strPath.c_str(), strTarget.c_str()) != 0) return false;
    m_strPath.clear();
    return true;
  }

 private:
  std::string m_strPath;
  int m_fd = -1;
};

// Copies in the kernel, without a round trip through user memory, and adds
// the bytes copied to nCopied. It stops at the end, or where the two file
// systems do not allow it; what was copied by then stays, and both offsets
// have moved on, so the buffered copy goes on from there.
void KernelCopy(int fdIn, int fdOut, int64_t& nCopied, const std::string& strSource, const std::string& strTarget) {
  for (;;) {
    const ssize_t n = ::copy_file_range(fdIn, nullptr, fdOut, nullptr, 1 << 30, 0);
    if (n == 0) return;
    if (n > 0) {
      nCopied += n;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) return;
    const int nErr = errno;
    throw CFileError(nErr == EIO || nErr == EBADF ? ErrorText("Errore di lettura del file", strSource, nErr)
                                                  : ErrorText("Errore di scrittura del file", strTarget, nErr));
  }
}

// Reads to the end of the source, adding the bytes copied to nCopied. After a
// kernel copy this is one read that finds the end; a file whose size says
// less than it holds (the kernel copy stops at the size) is read on here.
void BufferedCopy(int fdIn, int fdOut, int64_t& nCopied, const std::string& strSource, const std::string& strTarget) {
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ::read(fdIn, buf.data(), buf.size());
    if (n == 0) return;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileError(ErrorText("Errore di lettura del file", strSource, errno));
    }
    if (!WriteAll(fdOut, buf.data(), static_cast<size_t>(n)))
      throw CFileError(ErrorText("Errore di scrittura del file", strTarget, errno));
    nCopied += n;
  }
}

mode_t ProcessUmask() {
  static const mode_t nMask = [] {
    const mode_t n = ::umask(0);
    ::umask(n);
    return n;
  }();
  return nMask;
}

bool IsFolder(const std::string& strSystemPath) {
  struct stat st {};
  return ::stat(strSystemPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int64_t FileSizeOf(const CDriveMap& drives, const std::string& strPath) {
  CFd fd(::open(drives.ToSystem(strPath).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw CFileError(ErrorText("Errore di I/O: impossibile aprire", strPath, errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw CFileError(ErrorText("Errore di I/O: impossibile leggere", strPath, errno));
  if (S_ISDIR(st.st_mode)) throw CFileError(ErrorText("Errore di I/O: impossibile leggere", strPath, EISDIR));
  return static_cast<int64_t>(st.st_size);
}

int64_t CopyFileTo(const CDriveMap& drives, const std::string& strSource, const std::string& strTarget) {
  const std::string strSysSource = drives.ToSystem(strSource);
  const std::string strSysTarget = drives.ToSystem(strTarget);
  CFd in(::open(strSysSource.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) throw CFileError(ErrorText("Impossibile aprire il file", strSource, errno));
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw CFileError(ErrorText("Impossibile aprire il file", strSource, errno ? errno : EISDIR));

  CTempBeside temp(strSysTarget);
  if (temp.Fd() < 0) throw CFileError(ErrorText("Impossibile creare il file", strTarget, errno));
  int64_t nCopied = 0;
  KernelCopy(in.Get(), temp.Fd(), nCopied, strSource, strTarget);
  BufferedCopy(in.Get(), temp.Fd(), nCopied, strSource, strTarget);
  // A file that changed while it was read, or a medium that ends a file
  // early, gives another count than the size: the copy is not the file.
  if (nCopied != static_cast<int64_t>(st.st_size))
    throw CFileError("Errore di lettura del file " + DisplayName(strSource) + ": copiati " + FormatThousands(nCopied) + " byte su " +
                     FormatThousands(static_cast<int64_t>(st.st_size)));
  // A file created by a plain open would get 0666 less the umask: so does the copy.
  ::fchmod(temp.Fd(), 0666 & ~ProcessUmask());
  if (!temp.Commit(strSysTarget)) throw CFileError(ErrorText("Errore di scrittura del file", strTarget, errno));
  return nCopied;
}

void ForceDirectories(const CDriveMap& drives, const std::string& strPath) {
  if (strPath.empty()) throw CFileError("Unable to create directory");
  std::string strDir = strPath;
  if (strDir.back() == '\\') strDir.pop_back();
  if (strDir.size() < 3 || FolderExists(drives, strDir)) return;
  const size_t nSlash = strDir.rfind('\\');
  if (nSlash != std::string::npos) ForceDirectories(drives, strDir.substr(0, nSlash));
  try {
    ::mkdir(drives.ToSystem(strDir).c_str(), 0777);
  } catch (const CFileError&) {
    // failures to create are not reported here: the copy into it says what went wrong
  }
}

void MakeCurrentFolder(const CDriveMap& drives, const std::string& strFolder) {
  if (::chdir(drives.ToSystem(strFolder).c_str()) != 0) {
    const int nErr = errno;
    throw CFileError(ErrorText("Errore di I/O: impossibile aprire la cartella", strFolder, nErr));
  }
}

bool FolderExists(const CDriveMap& drives, const std::string& strPath) {
  try {
    return IsFolder(drives.ToSystem(strPath));
  } catch (const CFileError&) {
    return false;
  }
}

bool FileExists(const CDriveMap& drives, const std::string& strPath) {
  try {
    struct stat st {};
    return ::stat(drives.ToSystem(strPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  } catch (const CFileError&) {
    return false;
  }
}

std::string FormatThousands(int64_t nValue) {
  const bool bNegative = nValue < 0;
  // through unsigned, so that the smallest 64-bit number has a magnitude too
  uint64_t nMagnitude = bNegative ? 0 - static_cast<uint64_t>(nValue) : static_cast<uint64_t>(nValue);
  std::string strDigits;
  int nInGroup = 0;
  do {
    if (nInGroup == 3) {
      strDigits.insert(strDigits.begin(), '.');
      nInGroup = 0;
    }
    strDigits.insert(strDigits.begin(), static_cast<char>('0' + nMagnitude % 10));
    nMagnitude /= 10;
    ++nInGroup;
  } while (nMagnitude != 0);
  return bNegative ? "-" + strDigits : strDigits;
}

std::string DestinationFor(const std::string& strSource, const std::string& strProgramName) {
  // From the next-to-last character back to the preceding backslash.
  if (strSource.size() >= 2) {
    const size_t nBack = strSource.rfind('\\', strSource.size() - 2);
    if (nBack != std::string::npos && nBack + 1 < strSource.size() - 1)
      return "C:" + strSource.substr(nBack);
  }
  // A drive's root has no folder name to carry over: the copy gets a folder
  // of its own, named after the program, never the root of C: itself.
  return "C:\\" + strProgramName + "\\";
}

std::string MakeTargetPath(const std::string& strDest, const std::string& strSource, const std::string& strEntry) {
  if (strEntry.compare(0, strSource.size(), strSource) != 0)
    throw CFileError("Percorso non valido: " + strEntry);
  return strDest + strEntry.substr(strSource.size());
}

bool FoldersOverlap(const CDriveMap& drives, const std::string& strA, const std::string& strB) {
  // The deepest existing folder of each path, made canonical: a folder that
  // does not exist yet lies where its nearest existing parent lies.
  auto canonical = [&](const std::string& strPath) {
    std::string strSys = drives.ToSystem(strPath);
    std::string strMissing;
    for (;;) {
      if (char* pReal = ::realpath(strSys.c_str(), nullptr)) {
        std::string strOut(pReal);
        std::free(pReal);
        if (strOut == "/") strOut.clear();
        return strOut + strMissing;
      }
      const size_t nSlash = strSys.rfind('/');
      if (nSlash == std::string::npos || strSys == "/") return strSys + strMissing;
      strMissing = strSys.substr(nSlash) + strMissing;
      strSys = nSlash == 0 ? "/" : strSys.substr(0, nSlash);
    }
  };
  const std::string strCanonA = canonical(strA) + "/";
  const std::string strCanonB = canonical(strB) + "/";
  return strCanonA.compare(0, strCanonB.size(), strCanonB) == 0 || strCanonB.compare(0, strCanonA.size(), strCanonA) == 0;
}

std::string NameOf(const std::string& strPath) {
  const size_t nBack = strPath.find_last_of("\\/");
  return nBack == std::string::npos ? strPath : strPath.substr(nBack + 1);
}

}  // namespace qc
