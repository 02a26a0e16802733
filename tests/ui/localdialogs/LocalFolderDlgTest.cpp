// The "Local Folder" dialog with real keys and clicks on the tests' drive
// C:. Properties: the fields, the name read-only, the counting of size,
// files and folders (exactly 1 MB shows the megabytes, one byte less only
// the bytes; hidden entries count), attribute changes and their refusal,
// a folder that is not there, and closing while a large tree is counted
// (the thread is ended when the dialog returns). New folder: OK waits for
// a name, the name rules, an existing name with Retry and with Cancel, and
// the folder created with its attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/wx.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "localfs/ui/FTPLocalFolderDlg.h"
#include "platform/File.h"
#include "platform/Types.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using uitest::CUser;
using namespace dlgtest;
using L = CFTPLocalFolderDlg;

namespace {

// The steps call this while the dialog is open and use the result directly, so each chain begins
// by waiting for the dialog.
L* Dlg() { return uitest::TopModalOf<L>(); }

// A fresh folder on drive C: for one test, with its system path for the checks and its drive path
// for the dialog. It also copes with what an earlier test or run left write-protected.
struct CPlace {
  explicit CPlace(const std::string& strName) {
    strSystem = shelltest::DriveC() + "/" + strName;
    std::error_code ec;
    // Write permission has to be back before the folder can be emptied. On a first run the folder
    // does not exist yet; the error then lands in ec and is ignored. An empty read-only folder
    // inside needs no such step, since removing it takes write permission on its parent.
    fs::permissions(strSystem, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(strSystem, ec);
    fs::create_directories(strSystem);
    strDrive = "C:/" + strName;
  }
  // Creates the parent folders too, so "data/deeper/last/b.bin" alone builds three levels of the
  // tree.
  void File(const std::string& strRel, size_t nSize) const {
    const fs::path path = fs::path(strSystem) / strRel;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(nSize, 'x');
  }
  std::string strSystem, strDrive;
};

uint32_t AttributesOf(const std::string& strSystem) {
  // Not 0, so a failed query that leaves n alone is not taken for a folder without attributes.
  uint32_t n = 0xFFFF;
  EXPECT_TRUE(plat::GetFileAttributes(strSystem, n)) << strSystem;
  return n;
}

TEST(LocalFolderDlg, CounterTexts) {
  // 1048576 is the smallest size shown with megabytes; 1048575 stays with bytes alone. Unlike the
  // drive dialog's texts, these have no thousands separators.
  EXPECT_EQ(L::SizeText(1048576), "1048576 bytes ( 1.00 MB )");
  EXPECT_EQ(L::SizeText(1048575), "1048575 bytes");
  EXPECT_EQ(L::SizeText(0), "0 bytes");
  // 5 << 32 is 5 * 4294967296 = 21474836480, and divided by 1048576 that is 20480. The low 32 bits
  // of the total are all zero, so a sum cut to 32 bits would show up as "0 bytes".
  EXPECT_EQ(L::SizeText(5ull << 32), "21474836480 bytes ( 20480.00 MB )") << "totals of 4 GB and more";
  EXPECT_EQ(L::ContainsText(3, 2), "3 Files, 2 Folders");
}

// Properties of a tree of exactly 1 MB and of one byte less: the counters
// arrive while the dialog is open; hidden entries count too.
TEST(LocalFolderDlg, PropertiesCountTheTree) {
  // The last file fills the tree up to the limit: 1000 + 24 + 1047552 is 1048576, and with 1047551
  // the total is 1048575.
  for (size_t nLast : {size_t(1048576 - 1000 - 24), size_t(1048576 - 1000 - 24 - 1)}) {
    SCOPED_TRACE(nLast);
    const CPlace place("folderdlg-count");
    place.File("data/a.bin", 1000);
    place.File("data/deeper/.hidden", 24);
    place.File("data/deeper/last/b.bin", nLast);
    // An empty hidden folder is the third one counted, after "deeper" and "last". The folder
    // "data" itself is not in the count, hence "3 Files, 3 Folders".
    fs::create_directories(place.strSystem + "/data/.empty");
    const std::string strSize = L::SizeText(1000 + 24 + nLast);
    L dlg(nullptr, "data", place.strDrive);
    int nResult = 0;
    CUser user;
    // Counting runs in a thread, so the totals need not be there when the dialog opens. The size
    // is looked at only after the final file and folder counts have appeared.
    user.WaitForModal<L>("Local Folder")
        .WaitFor("counted", [&] { return Text(Dlg(), L::IDC_CONTAINS) == "3 Files, 3 Folders"; })
        .Do("look", [&] {
          EXPECT_EQ(Dlg()->GetTitle(), "Local Folder");
          EXPECT_EQ(Text(Dlg(), L::IDC_SIZE), strSize);
          EXPECT_EQ(Text(Dlg(), L::IDC_NAME), "data");
          EXPECT_EQ(Text(Dlg(), L::IDC_LOCATION), place.strDrive);
          plat::CFileStatus status;
          ASSERT_TRUE(plat::GetFileStatus(place.strSystem + "/data", status));
          EXPECT_EQ(Text(Dlg(), L::IDC_MODIFIED), plat::FormatTimeLocale(status.m_mtime));
          EXPECT_FALSE(Box(Dlg(), L::IDC_NAME)->IsEditable()) << "no renaming here";
          EXPECT_FALSE(Check(Dlg(), L::IDC_SYSTEM)->IsEnabled());
          // The name cannot be edited here, so the focus starts on Cancel.
          EXPECT_EQ(wxWindow::FindFocus(), Dlg()->GetCancel());
          // Takes one picture instead of two: 1047552 is even, so it shows the row with exactly 1
          // MB.
          if (nLast % 2 == 0) uitest::Screenshot(Dlg(), "local-folder-properties", false);
        })
        .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDCANCEL);
    // The counters can still be read from the dialog object after DoModal has returned.
    EXPECT_EQ(dlg.m_nFileCount, 3);
  }
}

// Each row: the box clicked, how the dialog is left, the result, the
// message, and the folder's bits afterwards.
TEST(LocalFolderDlg, PropertiesChangeTheAttributesTheSystemAllows) {
  constexpr uint32_t RO = plat::FILE_ATTRIBUTE_READONLY;
  struct CCase {
    const char* pszName;
    int nBox;
    bool bEsc;
    int nResult;
    const char* pszMessage;
    uint32_t nAfter;
  };
  // The folder starts without attributes, so a click asks to set the bit. The Esc row shows that
  // ticking a box alone writes nothing; that waits for OK. Hidden and Archive are refused with the
  // message, and the folder keeps 0.
  const std::vector<CCase> cases = {
      {"read-only", L::IDC_READONLY, false, plat::IDOK, nullptr, RO},
      {"read-only, Esc", L::IDC_READONLY, true, plat::IDCANCEL, nullptr, 0},
      {"hidden", L::IDC_HIDDEN, false, plat::IDCANCEL, L::kSetFailed, 0},
      {"archive", L::IDC_ARCHIVE, false, plat::IDCANCEL, L::kSetFailed, 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    // Built anew for each row, because the first row leaves "box" read-only and the next ones
    // expect to start from 0.
    const CPlace place("folderdlg-attributes");
    fs::create_directories(place.strSystem + "/box");
    L dlg(nullptr, "box", place.strDrive);
    CUser user;
    user.WaitForModal<L>("Local Folder")
        .Do("click the box", [c] { uitest::Click(Dlg()->FindWindow(c.nBox)); })
        .Pause(150)
        .Do("leave", [c] {
          if (c.bEsc) uitest::PressKey(WXK_ESCAPE);
          else uitest::Click(Dlg()->GetOK());
        });
    if (c.pszMessage) AnswerMessage(user, c.pszMessage);
    int nResult = 0;
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, c.nResult);
    EXPECT_EQ(AttributesOf(place.strSystem + "/box"), c.nAfter);
    // Counting starts for these folders too, so the thread has to be over whichever way the dialog
    // was left: OK, Esc or a refusal.
    EXPECT_FALSE(dlg.IsCounting());
  }
}

TEST(LocalFolderDlg, AFileOrAMissingFolderIsNotFound) {
  const CPlace place("folderdlg-missing");
  // A file of that name exists, so this row shows that existing is not enough: the name has to
  // belong to a folder.
  place.File("plain.txt", 3);
  for (const char* pszName : {"plain.txt", "gone"}) {
    SCOPED_TRACE(pszName);
    L dlg(nullptr, pszName, place.strDrive);
    int nResult = 0;
    CUser user;
    AnswerMessage(user, "Folder not found!");
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDCANCEL);
    // No counting may be left running when the dialog gives up at the message.
    EXPECT_FALSE(dlg.IsCounting());
  }
}

