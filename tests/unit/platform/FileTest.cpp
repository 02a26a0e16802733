// Files: 64-bit offsets, failed writes, memory and buffered streams, file
// status, the private temporary folder and exclusive temporary files.
#include <gtest/gtest.h>

#include "PlatformTestEnv.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "platform/File.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symlink reports its own mode, not its target's. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits. If lstat fails, the zeroed struct
// makes the result 0.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST(File, OffsetsAndSizesPastFourGiB) {
  ScratchDir dir("plat-file");
  CFile file;
  ASSERT_TRUE(file.Open(dir / "big.bin", CFile::modeReadWrite | CFile::modeCreate));
  // 5368709137 bytes, beyond 2^32 (4294967296); a length cut to 32 bits would come back as
  // 1073741841. The operand must be int64_t before the shift, because 5 << 30 overflows an int.
  const int64_t nBig = (int64_t{5} << 30) + 17;  // sparse: costs no disk
  ASSERT_TRUE(file.SetLength(nBig));
  EXPECT_EQ(file.GetLength(), nBig);
  ASSERT_TRUE(file.Seek(nBig - 4));
  EXPECT_EQ(file.GetPosition(), nBig - 4);
  // Overwrites the last four bytes in place, so the length must not change.
  ASSERT_TRUE(file.Write("tail", 4));
  EXPECT_EQ(file.GetLength(), nBig);
  // The write left the position at the end of the file; without this seek the read would return 0.
  ASSERT_TRUE(file.Seek(nBig - 4));
  char buf[16] = {};
  // Asks for 16 bytes with four left: a short read is a success, and only the next read reports
  // the end with 0.
  EXPECT_EQ(file.Read(buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "tail");
  EXPECT_EQ(file.Read(buf, sizeof buf), 0) << "at the end";
  ASSERT_TRUE(file.Seek(int64_t{1} << 32));
  // buf[0] still holds the 't' of "tail", so the zero checked next must come from this read.
  EXPECT_EQ(file.Read(buf, 1), 1);
  EXPECT_EQ(buf[0], 0) << "the hole reads as zeros";
  EXPECT_FALSE(file.Seek(-1));
  file.Close();

  CFileStatus status;
  ASSERT_TRUE(GetFileStatus(dir / "big.bin", status));
  EXPECT_EQ(status.m_size, nBig);
}

TEST(File, OpenFlagsCreateTruncateKeepAndRefuse) {
  ScratchDir dir("plat-file");
  const std::string path = dir / "f.txt";
  {
    CFile f;
    // Each block gives its CFile a scope of its own, so no earlier object is still alive when the
    // path is opened again.
    ASSERT_TRUE(f.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modePrivate));
    ASSERT_TRUE(f.Write("hello", 5));
  }
  EXPECT_EQ(ModeOf(path), 0600u);
  {
    CFile f;  // keep the contents, append at the end
    // modeNoTruncate keeps the five bytes of "hello"; one more written at the end gives the length
    // 6.
    ASSERT_TRUE(f.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate));
    ASSERT_TRUE(f.SeekToEnd());
    ASSERT_TRUE(f.Write("!", 1));
    EXPECT_EQ(f.GetLength(), 6);
  }
  {
    CFile f;
    int err = 0;
    // modeExclusive turns an existing file into an error, even though modeCreate alone would open
    // it.
    EXPECT_FALSE(f.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeExclusive, &err));
    EXPECT_EQ(err, EEXIST);
    EXPECT_FALSE(f.Open(dir / "missing", CFile::modeRead, &err));
    EXPECT_EQ(err, ENOENT);
  }
  {
    CFile f;  // truncating create
    // The same flags without modeNoTruncate empty the six bytes already there.
    ASSERT_TRUE(f.Open(path, CFile::modeWrite | CFile::modeCreate));
    EXPECT_EQ(f.GetLength(), 0);
  }
  // A link is not followed when the caller says so.
  fs::create_symlink(path, dir / "link");
  CFile f;
  int err = 0;
  EXPECT_FALSE(f.Open(dir / "link", CFile::modeRead | CFile::modeNoFollow, &err));
  EXPECT_EQ(err, ELOOP);
  // The object whose Open just failed can be used again, and without modeNoFollow the link leads
  // to its target.
  EXPECT_TRUE(f.Open(dir / "link", CFile::modeRead));
}

