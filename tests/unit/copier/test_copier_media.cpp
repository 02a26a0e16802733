// The media as they come: a read-only mount (a CD, a DVD, a write-protected
// stick), folders and files the user cannot read or write (checked as an
// unprivileged user, since root may read and write anything), a file whose
// content does not match its size, and the texts of the errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "copier/QCFileOps.h"
#include "copier/QCTreeWalker.h"
#include "tests/unit/copier/CopierIsolation.h"
#include "tests/unit/copier/CopierTestTree.h"

using namespace qc;
using qctest::CTempTree;
namespace fs = std::filesystem;

namespace {

// A pressed disc: every folder, the top one too, lacks write permission.
void MakeDiscTree(const CTempTree& tree) {
  tree.File("S/a.txt", "a");
  tree.File("S/sub/b.txt", "bb");
  tree.File("S/sub/deep/c.txt", "ccc");
  tree.File("S/.hidden/x.txt", "x");
  fs::create_directory_symlink(tree.Root() / "S/sub", tree.Root() / "S/linkdir");
  for (const char* pFolder : {"S/sub/deep", "S/sub", "S/.hidden", "S"}) ::chmod((tree.Root() / pFolder).c_str(), 0555);
}

// The sorted entries and the file count of a walk over C:\S\, as one text.
std::string WalkText(const CDriveMap& drives) {
  CTreeWalker walker(drives, {});
  walker.BuildEntryList("C:\\S\\");
  std::vector<std::string> vEntries = walker.Entries();
  std::sort(vEntries.begin(), vEntries.end());
  std::ostringstream os;
  for (const auto& strEntry : vEntries) os << strEntry << "\n";
  os << "files " << walker.CountFilesIn("C:\\S\\") << "\n";
  return os.str();
}

const char* const kWholeDisc = "C:\\S\\a.txt\nC:\\S\\sub\\\nC:\\S\\sub\\b.txt\nC:\\S\\sub\\deep\\\nC:\\S\\sub\\deep\\c.txt\nfiles 3\n";
const char* const kTopOnly = "C:\\S\\a.txt\nfiles 1\n";

}  // namespace

// Where the mount is read-only, a folder's missing write permission says
// nothing about the folder: every plain folder is entered (hidden folders and
// links to folders are still not).
TEST(CopierReadOnlyMedia, OnAReadOnlyMountNoFolderCountsAsReadOnly) {
  CTempTree tree;
  MakeDiscTree(tree);
  const std::string strRoot = fs::canonical(tree.Root()).string();
  for (const bool bReadOnlyMount : {false, true}) {
    CDriveMap drives(tree.Root().string());
    int nAsked = 0;
    drives.SetReadOnlyMountCheck([&](const std::string& strPath) {
      ++nAsked;
      EXPECT_EQ(strPath.compare(0, strRoot.size(), strRoot), 0) << strPath;
      return bReadOnlyMount;
    });
    EXPECT_EQ(WalkText(drives), bReadOnlyMount ? kWholeDisc : kTopOnly) << "read-only mount: " << bReadOnlyMount;
    EXPECT_GT(nAsked, 0);
  }
}

// The same on a real read-only mount, with the system's own check.
TEST(CopierReadOnlyMedia, ARealReadOnlyMountIsRecognised) {
  CTempTree tree;
  MakeDiscTree(tree);
  const CDriveMap drives(tree.Root().string());
  EXPECT_FALSE(drives.IsOnReadOnlyMount(tree.Root().string()));
  EXPECT_EQ(WalkText(drives), kTopOnly) << "on a writable mount the folders count as read-only";

  const std::string strMount = (tree.Root() / "S").string();
  const qctest::CChildResult result = qctest::RunInChild(qctest::MountReadOnly(strMount), [&] {
    const CDriveMap roDrives(tree.Root().string());
    return std::string(roDrives.IsOnReadOnlyMount(strMount + "/sub") ? "read-only\n" : "writable\n") + WalkText(roDrives);
  });
  if (!result.strSkip.empty()) GTEST_SKIP() << "cannot mount a folder read-only here: " << result.strSkip;
  ASSERT_TRUE(result.bRan) << result.strError;
  EXPECT_EQ(result.strOut, std::string("read-only\n") + kWholeDisc);
}

