// The walk over a real folder: the drive table, which entries are listed and
// entered, their order, the counters, and copying and making folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "copier/QCFileOps.h"
#include "copier/QCTreeWalker.h"
#include "tests/unit/copier/CopierTestTree.h"

using namespace qc;
using qctest::CTempTree;
namespace fs = std::filesystem;

namespace {

// Bundles a walker with recorders for its three callbacks: the message pump, messages and notices.
// The lambdas capture this, so a CWalk has to stay where it was built; a copy's walker would still
// write into the first object.
struct CWalk {
  explicit CWalk(const CDriveMap& drives)
      : walker(drives, {[this] { ++nPumps; }, [this](const std::string& s) { vMessages.push_back(s); },
                        [this](const std::string& s) { vNotices.push_back(s); }}) {}
  int nPumps = 0;
  std::vector<std::string> vMessages, vNotices;
  // Declared last so that the counter and both lists exist before the walker is constructed and
  // are destroyed after it; its callbacks write to them.
  CTreeWalker walker;
};

}  // namespace

// Drive C: stands for the root handed to CDriveMap and Z: for the system's "/". A trailing
// backslash is dropped on the way to a system path, and the drive letter may be lower case.
TEST(CopierDrives, DrivePathsBecomeSystemPathsUnderTheirRoot) {
  CTempTree tree;
  const CDriveMap drives(tree.Root().string());
  // The expected texts are built on the canonical root, because the temporary folder may itself be
  // reached through a symbolic link.
  const std::string strRoot = fs::canonical(tree.Root()).string();
  EXPECT_EQ(drives.ToSystem("C:\\INSTALL\\A.TXT"), strRoot + "/INSTALL/A.TXT");
  EXPECT_EQ(drives.ToSystem("c:\\INSTALL\\"), strRoot + "/INSTALL");
  EXPECT_EQ(drives.ToSystem("C:\\"), strRoot);
  EXPECT_EQ(drives.ToSystem("Z:\\etc\\hosts"), "/etc/hosts");
  EXPECT_EQ(drives.FromSystem(strRoot + "/INSTALL/quorracopy"), "C:\\INSTALL\\quorracopy");
  EXPECT_EQ(drives.FromSystem(strRoot), "C:\\");
  // With a root of /tmp/t this path is /tmp/tx/y. Comparing bare leading text would place it under
  // C:, so the match has to end at a separator; the path then falls to Z:, with its slashes turned
  // round.
  EXPECT_EQ(drives.FromSystem(strRoot + "x/y"), "Z:" + [&] {
    std::string s = strRoot + "x/y";  // a sibling whose name starts like the root is not under it
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  }());
  // A backslash inside a system name would read as a separator in a drive path, so there is no
  // drive form and the result is empty, not an exception.
  EXPECT_EQ(drives.FromSystem("/a\\b/c"), std::nullopt);
  // The refused forms are a parent step, a dot step, an empty component, a drive with no mapping,
  // a path without a drive, and a forward slash inside a name.
  for (const char* pBad : {"C:\\..\\x", "C:\\A\\.\\B", "C:\\A\\\\B", "Q:\\A", "INSTALL", "C:\\a/b"})
    EXPECT_THROW(drives.ToSystem(pBad), CFileError) << pBad;
  EXPECT_GT(drives.DiskFree("C:"), 0);
}

