// The copy of one file's bytes. The copy is written into a new private file
// (created exclusively, mode 0600, never through a link) beside the
// destination and renamed over it only once it is whole, so that an
// existing destination survives a failed or cancelled copy and a partial
// file never stays behind. Sizes and offsets are 64-bit. Holes of a sparse
// source stay holes (SEEK_DATA / SEEK_HOLE); data moves in the kernel
// (copy_file_range) where the file systems allow, else through a buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "localfs/LFSData.h"
#include "platform/Drives.h"
#include "platform/File.h"

namespace {

constexpr int64_t kKernelChunk = 8 << 20;   // per copy_file_range call
constexpr size_t kBufferChunk = 1 << 20;    // per read and write
constexpr int kTempNameAttempts = 100;

// A new private file in the folder of strSysDest; false when none could be made.
bool CreateTempBeside(const std::string& strSysDest, plat::CFile& file, std::string& strSysTemp) {
  const size_t nSlash = strSysDest.rfind('/');
  const std::string strFolder = nSlash == std::string::npos ? "." : strSysDest.substr(0, nSlash);
  const std::string strStem = strFolder + "/.brisendal-" + std::to_string(getpid()) + "-";
  static std::atomic<unsigned> s_nCounter{0};
  for (int i = 0; i < kTempNameAttempts; ++i) {
    strSysTemp = strStem + std::to_string(s_nCounter++) + ".part";
    int nErr = 0;
    if (file.Open(strSysTemp,
                  plat::CFile::modeWrite | plat::CFile::modeCreate | plat::CFile::modeExclusive |
                      plat::CFile::modeNoFollow | plat::CFile::modePrivate,
                  &nErr))
      return true;
    if (nErr != EEXIST) return false;
  }
  return false;
}

// Writes all of [pBuf, pBuf + nCount) at nOffset.
bool WriteAllAt(int fd, const char* pBuf, size_t nCount, int64_t nOffset) {
  while (nCount > 0) {
    const ssize_t n = pwrite(fd, pBuf, nCount, nOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pBuf += n;
    nCount -= static_cast<size_t>(n);
    nOffset += n;
  }
  return true;
}

// The errors with which copy_file_range says "not between these files".
bool IsKernelCopyRefused(int nErr) {
  return nErr == EXDEV || nErr == EINVAL || nErr == ENOSYS || nErr == EOPNOTSUPP ||
         nErr == EPERM || nErr == EBADF;
}

}  // namespace

CLFSData::CopyOutcome CLFSData::CopyRange(int nSourceFd, int nDestFd, int64_t nLength) {
  bool bKernel = true;
  std::vector<char> buffer;
  int64_t nPos = 0;
  while (nPos < nLength) {
    if (IsCancelled()) return CopyOutcome::Cancelled;
    // The next run of data; a file system without hole support reports the
    // whole file as data.
    off_t nData = lseek(nSourceFd, nPos, SEEK_DATA);
    if (nData < 0) nData = errno == ENXIO ? nLength : nPos;
    if (nData >= nLength) break;  // a hole up to the end (checked by the caller)
    off_t nHole = lseek(nSourceFd, nData, SEEK_HOLE);
    if (nHole <= nData || nHole > nLength) nHole = nLength;
    nPos = nData;
    while (nPos < nHole) {
      if (IsCancelled()) return CopyOutcome::Cancelled;
      ssize_t nDone = -1;
      if (bKernel) {
        off_t nIn = nPos, nOut = nPos;
        nDone = copy_file_range(nSourceFd, &nIn, nDestFd, &nOut,
                                static_cast<size_t>(std::min<int64_t>(kKernelChunk, nHole - nPos)), 0);
        if (nDone < 0 && errno == EINTR) continue;
        // Some files (procfs, sysfs) answer 0 here although they hold data:
        // only a plain read can tell the end of the data.
        if ((nDone < 0 && IsKernelCopyRefused(errno)) || nDone == 0) {
          bKernel = false;
          continue;
        }
      } else {
        if (buffer.empty()) buffer.resize(kBufferChunk);
        const size_t nWant = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(buffer.size()), nHole - nPos));
        nDone = pread(nSourceFd, buffer.data(), nWant, nPos);
        if (nDone < 0 && errno == EINTR) continue;
        if (nDone > 0 && !WriteAllAt(nDestFd, buffer.data(), static_cast<size_t>(nDone), nPos))
          return CopyOutcome::Failed;
      }
      // An error, or the source ended before the length it had at the start.
      if (nDone <= 0) return CopyOutcome::Failed;
      nPos += nDone;
      SetCurrentPercent(static_cast<int>(static_cast<double>(nPos) * 100.0 /
                                         static_cast<double>(nLength)));
    }
  }
  if (IsCancelled()) return CopyOutcome::Cancelled;
  SetCurrentPercent(nLength > 0 ? 100 : 0);
  return CopyOutcome::Copied;
}

CLFSData::CopyOutcome CLFSData::CopyContents(const std::string& strSource,
                                             const std::string& strDest) {
  std::string strSysSource, strSysDest;
  if (!plat::ToSystemPath(strSource, strSysSource) || !plat::ToSystemPath(strDest, strSysDest))
    return CopyOutcome::Failed;
  // Only a regular file is a source: a named pipe or a device is never
  // opened (a pipe would hold the worker, deaf to Cancel, until some writer
  // came), and fails with the copy message.
  plat::CFile source;
  if (!source.Open(strSysSource, plat::CFile::modeRead | plat::CFile::modeRegular))
    return CopyOutcome::Failed;
  struct stat stSource {};
  if (fstat(source.GetDescriptor(), &stSource) != 0 || !S_ISREG(stSource.st_mode))
    return CopyOutcome::Failed;
  const int64_t nLength = stSource.st_size;

  plat::CFile dest;
  std::string strSysTemp;
  if (!CreateTempBeside(strSysDest, dest, strSysTemp)) return CopyOutcome::Failed;
  SetCurrentSourceDest(strSource, strDest, true);

  CopyOutcome outcome = CopyRange(source.GetDescriptor(), dest.GetDescriptor(), nLength);
  if (outcome == CopyOutcome::Copied) {
    struct stat stNow {};
    // The length covers a hole at the end; a source that is now shorter
    // than at the start ended early.
    if (ftruncate(dest.GetDescriptor(), nLength) != 0 ||
        fstat(source.GetDescriptor(), &stNow) != 0 || stNow.st_size < nLength)
      outcome = CopyOutcome::Failed;
  }
  if (outcome == CopyOutcome::Copied) {
    // The source's modification time and permissions (its read-only bit
    // among them); failures here do not fail the copy.
    const struct timespec times[2] = {stSource.st_atim, stSource.st_mtim};
    (void)fchmod(dest.GetDescriptor(), stSource.st_mode & 0777);
    (void)futimens(dest.GetDescriptor(), times);
  }
  dest.Close();
  if (outcome == CopyOutcome::Copied && std::rename(strSysTemp.c_str(), strSysDest.c_str()) != 0)
    outcome = CopyOutcome::Failed;
  if (outcome != CopyOutcome::Copied) unlink(strSysTemp.c_str());
  return outcome;
}
