// Local copy and move on real folders in a temporary drive table.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/LFSTestDrive.h"
#include "localfs/LFSConfirm.h"
#include "localfs/LFSSystem.h"
#include "tests/support/Unprivileged.h"

namespace {

void SetTimes(const std::string& strSys, time_t nMtime) {
  const struct timespec times[2] = {{nMtime, 0}, {nMtime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, strSys.c_str(), times, 0), 0);
}

constexpr time_t kOldTime = 946728000;  // 2000-01-01 12:00 UTC

}  // namespace

namespace {

// A folder on another file system than the test drives, removed at the end;
// empty when this machine has none (/dev/shm is a tmpfs on most).
class COtherFileSystem {
 public:
  explicit COtherFileSystem(const std::string& strRoot) {
    char szOther[] = "/dev/shm/lfs-test-XXXXXX";
    if (mkdtemp(szOther) == nullptr) return;
    struct stat stOther {}, stRoot {};
    if (stat(szOther, &stOther) != 0 || stat(strRoot.c_str(), &stRoot) != 0 ||
        stOther.st_dev == stRoot.st_dev) {
      rmdir(szOther);
      return;
    }
    m_strPath = szOther;
  }
  ~COtherFileSystem() {
    std::error_code ec;
    if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
  }
  const std::string& Path() const { return m_strPath; }

 private:
  std::string m_strPath;
};

std::string ReadSys(const std::string& strSys) {
  std::ifstream in(strSys, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// One drive letter may span two file systems (Z: is "/"): a move within it
// that cannot be a rename is done by copying and deleting, with the
// progress bar of a copy. An existing destination is replaced only by a
// whole copy: a failed or cancelled copy keeps it, and the source.
TEST_F(LFSTest, MoveWithinOneLetterAcrossFileSystemsCopiesAndDeletes) {
  const COtherFileSystem other(s_strRoot);
  if (other.Path().empty()) GTEST_SKIP() << "no second file system in /dev/shm here";
  enum class End { Moved, Cancelled, WriteFails };
  struct Case {
    const char* pszName;
    End nEnd;
    int nResult;
  };
  const Case cases[] = {{"moved", End::Moved, plat::IDOK},
                        {"cancelled", End::Cancelled, plat::IDCANCEL},
                        {"the write fails", End::WriteFails, plat::IDOK}};
  const std::string strBig(3 << 20, 'b');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::filesystem::remove_all(Sys("c:/src"));
    std::filesystem::remove_all(other.Path() + "/dir");
    WriteFile("c:/src/f.txt", strBig);
    MakeFolder("c:/src/dir");
    WriteFile("c:/src/dir/g.txt", "and so does this");
    std::ofstream(other.Path() + "/f.txt") << "the old one";
    const std::string strZSource = "z:" + Sys("c:/src");
    std::unique_ptr<CLFSHeadlessDialog> pDialog = MakeCopy(
        {strZSource + "/f.txt", strZSource + "/dir"}, "z:" + other.Path(), {.bMove = true});
    CLFSDialogCore* pCore = pDialog.get();
    if (c.nEnd == End::Cancelled) {
      pDialog->m_data.m_fnOnPercent = [pCore](int nPercent) {
        if (nPercent > 0 && nPercent < 100) pCore->OnCancel();
      };
    }
    struct rlimit oldLimit {};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (c.nEnd == End::WriteFails) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = oldLimit;
      limit.rlim_cur = 1 << 20;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The replace question holds the worker past the invisible second, so
    // the dialog shows while the bytes are copied.
    const int nResult = pDialog->DoModal();
    setrlimit(RLIMIT_FSIZE, &oldLimit);

    EXPECT_EQ(nResult, c.nResult);
    EXPECT_EQ(pDialog->GetCaption(), "Moving...");
    ASSERT_TRUE(pDialog->IsWindowShown());
    EXPECT_FALSE(pDialog->IsProgressBarHidden()) << "a move that copies shows its progress";
    if (c.nEnd != End::Cancelled) {
      EXPECT_FALSE(pDialog->m_percents.empty());
    }
    if (c.nEnd == End::Moved) {
      EXPECT_TRUE(!pDialog->m_percents.empty() && pDialog->m_percents.back() == 100);
      EXPECT_TRUE(pDialog->m_questions.empty());
      EXPECT_EQ(ReadSys(other.Path() + "/f.txt"), strBig);
      EXPECT_EQ(ReadSys(other.Path() + "/dir/g.txt"), "and so does this");
      EXPECT_FALSE(Exists("c:/src/f.txt"));
      EXPECT_FALSE(Exists("c:/src/dir"));
      continue;
    }
    if (c.nEnd == End::WriteFails) {
      EXPECT_EQ(pDialog->m_questions,
                std::vector<std::string>{"Failed to move file\n" + strZSource +
                                         "/f.txt\nto folder\nz:" + other.Path()});
    }
    EXPECT_EQ(ReadSys(other.Path() + "/f.txt"), "the old one");
    EXPECT_EQ(ReadFile("c:/src/f.txt"), strBig);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(other.Path()))
      if (entry.path().filename() != "dir") left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"f.txt"}) << "no partial copy stays";
  }
}