// Esc while a large tree is being counted: the dialog returns with the
// thread ended, and the counters stay as they were then.
TEST(LocalFolderDlg, ClosingWhileCountingEndsTheThread) {
  const CPlace place("folderdlg-large");
  // 300 folders with 10 each make 3300 folders below "big", enough work for the thread to be
  // likely still busy when Esc arrives.
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 10; ++j) fs::create_directories(place.strSystem + "/big/d" + std::to_string(i) + "/e" + std::to_string(j));
  L dlg(nullptr, "big", place.strDrive);
  CUser user;
  // No pause before Esc, so that it comes as early as possible in the count. The checks hold as
  // well if the count happens to finish first.
  user.WaitForModal<L>("Local Folder").Do("Esc at once", [] { uitest::PressKey(WXK_ESCAPE); });
  int nResult = 0;
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDCANCEL);
  EXPECT_FALSE(dlg.IsCounting());
  // The value itself does not matter, since it depends on how far the count got; what counts is
  // that it stays the same.
  const int32_t nFolders = dlg.m_nFolderCount;
  // Gives a thread still running, or an update still queued, time to change the counter before it
  // is compared.
  uitest::Settle(100);
  EXPECT_EQ(dlg.m_nFolderCount, nFolders) << "nothing counts after the dialog returned";
}