TEST(CopierTree, OnlyPlainFoldersAreEnteredAndPlainFilesListed) {
  CTempTree tree;
  tree.File("S/a.txt", "a");
  tree.File("S/.hidden-file", "h");            // hidden files are plain files
  tree.File("S/sub/b.txt", "bb");
  tree.File("S/.hiddendir/x.txt", "x");        // hidden folder: neither listed nor entered
  tree.File("S/locked/y.txt", "y");            // read-only folder: the same
  tree.File("S/back\\slash", "z");             // has no drive path form
  tree.Folder("S/empty");
  ::chmod((tree.Root() / "S/locked").c_str(), 0555);
  // Links are judged by their target: linkfile is listed like a file, while linkdir is neither
  // listed nor entered. The dangling link and the pipe are left out too.
  fs::create_directory_symlink(tree.Root() / "S/sub", tree.Root() / "S/linkdir");
  fs::create_symlink(tree.Root() / "S/a.txt", tree.Root() / "S/linkfile");
  fs::create_symlink(tree.Root() / "S/missing", tree.Root() / "S/dangling");
  ::mkfifo((tree.Root() / "S/pipe").c_str(), 0644);

  const CDriveMap drives(tree.Root().string());
  CWalk walk(drives);
  walk.walker.BuildEntryList("C:\\S\\");
  std::vector<std::string> vGot = walk.walker.Entries();
  // The walk follows the system's order, which differs between file systems, so both sides are
  // compared sorted.
  std::sort(vGot.begin(), vGot.end());
  const std::vector<std::string> vExpected = {"C:\\S\\.hidden-file", "C:\\S\\a.txt", "C:\\S\\empty\\",
                                              "C:\\S\\linkfile", "C:\\S\\sub\\", "C:\\S\\sub\\b.txt"};
  EXPECT_EQ(vGot, vExpected);
  // Of all the skipped entries, the name with a backslash alone produces a notice; hidden and
  // locked folders, the folder link, the dangling link and the pipe are passed over silently.
  ASSERT_EQ(walk.vNotices.size(), 1u);
  EXPECT_EQ(walk.vNotices[0], "Nome non copiabile, ignorato: C:\\S\\back\\slash");
  EXPECT_GT(walk.nPumps, 10);  // messages are processed before each directory entry

  EXPECT_EQ(walk.walker.CountFilesIn("C:\\S\\"), 4);  // a.txt, .hidden-file, linkfile, sub/b.txt
  // In the order .hidden-file, a.txt, linkfile, sub\b.txt. The link contributes the size of its
  // target, 1 byte, not the length of the path stored in it.
  EXPECT_EQ(walk.walker.TotalListedSize(), 1 + 1 + 1 + 2);
  // The process's working directory is left on the walked folder, so a relative path used later in
  // the same process starts from there.
  EXPECT_EQ(fs::current_path(), fs::canonical(tree.Root() / "S"));
}

// A subfolder must carry the directory bit and nothing else, so even the archive bit rules it out,
// and the two dot names are refused by name. For a plain file the read-only, hidden, system and
// archive bits do not matter, but a directory or volume label bit excludes it.
TEST(CopierTree, AttributeRulesOfTheTwoTests) {
  const struct {
    const char* pName;
    uint32_t nAttr;
    bool bSubfolder, bPlainFile;
  } cases[] = {
      {"dir", faDirectory, true, false},
      {"dir", faDirectory | faReadOnly, false, false},
      {"dir", faDirectory | faHidden, false, false},
      {"dir", faDirectory | faArchive, false, false},
      {"dir", faDirectory | faSymLink, false, false},
      {".", faDirectory, false, false},
      {"..", faDirectory, false, false},
      {"f", 0, false, true},
      {"f", faReadOnly | faHidden | faSysFile | faArchive, false, true},
      {"label", faVolumeID, false, false},
  };
  for (const auto& c : cases) {
    const CSearchRec rec{c.pName, c.nAttr, 0};
    EXPECT_EQ(IsSubfolder(rec), c.bSubfolder) << c.pName << " " << c.nAttr;
    EXPECT_EQ(IsPlainFile(rec), c.bPlainFile) << c.pName << " " << c.nAttr;
  }
}

TEST(CopierTree, EachFolderIsFollowedAtOnceByItsEntriesInSystemOrder) {
  CTempTree tree;
  for (const char* p : {"S/a/1", "S/a/b/2", "S/a/b/c/3", "S/a/b/c/4", "S/d/5", "S/6", "S/e/f/7", "S/e/8"})
    tree.File(p, p);
  tree.Folder("S/a/empty");
  const CDriveMap drives(tree.Root().string());
  CWalk walk(drives);
  walk.walker.BuildEntryList("C:\\S\\");
  const auto& v = walk.walker.Entries();
  // Eight files plus the seven folders a, a\b, a\b\c, a\empty, d, e and e\f.
  ASSERT_EQ(v.size(), 15u);
  // The children of every folder appear in the order the system lists them,
  // and every folder's subtree directly follows the folder's own entry.
  std::map<std::string, std::vector<std::string>> children;
  for (size_t i = 0; i < v.size(); ++i) {
    std::string strParent = v[i].substr(0, v[i].rfind('\\', v[i].size() - 2) + 1);
    children[strParent].push_back(v[i].substr(strParent.size()));
    if (v[i].back() == '\\') {
      size_t j = i + 1;
      while (j < v.size() && v[j].compare(0, v[i].size(), v[i]) == 0) ++j;
      // j is the first entry past the folder's subtree. If a later entry still began with this
      // folder's path, the subtree would have been split in two.
      for (size_t k = j; k < v.size(); ++k) EXPECT_NE(v[k].compare(0, v[i].size(), v[i]), 0) << v[k];
    }
  }
  // Both readings list the same unchanged folder, so their order can be compared directly, without
  // sorting. Empty folders have no key in the map and are covered by their parent's list.
  for (const auto& [strParent, vNames] : children) {
    std::vector<std::string> vSystem;
    for (const auto& ent : fs::directory_iterator(drives.ToSystem(strParent)))
      vSystem.push_back(ent.path().filename().string() + (ent.is_directory() ? "\\" : ""));
    EXPECT_EQ(vNames, vSystem) << strParent;
  }
  // the cursor walks the list once, then gives empty texts
  for (const auto& strEntry : v) EXPECT_EQ(walk.walker.NextEntry(), strEntry);
  EXPECT_EQ(walk.walker.NextEntry(), "");
  walk.walker.FreeEntryList();
  EXPECT_TRUE(walk.walker.Entries().empty());
  EXPECT_EQ(walk.walker.NextEntry(), "");
}

