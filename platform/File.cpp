// Files over descriptors (64-bit), memory files, buffered streams, the
// private temporary folder and exclusive temporary files.
#include "platform/File.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// --- CFile ---

CFile::~CFile() { Close(); }

// The file held before is closed first, so after a failure the object is closed, not back on the
// old file. The error number goes to pErrno and errno; on success pErrno gets 0.
bool CFile::Open(const std::string& strPath, unsigned nFlags, int* pErrno) {
  Close();
  int flags = O_CLOEXEC;
  if (nFlags & modeReadWrite)
    flags |= O_RDWR;
  else if (nFlags & modeWrite)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  // Without modeCreate the flags modeNoTruncate and modeExclusive have no effect: an existing file
  // is opened as it is.
  if (nFlags & modeCreate) {
    flags |= O_CREAT;
    if (!(nFlags & modeNoTruncate)) flags |= O_TRUNC;
    if (nFlags & modeExclusive) flags |= O_EXCL;
  }
  if (nFlags & modeNoFollow) flags |= O_NOFOLLOW;
  // Takes the error as a value because calls made on the way out, such as close, may overwrite
  // errno.
  auto fail = [pErrno](int nErr) {
    if (pErrno) *pErrno = nErr;
    errno = nErr;
    return false;
  };
  if (nFlags & modeRegular) {
    struct stat st;
    // Looked at before the open, since opening a pipe or device can itself have effects. With
    // modeNoFollow the link itself is examined, so it fails as not regular.
    const int r = (nFlags & modeNoFollow) ? ::lstat(strPath.c_str(), &st) : ::stat(strPath.c_str(), &st);
    if (r == 0 && !S_ISREG(st.st_mode)) return fail(EINVAL);
    // A name that does not exist is acceptable only when the open is going to create it.
    if (r != 0 && !(nFlags & modeCreate)) return fail(errno);
    // Should the name be swapped for a pipe meanwhile, the open does not wait.
    flags |= O_NONBLOCK;
  }
  // The umask still takes bits away from this mode when a file is created.
  const mode_t mode = (nFlags & modePrivate) ? 0600 : 0666;
  int fd;
  do {
    fd = ::open(strPath.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  if (nFlags & modeRegular) {
    struct stat st;
    // The first look was at the name, this one is at the file really opened, which may differ if
    // the name changed in between. O_NONBLOCK served only the open and is taken off again.
    const int nFlagsNow = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || nFlagsNow < 0 ||
        ::fcntl(fd, F_SETFL, nFlagsNow & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return fail(EINVAL);
    }
  }
  m_fd = fd;
  m_strPath = strPath;
  if (pErrno) *pErrno = 0;
  return true;
}

// Keeps reading until nCount bytes are there, so a smaller result means the end or an error after
// some bytes. -1 is returned only when nothing was read: 100 asked for and 60 left gives 60, then
// 0.
long long CFile::Read(void* pBuf, size_t nCount) {
  if (m_fd < 0) return -1;
  char* p = static_cast<char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::read(m_fd, p + nDone, nCount - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      return nDone > 0 ? static_cast<long long>(nDone) : -1;
    }
    if (n == 0) break;
    nDone += static_cast<size_t>(n);
  }
  return static_cast<long long>(nDone);
}

// True means that all bytes were taken. After false a leading part may already be in the file,
// with the position moved on.
bool CFile::Write(const void* pBuf, size_t nCount) {
  if (m_fd < 0) return false;
  const char* p = static_cast<const char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::write(m_fd, p + nDone, nCount - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // ENOSPC, EIO, ...
    }
    // No progress and no error would repeat for ever, so it is reported as a full disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    nDone += static_cast<size_t>(n);
  }
  return true;
}

bool CFile::Seek(int64_t nOffset) {
  // A place beyond the end is allowed; the file grows only with a later write there.
  if (m_fd < 0 || nOffset < 0) return false;
  return ::lseek(m_fd, static_cast<off_t>(nOffset), SEEK_SET) == static_cast<off_t>(nOffset);
}

bool CFile::SeekToEnd() { return m_fd >= 0 && ::lseek(m_fd, 0, SEEK_END) >= 0; }

