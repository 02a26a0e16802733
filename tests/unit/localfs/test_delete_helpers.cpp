// Local delete of files and trees, and the local helpers the transfers use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "tests/support/LFSTestDrive.h"
#include "localfs/LFSConfirm.h"
#include "localfs/LFSHelpers.h"
#include "app/shared/FTPFile.h"
#include "tests/support/Unprivileged.h"

// A tree with read-only files and folders and links is deleted; a link is
// removed itself and what it points to, outside the tree, stays. A folder's
// read-only state does not keep its files: a chosen file in a read-only
// folder goes too, and that folder stays read-only.
TEST_F(LFSTest, DeletesTreesWithReadOnlyFilesAndFoldersButNeverThroughLinks) {
  // Permission bits do not hold root back, so the read-only modes set below mean something only
  // without root's rights.
  RUN_UNPRIVILEGED();
  WriteFile("c:/outside/keep.txt", "outside");
  WriteFile("c:/tree/ro.txt", "read-only");
  WriteFile("c:/tree/sub/deeper/x.txt", "x");
  WriteFile("c:/tree/sub/y.txt", "y");
  WriteFile("c:/single.txt", "single");
  WriteFile("c:/locked/chosen.txt", "in a read-only folder");
  ASSERT_EQ(chmod(Sys("c:/tree/ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Sys("c:/single.txt").c_str(), 0444), 0);
  // Links are tried in three places: to a folder from deep in the tree, to a file from its top,
  // and as a chosen item itself. Following the first or third would reach keep.txt through its
  // folder, following the second would hit it directly.
  ASSERT_EQ(symlink(Sys("c:/outside").c_str(), Sys("c:/tree/sub/link-to-folder").c_str()), 0);
  ASSERT_EQ(symlink(Sys("c:/outside/keep.txt").c_str(), Sys("c:/tree/link-to-file").c_str()), 0);
  ASSERT_EQ(symlink(Sys("c:/outside").c_str(), Sys("c:/chosen-link").c_str()), 0);
  // These modes come last because a folder without write permission takes no new entries: the
  // files and links above could not be made afterwards.
  for (const char* pszFolder : {"c:/tree/sub/deeper", "c:/tree/sub", "c:/tree", "c:/locked"})
    ASSERT_EQ(chmod(Sys(pszFolder).c_str(), 0555), 0);

  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  EXPECT_EQ(RunDelete({"c:/single.txt", "c:/tree", "c:/chosen-link", "c:/locked/chosen.txt"},
                      plat::IDOK, &pDialog),
            plat::IDOK);
  EXPECT_TRUE(pDialog->m_questions.empty());
  EXPECT_EQ(Names("c:/"), (std::vector<std::string>{"locked", "outside"}));
  EXPECT_TRUE(Names("c:/locked").empty());
  // Removing chosen.txt needs write permission on its folder, so a mode of exactly 0555 here means
  // that any permission lent for the delete was taken back. The mask drops the file type bits of
  // st_mode.
  EXPECT_EQ(StatOf("c:/locked").st_mode & 0777, 0555u);
  EXPECT_EQ(ReadFile("c:/outside/keep.txt"), "outside");
  EXPECT_EQ(pDialog->GetCaption(), "Deleting...");

  const auto notes = TakeNotifications();
  // Looks for an exact pair of message and path. The order of the notifications and any further
  // ones are not checked.
  auto has = [&](plat::UINT nMsg, const std::string& strPath) {
    return std::find(notes.begin(), notes.end(), std::make_pair(nMsg, strPath)) != notes.end();
  };
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FILE_REMOVED, "c:/single.txt"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FILE_REMOVED, "c:/tree/sub/deeper/x.txt"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FOLDER_REMOVED, "c:/tree/sub/deeper"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FOLDER_REMOVED, "c:/tree"));
  EXPECT_TRUE(has(CFTPConstants::WM_LOCAL_FILE_REMOVED, "c:/locked/chosen.txt"));
}

// A file that a drive-letter path cannot name is not deleted (nor anything
// its name would point at): the delete question, then the folder question;
// Cancel on the first question stops the whole operation.
TEST_F(LFSTest, UndeletableEntriesAskAndCancelStops) {
  for (int nAnswer : {plat::IDOK, plat::IDCANCEL}) {
    SCOPED_TRACE(nAnswer == plat::IDOK ? "OK" : "Cancel");
    // Each round starts from an empty drive, since the round before leaves the tree and its odd
    // file behind.
    std::filesystem::remove_all(Sys("c:/"));
    WriteFile("c:/victim", "must stay");
    MakeFolder("c:/tree");
    // On disk the backslash is an ordinary character, so this makes one file named "..\victim"
    // inside the tree. Read as a drive-letter path with the backslash as a separator, the same
    // name would lead to c:/victim. The name is therefore joined on after Sys has converted the
    // folder. If creat fails, close gets -1 and fails too, so the one check covers both calls.
    ASSERT_EQ(close(creat((Sys("c:/tree") + "/..\\victim").c_str(), 0644)), 0);
    WriteFile("c:/later.txt", "later");
    std::unique_ptr<CLFSHeadlessDialog> pDialog;
    EXPECT_EQ(RunDelete({"c:/tree", "c:/later.txt"}, nAnswer, &pDialog),
              nAnswer == plat::IDOK ? plat::IDOK : plat::IDCANCEL);
    EXPECT_EQ(ReadFile("c:/victim"), "must stay");
    // After OK the delete goes on to the folder, which still holds the file and so cannot be
    // removed: that gives the second question. After Cancel the folder is not tried.
    std::vector<std::string> expected = {"Failed to delete file\nc:/tree/..\\victim"};
    if (nAnswer == plat::IDOK) expected.push_back("Failed to delete folder\nc:/tree");
    EXPECT_EQ(pDialog->m_questions, expected);
    // later.txt stands after the tree in the list, so it survives only when Cancel ended the run
    // before its turn.
    EXPECT_EQ(Exists("c:/later.txt"), nAnswer != plat::IDOK);
  }
}

// A chosen folder that is gone by the time the worker reaches it is
// reported as a folder ("Failed to delete folder", OK only) and the next
// chosen item follows.
TEST_F(LFSTest, ChosenFolderThatIsGoneIsReportedAsAFolder) {
  WriteFile("c:/later.txt", "later");
  auto pDialog = std::make_unique<CLFSHeadlessDialog>(CLFSDialogCore::Kind::Delete, *s_pBackend, m_events);
  // Nothing exists at c:/gone, so the disk cannot tell its kind; the false given here is what
  // marks the item as a folder, as true marks the next one as a file.
  pDialog->m_data.m_items.Add(std::make_unique<CLFSFile>(false, "c:/gone"));
  pDialog->m_data.m_items.Add(std::make_unique<CLFSFile>(true, "c:/later.txt"));
  pDialog->m_nFailureAnswer = plat::IDCANCEL;  // an OK box has no Cancel to press
  EXPECT_EQ(pDialog->DoModal(), plat::IDOK);
  EXPECT_EQ(pDialog->m_questions, std::vector<std::string>{"Failed to delete folder\nc:/gone"});
  EXPECT_FALSE(Exists("c:/later.txt"));
}

// Runs both helpers over the same paths. They differ only for the bare drive "c:", which counts as
// an existing folder for EnsureLocalFolder but is nothing CreateLocalPath can create. A file at
// the path, or in place of a parent folder, fails both.
TEST_F(LFSTest, EnsureLocalFolderAndCreateLocalPath) {
  WriteFile("c:/file", "in the way");
  MakeFolder("c:/exists");
  struct Case {
    const char* pszPath;
    bool bEnsure;
    bool bCreate;
  };
  const Case cases[] = {
      {"c:/exists", true, true},          {"c:/new", true, true},
      {"c:/a/b/c", true, true},           {"c:/file", false, false},
      {"c:/file/below", false, false},    {"c:", true, false},
      {"c:/trailing/", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszPath);
    EXPECT_EQ(CreateLocalPath(c.pszPath, m_events), c.bCreate);
    // Clears what CreateLocalPath just made, so that EnsureLocalFolder has to create the folders
    // itself instead of finding them. remove_all accepts a path that does not exist, so it can run
    // for every case.
    std::filesystem::remove_all(Sys("c:/new"));
    std::filesystem::remove_all(Sys("c:/a"));
    std::filesystem::remove_all(Sys("c:/trailing"));
    EXPECT_EQ(EnsureLocalFolder(c.pszPath, m_events), c.bEnsure);
    if (c.bEnsure) {
      EXPECT_TRUE(std::filesystem::is_directory(Sys(c.pszPath)));
    }
  }
  // No case asks for c:/a/b itself; it is made only on the way to c:/a/b/c, so its message shows
  // that intermediate folders are announced too.
  const auto notes = TakeNotifications();
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      std::make_pair(CFTPConstants::WM_LOCAL_FOLDER_ADDED, std::string("c:/a/b"))),
            notes.end());
}