// A file and a three-level tree from C: to D:; the copies are byte-equal,
// keep their times and read-only bits; the sources stay.
TEST_F(LFSTest, CopiesFilesAndTreesKeepingTimesAndReadOnly) {
  WriteFile("c:/src/top.txt", "top file\n");
  MakeFolder("c:/src/tree/level2/level3");
  WriteFile("c:/src/tree/a.bin", std::string("\0\1\2\3", 4));
  WriteFile("c:/src/tree/level2/b.txt", "bee");
  WriteFile("c:/src/tree/level2/level3/c.txt", "sea");
  WriteFile("c:/src/tree/level2/level3/empty", "");
  ASSERT_EQ(chmod(Sys("c:/src/tree/level2/b.txt").c_str(), 0444), 0);
  SetTimes(Sys("c:/src/top.txt"), kOldTime);
  SetTimes(Sys("c:/src/tree/level2/b.txt"), kOldTime + 60);
  MakeFolder("d:/dest");

  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  EXPECT_EQ(RunCopy({"c:/src/top.txt", "c:/src/tree"}, "d:/dest", {}, &pDialog), plat::IDOK);
  EXPECT_TRUE(pDialog->m_questions.empty());

  for (const char* pszRel : {"top.txt", "tree/a.bin", "tree/level2/b.txt",
                             "tree/level2/level3/c.txt", "tree/level2/level3/empty"}) {
    SCOPED_TRACE(pszRel);
    ASSERT_TRUE(Exists(std::string("d:/dest/") + pszRel));
    EXPECT_EQ(ReadFile(std::string("d:/dest/") + pszRel), ReadFile(std::string("c:/src/") + pszRel));
    EXPECT_TRUE(Exists(std::string("c:/src/") + pszRel));
  }
  EXPECT_EQ(StatOf("d:/dest/top.txt").st_mtime, kOldTime);
  EXPECT_EQ(StatOf("d:/dest/tree/level2/b.txt").st_mtime, kOldTime + 60);
  EXPECT_EQ(StatOf("d:/dest/tree/level2/b.txt").st_mode & 0777, 0444u);
  EXPECT_NE(StatOf("d:/dest/top.txt").st_mode & S_IWUSR, 0u);
  EXPECT_EQ(StatOf("d:/dest/tree/level2/level3/empty").st_size, 0);
  // Nothing but the copies: no temporary file stays behind.
  EXPECT_EQ(Names("d:/dest"), (std::vector<std::string>{"top.txt", "tree"}));
  EXPECT_EQ(Names("d:/dest/tree/level2/level3"), (std::vector<std::string>{"c.txt", "empty"}));

  const auto notes = TakeNotifications();
  auto has = [&](plat::UINT nMsg, const std::string& strPath) {
    return std::find(notes.begin(), notes.end(), std::make_pair(nMsg, strPath)) != notes.end();
  };
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FILE_ADDED, "d:/dest/top.txt"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FOLDER_ADDED, "d:/dest/tree/level2/level3"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FILE_ADDED, "d:/dest/tree/level2/level3/c.txt"));
}