// Each file is 1,610,612,736 bytes, which still fits in a signed 32-bit number, but their sum of
// 3,221,225,472 does not. The total therefore fails first if any step narrows it.
TEST(CopierTree, SizesAndTotalsAre64Bit) {
  CTempTree tree;
  tree.Folder("S");
  for (const char* pName : {"S/big1", "S/big2"}) {
    const int fd = ::open((tree.Root() / pName).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1536LL * 1024 * 1024), 0);  // sparse: takes no room
    ::close(fd);
  }
  const CDriveMap drives(tree.Root().string());
  CWalk walk(drives);
  walk.walker.BuildEntryList("C:\\S\\");
  EXPECT_EQ(walk.walker.TotalListedSize(), 3LL * 1024 * 1024 * 1024);
  EXPECT_EQ(FileSizeOf(drives, "C:\\S\\big1"), 1536LL * 1024 * 1024);
  EXPECT_EQ(FormatThousands(walk.walker.TotalListedSize()), "3.221.225.472");
}

TEST(CopierTree, UnreadableFilesAndFoldersAreErrors) {
  CTempTree tree;
  tree.File("S/a.txt", "a");
  const CDriveMap drives(tree.Root().string());
  CWalk walk(drives);
  walk.walker.BuildEntryList("C:\\S\\");
  fs::remove(tree.Root() / "S/a.txt");  // gone between listing and counting
  // Sizes are read from the disk when the total is asked for, not remembered from the walk, so a
  // listed file that has vanished raises an error instead of counting as 0.
  EXPECT_THROW(walk.walker.TotalListedSize(), CFileError);
  EXPECT_THROW(walk.walker.BuildEntryList("C:\\NOSUCH\\"), CFileError);
  EXPECT_THROW(walk.walker.CountFilesIn("C:\\NOSUCH\\"), CFileError);
  // a folder that cannot be listed: test_copier_media.cpp, as a user who is not root
}

TEST(CopierCopy, CopiesWholeFilesAndReplacesOldOnes) {
  CTempTree tree;
  // The odd 17 bytes make the last block a partial one for any buffer size that is a power of two
  // above 16.
  std::string strData(3 * 1024 * 1024 + 17, '\0');
  // Multiplying by an odd number runs through all remainders, so every byte value occurs, zero
  // included; a copy that treated the data as text would differ.
  for (size_t i = 0; i < strData.size(); ++i) strData[i] = static_cast<char>((i * 7919) >> 3);
  tree.File("S/data.bin", strData);
  tree.File("S/empty", "");
  tree.File("D/data.bin", "an older and different content");
  const CDriveMap drives(tree.Root().string());
  CopyFileTo(drives, "C:\\S\\data.bin", "C:\\D\\data.bin");
  CopyFileTo(drives, "C:\\S\\empty", "C:\\D\\empty");
  EXPECT_EQ(qctest::ReadAll(tree.Root() / "D/data.bin"), strData);
  EXPECT_TRUE(fs::exists(tree.Root() / "D/empty"));
  EXPECT_EQ(fs::file_size(tree.Root() / "D/empty"), 0u);
  // nothing is left behind beside the targets
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.Root() / "D"), fs::directory_iterator()), 2);
}

