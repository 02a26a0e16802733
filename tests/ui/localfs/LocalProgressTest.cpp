// The local progress windows with real input: a copy of a tree cancelled in
// the middle (Cancel clicked, Esc pressed) leaves every destination file
// whole or absent; the replace question's answers; a move between drives
// that removes a source only once its copy is whole (and keeps the one whose
// copy failed, after the failure message); the delete window cancelled or
// run to its end. The worker is held at a chosen point until the user has
// acted (a bounded wait), so the window is on the screen (an operation
// shorter than a second shows none) and the cancel lands in the middle.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/shared/FTPAppState.h"
#include "localfs/ui/FTPLFSDlg.h"
#include "localfs/ui/FTPLocalOperations.h"
#include "localfs/ui/FTPReplaceDlgs.h"
#include "platform/Drives.h"
#include "platform/Window.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using uitest::CUser;

namespace {

// Holds the worker until fnRelease holds (at most 20 s: a test whose user
// never comes still ends).
void HoldWorkerUntil(const std::function<bool()>& fnRelease) {
  for (int i = 0; i < 2000 && !fnRelease(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string Pattern(const std::string& strName, size_t nSize) {
  std::string str;
  str.reserve(nSize);
  while (str.size() < nSize) str += strName + ";";
  str.resize(nSize);
  return str;
}

// Every regular file below strRoot by its path relative to strRoot.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = shelltest::ReadFile(it->path().string());
  return files;
}

bool IsShownModal(const CFTPLFSDlg& dlg) { return dlg.GetWindow()->IsShown() && dlg.GetWindow()->IsModal(); }

std::string TextOf(const CFTPLFSDlg& dlg, plat::HWND hControl) {
  wxStaticText* pText = dlg.GetText(hControl);
  return pText ? pText->GetLabelText().utf8_string() : std::string();
}

std::string FieldOf(wxWindow* pDlg, int nId) {
  wxWindow* pWin = pDlg->FindWindow(nId);
  if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pWin)) return pEdit->GetValue().utf8_string();
  return pWin ? pWin->GetLabel().utf8_string() : std::string();
}

class LocalProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run of the whole program earlier in this binary ends in the
    // closing state, in which nothing is posted to any window.
    TheAppState().m_bExiting = false;
    plat::Ui().SetClosing(false);
    m_root = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_root / "c");
    fs::create_directories(m_root / "d");
    // Two drives of this test's own: a move from C: to D: copies and then
    // deletes, as between two disks.
    ::setenv("BRISENDAL_DRIVES", ("C=" + (m_root / "c").string() + ";D=" + (m_root / "d").string()).c_str(), 1);
    plat::ReloadDrives();
  }
  void TearDown() override {
    ::setenv("BRISENDAL_DRIVES", ("C=" + shelltest::DriveC()).c_str(), 1);
    plat::ReloadDrives();
  }
  fs::path C(const std::string& strRel) const { return m_root / "c" / strRel; }
  fs::path D(const std::string& strRel) const { return m_root / "d" / strRel; }
  static void Write(const fs::path& path, const std::string& strBytes) {
    fs::create_directories(path.parent_path());
    shelltest::WriteFile(path.string(), strBytes);
  }

  fs::path m_root;
};

struct CCancelCase {
  const char* pszName;
  bool bByKey;  // Esc instead of a click on Cancel
};

class CopyCancelTest : public LocalProgressTest, public ::testing::WithParamInterface<CCancelCase> {};