// A regular file only: pipes, devices and folders (also behind a link)
// are refused at once, before anything opens them; a regular file opens
// as usual, for blocking reads.
TEST(File, RegularOnlyNeverOpensAPipeOrADevice) {
  ScratchDir dir("plat-file");
  std::ofstream(dir / "plain") << "plain";
  // A plain blocking open of a pipe for reading waits until a writer comes, so a wrong order of
  // check and open would hang the test here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
  fs::create_symlink(dir / "plain", dir / "link-to-plain");
  fs::create_symlink("/dev/null", dir / "link-to-null");
  // One path, any flags beyond modeRead and modeRegular, whether it opens, and the error Open must
  // store.
  struct Case {
    std::string strPath;
    unsigned nExtra;
    bool bOpens;
    int nErr;
  } cases[] = {
      {dir / "plain", 0, true, 0},
      {dir / "link-to-plain", 0, true, 0},
      {dir / "fifo", 0, false, EINVAL},
      {dir / "link-to-fifo", 0, false, EINVAL},
      {dir / "link-to-null", 0, false, EINVAL},
      {"/dev/zero", 0, false, EINVAL},
      {dir.Path(), 0, false, EINVAL},
      {dir / "missing", 0, false, ENOENT},
      {dir / "link-to-plain", CFile::modeNoFollow, false, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strPath);
    CFile f;
    // Starts at -1, so the rows that expect 0 also prove that Open stores 0 on success.
    int nErr = -1;
    EXPECT_EQ(f.Open(c.strPath, CFile::modeRead | CFile::modeRegular | c.nExtra, &nErr), c.bOpens);
    EXPECT_EQ(nErr, c.nErr);
    if (c.bOpens) {
      EXPECT_EQ(::fcntl(f.GetDescriptor(), F_GETFL) & O_NONBLOCK, 0);
      char buf[8];
      // "plain" has five bytes, fewer than the buffer holds; through the link the count is the
      // same.
      EXPECT_EQ(f.Read(buf, sizeof buf), 5);
    }
  }
  // Nobody opened the pipe: a writer that does not wait finds no reader.
  const int fd = ::open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
  // On a pipe without a reader, a non-blocking open for writing fails with ENXIO instead of
  // waiting.
  EXPECT_LT(fd, 0);
  EXPECT_EQ(errno, ENXIO);
  // Creating a new regular file is not affected.
  CFile created;
  EXPECT_TRUE(created.Open(dir / "new", CFile::modeWrite | CFile::modeCreate | CFile::modeRegular));
}

TEST(File, WriteToAFullDiskFails) {
  CFile full;
  // The Linux device /dev/full fails each write with ENOSPC, so no real disk has to be filled.
  ASSERT_TRUE(full.Open("/dev/full", CFile::modeWrite));
  EXPECT_FALSE(full.Write("x", 1));

  // Buffered: the failure shows at the latest when the writer closes.
  CBufferedWriter writer(full, 16);
  EXPECT_TRUE(writer.Write("abc", 3)) << "still in the buffer";
  // 3 + 100 bytes cannot stay in a buffer of 16, so this call has to reach the device. Its result
  // is left unchecked; Failed() on the next line tells the outcome.
  writer.Write(std::string(100, 'y').data(), 100);
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(writer.Write("z", 1)) << "errors are sticky";
  EXPECT_FALSE(writer.Close());

  CBufferedWriter small(full, 64);
  // Three bytes fit in 64, so nothing reaches the device before Close, and only Close's result can
  // reveal the loss.
  EXPECT_TRUE(small.Write("abc", 3));
  EXPECT_FALSE(small.Close());
}

