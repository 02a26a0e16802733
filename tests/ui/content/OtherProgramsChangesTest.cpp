// A local folder shown in the content list while other programs change it
// (a shell and python3 run as their own processes), in the running
// program: files made, deleted, renamed and grown appear without F5, with
// the row chosen by the mouse still selected and the list scrolled where
// it was; a burst of 10,000 new files is one new reading of the folder,
// not thousands; the watch follows the folder listed (the system's own
// account of the watches in /proc/self/fdinfo), is removed when a node
// that is not local is listed, and a listed folder that another program
// deletes lists empty and is watched no more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/Drives.h"
#include "tests/support/InotifyWatches.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

using testsupport::InodeHex;
using testsupport::WatchedInodes;

// Runs a command of the shell as a program of its own; true when it
// succeeded.
bool RunProgram(const std::string& strCommand) { return std::system(strCommand.c_str()) == 0; }

std::string Quoted(const std::string& str) { return "'" + str + "'"; }

class OtherProgramsChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_pFrame = shelltest::StartOnDefaultProfile(m_run, m_strDir + "/Brisendal.dat");
    ASSERT_NE(m_pFrame, nullptr);
    m_pTree = m_pFrame->GetFolderView();
    m_pContent = m_pFrame->GetContentView();
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) {
      EXPECT_TRUE(m_run.CloseAndExit());
    }
  }

  // A fresh folder C:/<name> with nFiles files "f000", "f001" ...
  fs::path MakeFolder(const std::string& strName, int nFiles) {
    const fs::path dir = fs::path(shelltest::DriveC()) / strName;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < nFiles; ++i) {
      char szName[16];
      std::snprintf(szName, sizeof szName, "f%03d", i);
      shelltest::WriteFile((dir / szName).string(), "0123456789");
    }
    return dir;
  }
  // The node clicked in the tree (its parent opened first), and the list
  // showing it.
  void ShowByClick(const std::string& strPath) {
    const size_t nSlash = strPath.rfind('/');
    ASSERT_TRUE(m_pTree->SelectPath(nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash)));
    const wxTreeItemId id = m_pTree->FindNodeByPath(strPath);
    ASSERT_TRUE(id.IsOk()) << strPath;
    ASSERT_TRUE(uitest::ClickTreeNode(m_pTree->GetTree(), id));
    ASSERT_TRUE(uitest::WaitUntil(
        [&] { return m_pContent->HasListedNode() && m_pContent->GetListedNode().m_strPath == strPath; }, 5000))
        << strPath;
  }
  long RowOf(const std::string& strName) {
    const Names names = m_pContent->GetRowNames();
    const auto it = std::find(names.begin(), names.end(), strName);
    return it == names.end() ? -1 : static_cast<long>(it - names.begin());
  }
  std::string SizeOf(const std::string& strName) {
    const long nRow = RowOf(strName);
    if (nRow < 0) return std::string();
    const Names arr = m_pContent->GetColumnTexts(nRow);
    return arr.size() >= 3 ? arr[2] : std::string();
  }
  Names SelectedNames() {
    Names arr;
    const std::vector<bool> sel = m_pContent->GetSelection();
    const Names names = m_pContent->GetRowNames();
    for (size_t i = 0; i < sel.size(); ++i)
      if (sel[i]) arr.push_back(names[i]);
    return arr;
  }
  void ClickRow(const std::string& strName) {
    ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {RowOf(strName)})) << strName;
  }
  std::string WatchedFolder() {
    const plat::CFolderWatch* pWatch = m_pContent->GetFolderWatch();
    return pWatch ? pWatch->GetFolder() : std::string();
  }
  Names KernelWatches() {
    const plat::CFolderWatch* pWatch = m_pContent->GetFolderWatch();
    return WatchedInodes(pWatch ? pWatch->GetDescriptor() : -1);
  }

  std::string m_strDir;
  shelltest::CAppRun m_run;
  CMainFrame* m_pFrame = nullptr;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