TEST_F(LFSTest, ForceDeleteAndForceRemove) {
  WriteFile("c:/ro.txt", "ro");
  ASSERT_EQ(chmod(Sys("c:/ro.txt").c_str(), 0444), 0);
  WriteFile("c:/target.txt", "target");
  // chmod follows links, so a helper that made c:/link writable before deleting it would change
  // this file instead. The unusual mode 0640 would show that.
  ASSERT_EQ(chmod(Sys("c:/target.txt").c_str(), 0640), 0);
  ASSERT_EQ(symlink(Sys("c:/target.txt").c_str(), Sys("c:/link").c_str()), 0);
  MakeFolder("c:/empty");
  ASSERT_EQ(chmod(Sys("c:/empty").c_str(), 0555), 0);
  WriteFile("c:/full/x", "x");

  EXPECT_TRUE(ForceDeleteFile("c:/ro.txt", m_events));
  EXPECT_TRUE(ForceDeleteFile("c:/link", m_events));
  EXPECT_FALSE(ForceDeleteFile("c:/missing", m_events));
  EXPECT_TRUE(ForceRemoveFolder("c:/empty", m_events));
  // A folder with content is refused, not emptied: c:/full must still be there below.
  EXPECT_FALSE(ForceRemoveFolder("c:/full", m_events));
  EXPECT_EQ(Names("c:/"), (std::vector<std::string>{"full", "target.txt"}));
  // The link's target kept its permissions: only the link went.
  EXPECT_EQ(StatOf("c:/target.txt").st_mode & 0777, 0640u);
}