TEST_P(CopyCancelTest, CancelInTheMiddleOfATreeLeavesEveryFileWholeOrAbsent) {
  const CCancelCase& c = GetParam();
  // Four folders of five files, one folder deeper, and one file large
  // enough to be copied in several steps: the cancel comes in its middle.
  std::map<std::string, std::string> source;
  for (const char* pszFolder : {"a", "b", "b/deep", "c"})
    for (int i = 0; i < 5; ++i) {
      const std::string strRel = std::string("tree/") + pszFolder + "/file" + std::to_string(i) + ".bin";
      source[strRel] = Pattern(strRel, 30000 + 1000 * i);
    }
  const std::string strHuge = "tree/b/huge.bin";
  source[strHuge] = Pattern(strHuge, 20 << 20);
  for (const auto& [strRel, strBytes] : source) Write(C("src/" + strRel), strBytes);

  CFTPCopyDlg dlg(TheAppState());
  dlg.m_data.m_items.Add(MakeLocalItem("C:/src/tree"));
  dlg.m_data.m_sourceFolder.m_strPath = "C:/src";
  dlg.m_data.m_destFolder.m_strPath = "C:/dst";
  // The worker stops in the middle of the large file until Cancel is taken.
  std::atomic<int> nWhole{0};
  std::atomic<int> nWholeAtHold{-1};
  std::atomic<int> nHeldAt{-1};
  CFTPLFSDlg* pDlg = &dlg;
  dlg.m_data.m_fnOnPercent = [&](int nPercent) {
    if (nPercent == 100) ++nWhole;
    if (nHeldAt < 0 && nPercent > 0 && nPercent < 100) {
      nHeldAt = nPercent;
      nWholeAtHold = nWhole.load();
      HoldWorkerUntil([pDlg] { return pDlg->m_data.IsCancelled(); });
    }
  };
  int nResult = 0;
  CUser user;
  user.WaitFor("the window is shown", [&] { return IsShownModal(dlg); })
      .Do("raise it", [&] { uitest::StartFocus(dlg.GetWindow()); })
      .WaitFor("it has the keyboard", [&] { return uitest::HasFocus(dlg.GetWindow()); })
      .WaitFor("the worker is held", [&] { return nHeldAt >= 0; })
      .WaitFor("the large file is shown", [&] {
        return TextOf(dlg, CLFSDialogCore::IDC_LFS_SOURCE) == "C:/src/" + strHuge &&
               dlg.GetProgressBar()->GetValue() > 0;
      })
      .Pause(200)
      .Do("look", [&] {
        EXPECT_EQ(dlg.GetWindow()->GetTitle(), "Copying...");
        EXPECT_EQ(TextOf(dlg, CLFSDialogCore::IDC_LFS_DEST), "C:/dst/" + strHuge);
        EXPECT_TRUE(dlg.GetProgressBar()->IsShown());
        EXPECT_LT(dlg.GetProgressBar()->GetValue(), 100);
        if (!c.bByKey) uitest::Screenshot(dlg.GetWindow(), "lfs-copying", false);
      })
      .Do(c.bByKey ? "press Esc" : "click Cancel", [&] {
        if (c.bByKey) uitest::PressKey(WXK_ESCAPE);
        else uitest::Click(dlg.GetCancelButton());
      });
  EXPECT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDCANCEL);
  EXPECT_GT(nHeldAt.load(), 0);
  // What is there is whole; the file that was on its way is not there, nor
  // any part of it under another name.
  const std::map<std::string, std::string> copied = FilesBelow(C("dst"));
  for (const auto& [strRel, strBytes] : copied) {
    ASSERT_TRUE(source.count(strRel)) << "a file that is no copy: " << strRel;
    EXPECT_TRUE(strBytes == source[strRel]) << strRel << " is cut off: " << strBytes.size() << " of "
                                            << source[strRel].size();
  }
  EXPECT_EQ(copied.count(strHuge), 0u);
  EXPECT_EQ(static_cast<int>(copied.size()), nWholeAtHold.load()) << "the files before the cancel, none after";
  EXPECT_LT(copied.size(), source.size() - 1) << "the cancel stopped the copy";
  EXPECT_EQ(FilesBelow(C("src")).size(), source.size()) << "a copy leaves its sources";
}