TEST_F(OtherProgramsChangesTest, ChangesOfOtherProgramsAppearWithoutF5KeepingTheSelectionAndTheScroll) {
  const fs::path dir = MakeFolder("watched", 300);
  ShowByClick("C:/watched");
  ASSERT_EQ(m_pContent->GetRowNames().size(), 300u);
  wxListCtrl* pList = m_pContent->GetList();
  ASSERT_TRUE(pList->InReportView());
  // Scrolled down to the middle, a row there chosen with the mouse.
  pList->EnsureVisible(299);
  pList->EnsureVisible(150);
  ASSERT_TRUE(uitest::WaitUntil([&] { return pList->GetTopItem() == 150; }, 3000));
  ClickRow("f155");
  const long nTop = pList->GetTopItem();
  const std::string strTop = m_pContent->GetRowNames()[static_cast<size_t>(nTop)];
  size_t nReads = m_pContent->GetDiskReads();

  // Another program makes, deletes, renames and grows files.
  ASSERT_TRUE(RunProgram("cd " + Quoted(dir.string()) +
                         " && : > aaa-new && rm f010 && mv f020 g020 && printf 0123456789 >> f030"));
  EXPECT_TRUE(uitest::WaitUntil(
      [&] { return RowOf("aaa-new") >= 0 && RowOf("f010") < 0 && RowOf("g020") >= 0 && SizeOf("f030") == "20"; },
      5000))
      << "rows " << m_pContent->GetRowNames().size() << ", f030 " << SizeOf("f030");
  EXPECT_EQ(SelectedNames(), Names{"f155"}) << "the chosen row stays selected";
  EXPECT_EQ(m_pContent->GetRowNames()[static_cast<size_t>(pList->GetTopItem())], strTop) << "and the scroll";
  EXPECT_EQ(m_pContent->GetRowNames()[static_cast<size_t>(pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED))],
            "f155");
  EXPECT_GE(m_pContent->GetDiskReads(), nReads + 1);
  uitest::Screenshot(m_pFrame, "content-other-program-changes");

  // A burst of 10,000 new files: one reading of the folder after it (two
  // at most, when a slow burst outlasts the longest wait of the watch).
  uitest::Settle(600);
  nReads = m_pContent->GetDiskReads();
  const std::string strScript = m_strDir + "/burst.py";
  shelltest::WriteFile(strScript,
                       "import os, sys\n"
                       "for i in range(10000):\n"
                       "    open(os.path.join(sys.argv[1], 'b%05d' % i), 'w').close()\n");
  ASSERT_TRUE(RunProgram("python3 " + Quoted(strScript) + " " + Quoted(dir.string())));
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetRowNames().size() == 300u + 10000u; }, 10000))
      << m_pContent->GetRowNames().size();
  uitest::Settle(1000);  // any reading still to come after the burst
  EXPECT_GE(m_pContent->GetDiskReads(), nReads + 1);
  EXPECT_LE(m_pContent->GetDiskReads(), nReads + 2) << "a burst is one reading, not one per change";
  EXPECT_EQ(SelectedNames(), Names{"f155"});
  // The tree followed as well: a folder made by another program is a node.
  ASSERT_TRUE(RunProgram("mkdir " + Quoted((dir / "made-outside").string())));
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pTree->FindNodeByPath("C:/watched/made-outside").IsOk(); }, 5000));
}

TEST_F(OtherProgramsChangesTest, TheWatchFollowsTheListedFolderAndAFolderThatGoesIsWatchedNoMore) {
  const fs::path one = MakeFolder("watch-one", 3);
  const fs::path two = MakeFolder("watch-two", 2);
  ShowByClick("C:/watch-one");
  EXPECT_EQ(WatchedFolder(), one.string());
  EXPECT_EQ(KernelWatches(), Names{InodeHex(one)});
  ShowByClick("C:/watch-two");
  EXPECT_EQ(WatchedFolder(), two.string());
  EXPECT_EQ(KernelWatches(), Names{InodeHex(two)}) << "the first folder's watch is removed";
  // A change in the folder listed before is not read.
  const size_t nReads = m_pContent->GetDiskReads();
  ASSERT_TRUE(RunProgram(": > " + Quoted((one / "late").string()) + " && : > " + Quoted((two / "seen").string())));
  EXPECT_TRUE(uitest::WaitUntil([&] { return RowOf("seen") >= 0; }, 5000));
  EXPECT_EQ(RowOf("late"), -1);
  EXPECT_EQ(m_pContent->GetListedNode().m_strPath, "C:/watch-two");
  EXPECT_GE(m_pContent->GetDiskReads(), nReads + 1);

  // The top node (not local) is listed: nothing is watched.
  ShowByClick("C:");
  EXPECT_EQ(WatchedFolder(), fs::path(shelltest::DriveC()).string());
  ASSERT_TRUE(m_pTree->SelectPath(""));
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetListedNode().m_strPath.empty(); }, 5000));
  EXPECT_EQ(WatchedFolder(), "");
  EXPECT_EQ(KernelWatches(), Names{});

  // The listed folder deleted by another program: it lists empty and is
  // not watched any more.
  ShowByClick("C:/watch-two");
  ASSERT_EQ(m_pContent->GetRowNames().size(), 3u);
  ASSERT_TRUE(RunProgram("rm -r " + Quoted(two.string())));
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetRowNames().empty(); }, 5000));
  EXPECT_EQ(WatchedFolder(), "");
  EXPECT_EQ(KernelWatches(), Names{});
  uitest::Screenshot(m_pFrame, "content-watched-folder-gone");
}

}  // namespace