TEST(File, BufferedStreamsRoundTripThroughMemoryAndDisk) {
  std::string data;
  // i * 7 alone repeats every 256 bytes as a char; the i / 251 term shifts the pattern, so a block
  // written twice or out of place shows. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 as a
  // char.
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(i * 7 + i / 251);
  // Sizes around the writer's buffer of 4096: far below, one less, equal, one more, and more than
  // twice as large.
  const size_t chunks[] = {1, 3, 4095, 4096, 4097, 9000};

  ScratchDir dir("plat-file");
  CMemFile mem(7);
  CFile disk;
  ASSERT_TRUE(disk.Open(dir / "stream", CFile::modeReadWrite | CFile::modeCreate));
  // Both kinds of file run the same steps through the base class, so they must behave alike.
  for (CFileBase* pFile : {static_cast<CFileBase*>(&mem), static_cast<CFileBase*>(&disk)}) {
    CBufferedWriter writer(*pFile, 4096);
    size_t pos = 0;
    for (size_t i = 0; pos < data.size(); ++i) {
      // The first five chunks make 12292 bytes; the sixth is cut from 9000 to the 7708 that are
      // left, which ends the loop.
      const size_t n = std::min(chunks[i % std::size(chunks)], data.size() - pos);
      ASSERT_TRUE(writer.Write(data.data() + pos, n));
      pos += n;
    }
    // The length is right only after Close has passed on what the buffer still held. The
    // underlying file stays open and is read back below.
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(pFile->GetLength(), static_cast<int64_t>(data.size()));

    ASSERT_TRUE(pFile->Seek(0));
    CBufferedReader reader(*pFile, 1000);
    std::string back;
    unsigned char c;
    // ReadByte and Read draw on the same buffer, so a byte taken here must not come again in the
    // loop.
    ASSERT_TRUE(reader.ReadByte(c));
    back += static_cast<char>(c);
    char buf[5000];
    for (size_t i = 0;; ++i) {
      // The size stays between 1 and 5000: 9000 becomes 4001. It never exceeds buf, and never is
      // 0, which would make an empty read look like the end.
      long long n = reader.Read(buf, chunks[i % std::size(chunks)] % sizeof buf + 1);
      ASSERT_GE(n, 0);
      if (n == 0) break;
      back.append(buf, static_cast<size_t>(n));
    }
    EXPECT_TRUE(back == data);
    EXPECT_FALSE(reader.ReadByte(c));
  }

  // A memory file grows over a gap left by a seek past its end.
  CMemFile gap;
  ASSERT_TRUE(gap.Seek(4));
  ASSERT_TRUE(gap.Write("x", 1));
  // The length 5 is given because a string built from the bare literal would stop at its first
  // zero byte.
  EXPECT_EQ(std::string(gap.Data().begin(), gap.Data().end()), std::string("\0\0\0\0x", 5));
}

TEST(File, StatusReportsKindsAndAttributes) {
  ScratchDir dir("plat-file");
  std::ofstream(dir / "plain.txt") << "12345";
  std::ofstream(dir / ".hidden") << "";
  std::ofstream(dir / "readonly") << "r";
  fs::permissions(dir / "readonly", fs::perms::owner_read);
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "plain.txt", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");

  struct Case {
    const char* name;
    bool bFolder, bLink, bReadOnly, bHidden;
    int64_t nSize;
  };
  // A size of -1 means unchecked, since a folder's size depends on the file system. The link row
  // takes its size from the target but is still reported as a link.
  const Case cases[] = {
      {"plain.txt", false, false, false, false, 5},
      {".hidden", false, false, false, true, 0},
      {"readonly", false, false, true, false, 1},
      {"sub", true, false, false, false, -1},
      {"link", false, true, false, false, 5},  // the target's size
  };
  for (const Case& c : cases) {
    CFileStatus st;
    ASSERT_TRUE(GetFileStatus(dir / c.name, st)) << c.name;
    EXPECT_EQ(st.m_bIsFolder, c.bFolder) << c.name;
    EXPECT_EQ(st.m_bIsLink, c.bLink) << c.name;
    EXPECT_EQ(st.m_bReadOnly, c.bReadOnly) << c.name;
    EXPECT_EQ(st.m_bHidden, c.bHidden) << c.name;
    if (c.nSize >= 0) {
      EXPECT_EQ(st.m_size, c.nSize) << c.name;
    }
    EXPECT_GT(st.m_mtime, 0) << c.name;
  }
  CFileStatus st;
  // The target does not exist, yet the status succeeds and FileExists says true: the link itself
  // counts as an entry.
  EXPECT_TRUE(GetFileStatus(dir / "dangling", st));
  EXPECT_TRUE(st.m_bIsLink);
  EXPECT_TRUE(FileExists(dir / "dangling"));
  EXPECT_FALSE(GetFileStatus(dir / "absent", st));
  EXPECT_FALSE(FileExists(dir / "absent"));
}