// What the user cannot read or write, as a user who is not root.
TEST(CopierPermissions, UnreadableAndUnwritableEntriesAsAnUnprivilegedUser) {
  const qctest::CChildResult result = qctest::RunInChild(qctest::BecomeUnprivileged, [] {
    std::ostringstream os;
    CTempTree tree;
    tree.File("S/a.txt", "a");
    tree.File("S/locked/y.txt", "y");
    ::chmod((tree.Root() / "S/locked").c_str(), 0555);
    const CDriveMap drives(tree.Root().string());
    os << WalkText(drives);  // a read-only folder is skipped for this user as for root

    tree.File("S/closed/f", "f");
    ::chmod((tree.Root() / "S/closed").c_str(), 0300);  // plain (writable) but cannot be listed
    CTreeWalker walker(drives, {});
    try {
      walker.BuildEntryList("C:\\S\\");
      os << "listed a folder that cannot be read\n";
    } catch (const CFileError& e) {
      os << e.what() << "\n";
    }
    ::chmod((tree.Root() / "S/closed").c_str(), 0700);

    tree.File("S/secret", "s");
    ::chmod((tree.Root() / "S/secret").c_str(), 0);
    try {
      const int64_t nSize = FileSizeOf(drives, "C:\\S\\secret");
      os << "size " << nSize << " of a file that cannot be read\n";
    } catch (const CFileError& e) {
      os << e.what() << "\n";
    }

    tree.File("D/a.txt", "old");
    ::chmod((tree.Root() / "D").c_str(), 0555);
    try {
      CopyFileTo(drives, "C:\\S\\a.txt", "C:\\D\\a.txt");
      os << "copied into a folder that cannot be written\n";
    } catch (const CFileError& e) {
      os << e.what() << "\n";
    }
    os << "old target: " << qctest::ReadAll(tree.Root() / "D/a.txt") << "\n";
    return os.str();
  });
  if (!result.strSkip.empty()) GTEST_SKIP() << result.strSkip;
  ASSERT_TRUE(result.bRan) << result.strError;
  EXPECT_EQ(result.strOut, std::string(kTopOnly) +
                               "Errore di I/O: impossibile leggere la cartella C:\\S\\closed\\ (permesso negato)\n"
                               "Errore di I/O: impossibile aprire C:\\S\\secret (permesso negato)\n"
                               "Impossibile creare il file C:\\D\\a.txt (permesso negato)\n"
                               "old target: old\n");
}

// A file whose size says other than its content holds is not copied as if
// it were whole: the count of bytes copied must be its size. The system's
// own files stand in for a file that changes while it is read.
TEST(CopierCopy, AByteCountThatDiffersFromTheSizeFails) {
  CTempTree tree;
  tree.Folder("D");
  const CDriveMap drives(tree.Root().string());
  const struct {
    const char* pSystemPath;
    const char* pWhat;
  } cases[] = {
      {"/proc/self/status", "size 0, content longer"},
      {"/sys/devices/system/cpu/online", "size 4096, content shorter"},
  };
  int nRun = 0;
  for (const auto& c : cases) {
    std::error_code ec;
    const auto nSize = fs::file_size(c.pSystemPath, ec);
    const std::string strContent = qctest::ReadAll(c.pSystemPath);
    if (ec || strContent.empty() || nSize == strContent.size()) continue;  // not such a file on this system
    ++nRun;
    std::string strSource = std::string("Z:") + c.pSystemPath;
    std::replace(strSource.begin(), strSource.end(), '/', '\\');
    try {
      CopyFileTo(drives, strSource, "C:\\D\\copy");
      ADD_FAILURE() << c.pWhat << ": the copy succeeded";
    } catch (const CFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Errore di lettura del file " + strSource + ": copiati ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(tree.Root() / "D")) << c.pWhat << ": nothing is left on the target";
  }
  if (nRun == 0) GTEST_SKIP() << "no system file whose size differs from its content";

  tree.File("S/whole", std::string(70000, 'w'));
  EXPECT_EQ(CopyFileTo(drives, "C:\\S\\whole", "C:\\D\\whole"), 70000);
}

// The texts of the errors speak Italian, the system's error numbers too, and
// hold names the window can show.
TEST(CopierTexts, ErrorsSpeakItalian) {
  CTempTree tree;
  tree.File("S/file", "f");
  const CDriveMap drives(tree.Root().string());
  const struct {
    std::function<void()> fnFail;
    const char* pExpected;
  } cases[] = {
      {[&] { MakeCurrentFolder(drives, "C:\\NOSUCH\\"); },
       "Errore di I/O: impossibile aprire la cartella C:\\NOSUCH\\ (file o cartella inesistente)"},
      {[&] { MakeCurrentFolder(drives, "C:\\S\\file"); },
       "Errore di I/O: impossibile aprire la cartella C:\\S\\file (non \xC3\xA8 una cartella)"},
      {[&] { CTreeWalker(drives, {}).CountFilesIn("C:\\NOSUCH"); },
       "Errore di I/O: impossibile aprire la cartella C:\\NOSUCH\\ (file o cartella inesistente)"},
      {[&] { FileSizeOf(drives, "C:\\S\\missing"); },
       "Errore di I/O: impossibile aprire C:\\S\\missing (file o cartella inesistente)"},
      {[&] { CopyFileTo(drives, "C:\\S\\missing", "C:\\S\\copy"); },
       "Impossibile aprire il file C:\\S\\missing (file o cartella inesistente)"},
      {[&] { CopyFileTo(drives, "C:\\S\\file", "C:\\NOFOLDER\\copy"); },
       "Impossibile creare il file C:\\NOFOLDER\\copy (file o cartella inesistente)"},
      // a name from the media that is not UTF-8 is shown as Latin-1
      {[&] { CopyFileTo(drives, "C:\\S\\caf\xE9", "C:\\S\\copy"); },
       "Impossibile aprire il file C:\\S\\caf\xC3\xA9 (file o cartella inesistente)"},
  };
  for (const auto& c : cases) {
    try {
      c.fnFail();
      ADD_FAILURE() << "no error for: " << c.pExpected;
    } catch (const CFileError& e) {
      EXPECT_STREQ(e.what(), c.pExpected);
    }
  }
}