TEST(CopierCopy, AFailedCopyKeepsTheOldTargetAndLeavesNoPartialFile) {
  CTempTree tree;
  tree.File("S/big", std::string(4 * 1024 * 1024, 'x'));
  tree.File("D/big", "old");
  tree.Folder("S/folder");
  const CDriveMap drives(tree.Root().string());
  // These three fail before any data is written: no source, a folder as source, and a target
  // folder that does not exist and is not created by the copy.
  EXPECT_THROW(CopyFileTo(drives, "C:\\S\\missing", "C:\\D\\m"), CFileError);
  EXPECT_THROW(CopyFileTo(drives, "C:\\S\\folder", "C:\\D\\folder"), CFileError);
  EXPECT_THROW(CopyFileTo(drives, "C:\\S\\big", "C:\\NOFOLDER\\big"), CFileError);

  // A write that fails half way (the file size limit stands in for a full disk).
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write returns an error instead, and that is the path under test.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Just the soft limit is lowered, so an ordinary user can raise it again afterwards. The 4 MiB
  // source had to be written before this point, as the 1 MiB limit applies to the whole test
  // process.
  small.rlim_cur = 1024 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    CopyFileTo(drives, "C:\\S\\big", "C:\\D\\big");
    // A non-fatal failure, so that the limit and the signal handler are still restored below; a
    // fatal one would return here and leave both in force for later tests.
    ADD_FAILURE() << "the copy past the limit reported success";
  } catch (const CFileError& e) {
    EXPECT_NE(std::string(e.what()).find("Errore di scrittura del file C:\\D\\big"), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(qctest::ReadAll(tree.Root() / "D/big"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.Root() / "D"), fs::directory_iterator()), 1);
}

TEST(CopierFolders, MissingFoldersAreMadeParentsFirst) {
  CTempTree tree;
  const CDriveMap drives(tree.Root().string());
  ForceDirectories(drives, "C:\\A\\B\\C\\");
  EXPECT_TRUE(fs::is_directory(tree.Root() / "A/B/C"));
  EXPECT_TRUE(FolderExists(drives, "C:\\A\\B\\"));
  EXPECT_TRUE(FolderExists(drives, "C:\\A\\B"));
  ForceDirectories(drives, "C:\\A\\B\\C");  // existing: nothing to do
  ForceDirectories(drives, "C:");           // shorter than three characters: nothing to do
  try {
    // An empty path is an error with this fixed text, while the equally short "C:" above is
    // accepted silently.
    ForceDirectories(drives, "");
    ADD_FAILURE() << "an empty path made a folder";
  } catch (const CFileError& e) {
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
  tree.File("A/file", "f");
  ForceDirectories(drives, "C:\\A\\file\\X\\");  // failures to create are not reported
  EXPECT_FALSE(FolderExists(drives, "C:\\A\\file\\X"));
  // An existing file is not a folder. Since ForceDirectories stays quiet when it cannot create
  // something, a caller learns the outcome from FolderExists.
  EXPECT_FALSE(FolderExists(drives, "C:\\A\\file"));
  EXPECT_TRUE(FileExists(drives, "C:\\A\\file"));
}

TEST(CopierFolders, OverlapOfSourceAndDestination) {
  CTempTree tree;
  tree.Folder("INSTALL/sub");
  tree.Folder("media/INSTALL");
  fs::create_directory_symlink(tree.Root() / "INSTALL", tree.Root() / "alias");
  const CDriveMap drives(tree.Root().string());
  const struct {
    const char* pA;
    const char* pB;
    bool bOverlap;
  } cases[] = {
      {"C:\\media\\INSTALL\\", "C:\\INSTALL\\", false},
      {"C:\\INSTALL\\", "C:\\INSTALL\\", true},
      {"C:\\INSTALL\\", "C:\\INSTALL\\sub\\", true},
      {"C:\\INSTALL\\sub\\", "C:\\INSTALL\\", true},
      {"C:\\alias\\", "C:\\INSTALL\\", true},               // the same folder by another name
      {"C:\\INSTALL\\", "C:\\INSTALL\\new\\deeper\\", true},  // not made yet, but inside
      {"C:\\INSTALL\\", "C:\\INSTALLER\\", false},
      {"Z:\\", "C:\\quorracopy\\", true},  // a program at the root of "/": every C: folder lies inside it
      {"C:\\", "C:\\quorracopy\\", true},  // and at the root of C:
  };
  for (const auto& c : cases) EXPECT_EQ(FoldersOverlap(drives, c.pA, c.pB), c.bOverlap) << c.pA << " " << c.pB;
}