TEST(File, TempFolderIsPrivateAndPlantedFoldersArePassedOver) {
  ScratchDir base;
  const std::string strOwn = base / ("brisendal-" + std::to_string(::getuid()));
  {
    ScopedEnv xdg("XDG_RUNTIME_DIR", base.Path().c_str());
    // The base folder is new and empty, so this call has to create the user's folder itself, with
    // mode 0700.
    const std::string strDir = GetTempFolder();
    EXPECT_EQ(strDir, strOwn);
    EXPECT_EQ(ModeOf(strDir), 0700u);
  }
  // Somebody prepared the name as a link, or as an open folder: not used.
  ScratchDir planted;
  ScratchDir elsewhere;
  // The link leads to a real folder of the same user, so being a link is all that speaks against
  // it.
  fs::create_directory_symlink(elsewhere.Path(), planted / ("brisendal-" + std::to_string(::getuid())));
  ScratchDir open;
  const std::string strOpen = open / ("brisendal-" + std::to_string(::getuid()));
  // The umask limits the mode of a new folder, so the chmod below sets 0777 explicitly.
  fs::create_directory(strOpen);
  ::chmod(strOpen.c_str(), 0777);
  for (const std::string& strBase : {planted.Path(), open.Path()}) {
    ScopedEnv xdg("XDG_RUNTIME_DIR", strBase.c_str());
    // TMPDIR names the base whose folder the first block made; an existing folder that is private
    // is accepted again.
    ScopedEnv tmp("TMPDIR", base.Path().c_str());
    EXPECT_EQ(GetTempFolder(), strOwn) << "falls back past " << strBase;
  }
}