// A move within one drive renames files and folders (same inode, no copy);
// a move to another drive copies, deletes the sources and removes the
// emptied folders.
TEST_F(LFSTest, MovesByRenameWithinADriveAndByCopyAcrossDrives) {
  struct Case {
    const char* pszName;
    const char* pszDest;
    bool bSameInode;
  };
  const Case cases[] = {{"within one drive", "c:/to", true}, {"across drives", "d:/to", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::filesystem::remove_all(Sys("c:/from"));
    WriteFile("c:/from/f.txt", "file");
    MakeFolder("c:/from/dir/sub");
    WriteFile("c:/from/dir/sub/g.txt", "deep");
    MakeFolder(c.pszDest);
    const ino_t nFileInode = StatOf("c:/from/f.txt").st_ino;
    const ino_t nDirInode = StatOf("c:/from/dir").st_ino;
    const std::string strDest = c.pszDest;

    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    ASSERT_EQ(RunCopy({"c:/from/f.txt", "c:/from/dir"}, strDest, {.bMove = true}, &pDialog),
              plat::IDOK);
    EXPECT_EQ(pDialog->IsProgressBarHidden(), c.bSameInode);
    EXPECT_EQ(ReadFile(strDest + "/f.txt"), "file");
    EXPECT_EQ(ReadFile(strDest + "/dir/sub/g.txt"), "deep");
    EXPECT_EQ(StatOf(strDest + "/f.txt").st_ino == nFileInode, c.bSameInode);
    EXPECT_EQ(StatOf(strDest + "/dir").st_ino == nDirInode, c.bSameInode);
    EXPECT_FALSE(Exists("c:/from/f.txt"));
    EXPECT_FALSE(Exists("c:/from/dir"));
    EXPECT_TRUE(Names("c:/from").empty());
    std::filesystem::remove_all(Sys(strDest));
  }
}

// A folder's read-only state keeps nothing from being moved out of it (nor
// a read-only folder from being moved): within one drive each item is
// renamed, the folders keep their read-only state, and nothing is left
// behind at the destination; across drives the sources are deleted after
// the copy.
TEST_F(LFSTest, MovesOutOfReadOnlyFolders) {
  RUN_UNPRIVILEGED();
  struct Case {
    const char* pszName;
    const char* pszDest;
    bool bRename;
  };
  const Case cases[] = {{"within one drive", "c:/to", true}, {"across drives", "d:/to", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    for (const char* pszFolder : {"c:/ro", "c:/ro/dir", "c:/lone"})
      if (Exists(pszFolder)) chmod(Sys(pszFolder).c_str(), 0755);
    std::filesystem::remove_all(Sys("c:/ro"));
    std::filesystem::remove_all(Sys("c:/lone"));
    WriteFile("c:/ro/f.txt", "file");
    WriteFile("c:/ro/dir/g.txt", "deep");
    WriteFile("c:/lone/h.txt", "lone");
    for (const char* pszFolder : {"c:/ro/dir", "c:/ro", "c:/lone"})
      ASSERT_EQ(chmod(Sys(pszFolder).c_str(), 0555), 0);
    MakeFolder(c.pszDest);
    const std::string strDest = c.pszDest;
    const ino_t nFileInode = StatOf("c:/ro/f.txt").st_ino;

    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    EXPECT_EQ(RunCopy({"c:/ro/f.txt", "c:/ro/dir"}, strDest, {.bMove = true}, &pDialog),
              plat::IDOK);
    EXPECT_TRUE(pDialog->m_questions.empty());
    EXPECT_EQ(RunCopy({"c:/lone"}, strDest, {.bMove = true}, &pDialog), plat::IDOK);
    EXPECT_TRUE(pDialog->m_questions.empty());

    EXPECT_EQ(ReadFile(strDest + "/f.txt"), "file");
    EXPECT_EQ(ReadFile(strDest + "/dir/g.txt"), "deep");
    EXPECT_EQ(ReadFile(strDest + "/lone/h.txt"), "lone");
    EXPECT_EQ(StatOf(strDest + "/f.txt").st_ino == nFileInode, c.bRename);
    EXPECT_EQ(Names(strDest), (std::vector<std::string>{"dir", "f.txt", "lone"}));
    EXPECT_TRUE(Names("c:/ro").empty());
    EXPECT_EQ(StatOf("c:/ro").st_mode & 0777, 0555u) << "the folder moved out of stays read-only";
    EXPECT_FALSE(Exists("c:/lone"));
    if (c.bRename) {
      // A renamed folder is the same folder, read-only as before.
      EXPECT_EQ(StatOf(strDest + "/dir").st_mode & 0777, 0555u);
      EXPECT_EQ(StatOf(strDest + "/lone").st_mode & 0777, 0555u);
    }
    for (const char* pszFolder : {"/dir", "/lone"}) chmod(Sys(strDest + pszFolder).c_str(), 0755);
    std::filesystem::remove_all(Sys(strDest));
  }
}

// The replace question across one operation of three existing files.
TEST_F(LFSTest, ReplaceAnswersDecideEachExistingFile) {
  struct Case {
    const char* pszName;
    int nAnswer;
    size_t nAsked;
    bool bReplaced;
    int nResult;
  };
  const Case cases[] = {
      {"yes", plat::IDYES, 3, true, plat::IDOK},
      {"yes to all", LFS_YES_TO_ALL, 1, true, plat::IDOK},
      {"no", plat::IDNO, 3, false, plat::IDOK},
      {"cancel", plat::IDCANCEL, 1, false, plat::IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<std::string> sources;
    for (const char* pszName : {"1.txt", "2.txt", "3.txt"}) {
      WriteFile(std::string("c:/new/") + pszName, std::string("new ") + pszName);
      WriteFile(std::string("d:/old/") + pszName, "old");
      sources.push_back(std::string("c:/new/") + pszName);
    }
    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    EXPECT_EQ(RunCopy(sources, "d:/old", {.nReplaceAnswer = c.nAnswer}, &pDialog), c.nResult);
    ASSERT_EQ(pDialog->m_replaces.size(), c.nAsked);
    EXPECT_EQ(pDialog->m_replaces[0].strExisting, "d:/old/1.txt");
    EXPECT_EQ(pDialog->m_replaces[0].strWith, "c:/new/1.txt");
    // A worker waiting for an answer outlasts the invisible second.
    EXPECT_TRUE(pDialog->IsWindowShown());
    for (const char* pszName : {"1.txt", "2.txt", "3.txt"})
      EXPECT_EQ(ReadFile(std::string("d:/old/") + pszName),
                c.bReplaced ? std::string("new ") + pszName : "old")
          << pszName;
  }
}

// No in a move keeps that source, and its folder is not removed; the rest
// of the tree moves.
TEST_F(LFSTest, NoInAMoveKeepsTheSourceAndItsFolder) {
  WriteFile("c:/tree/keep.txt", "source");
  WriteFile("c:/tree/go.txt", "moves");
  WriteFile("d:/dest/tree/keep.txt", "existing");
  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  EXPECT_EQ(RunCopy({"c:/tree"}, "d:/dest", {.bMove = true, .nReplaceAnswer = plat::IDNO},
                    &pDialog),
            plat::IDOK);
  EXPECT_EQ(pDialog->m_replaces.size(), 1u);
  EXPECT_EQ(ReadFile("c:/tree/keep.txt"), "source");
  EXPECT_EQ(ReadFile("d:/dest/tree/keep.txt"), "existing");
  EXPECT_EQ(ReadFile("d:/dest/tree/go.txt"), "moves");
  EXPECT_FALSE(Exists("c:/tree/go.txt"));
  EXPECT_TRUE(Exists("c:/tree"));
}

// Copying or moving a file onto itself, by the same path or through another
// drive letter that names the same folder (E: is C:), leaves it whole.
TEST_F(LFSTest, CopyOrMoveOntoItselfLeavesTheFileAlone) {
  struct Case {
    const char* pszName;
    const char* pszSource;
    const char* pszDest;
    bool bMove;
  };
  const Case cases[] = {
      {"copy, same path", "c:/same/f.txt", "c:/same", false},
      {"copy, upper-case drive letter", "c:/same/f.txt", "C:/same", false},
      {"copy through another letter", "c:/same/f.txt", "e:/same", false},
      {"move through another letter", "c:/same/f.txt", "e:/same", true},
      {"move folder through another letter", "c:/same/dir", "e:/same", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    WriteFile("c:/same/f.txt", "precious");
    MakeFolder("c:/same/dir");
    WriteFile("c:/same/dir/g.txt", "also precious");
    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    EXPECT_EQ(RunCopy({c.pszSource}, c.pszDest, {.bMove = c.bMove}, &pDialog), plat::IDOK);
    EXPECT_TRUE(pDialog->m_replaces.empty());
    EXPECT_EQ(ReadFile("c:/same/f.txt"), "precious");
    EXPECT_EQ(ReadFile("c:/same/dir/g.txt"), "also precious");
    EXPECT_EQ(Names("c:/same"), (std::vector<std::string>{"dir", "f.txt"}));
  }
}

// A folder copied into itself would grow without end: it is refused with
// the folder message and the operation cancelled.
TEST_F(LFSTest, FolderIntoItselfIsRefused) {
  WriteFile("c:/loop/a.txt", "a");
  MakeFolder("c:/loop/inner");
  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  EXPECT_EQ(RunCopy({"c:/loop"}, "e:/loop/inner", {}, &pDialog), plat::IDCANCEL);
  ASSERT_EQ(pDialog->m_questions.size(), 1u);
  EXPECT_EQ(pDialog->m_questions[0], "Failed to create folder\ne:/loop/inner/loop");
  EXPECT_FALSE(Exists("c:/loop/inner/loop"));
}

// Cancel in the middle of a large file: the earlier file stays, the partial
// copy is removed, the later file is not copied.
TEST_F(LFSTest, CancelInTheMiddleOfALargeFileRemovesOnlyThePartialCopy) {
  WriteFile("c:/src/1-first.txt", "first");
  {
    std::ofstream big(Sys("c:/src/2-big.bin"), std::ios::binary);
    const std::string strBlock(1 << 20, 'x');
    for (int i = 0; i < 64; ++i) big << strBlock;
  }
  WriteFile("c:/src/3-last.txt", "last");
  WriteFile("d:/dest/2-big.bin", "the old one");
  MakeFolder("d:/dest");
  std::unique_ptr<CLFSHeadlessDialog> pDialog =
      MakeCopy({"c:/src/1-first.txt", "c:/src/2-big.bin", "c:/src/3-last.txt"}, "d:/dest",
               {.nReplaceAnswer = plat::IDYES});
  int nCancelledAt = -1;
  CLFSDialogCore* pCore = pDialog.get();
  pDialog->m_data.m_fnOnPercent = [&](int nPercent) {
    // The user presses Cancel while the big file is on its way.
    if (nCancelledAt < 0 && nPercent > 0 && nPercent < 100) {
      nCancelledAt = nPercent;
      pCore->OnCancel();
    }
  };
  EXPECT_EQ(pDialog->DoModal(), plat::IDCANCEL);
  EXPECT_GT(nCancelledAt, 0);
  EXPECT_EQ(ReadFile("d:/dest/1-first.txt"), "first");
  EXPECT_EQ(ReadFile("d:/dest/2-big.bin"), "the old one");
  EXPECT_EQ(Names("d:/dest"), (std::vector<std::string>{"1-first.txt", "2-big.bin"}));
}

// A source that cannot be read or ends early, and a write that fails, fail
// that file with the copy message: nothing partial stays, an existing
// destination is kept, and the run goes on with OK or ends with Cancel.
TEST_F(LFSTest, FailedCopiesAreReportedAndLeaveNothingPartial) {
  // A sysfs attribute claims 4096 bytes and holds a few: a source that ends
  // before the length it had at the start.
  const std::string strShortSys = "/sys/devices/system/cpu/online";
  struct stat stShort {};
  const bool bHaveShort = stat(strShortSys.c_str(), &stShort) == 0 && stShort.st_size == 4096;

  struct Case {
    const char* pszName;
    std::function<void()> fnPrepare;  // makes c:/src/bad
    bool bLimitWrites;
    bool bMove;
  };
  const std::string strRoot = s_strRoot;
  const Case cases[] = {
      {"dangling link", [&] { symlink("/nonexistent/brisendal", Sys("c:/src/bad").c_str()); },
       false, false},
      {"a folder as a file", [&] { MakeFolder("c:/src/bad"); }, false, false},
      {"ends early", [&] { symlink(strShortSys.c_str(), Sys("c:/src/bad").c_str()); }, false,
       false},
      {"write error", [&] { WriteFile("c:/src/bad", std::string(3 << 20, 'w')); }, true, false},
      {"write error in a move", [&] { WriteFile("c:/src/bad", std::string(3 << 20, 'w')); }, true,
       true},
  };
  for (const Case& c : cases) {
    for (int nAnswer : {plat::IDOK, plat::IDCANCEL}) {
      SCOPED_TRACE(std::string(c.pszName) + (nAnswer == plat::IDOK ? ", OK" : ", Cancel"));
      if (std::string(c.pszName) == "ends early" && !bHaveShort) {
        ADD_FAILURE() << "no short sysfs file here";
        continue;
      }
      std::filesystem::remove_all(Sys("c:/src"));
      std::filesystem::remove_all(Sys("d:/dest"));
      MakeFolder("c:/src");
      c.fnPrepare();
      WriteFile("c:/src/next.txt", "next");
      WriteFile("d:/dest/bad", "kept");

      std::unique_ptr<CLFSHeadlessDialog> pDialog =
          MakeCopy({"c:/src/bad", "c:/src/next.txt"}, "d:/dest",
                   {.bMove = c.bMove, .nFailureAnswer = nAnswer});
      pDialog->m_data.m_items.GetAt(0)->m_bFile = 1;
      struct rlimit oldLimit {};
      getrlimit(RLIMIT_FSIZE, &oldLimit);
      if (c.bLimitWrites) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = oldLimit;
        limit.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      const int nResult = pDialog->DoModal();
      if (c.bLimitWrites) setrlimit(RLIMIT_FSIZE, &oldLimit);

      EXPECT_EQ(nResult, plat::IDOK);  // a failure is not a cancel
      ASSERT_EQ(pDialog->m_questions.size(), 1u);
      EXPECT_EQ(pDialog->m_questions[0],
                std::string(c.bMove ? "Failed to move file\n" : "Failed to copy file\n") +
                    "c:/src/bad\nto folder\nd:/dest");
      EXPECT_EQ(ReadFile("d:/dest/bad"), "kept");
      EXPECT_TRUE(Exists("c:/src/bad"));
      if (nAnswer == plat::IDOK) {
        EXPECT_EQ(ReadFile("d:/dest/next.txt"), "next");
        EXPECT_EQ(Names("d:/dest"), (std::vector<std::string>{"bad", "next.txt"}));
      } else {
        EXPECT_EQ(Names("d:/dest"), (std::vector<std::string>{"bad"}));
      }
    }
  }
}

// Named pipes and devices are not files to copy: each fails with the copy
// message (OK goes on) and is never opened, so nothing waits for a writer
// that never comes; a move leaves them, and their folders, in place.
TEST_F(LFSTest, PipesAndDevicesAreNeverOpenedAndFailWithTheCopyMessage) {
  struct Case {
    const char* pszName;
    bool bMove;
  };
  for (const Case& c : {Case{"copy", false}, Case{"move across drives", true}}) {
    SCOPED_TRACE(c.pszName);
    std::filesystem::remove_all(Sys("c:/src"));
    std::filesystem::remove_all(Sys("d:/dest"));
    WriteFile("c:/src/tree/a.txt", "a");
    MakeFolder("c:/src/tree/sub");
    MakeFolder("d:/dest");
    const std::vector<std::string> pipes = {"c:/src/chosen-pipe", "c:/src/tree/pipe",
                                            "c:/src/tree/sub/pipe"};
    for (const std::string& strPipe : pipes) ASSERT_EQ(mkfifo(Sys(strPipe).c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", Sys("c:/src/tree/null").c_str()), 0);

    // A writer that does not wait succeeds only while somebody has the pipe
    // open for reading; it also lets a reader that waits go on.
    std::atomic<bool> bDone{false}, bOpened{false};
    std::vector<std::string> sysPipes;
    for (const std::string& strPipe : pipes) sysPipes.push_back(Sys(strPipe));
    std::thread writer([&] {
      while (!bDone) {
        for (const std::string& strSys : sysPipes) {
          const int fd = open(strSys.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            bOpened = true;
            close(fd);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    const int nResult =
        RunCopy({"c:/src/chosen-pipe", "c:/src/tree"}, "d:/dest", {.bMove = c.bMove}, &pDialog);
    bDone = true;
    writer.join();

    EXPECT_EQ(nResult, plat::IDOK);
    EXPECT_FALSE(bOpened) << "a pipe was opened";
    const std::string strVerb = c.bMove ? "Failed to move file\n" : "Failed to copy file\n";
    std::vector<std::string> questions = pDialog->m_questions;
    std::sort(questions.begin(), questions.end());
    EXPECT_EQ(questions, (std::vector<std::string>{
                             strVerb + "c:/src/chosen-pipe\nto folder\nd:/dest",
                             strVerb + "c:/src/tree/null\nto folder\nd:/dest/tree",
                             strVerb + "c:/src/tree/pipe\nto folder\nd:/dest/tree",
                             strVerb + "c:/src/tree/sub/pipe\nto folder\nd:/dest/tree/sub",
                         }));
    EXPECT_EQ(ReadFile("d:/dest/tree/a.txt"), "a");
    EXPECT_EQ(Names("d:/dest/tree"), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_TRUE(Names("d:/dest/tree/sub").empty());
    for (const std::string& strPipe : pipes) EXPECT_TRUE(S_ISFIFO(StatOf(strPipe).st_mode));
    EXPECT_EQ(Exists("c:/src/tree/a.txt"), !c.bMove);
  }
}

// Names that a drive-letter path cannot hold (a backslash would turn into a
// separator) fail with the copy message; nothing is written outside the
// destination.
TEST_F(LFSTest, NamesWithBackslashesNeverLeaveTheDestination) {
  MakeFolder("c:/src/tree");
  ASSERT_EQ(close(creat((Sys("c:/src/tree") + "/..\\..\\escaped").c_str(), 0644)), 0);
  WriteFile("c:/src/tree/fine.txt", "fine");
  MakeFolder("d:/dest");
  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  EXPECT_EQ(RunCopy({"c:/src/tree"}, "d:/dest", {}, &pDialog), plat::IDOK);
  ASSERT_EQ(pDialog->m_questions.size(), 1u);
  EXPECT_EQ(pDialog->m_questions[0],
            "Failed to copy file\nc:/src/tree/..\\..\\escaped\nto folder\nd:/dest/tree");
  EXPECT_EQ(ReadFile("d:/dest/tree/fine.txt"), "fine");
  EXPECT_EQ(Names("d:/dest/tree"), (std::vector<std::string>{"fine.txt"}));
  EXPECT_EQ(Names("d:/"), (std::vector<std::string>{"dest"}));
  EXPECT_FALSE(Exists("d:/escaped"));
}

// The progress the dialog shows: source and destination texts, and
// percents that only grow to 100.
TEST_F(LFSTest, ProgressShowsTheFileAndGrowingPercents) {
  WriteFile("c:/src/f.bin", std::string(20 << 20, 'p'));
  WriteFile("d:/dest/f.bin", "old");
  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  // The replace question holds the worker past the invisible second, so the
  // dialog is showing when the copy runs.
  EXPECT_EQ(RunCopy({"c:/src/f.bin"}, "d:/dest", {}, &pDialog), plat::IDOK);
  ASSERT_TRUE(pDialog->IsWindowShown());
  auto hasText = [&](plat::HWND hControl, const std::string& strText) {
    return std::find(pDialog->m_texts.begin(), pDialog->m_texts.end(),
                     std::make_pair(hControl, strText)) != pDialog->m_texts.end();
  };
  EXPECT_TRUE(hasText(CLFSDialogCore::IDC_LFS_SOURCE, "c:/src/f.bin"));
  EXPECT_TRUE(hasText(CLFSDialogCore::IDC_LFS_DEST, "d:/dest/f.bin"));
  ASSERT_FALSE(pDialog->m_percents.empty());
  EXPECT_TRUE(std::is_sorted(pDialog->m_percents.begin(), pDialog->m_percents.end()));
  EXPECT_LE(pDialog->m_percents.back(), 100);
  EXPECT_EQ(pDialog->GetCaption(), "Copying...");
}

// The order of the work: the chosen files before any chosen folder, each
// chosen folder's whole tree before the next one, a folder's own files
// before its subfolders, and the subfolders in the reverse of the order the
// system lists them. A move across drives removes each emptied folder after
// its subfolders.
TEST_F(LFSTest, FilesFirstThenEachTreeWithSubfoldersInReverseListingOrder) {
  struct Case {
    const char* pszName;
    bool bMove;
  };
  const Case cases[] = {{"copy", false}, {"move across drives", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::filesystem::remove_all(Sys("c:/src"));
    std::filesystem::remove_all(Sys("d:/dest"));
    WriteFile("c:/src/a-tree/own.txt", "own");
    for (const char* pszSub : {"s1", "s2", "s3", "s4"})
      WriteFile(std::string("c:/src/a-tree/") + pszSub + "/x.txt", pszSub);
    WriteFile("c:/src/m-file.txt", "m");
    WriteFile("c:/src/z-tree/y.txt", "y");
    MakeFolder("d:/dest");
    // The subfolders as the system lists them.
    std::vector<std::string> listed;
    {
      std::vector<lfs::CLocalEntry> entries;
      ASSERT_TRUE(lfs::ListFolder("c:/src/a-tree", entries));
      for (const lfs::CLocalEntry& entry : entries)
        if (entry.bIsFolder) listed.push_back(entry.strName);
    }
    ASSERT_EQ(listed.size(), 4u);
    TakeNotifications();

    EXPECT_EQ(RunCopy({"c:/src/a-tree", "c:/src/m-file.txt", "c:/src/z-tree"}, "d:/dest",
                      {.bMove = c.bMove}),
              plat::IDOK);

    std::vector<std::string> expectedAdded = {"d:/dest/m-file.txt", "d:/dest/a-tree/own.txt"};
    std::vector<std::string> expectedRemovedFolders;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
      expectedAdded.push_back("d:/dest/a-tree/" + *it + "/x.txt");
      expectedRemovedFolders.push_back("c:/src/a-tree/" + *it);
    }
    expectedAdded.push_back("d:/dest/z-tree/y.txt");
    expectedRemovedFolders.push_back("c:/src/a-tree");
    expectedRemovedFolders.push_back("c:/src/z-tree");

    std::vector<std::string> added, removedFolders;
    for (const auto& [nMsg, strPath] : TakeNotifications()) {
      if (nMsg == CFTPConstants::WM_LOCAL_FILE_ADDED) added.push_back(strPath);
      if (nMsg == CFTPConstants::WM_LOCAL_FOLDER_REMOVED) removedFolders.push_back(strPath);
    }
    EXPECT_EQ(added, expectedAdded);
    EXPECT_EQ(removedFolders,
              c.bMove ? expectedRemovedFolders : std::vector<std::string>{});
    EXPECT_EQ(Names("c:/src").empty(), c.bMove);
  }
}

// A move within one drive announces each rename as a removal of the source
// and an addition of the destination.
TEST_F(LFSTest, MoveWithinADriveAnnouncesRemovalAndAddition) {
  WriteFile("c:/from/f.txt", "f");
  WriteFile("c:/from/dir/g.txt", "g");
  MakeFolder("c:/to");
  TakeNotifications();
  EXPECT_EQ(RunCopy({"c:/from/f.txt", "c:/from/dir"}, "c:/to", {.bMove = true}), plat::IDOK);
  const std::vector<std::pair<plat::UINT, std::string>> expected = {
      {CFTPConstants::WM_LOCAL_FILE_REMOVED, "c:/from/f.txt"},
      {CFTPConstants::WM_LOCAL_FILE_ADDED, "c:/to/f.txt"},
      {CFTPConstants::WM_LOCAL_FOLDER_REMOVED, "c:/from/dir"},
      {CFTPConstants::WM_LOCAL_FOLDER_ADDED, "c:/to/dir"},
  };
  EXPECT_EQ(TakeNotifications(), expected);
}

// The source of a move across drives that cannot be deleted once copied
// (here it vanishes while being copied) asks "Failed to delete moved item":
// OK goes on with the next file, Cancel ends the run without cancelling the
// operation. The copy stays either way.
TEST_F(LFSTest, SourceOfAMoveThatCannotBeDeletedAsksAndOKGoesOn) {
  for (int nAnswer : {plat::IDOK, plat::IDCANCEL}) {
    SCOPED_TRACE(nAnswer == plat::IDOK ? "OK" : "Cancel");
    std::filesystem::remove_all(Sys("c:/src"));
    std::filesystem::remove_all(Sys("d:/dest"));
    WriteFile("c:/src/1-first.bin", std::string(100000, 'f'));
    WriteFile("c:/src/2-next.txt", "next");
    MakeFolder("d:/dest");
    std::unique_ptr<CLFSHeadlessDialog> pDialog =
        MakeCopy({"c:/src/1-first.bin", "c:/src/2-next.txt"}, "d:/dest",
                 {.bMove = true, .nFailureAnswer = nAnswer});
    bool bRemoved = false;
    const std::string strFirstSys = Sys("c:/src/1-first.bin");
    pDialog->m_data.m_fnOnPercent = [&](int) {
      if (!bRemoved) bRemoved = unlink(strFirstSys.c_str()) == 0;
    };
    EXPECT_EQ(pDialog->DoModal(), plat::IDOK);
    EXPECT_EQ(pDialog->GetCaption(), "Moving...");
    ASSERT_TRUE(bRemoved);
    EXPECT_EQ(pDialog->m_questions,
              std::vector<std::string>{"Failed to delete moved item\nc:/src/1-first.bin"});
    EXPECT_EQ(ReadFile("d:/dest/1-first.bin"), std::string(100000, 'f'));
    if (nAnswer == plat::IDOK) {
      EXPECT_EQ(ReadFile("d:/dest/2-next.txt"), "next");
      EXPECT_FALSE(Exists("c:/src/2-next.txt"));
    } else {
      EXPECT_FALSE(Exists("d:/dest/2-next.txt"));
      EXPECT_EQ(ReadFile("c:/src/2-next.txt"), "next");
    }
  }
}