INSTANTIATE_TEST_SUITE_P(Cancel, CopyCancelTest,
                         ::testing::Values(CCancelCase{"ClickCancel", false}, CCancelCase{"PressEsc", true}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The replace question for a.txt, then (when the run goes on) for b.txt,
// which is answered No.
struct CReplaceCase {
  const char* pszName;
  const char* pszButton;  // null: Esc
  int nQuestions;
  bool bNewA, bNewB;
  int nResult;
};

class ReplaceTest : public LocalProgressTest, public ::testing::WithParamInterface<CReplaceCase> {};

TEST_P(ReplaceTest, TheAnswerDecidesThisAndTheFollowingFiles) {
  const CReplaceCase& c = GetParam();
  Write(C("src/a.txt"), "new-a");
  Write(C("src/b.txt"), "new-b");
  Write(C("dst/a.txt"), "older-a");
  Write(C("dst/b.txt"), "older-b");
  int nAsked = 0;
  CUser user;
  user.WaitForModal<CReplaceConfirmationLFSDlg>("the question for a.txt")
      .Pause(150)
      .Do("look", [&] {
        ++nAsked;
        auto* pDlg = uitest::TopModalOf<CReplaceConfirmationLFSDlg>();
        EXPECT_EQ(pDlg->GetTitle(), "Replace Confirmation");
        EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_EXISTING_PATH), "C:/dst/a.txt");
        EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_EXISTING_SIZE), "Size : 7 Bytes");
        EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_WITH_PATH), "C:/src/a.txt");
        EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_WITH_SIZE), "Size : 5 Bytes");
        EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_EXISTING_TIME).rfind("Modified : ", 0), 0u);
        EXPECT_GT(FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_WITH_TIME).size(), std::string("Modified : ").size());
        for (const char* pszLabel : {"&Yes", "Yes To &All", "&No", "&Cancel"})
          EXPECT_NE(uitest::FindByLabel(pDlg, pszLabel), nullptr) << pszLabel;
        if (std::string(c.pszName) == "Yes") uitest::Screenshot(pDlg, "lfs-replace-confirmation", false);
      })
      .Do(c.pszButton ? std::string("click ") + c.pszButton : "press Esc", [&] {
        if (c.pszButton) uitest::Click(uitest::FindByLabel(uitest::TopModal(), c.pszButton));
        else uitest::PressKey(WXK_ESCAPE);
      });
  if (c.nQuestions == 2) {
    user.WaitFor("the question for b.txt", [] {
          auto* pDlg = uitest::TopModalOf<CReplaceConfirmationLFSDlg>();
          return pDlg && pDlg->IsShown() &&
                 FieldOf(pDlg, CReplaceConfirmationLFSDlg::IDC_EXISTING_PATH) == "C:/dst/b.txt";
        })
        .Do("raise it", [] { uitest::StartFocus(uitest::TopModal()); })
        .WaitFor("it has the keyboard", [] { return uitest::HasFocus(uitest::TopModal()); })
        .Do("click No", [&] {
          ++nAsked;
          uitest::Click(uitest::FindByLabel(uitest::TopModal(), "&No"));
        });
  }
  int nResult = 0;
  EXPECT_TRUE(user.Play([&] { nResult = RunLocalCopy(TheAppState(), nullptr, {"C:/src/a.txt", "C:/src/b.txt"}, "", "C:/dst", false); }));
  EXPECT_EQ(nAsked, c.nQuestions);
  EXPECT_EQ(nResult, c.nResult);
  EXPECT_EQ(shelltest::ReadFile(C("dst/a.txt").string()), c.bNewA ? "new-a" : "older-a");
  EXPECT_EQ(shelltest::ReadFile(C("dst/b.txt").string()), c.bNewB ? "new-b" : "older-b");
  EXPECT_TRUE(fs::exists(C("src/a.txt")) && fs::exists(C("src/b.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceTest,
    ::testing::Values(CReplaceCase{"Yes", "&Yes", 2, true, false, plat::IDOK},
                      CReplaceCase{"YesToAll", "Yes To &All", 1, true, true, plat::IDOK},
                      CReplaceCase{"No", "&No", 2, false, false, plat::IDOK},
                      CReplaceCase{"Cancel", "&Cancel", 1, false, false, plat::IDCANCEL},
                      CReplaceCase{"Esc", nullptr, 1, false, false, plat::IDCANCEL}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A move to another drive: each source goes once its copy is whole; the one
// whose copy fails (a folder of its name is in the way) stays, after the
// failure message, and so does the folder that holds it.
TEST_F(LocalProgressTest, AMoveRemovesASourceOnlyAfterItsCopySucceeded) {
  Write(C("src/ok.txt"), "moved whole");
  Write(C("src/blocked.txt"), "must stay");
  Write(C("src/dir/inner.txt"), "inner");
  fs::create_directories(D("dst/blocked.txt"));
  std::string strMessage;
  CUser user;
  user.WaitForModal<CReplaceConfirmationLFSDlg>("the question for blocked.txt")
      .Do("click Yes", [] { uitest::Click(uitest::FindByLabel(uitest::TopModal(), "&Yes")); })
      .WaitFor("the failure message", [] {
        wxDialog* pDlg = uitest::TopModal();
        return pDlg && pDlg->IsShown() && !dynamic_cast<CReplaceConfirmationLFSDlg*>(pDlg) &&
               pDlg->FindWindow(wxID_OK) != nullptr;
      })
      .Do("raise it", [] { uitest::StartFocus(uitest::TopModal()); })
      .WaitFor("it has the keyboard", [] { return uitest::HasFocus(uitest::TopModal()); })
      .Pause(150)
      .Do("read it and click OK", [&] {
        strMessage = shelltest::MessageOf(uitest::TopModal());
        EXPECT_FALSE(fs::exists(C("src/ok.txt"))) << "the file before is moved already";
        EXPECT_TRUE(fs::exists(C("src/blocked.txt")));
        uitest::Click(uitest::TopModal()->FindWindow(wxID_OK));
      });
  int nResult = 0;
  EXPECT_TRUE(user.Play([&] {
    nResult = RunLocalCopy(TheAppState(), nullptr, {"C:/src/ok.txt", "C:/src/blocked.txt", "C:/src/dir"}, "C:/src", "D:/dst", true);
  }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(strMessage, "Failed to move file\nC:/src/blocked.txt\nto folder\nD:/dst");
  EXPECT_EQ(shelltest::ReadFile(D("dst/ok.txt").string()), "moved whole");
  EXPECT_FALSE(fs::exists(C("src/ok.txt")));
  EXPECT_EQ(shelltest::ReadFile(C("src/blocked.txt").string()), "must stay") << "its copy failed";
  EXPECT_TRUE(fs::is_directory(D("dst/blocked.txt")));
  EXPECT_EQ(shelltest::ReadFile(D("dst/dir/inner.txt").string()), "inner");
  EXPECT_FALSE(fs::exists(C("src/dir"))) << "the emptied folder is removed";
}

// A move within one drive is a rename: "Moving..." without a progress bar.
// The replace question holds the worker past the invisible second.
TEST_F(LocalProgressTest, AMoveWithinOneDriveShowsMovingWithoutAProgressBar) {
  Write(C("src/a.txt"), "new-a");
  Write(C("dst/a.txt"), "older-a");
  CFTPCopyDlg dlg(TheAppState());
  dlg.m_bMove = 1;
  dlg.m_data.m_items.Add(MakeLocalItem("C:/src/a.txt"));
  dlg.m_data.m_sourceFolder.m_strPath = "C:/src";
  dlg.m_data.m_destFolder.m_strPath = "C:/dst";
  CUser user;
  user.WaitForModal<CReplaceConfirmationLFSDlg>("the question for a.txt")
      .Do("look at the window below it", [&] {
        EXPECT_TRUE(IsShownModal(dlg));
        EXPECT_EQ(dlg.GetWindow()->GetTitle(), "Moving...");
        EXPECT_FALSE(dlg.GetProgressBar()->IsShown()) << "a rename has no bytes to count";
      })
      .Do("click Yes", [] { uitest::Click(uitest::FindByLabel(uitest::TopModal(), "&Yes")); });
  int nResult = 0;
  EXPECT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(shelltest::ReadFile(C("dst/a.txt").string()), "new-a");
  EXPECT_FALSE(fs::exists(C("src/a.txt")));
}

struct CDeleteCase {
  const char* pszName;
  bool bCancel;  // Esc while the worker is held; else the worker goes on
};

class DeleteTest : public LocalProgressTest, public ::testing::WithParamInterface<CDeleteCase> {};

TEST_P(DeleteTest, TheDeleteWindowShowsTheItemAndEscStopsAtTheNextOne) {
  const CDeleteCase& c = GetParam();
  for (const char* pszFolder : {"one", "two", "three"})
    for (int i = 0; i < 4; ++i) Write(C(std::string("tree/") + pszFolder + "/f" + std::to_string(i)), "x");
  Write(C("keep.txt"), "not chosen");
  CFTPDeleteDlg dlg(TheAppState());
  dlg.m_data.m_items.Add(MakeLocalItem("C:/tree"));
  // The worker waits at the sixth item it shows until the user has acted.
  std::atomic<int> nShown{0};
  std::atomic<bool> bHeld{false}, bRelease{false};
  CFTPLFSDlg* pDlg = &dlg;
  dlg.m_data.m_fnOnCurrentFile = [&](const std::string&) {
    if (++nShown != 6) return;
    bHeld = true;
    HoldWorkerUntil([&] { return bRelease.load() || pDlg->m_data.IsCancelled(); });
  };
  int nResult = 0;
  std::string strShown;
  CUser user;
  user.WaitFor("the window is shown", [&] { return IsShownModal(dlg); })
      .Do("raise it", [&] { uitest::StartFocus(dlg.GetWindow()); })
      .WaitFor("it has the keyboard", [&] { return uitest::HasFocus(dlg.GetWindow()); })
      .WaitFor("the worker is held", [&] { return bHeld.load(); })
      .WaitFor("the item is shown", [&] { return TextOf(dlg, CLFSDialogCore::IDC_LFS_FILE).rfind("C:/tree/", 0) == 0; })
      .Pause(150)
      .Do("look", [&] {
        EXPECT_EQ(dlg.GetWindow()->GetTitle(), "Deleting...");
        EXPECT_EQ(dlg.GetCancelButton()->GetLabel(), "Cancel");
        strShown = TextOf(dlg, CLFSDialogCore::IDC_LFS_FILE);
        if (!c.bCancel) uitest::Screenshot(dlg.GetWindow(), "lfs-deleting", false);
      })
      .Do(c.bCancel ? "press Esc" : "let it go on", [&] {
        if (c.bCancel) uitest::PressKey(WXK_ESCAPE);
        else bRelease = true;
      });
  EXPECT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_FALSE(strShown.empty());
  EXPECT_EQ(shelltest::ReadFile(C("keep.txt").string()), "not chosen");
  if (c.bCancel) {
    EXPECT_EQ(nResult, plat::IDCANCEL);
    const size_t nLeft = FilesBelow(C("tree")).size();
    EXPECT_GT(nLeft, 0u) << "the delete stopped";
    EXPECT_LT(nLeft, 12u) << "what came before the cancel is deleted";
  } else {
    EXPECT_EQ(nResult, plat::IDOK);
    EXPECT_FALSE(fs::exists(C("tree")));
  }
}

INSTANTIATE_TEST_SUITE_P(Delete, DeleteTest,
                         ::testing::Values(CDeleteCase{"Esc", true}, CDeleteCase{"ToTheEnd", false}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// An operation that ends within a second shows no window at all.
TEST_F(LocalProgressTest, AShortCopyShowsNoWindow) {
  Write(C("src/small.txt"), "small");
  CFTPCopyDlg dlg(TheAppState());
  dlg.m_data.m_items.Add(MakeLocalItem("C:/src/small.txt"));
  dlg.m_data.m_sourceFolder.m_strPath = "C:/src";
  dlg.m_data.m_destFolder.m_strPath = "C:/dst";
  fs::create_directories(C("dst"));
  EXPECT_EQ(dlg.DoModal(), plat::IDOK);
  EXPECT_FALSE(dlg.IsWindowShown());
  EXPECT_FALSE(dlg.GetWindow()->IsShown());
  EXPECT_EQ(shelltest::ReadFile(C("dst/small.txt").string()), "small");
}

}  // namespace