TEST(LocalFolderDlg, NewFolderWaitsForAGoodNameAndCreatesTheFolder) {
  const CPlace place("folderdlg-new");
  fs::create_directories(place.strSystem + "/taken");
  // The constructor without a name opens the dialog for a new folder; with a name it shows the
  // properties of an existing one.
  L dlg(nullptr, place.strDrive);
  int nResult = 0;
  CUser user;
  // Two checks guard the name at different times. While typing, OK stays off for a name of blanks
  // only, but "a*b" turns it on: forbidden characters are refused only when OK is clicked.
  user.WaitForModal<L>("Local Folder")
      .Pause(100)
      .Do("look", [&] {
        EXPECT_EQ(Text(Dlg(), L::IDC_LOCATION), place.strDrive);
        EXPECT_EQ(Text(Dlg(), L::IDC_SIZE), "0 bytes");
        EXPECT_EQ(Text(Dlg(), L::IDC_CONTAINS), "0 Files   0 Folders");
        EXPECT_TRUE(Box(Dlg(), L::IDC_NAME)->IsEditable());
        EXPECT_FALSE(Dlg()->GetOK()->IsEnabled());
        EXPECT_FALSE(dlg.IsCounting());
        uitest::Screenshot(Dlg(), "local-folder-new", false);
      })
      .Do("blanks", [] { TypeInto(Box(Dlg(), L::IDC_NAME), "   "); })
      .WaitFor("they arrived", [] { return Text(Dlg(), L::IDC_NAME) == "   "; })
      .Do("OK off", [] { EXPECT_FALSE(Dlg()->GetOK()->IsEnabled()); })
      .Do("a refused name", [] { TypeInto(Box(Dlg(), L::IDC_NAME), "a*b"); })
      .WaitFor("OK on", [] { return Dlg()->GetOK()->IsEnabled(); })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  // The dialog stays open after this message, so the next name goes into the same box. The lambda
  // is given for the two messages after which the dialog goes on.
  AnswerMessage(user, "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |", [] { return Dlg(); });
  user.Do("a name in use", [] { TypeInto(Box(Dlg(), L::IDC_NAME), " taken "); })
      .WaitFor("it arrived", [] { return Text(Dlg(), L::IDC_NAME) == " taken "; })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  // The message names "/taken" although " taken " was typed: the blanks around a name are removed
  // before the folder is created. Answering here leads back to the dialog for another try.
  AnswerMessage(user, "Failed to create local folder\n" + place.strDrive + "/taken", [] { return Dlg(); });
  user.Do("a new name", [] { TypeInto(Box(Dlg(), L::IDC_NAME), " fresh one "); })
      .Do("read-only", [] { uitest::Click(Check(Dlg(), L::IDC_READONLY)); })
      .WaitFor("ticked", [] { return Check(Dlg(), L::IDC_READONLY)->GetValue(); })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  // Only the outer blanks go: " fresh one " becomes "fresh one", with the blank in the middle
  // kept.
  EXPECT_EQ(dlg.m_strName, "fresh one");
  const std::string strNew = place.strSystem + "/fresh one";
  ASSERT_TRUE(fs::is_directory(strNew));
  // Compared for equality, so Read-only has to be the only attribute the new folder got.
  EXPECT_EQ(AttributesOf(strNew), plat::FILE_ATTRIBUTE_READONLY);
  plat::CFileStatus status;
  ASSERT_TRUE(plat::GetFileStatus(strNew, status));
  // The dialog hands back the time of the folder it created, the same as read from the disk.
  EXPECT_EQ(dlg.m_timeModified, status.m_mtime);
  // Write permission is given back so that the folder left behind can be used and removed like any
  // other.
  fs::permissions(strNew, fs::perms::owner_all, fs::perm_options::add);
}