int64_t CFile::GetPosition() const {
  if (m_fd < 0) return -1;
  return static_cast<int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

int64_t CFile::GetLength() const {
  struct stat st;
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool CFile::SetLength(int64_t nLength) {
  if (m_fd < 0 || nLength < 0) return false;
  int r;
  do {
    r = ::ftruncate(m_fd, static_cast<off_t>(nLength));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// Waits until the system has passed the data to the device. Write keeps nothing back in this
// class, so there is no buffer to empty first.
bool CFile::Flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

void CFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  // Marking the descriptor as gone makes a second Close harmless; its number may by then belong to
  // another file.
  m_fd = -1;
  m_strPath.clear();
}

// --- CMemFile ---

long long CMemFile::Read(void* pBuf, size_t nCount) {
  // Seek can put the position past the end; testing that first keeps the subtraction below from
  // wrapping round.
  if (m_nPos >= m_data.size()) return 0;
  const size_t n = std::min(nCount, m_data.size() - m_nPos);
  std::memcpy(pBuf, m_data.data() + m_nPos, n);
  m_nPos += n;
  return static_cast<long long>(n);
}

bool CMemFile::Write(const void* pBuf, size_t nCount) {
  if (nCount == 0) return true;
  // Keeps the sum below from wrapping round to a small end, which would skip the growth and copy
  // outside the data.
  if (m_nPos > SIZE_MAX - nCount) return false;
  const size_t nEnd = m_nPos + nCount;
  if (nEnd > m_data.size()) {
    if (nEnd > m_data.capacity()) {
      // Grow in the asked-for steps, but at least geometrically so that
      // many small writes stay linear.
      size_t nCap = std::max(m_data.capacity() + m_nGrowBytes, m_data.capacity() * 2);
      // With a capacity of 1000 and a step of 4096 the new capacity is 5096, unless the write
      // itself needs more.
      m_data.reserve(std::max(nCap, nEnd));
    }
    m_data.resize(nEnd);  // a gap left by a seek past the end reads as zeros
  }
  std::memcpy(m_data.data() + m_nPos, pBuf, nCount);
  m_nPos = nEnd;
  return true;
}

bool CMemFile::Seek(int64_t nOffset) {
  if (nOffset < 0) return false;
  // The data does not grow here, only at the next Write that has bytes to store.
  m_nPos = static_cast<size_t>(nOffset);
  return true;
}

// --- buffered streams ---

CBufferedWriter::CBufferedWriter(CFileBase& file, size_t nBufSize) : m_file(file), m_buf(nBufSize ? nBufSize : 4096) {}

// A failure in this last flush cannot be reported, so a caller who needs the result calls Close.
// The file has to outlive the writer.
CBufferedWriter::~CBufferedWriter() {
  if (!m_bClosed) Close();
}

bool CBufferedWriter::FlushBuffer() {
  if (m_nUsed == 0) return !m_bFailed;
  if (!m_bFailed && !m_file.Write(m_buf.data(), m_nUsed)) m_bFailed = true;
  // The buffer is emptied after a failure too. m_bFailed stays set, so the lost bytes are reported
  // by every later call.
  m_nUsed = 0;
  return !m_bFailed;
}

bool CBufferedWriter::Write(const void* pBuf, size_t nCount) {
  if (m_bFailed || m_bClosed) return false;
  const char* p = static_cast<const char*>(pBuf);
  if (nCount >= m_buf.size()) {
    // Large blocks go straight through, after what is buffered.
    if (!FlushBuffer()) return false;
    if (!m_file.Write(p, nCount)) m_bFailed = true;
    return !m_bFailed;
  }
  // With a buffer of 4096 holding 4000 bytes, a write of 200 flushes first. The block is smaller
  // than the buffer at this point, so it fits afterwards.
  if (m_nUsed + nCount > m_buf.size() && !FlushBuffer()) return false;
  std::memcpy(m_buf.data() + m_nUsed, p, nCount);
  m_nUsed += nCount;
  return true;
}

// Flushes the buffer but leaves the underlying file open. Calling it again repeats the first
// result.
bool CBufferedWriter::Close() {
  if (m_bClosed) return !m_bFailed;
  FlushBuffer();
  m_bClosed = true;
  return !m_bFailed;
}

CBufferedReader::CBufferedReader(CFileBase& file, size_t nBufSize) : m_file(file), m_buf(nBufSize ? nBufSize : 4096) {}

// Overwrites the buffer, so it is called only when everything in it has been used. False stands
// for both the end and an error; m_bFailed tells them apart.
bool CBufferedReader::Fill() {
  if (m_bFailed) return false;
  long long n = m_file.Read(m_buf.data(), m_buf.size());
  if (n < 0) {
    m_bFailed = true;
    return false;
  }
  m_nPos = 0;
  m_nEnd = static_cast<size_t>(n);
  return n > 0;
}

long long CBufferedReader::Read(void* pBuf, size_t nCount) {
  char* p = static_cast<char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nCount) {
    // A read as large as the buffer, with nothing buffered, goes straight
    // into the caller's memory: copying it through the buffer would only
    // cost time (uploads read this way).
    if (m_nPos == m_nEnd && nCount - nDone >= m_buf.size() && !m_bFailed) {
      const long long n = m_file.Read(p + nDone, nCount - nDone);
      if (n < 0) m_bFailed = true;
      if (n <= 0) break;
      nDone += static_cast<size_t>(n);
      continue;
    }
    // After a failure Fill returns false without going to the file again.
    if (m_nPos == m_nEnd && !Fill()) break;
    const size_t n = std::min(nCount - nDone, m_nEnd - m_nPos);
    std::memcpy(p + nDone, m_buf.data() + m_nPos, n);
    m_nPos += n;
    nDone += n;
  }
  // Bytes read before an error are delivered first; the next call then returns -1.
  if (nDone == 0 && m_bFailed) return -1;
  return static_cast<long long>(nDone);
}

bool CBufferedReader::ReadByte(unsigned char& c) {
  if (m_nPos == m_nEnd && !Fill()) return false;
  c = static_cast<unsigned char>(m_buf[m_nPos++]);
  return true;
}

// --- status ---

namespace {

std::string BaseName(std::string strPath) {
  while (strPath.size() > 1 && strPath.back() == '/') strPath.pop_back();
  // "/a/b/" gives "b", while "/" alone gives an empty name.
  size_t slash = strPath.rfind('/');
  return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

}  // namespace

bool GetFileStatus(const std::string& strPath, CFileStatus& status) {
  struct stat st;
  if (::lstat(strPath.c_str(), &st) != 0) return false;
  status = CFileStatus();
  status.m_bIsLink = S_ISLNK(st.st_mode);
  // The flag keeps saying that the name is a link, while size, times and mode are taken from its
  // target where there is one.
  if (status.m_bIsLink) {
    struct stat target;
    if (::stat(strPath.c_str(), &target) == 0) st = target;  // a dangling link keeps its own
  }
  status.m_size = static_cast<int64_t>(st.st_size);
  status.m_mtime = static_cast<int64_t>(st.st_mtime);
  status.m_atime = static_cast<int64_t>(st.st_atime);
  status.m_bIsFolder = S_ISDIR(st.st_mode);
  // Only the owner's write bit counts, not whether this process could write.
  status.m_bReadOnly = !(st.st_mode & S_IWUSR);
  const std::string strName = BaseName(strPath);
  // Judged by the name asked for, not by a link's target. "." and ".." do not count as hidden.
  status.m_bHidden = strName.size() > 1 && strName[0] == '.' && strName != "..";
  return true;
}

bool GetFileAttributes(const std::string& strPath, uint32_t& nAttributes) {
  CFileStatus status;
  if (!GetFileStatus(strPath, status)) return false;
  nAttributes = (status.m_bReadOnly ? FILE_ATTRIBUTE_READONLY : 0) | (status.m_bHidden ? FILE_ATTRIBUTE_HIDDEN : 0);
  return true;
}

bool SetFileAttributes(const std::string& strPath, uint32_t nAttributes) {
  uint32_t nNow = 0;
  if (!GetFileAttributes(strPath, nNow)) return false;
  // The exclusive or leaves the attributes that differ from now; bits outside the known set are
  // ignored.
  const uint32_t nChange = (nNow ^ nAttributes) & FILE_ATTRIBUTES_KNOWN;
  // Hidden follows from the name, so no change of mode could bring it about.
  if (nChange & ~FILE_ATTRIBUTE_READONLY) return false;
  if (!nChange) return true;
  struct stat st;
  // chmod follows links and would change the target, so links are refused.
  if (::lstat(strPath.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  mode_t nMode = st.st_mode & 07777;
  // Setting takes write permission from everyone, clearing gives it back to the owner alone: 0664
  // becomes 0444 and then 0644.
  if (nAttributes & FILE_ATTRIBUTE_READONLY) nMode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else nMode |= S_IWUSR;
  return ::chmod(strPath.c_str(), nMode) == 0;
}

bool FileExists(const std::string& strPath) {
  struct stat st;
  // Asks about the name itself, so a link whose target is gone still exists.
  return ::lstat(strPath.c_str(), &st) == 0;
}

// --- temporary folder and files ---

namespace {

// A folder we made, owned by us, mode 0700, and not a link: nobody else can
// plant or read names in it.
bool IsPrivateFolder(const std::string& strDir) {
  struct stat st;
  // lstat shows a link as a link, so one that points to a suitable folder is still refused.
  if (::lstat(strDir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

std::string MakePrivateFolder(const char* pBase) {
  if (!pBase || pBase[0] != '/') return std::string();
  std::string strBase = pBase;
  while (strBase.size() > 1 && strBase.back() == '/') strBase.pop_back();
  const std::string strDir = strBase + "/brisendal-" + std::to_string(::getuid());
  // A folder left by an earlier run is acceptable, but only the check below decides whether it can
  // be used.
  if (::mkdir(strDir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IsPrivateFolder(strDir) ? strDir : std::string();
}

std::atomic<unsigned> g_nTempSerial{0};

}  // namespace

std::string GetTempFolder() {
  // Each candidate in turn; one that somebody else prepared is passed over.
  const char* const bases[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), "/tmp"};
  for (const char* pBase : bases) {
    std::string strDir = MakePrivateFolder(pBase);
    if (!strDir.empty()) return strDir;
  }
  return std::string();
}

bool CreateTempFile(const std::string& strPrefix, const std::string& strSuffix, CFile& file) {
  // The name parts must not lead out of the folder.
  if (strPrefix.find('/') != std::string::npos || strSuffix.find('/') != std::string::npos) return false;
  const std::string strDir = GetTempFolder();
  if (strDir.empty()) return false;
  // The first number comes from the process id, so processes tend to start apart: id 12345 gives
  // 12345 % 900 + 100 = 745.
  if (g_nTempSerial == 0) g_nTempSerial = static_cast<unsigned>(::getpid() % 900) + 100;
  constexpr int kAttempts = 10000;
  for (int i = 0; i < kAttempts; ++i) {
    std::string strNumber = std::to_string(g_nTempSerial++ % 1000000);
    // Numbers have three to six digits; 7 becomes "007".
    if (strNumber.size() < 3) strNumber.insert(0, 3 - strNumber.size(), '0');
    const std::string strPath = strDir + "/" + strPrefix + strNumber + strSuffix;
    int err = 0;
    // The exclusive open is itself the test for a free name. Looking first and creating afterwards
    // would let another process take the name in between.
    if (file.Open(strPath,
                  CFile::modeReadWrite | CFile::modeCreate | CFile::modeExclusive | CFile::modeNoFollow |
                      CFile::modePrivate,
                  &err))
      return true;
    // Only a name already taken is worth another number; any other error would come back each
    // time.
    if (err != EEXIST) return false;
  }
  return false;
}

// --- part files ---

namespace {

std::atomic<unsigned> g_nPartSerial{0};
constexpr int kPartNameAttempts = 100;

}  // namespace

bool CPartFile::Create(const std::string& strTarget, CFile& file) {
  // An earlier part file that was never placed is removed, so this object has at most one at a
  // time.
  Discard();
  const size_t nSlash = strTarget.rfind('/');
  // The part file lies beside its target because a rename works only within one file system. For
  // "/x" the folder is empty, and the "/" added next leads to the root.
  const std::string strFolder = nSlash == std::string::npos ? "." : strTarget.substr(0, nSlash);
  const std::string strStem = strFolder + "/.brisendal-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < kPartNameAttempts; ++i) {
    const std::string strPath = strStem + std::to_string(g_nPartSerial++) + ".part";
    int nErr = 0;
    if (file.Open(strPath,
                  CFile::modeWrite | CFile::modeCreate | CFile::modeExclusive | CFile::modeNoFollow |
                      CFile::modePrivate,
                  &nErr)) {
      // Recorded only after the file was made here, so Discard cannot remove a name that belongs
      // to somebody else.
      m_strTarget = strTarget;
      m_strPath = strPath;
      return true;
    }
    if (nErr != EEXIST) {
      errno = nErr;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

bool CPartFile::Place(bool bReplace) {
  if (m_strPath.empty()) return false;
  struct stat st;
  // The target itself is looked at: a link is not a regular file, so its place is taken with the
  // mode of a new file.
  const bool bReplacesFile = ::lstat(m_strTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const mode_t nMode = bReplacesFile ? (st.st_mode & 07777) : static_cast<mode_t>(NewFileMode());
  // The permissions are not worth a failed transfer.
  if (::fchmodat(AT_FDCWD, m_strPath.c_str(), nMode, AT_SYMLINK_NOFOLLOW) != 0)
    (void)::chmod(m_strPath.c_str(), nMode);
  // Both forms put the complete file in place in one step. Without bReplace an existing target
  // makes the call fail and stays untouched.
  const int nResult = bReplace ? ::rename(m_strPath.c_str(), m_strTarget.c_str())
                               : ::renameat2(AT_FDCWD, m_strPath.c_str(), AT_FDCWD,
                                             m_strTarget.c_str(), RENAME_NOREPLACE);
  // The part file is kept after a failure, so the caller can still use PlaceAt or Discard.
  if (nResult != 0) return false;
  // The name no longer belongs to this object; forgetting it stops Discard from unlinking whatever
  // may bear it later.
  m_strPath.clear();
  return true;
}

bool CPartFile::PlaceAt(const std::string& strPath) {
  if (m_strPath.empty()) return false;
  (void)::chmod(m_strPath.c_str(), static_cast<mode_t>(NewFileMode()));
  // An existing file at strPath is never replaced, and strPath must lie on the part file's file
  // system.
  if (::renameat2(AT_FDCWD, m_strPath.c_str(), AT_FDCWD, strPath.c_str(), RENAME_NOREPLACE) != 0) return false;
  m_strPath.clear();
  return true;
}

void CPartFile::Discard() {
  if (!m_strPath.empty()) ::unlink(m_strPath.c_str());
  m_strPath.clear();
}

unsigned NewFileMode() {
  // The umask can only be read without changing it from /proc; changing
  // it to read it would race with every other thread that creates files.
  unsigned nMask = 022;
  if (FILE* pStatus = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pStatus)) {
      unsigned nValue = 0;
      // The value is written in octal, hence %o. If the line or the file is not there, 022 stands.
      if (std::sscanf(line, "Umask: %o", &nValue) == 1) {
        nMask = nValue;
        break;
      }
    }
    std::fclose(pStatus);
  }
  // A umask of 022 gives 0644, one of 077 gives 0600.
  return 0666u & ~nMask;
}

std::string GetProgramPath() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return std::string();
  // readlink adds no closing NUL, so the length has to come from its result.
  return std::string(buf, static_cast<size_t>(n));
}

std::string GetProgramFolder() {
  const std::string strPath = GetProgramPath();
  const size_t slash = strPath.rfind('/');
  if (slash == std::string::npos) return std::string();
  // "/usr/bin/app" gives "/usr/bin". A program directly in the root gives "/", where cutting at
  // the slash would leave nothing.
  return slash == 0 ? std::string("/") : strPath.substr(0, slash);
}

}  // namespace plat