TEST(File, TempFilesAreNewPrivateAndNeverFollowAPlantedLink) {
  ScratchDir base;
  ScopedEnv xdg("XDG_RUNTIME_DIR", base.Path().c_str());
  // Group 1 captures the running number, which has at least three digits.
  const std::regex namePattern(R"(.*/brisendal-\d+/upl(\d{3,})\.tmp)");

  CFile first;
  ASSERT_TRUE(CreateTempFile("upl", ".tmp", first));
  std::smatch m;
  // The match results point into this string, so it must be a named variable that lives as long as
  // m is read.
  const std::string strFirst = first.GetFilePath();
  ASSERT_TRUE(std::regex_match(strFirst, m, namePattern)) << strFirst;
  EXPECT_EQ(ModeOf(strFirst), 0600u);
  ASSERT_TRUE(first.Write("mine", 4));

  // Plant links under the next names, pointing at a file of the victim.
  const unsigned long nNext = std::stoul(m[1]) + 1;
  ScratchDir victimDir;
  const std::string strVictim = victimDir / "victim";
  std::ofstream(strVictim) << "precious";
  const std::string strFolder = GetTempFolder();
  // Occupies the next five numbers: if the first file was 003, links stand at 004 to 008 and the
  // second file must be 009 or higher.
  for (unsigned long n = nNext; n < nNext + 5; ++n) {
    std::string strNum = std::to_string(n);
    // Pads to three digits as the real names do: 7 becomes 007, while 1000 stays as it is. Without
    // this the links would miss the names tried.
    if (strNum.size() < 3) strNum.insert(0, 3 - strNum.size(), '0');
    fs::create_symlink(strVictim, strFolder + "/upl" + strNum + ".tmp");
  }
  CFile second;
  ASSERT_TRUE(CreateTempFile("upl", ".tmp", second));
  const std::string strSecond = second.GetFilePath();
  ASSERT_TRUE(std::regex_match(strSecond, m, namePattern)) << strSecond;
  EXPECT_GE(std::stoul(m[1]), nNext + 5) << "planted names are skipped";
  EXPECT_FALSE(fs::is_symlink(strSecond));
  // Had a link been followed, this write would land in the victim file, which is read back next.
  ASSERT_TRUE(second.Write("new", 3));
  std::ifstream victim(strVictim);
  std::string strContent((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
  EXPECT_EQ(strContent, "precious");
  EXPECT_EQ(second.GetLength(), 3);

  CFile bad;
  EXPECT_FALSE(CreateTempFile("../up", ".tmp", bad)) << "a name part may not leave the folder";
}

namespace {

// A file that cannot be opened also gives an empty string, so callers compare with text that is
// not empty.
std::string ReadAll(const std::string& strPath) {
  std::ifstream in(strPath);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(File, PartFilesTakeTheTargetsPlaceOnlyWhenPlaced) {
  ScratchDir dir("plat-file");
  const std::regex namePattern(R"(.*/\.brisendal-\d+-\d+\.part)");
  const std::string strTarget = dir / "report.txt";
  std::ofstream(strTarget) << "old";
  ::chmod(strTarget.c_str(), 0640);

  // Beside the target, private, and the target untouched until placed.
  {
    CPartFile part;
    CFile file;
    ASSERT_TRUE(part.Create(strTarget, file));
    EXPECT_TRUE(std::regex_match(part.GetPath(), namePattern)) << part.GetPath();
    EXPECT_EQ(fs::path(part.GetPath()).parent_path(), fs::path(dir.Path()));
    EXPECT_EQ(ModeOf(part.GetPath()), 0600u);
    ASSERT_TRUE(file.Write("new", 3));
    file.Close();
    EXPECT_EQ(ReadAll(strTarget), "old");
    // Only where nothing is: the old file stays.
    EXPECT_FALSE(part.Place(false));
    EXPECT_EQ(ReadAll(strTarget), "old");
    EXPECT_TRUE(fs::exists(part.GetPath()));
  }
  // The iterator also lists names that begin with a dot, so a part file left behind would make the
  // count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
      << "an unplaced part file goes with its object";

  // Placed over a file: the file's permissions; over a link: the link is
  // replaced and the file it names stays as it was; where nothing was: the
  // permissions of any new file.
  ScratchDir elsewhere;
  const std::string strVictim = elsewhere / "victim";
  std::ofstream(strVictim) << "precious";
  const std::string strLink = dir / "link.txt";
  fs::create_symlink(strVictim, strLink);
  const std::string strFresh = dir / "fresh.txt";
  // The first target was set to 0640 above and keeps it. The link row expects the mode of a new
  // file, not that of the file it names.
  const struct {
    std::string strTarget;
    bool bReplace;
    unsigned nMode;
  } rows[] = {{strTarget, true, 0640u}, {strLink, true, NewFileMode()}, {strFresh, false, NewFileMode()}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.strTarget);
    CPartFile part;
    CFile file;
    ASSERT_TRUE(part.Create(row.strTarget, file));
    ASSERT_TRUE(file.Write("new", 3));
    file.Close();
    // Taken before Place, so the check below does not depend on what GetPath returns afterwards.
    const std::string strPart = part.GetPath();
    ASSERT_TRUE(part.Place(row.bReplace));
    EXPECT_FALSE(fs::exists(strPart));
    EXPECT_FALSE(fs::is_symlink(row.strTarget));
    EXPECT_EQ(ReadAll(row.strTarget), "new");
    EXPECT_EQ(ModeOf(row.strTarget), row.nMode);
  }
  EXPECT_EQ(ReadAll(strVictim), "precious");
}

TEST(File, NewFileModeFollowsTheUmask) {
  // The umask belongs to the whole process, so it is put back before the check. 0666 without the
  // bits of 027 is 0640.
  const mode_t nOld = ::umask(027);
  const unsigned nMode = NewFileMode();
  ::umask(nOld);
  EXPECT_EQ(nMode, 0640u);
}

TEST(File, ProgramPathIsThisExecutable) {
  const std::string strPath = GetProgramPath();
  // Ties the test to the name of the built executable; renaming that binary means changing this
  // line.
  EXPECT_EQ(fs::path(strPath).filename(), "test_platform");
  EXPECT_EQ(GetProgramFolder(), fs::path(strPath).parent_path().string());
  EXPECT_TRUE(fs::exists(strPath));
}