// Cancel in the creation failure's message ends the dialog with IDCANCEL;
// a new folder whose attributes cannot all be given stays created, with
// the message, and the dialog gives IDOK.
TEST(LocalFolderDlg, NewFolderCancelAfterAFailureAndAttributesThatCannotBeGiven) {
  const CPlace place("folderdlg-new2");
  fs::create_directories(place.strSystem + "/taken");
  {
    L dlg(nullptr, place.strDrive);
    CUser user;
    // The message is awaited by its type and closed with Esc, because here it has to be answered
    // with Cancel; the test above answers the same failure so that the dialog goes on.
    user.WaitForModal<L>("Local Folder")
        .Do("a name in use", [] { TypeInto(Box(Dlg(), L::IDC_NAME), "taken"); })
        .WaitFor("OK on", [] { return Dlg()->GetOK()->IsEnabled(); })
        .Do("OK", [] { uitest::Click(Dlg()->GetOK()); })
        .WaitForModal<wxGenericMessageDialog>("the failure")
        .Do("Cancel", [] { uitest::PressKey(WXK_ESCAPE); });
    int nResult = 0;
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDCANCEL);
  }
  {
    // A second dialog and user of their own, as the first dialog has already ended.
    L dlg(nullptr, place.strDrive);
    CUser user;
    user.WaitForModal<L>("Local Folder")
        .Do("a name", [] { TypeInto(Box(Dlg(), L::IDC_NAME), "archived"); })
        .Do("archive", [] { uitest::Click(Check(Dlg(), L::IDC_ARCHIVE)); })
        .WaitFor("ticked", [] { return Check(Dlg(), L::IDC_ARCHIVE)->GetValue(); })
        .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
    // The folder is created before its attributes are set, so a refusal at this point comes too
    // late to stop the creation.
    AnswerMessage(user, "Failed to set folder attributes!");
    int nResult = 0;
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    // IDOK although the attribute was refused, since the folder exists; in the properties the same
    // refusal gives IDCANCEL.
    EXPECT_EQ(nResult, plat::IDOK);
    EXPECT_TRUE(fs::is_directory(place.strSystem + "/archived"));
    EXPECT_EQ(dlg.m_strName, "archived");
  }
}

}  // namespace
