// Files: unbuffered file objects over descriptors (64-bit sizes and
// offsets), growable memory files, buffered readers and writers with the
// buffer sizes the program asks for, temporary files created exclusively
// with mode 0600 in the user's private folder, and the program's own path.
// Paths here are system paths; drive-letter paths go through Drives.h first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Common interface of CFile and CMemFile.
class CFileBase {
 public:
  virtual ~CFileBase() = default;
  // Returns the count read (0 at the end), or -1 on error.
  virtual long long Read(void* pBuf, size_t nCount) = 0;
  // Writes all bytes; false on error (a full disk among them).
  virtual bool Write(const void* pBuf, size_t nCount) = 0;
  virtual bool Seek(int64_t nOffset) = 0;  // from the start
  virtual int64_t GetPosition() const = 0;
  virtual int64_t GetLength() const = 0;
  virtual bool Flush() { return true; }
  virtual void Close() = 0;
};

class CFile : public CFileBase {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0,
    modeWrite = 0x1,
    modeReadWrite = 0x2,
    modeCreate = 0x1000,      // create, truncating an existing file
    modeNoTruncate = 0x2000,  // with modeCreate: keep existing contents
    modeExclusive = 0x4000,   // with modeCreate: fail if the name exists
    modeNoFollow = 0x8000,    // do not open through a symbolic link
    modePrivate = 0x10000,    // create with mode 0600
    // Only a regular file: its type is checked before it is opened, and it
    // is opened without waiting, so that a named pipe or a device (which
    // could block the open until a writer comes, or have an effect of its
    // own when opened) is never opened. Anything else fails with EINVAL.
    modeRegular = 0x20000,
  };
  CFile() = default;
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // False with errno (and *pErrno) saying why.
  bool Open(const std::string& strPath, unsigned nFlags, int* pErrno = nullptr);
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& GetFilePath() const { return m_strPath; }

  long long Read(void* pBuf, size_t nCount) override;
  bool Write(const void* pBuf, size_t nCount) override;
  bool Seek(int64_t nOffset) override;
  bool SeekToEnd();
  int64_t GetPosition() const override;
  int64_t GetLength() const override;
  bool SetLength(int64_t nLength);
  bool Flush() override;  // fsync
  void Close() override;
  int GetDescriptor() const { return m_fd; }

 private:
  int m_fd = -1;
  std::string m_strPath;
};

class CMemFile : public CFileBase {
 public:
  explicit CMemFile(size_t nGrowBytes = 1024) : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}
  long long Read(void* pBuf, size_t nCount) override;
  bool Write(const void* pBuf, size_t nCount) override;
  bool Seek(int64_t nOffset) override;
  int64_t GetPosition() const override { return static_cast<int64_t>(m_nPos); }
  int64_t GetLength() const override { return static_cast<int64_t>(m_data.size()); }
  void Close() override { m_data.clear(); m_data.shrink_to_fit(); m_nPos = 0; }
  const std::vector<char>& Data() const { return m_data; }

 private:
  size_t m_nGrowBytes;
  std::vector<char> m_data;
  size_t m_nPos = 0;
};

// Buffered sequential writer over a file (the storing archive of the data
// connection). Close() flushes; errors are sticky and reported by Close().
class CBufferedWriter {
 public:
  CBufferedWriter(CFileBase& file, size_t nBufSize = 4096);
  ~CBufferedWriter();
  bool Write(const void* pBuf, size_t nCount);
  bool Close();
  bool Failed() const { return m_bFailed; }

 private:
  bool FlushBuffer();
  CFileBase& m_file;
  std::vector<char> m_buf;
  size_t m_nUsed = 0;
  bool m_bFailed = false;
  bool m_bClosed = false;
};

// Buffered sequential reader over a file (the loading archive).
class CBufferedReader {
 public:
  CBufferedReader(CFileBase& file, size_t nBufSize = 4096);
  // Returns the count read (0 at the end), -1 on error.
  long long Read(void* pBuf, size_t nCount);
  // One byte; false at the end or on error.
  bool ReadByte(unsigned char& c);

 private:
  bool Fill();
  CFileBase& m_file;
  std::vector<char> m_buf;
  size_t m_nPos = 0;
  size_t m_nEnd = 0;
  bool m_bFailed = false;
};

// File status (stat). Times are seconds since 1970.
struct CFileStatus {
  int64_t m_size = 0;
  int64_t m_mtime = 0;
  int64_t m_atime = 0;
  bool m_bIsFolder = false;
  bool m_bIsLink = false;
  bool m_bReadOnly = false;  // no write permission for the owner
  bool m_bHidden = false;    // name starts with "."
};
bool GetFileStatus(const std::string& strPath, CFileStatus& status);

// The four file attribute bits the program reads and writes, mapped on a
// system path: read-only = no write permission for the owner; hidden = the
// name starts with "."; system is never set; archive is not kept by Linux
// file systems and reads clear. Other bits are ignored.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTES_KNOWN = 0x27;
bool GetFileAttributes(const std::string& strPath, uint32_t& nAttributes);
// Gives the item exactly the known bits of nAttributes. Only read-only can
// change (write permission: taken from owner, group and others, or given
// to the owner); a change of hidden (it would be a rename), a system or
// archive bit asked for, or read-only through a symbolic link (it would
// change the link's target) fails and changes nothing.
bool SetFileAttributes(const std::string& strPath, uint32_t nAttributes);
bool FileExists(const std::string& strPath);

// The user's private temporary folder: $XDG_RUNTIME_DIR, else $TMPDIR or
// /tmp (a private subfolder "brisendal-<uid>" is made there with mode 0700).
std::string GetTempFolder();
// Creates a new file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600)
// named prefix + a number + suffix in the temporary folder, and opens it
// for reading and writing. The name never existed before the call.
bool CreateTempFile(const std::string& strPrefix, const std::string& strSuffix, CFile& file);

// A new file that takes the place of a target only once it is whole. It is
// made beside the target, in the same folder, as ".brisendal-<pid>-<n>.part",
// exclusively, with mode 0600 and never through a link, so that the target
// stays as it was until Place() renames the new file over it in one step.
// The destructor removes the file unless it was placed.
class CPartFile {
 public:
  CPartFile() = default;
  ~CPartFile() { Discard(); }
  CPartFile(const CPartFile&) = delete;
  CPartFile& operator=(const CPartFile&) = delete;

  // Makes the file for strTarget (a system path) and opens file on it for
  // writing; false when no such file could be made (errno says why).
  bool Create(const std::string& strTarget, CFile& file);
  // Puts the file in the target's place, with the permission bits of the
  // regular file it replaces or those of a new file (NewFileMode). A link
  // at the target is replaced, never followed. With bReplace false the
  // file goes only where nothing is. False when it could not be placed; it
  // then stays for Discard.
  bool Place(bool bReplace);
  // Puts the file at another path where nothing is (a new file's
  // permission bits); false when something is there or it cannot go there.
  bool PlaceAt(const std::string& strPath);
  void Discard();
  const std::string& GetPath() const { return m_strPath; }
  const std::string& GetTarget() const { return m_strTarget; }

 private:
  std::string m_strTarget;
  std::string m_strPath;  // "" once placed or discarded
};

// The permission bits that a file created now gets when nobody chooses
// them: 0666 less the process's umask.
unsigned NewFileMode();

// Folder of the running executable (from /proc/self/exe), without "/".
std::string GetProgramFolder();
std::string GetProgramPath();

}  // namespace plat