// The folder content of a local folder: names, kinds, times and whole
// 64-bit sizes; a name that a path cannot hold is left out.
TEST_F(LFSTest, ReadLocalFolderFillsTheContent) {
  WriteFile("c:/dir/small.txt", "12345");
  MakeFolder("c:/dir/sub");
  {
    const int fd = open(Sys("c:/dir/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Gives the file its length without writing any data. The size is above 4,294,967,296, so a
    // value cut to 32 bits would come out as 705,032,704.
    ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0);
    close(fd);
  }
  ASSERT_EQ(close(creat((Sys("c:/dir") + "/bad\\name").c_str(), 0644)), 0);
  // The first entry is the access time, the second the modification time, which is the one
  // compared below. It is set after the content is written, as a later write would replace it.
  const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Sys("c:/dir/small.txt").c_str(), times, 0), 0);

  CFTPFolderContent content(CFTPFile("c:/dir", CFTPSiteHandle(), false));
  ASSERT_TRUE(ReadLocalFolder(content));
  // Keyed by name, so the checks do not depend on the order of the listing. The pointers are
  // borrowed from content and are valid only while it lives.
  std::map<std::string, const CFTPFile*> files, folders;
  for (const auto& p : content.GetFiles()) files[p->GetName()] = p.get();
  for (const auto& p : content.GetFolders()) folders[p->GetName()] = p.get();
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(files["small.txt"]->m_nSize, 5u);
  EXPECT_EQ(files["small.txt"]->m_timeModified, 1'000'000'000);
  EXPECT_EQ(files["huge.bin"]->m_nSize, 5'000'000'000ULL);
  EXPECT_TRUE(folders.count("sub"));
}

// The part of the source path below the source folder is carried over to the destination and split
// at its last slash: c:/src/sub/deep/b gives the folder d:/dest/sub/deep and the name b. A path
// not below the source folder just fails; one with a "..", a backslash or an empty part fails as
// unusable, yet its folder and name are still filled in.
TEST(LFSDataTest, ComputeDestination) {
  CFTPPostedEvents events;
  CLFSData data(events);
  data.m_sourceFolder.m_strPath = "c:/src";
  data.m_destFolder.m_strPath = "d:/dest";
  struct Case {
    const char* pszSource;
    bool bOk;
    bool bUnusable;
    const char* pszFolder;
    const char* pszName;
  };
  // c:/srcx/a.txt begins with the text c:/src but lies in another folder, so matching the prefix
  // alone is not enough: a slash has to follow it. In c:/src//a the remainder is "/a", which
  // leaves the empty part visible as the trailing slash of d:/dest/.
  const Case cases[] = {
      {"c:/src/a.txt", true, false, "d:/dest", "a.txt"},
      {"c:/src/sub/deep/b", true, false, "d:/dest/sub/deep", "b"},
      {"c:/srcx/a.txt", false, false, "", ""},
      {"c:/other/a.txt", false, false, "", ""},
      {"c:/src", false, false, "", ""},
      {"c:/src/", false, false, "", ""},
      {"c:/src/../x", false, true, "d:/dest/..", "x"},
      {"c:/src/sub/..", false, true, "d:/dest/sub", ".."},
      {"c:/src/a\\..\\b", false, true, "d:/dest", "a\\..\\b"},
      {"c:/src//a", false, true, "d:/dest/", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszSource);
    std::string strFolder, strName;
    bool bUnusable = false;
    EXPECT_EQ(data.ComputeDestination(c.pszSource, strFolder, strName, &bUnusable), c.bOk);
    EXPECT_EQ(bUnusable, c.bUnusable);
    if (c.bOk || c.bUnusable) {
      EXPECT_EQ(strFolder, c.pszFolder);
      EXPECT_EQ(strName, c.pszName);
    }
  }
}

TEST(LFSDataTest, IsSameDriveMoveComparesTheLetterExactly) {
  struct Case {
    const char* pszSource;
    const char* pszDest;
    int bMove;
    bool bSame;
  };
  // Only a move within one drive letter counts. The third row differs just in the letter's case
  // and is taken as two drives; the last has equal letters but is not a move.
  const Case cases[] = {{"c:/a", "c:/b", 1, true},
                        {"c:/a", "d:/b", 1, false},
                        {"c:/a", "C:/b", 1, false},
                        {"c:/a", "c:/b", 0, false}};
  CFTPPostedEvents events;
  for (const Case& c : cases) {
    CLFSData data(events);
    data.m_sourceFolder.m_strPath = c.pszSource;
    data.m_destFolder.m_strPath = c.pszDest;
    data.m_bMove = c.bMove;
    EXPECT_EQ(data.IsSameDriveMove(), c.bSame) << c.pszSource << " " << c.pszDest;
  }
}

TEST(LFSConfirmTest, GroupedSizes) {
  // 999 and 1000 sit on either side of the first comma, 1234567 has a short leading group, and the
  // last value needs more than 32 bits and keeps the zeros in its groups.
  const std::pair<uint64_t, const char*> cases[] = {{0, "0"},
                                                    {999, "999"},
                                                    {1000, "1,000"},
                                                    {1234567, "1,234,567"},
                                                    {5'000'000'000ULL, "5,000,000,000"}};
  for (const auto& [nValue, pszText] : cases) EXPECT_EQ(FormatGroupedSize(nValue), pszText);
}
