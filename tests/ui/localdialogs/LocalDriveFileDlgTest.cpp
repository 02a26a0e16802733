// The "Local Drive" and "Local File" dialogs with real keys and clicks on
// the tests' drive C: (a folder of the build tree): what they show, the
// label's 11 characters and the label the system refuses, a drive that is
// not ready, and the attribute boxes of a file as a grid of (file, box
// clicked, result, message, bits afterwards); Esc changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "explorer/FTPVI.h"
#include "localfs/ui/FTPLocalDriveDlg.h"
#include "localfs/ui/FTPLocalFileDlg.h"
#include "platform/Drives.h"
#include "platform/File.h"
#include "platform/Types.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using uitest::CUser;
using namespace dlgtest;
using DD = CFTPLocalDriveDlg;
using FD = CFTPLocalFileDlg;

namespace {

// Looks the dialog up afresh at each call. The steps use the result without a null check, so they
// have to come after WaitForModal has seen the dialog.
DD* DriveDlg() { return uitest::TopModalOf<DD>(); }
FD* FileDlg() { return uitest::TopModalOf<FD>(); }

// A folder of drive C: of its own for one test: its drive path and its
// system path.
struct CPlace {
  // Builds the two names of one folder: with "filedlg-show" the dialogs get "C:/filedlg-show",
  // while the checks use the same folder below shelltest::DriveC().
  explicit CPlace(const std::string& strName) {
    strSystem = shelltest::DriveC() + "/" + strName;
    // create_directories accepts a folder that exists and keeps its content, so files of an
    // earlier run have to go first.
    fs::remove_all(strSystem);
    fs::create_directories(strSystem);
    strDrive = "C:/" + strName;
  }
  // Returns the system path, so a test can check the disk without going through the drive letter.
  // Parent folders are not created here, so strName has to be a plain name.
  std::string File(const std::string& strName, size_t nSize, mode_t nMode = 0644) const {
    const std::string strPath = strSystem + "/" + strName;
    // The temporary stream is closed at the end of this statement, so the bytes are written before
    // the mode changes. The mode comes last because a file that is already 0444 cannot normally be
    // opened for writing.
    std::ofstream(strPath) << std::string(nSize, 'x');
    ::chmod(strPath.c_str(), nMode);
    return strPath;
  }
  std::string strSystem, strDrive;
};

uint32_t AttributesOf(const std::string& strSystem) {
  // The start value is not 0, so a query that fails without writing n cannot pass for "no
  // attributes".
  uint32_t n = 0xFFFF;
  EXPECT_TRUE(plat::GetFileAttributes(strSystem, n)) << strSystem;
  return n;
}

TEST(LocalDriveDlg, TypeTextsOfTheKinds) {
  const std::vector<std::pair<uint16_t, const char*>> cases = {
      {CFTPVI::RamDrive, "RAM Drive"},         {CFTPVI::FloppyDrive, "Floppy Drive"},
      {CFTPVI::FixedDrive, "Fixed Drive"},     {CFTPVI::CdromDrive, "CDROM Drive"},
      {CFTPVI::RemovableDrive, "Removable Drive"}, {CFTPVI::NetworkDrive, "Network Drive"},
      {CFTPVI::UnknownDrive, "Local Drive"},
  };
  // The texts are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ would compare
  // the pointers.
  for (const auto& [nKind, pszText] : cases) EXPECT_STREQ(DD::TypeText(nKind), pszText) << nKind;
  // 3 * 1048576 + 5 is 3145733: the 5 extra bytes show in the exact count but vanish in the
  // megabytes, which are given to two decimals.
  EXPECT_EQ(DD::SpaceText(3 * 1048576 + 5, true), "3,145,733 bytes   ( 3.00 MB )");
  // With false the number is ignored: 42 does not appear in the text.
  EXPECT_EQ(DD::SpaceText(42, false), "N/A");
}

// A ready drive: its texts; at most 11 characters can be typed; a changed
// label that the system refuses gives the message and the old label back.
TEST(LocalDriveDlg, ReadyDriveShowsItsSpaceAndARefusedLabelStaysAsItWas) {
  CFTPVILocalDrive drive(2);  // C:
  ASSERT_TRUE(drive.IsReady());
  DD dlg(nullptr, drive);
  int nResult = 0;
  CUser user;
  // The chain only records steps; they run inside Play, while DoModal has the dialog open. The
  // wait for the label accepts 11 or more characters, and the pause after it gives a twelfth time
  // to arrive, so the comparison with "ABCDEFGHIJK" shows that the L was really dropped.
  user.WaitForModal<DD>("Local Drive")
      .Pause(100)
      .Do("look", [&] {
        EXPECT_EQ(DriveDlg()->GetTitle(), "Local Drive");
        EXPECT_EQ(Text(DriveDlg(), DD::IDC_TYPE), "Fixed Drive");
        // Capacity is expected as used plus free, so the three fields have to agree with one
        // another as well as with the drive.
        const uint64_t nUsed = drive.GetUsedBytes(), nFree = drive.GetFreeBytes();
        EXPECT_EQ(Text(DriveDlg(), DD::IDC_CAPACITY), DD::SpaceText(nUsed + nFree, true));
        EXPECT_EQ(Text(DriveDlg(), DD::IDC_USED), DD::SpaceText(nUsed, true));
        EXPECT_EQ(Text(DriveDlg(), DD::IDC_FREE), DD::SpaceText(nFree, true));
        EXPECT_NE(Text(DriveDlg(), DD::IDC_FREE), "N/A");
        EXPECT_TRUE(Box(DriveDlg(), DD::IDC_LABEL)->IsEditable());
        uitest::Screenshot(DriveDlg(), "local-drive", false);
      })
      .Do("type 12 characters", [] { TypeInto(Box(DriveDlg(), DD::IDC_LABEL), "ABCDEFGHIJKL"); })
      .WaitFor("11 arrived", [] { return Text(DriveDlg(), DD::IDC_LABEL).size() >= 11; })
      .Pause(150)
      .Do("look", [] { EXPECT_EQ(Text(DriveDlg(), DD::IDC_LABEL), "ABCDEFGHIJK"); })
      .Do("OK", [] { uitest::Click(DriveDlg()->GetOK()); });
  // Steps are played in order, so the answer is queued after the click on OK that brings up the
  // message, and before Play. Left unanswered, the message would keep DoModal from returning.
  AnswerMessage(user, "Failed to set drive label!");
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK) << "the dialog closes with OK also when the label was refused";
  // Compared with the drive's own label instead of a fixed text, so the test does not depend on
  // how the disk is labelled.
  EXPECT_EQ(dlg.m_strLabel, drive.GetVolumeLabel()) << "the label in force is the old one";
}

// A drive whose folder is missing is not ready: three times "N/A", and the
// label cannot be typed; Esc gives the old label.
TEST(LocalDriveDlg, DriveNotReadyShowsNAAndKeepsItsLabel) {
  const char* pszOld = std::getenv("BRISENDAL_DRIVES");
  // Copied into a string at once, because setenv may invalidate the pointer that getenv returned.
  // An unset variable becomes an empty string, which std::string could not be built from if the
  // pointer were null.
  const std::string strOld = pszOld ? pszOld : "";
  ::setenv("BRISENDAL_DRIVES", (strOld + ";D=/nonexistent/brisendal-drive").c_str(), 1);
  // The drive list is read again after the variable changes; only then can D: be found with its
  // missing folder.
  plat::ReloadDrives();
  // Drives are numbered from A: as 0, so 3 is D:.
  CFTPVILocalDrive drive(3);
  ::setenv("BRISENDAL_DRIVES", strOld.c_str(), 1);
  // The old list is put back before the first assertion: a failing ASSERT leaves the test at once,
  // and later tests would otherwise run with the extra drive.
  plat::ReloadDrives();
  ASSERT_FALSE(drive.IsReady());
  DD dlg(nullptr, drive);
  int nResult = 0;
  CUser user;
  user.WaitForModal<DD>("Local Drive")
      .Pause(100)
      .Do("look", [] {
        for (int nId : {DD::IDC_CAPACITY, DD::IDC_USED, DD::IDC_FREE}) EXPECT_EQ(Text(DriveDlg(), nId), "N/A") << nId;
        EXPECT_FALSE(Box(DriveDlg(), DD::IDC_LABEL)->IsEditable());
      })
      .Do("try to type", [] {
        // The click aims the keys at the label box. Without it the text could stay unchanged
        // merely because the keys went elsewhere.
        uitest::Click(Box(DriveDlg(), DD::IDC_LABEL));
        uitest::TypeText("NEW");
      })
      .Pause(150)
      .Do("nothing taken", [] { EXPECT_EQ(Text(DriveDlg(), DD::IDC_LABEL), ""); })
      .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDCANCEL);
  EXPECT_EQ(dlg.m_strLabel, "");
}

TEST(LocalFileDlg, ShowsTheFileReadOnly) {
  const CPlace place("filedlg-show");
  // The values are picked for the fields: the leading dot ticks Hidden, mode 0444 ticks Read-only,
  // and 1234 bytes is large enough to need the separator in "1,234".
  const std::string strFile = place.File(".notes.txt", 1234, 0444);
  FD dlg(nullptr, ".notes.txt", place.strDrive);
  CUser user;
  user.WaitForModal<FD>("Local File")
      .Pause(100)
      .Do("look", [&] {
        EXPECT_EQ(FileDlg()->GetTitle(), "Local File");
        EXPECT_EQ(Text(FileDlg(), FD::IDC_NAME), ".notes.txt");
        EXPECT_EQ(Text(FileDlg(), FD::IDC_LOCATION), place.strDrive);
        plat::CFileStatus status;
        // The expected time is read through the system path, independently of the drive path the
        // dialog was given. A failing ASSERT here leaves only this lambda, not the whole test.
        ASSERT_TRUE(plat::GetFileStatus(strFile, status));
        EXPECT_EQ(Text(FileDlg(), FD::IDC_MODIFIED), plat::FormatTimeLocale(status.m_mtime));
        EXPECT_EQ(Text(FileDlg(), FD::IDC_SIZE), "1,234");
        for (int nId : {FD::IDC_NAME, FD::IDC_LOCATION, FD::IDC_MODIFIED, FD::IDC_SIZE})
          EXPECT_FALSE(Box(FileDlg(), nId)->IsEditable()) << nId;
        EXPECT_TRUE(Check(FileDlg(), FD::IDC_READONLY)->GetValue());
        EXPECT_TRUE(Check(FileDlg(), FD::IDC_HIDDEN)->GetValue()) << "a name with a leading dot is hidden";
        EXPECT_FALSE(Check(FileDlg(), FD::IDC_SYSTEM)->GetValue());
        EXPECT_FALSE(Check(FileDlg(), FD::IDC_SYSTEM)->IsEnabled()) << "System cannot be changed";
        EXPECT_FALSE(Check(FileDlg(), FD::IDC_ARCHIVE)->GetValue());
        EXPECT_EQ(FileDlg()->FindWindow(wxID_CANCEL), nullptr) << "only OK";
        uitest::Screenshot(FileDlg(), "local-file", false);
      })
      .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  int nResult = 0;
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  // Esc gives IDCANCEL although the dialog has no Cancel button.
  EXPECT_EQ(nResult, plat::IDCANCEL);
}

// Each row: a file, the box the user clicks, how the dialog is left, what
// it gives, the message, and the bits the file has afterwards.
TEST(LocalFileDlg, AttributeChangesAsTheSystemAllowsThem) {
  constexpr uint32_t RO = plat::FILE_ATTRIBUTE_READONLY, HID = plat::FILE_ATTRIBUTE_HIDDEN;
  // nMode sets the state before the click and nAfter is read back from the disk, so a row
  // describes the whole effect on the file, not just what the boxes show.
  struct CCase {
    const char* pszName;
    mode_t nMode;
    int nBox;
    bool bEsc;
    int nResult;
    const char* pszMessage;  // null: none
    uint32_t nAfter;
  };
  // One click toggles the box, so the starting mode decides the direction: 0444 makes it clear
  // Read-only, 0644 makes it set it. Hidden follows from the dot in the name and is refused both
  // ways, so ".unhide-refused" still ends with HID. A refusal closes the dialog with IDCANCEL
  // after the message. The click on the disabled System box changes nothing, so OK has nothing to
  // refuse.
  const std::vector<CCase> cases = {
      {"ro-cleared", 0444, FD::IDC_READONLY, false, plat::IDOK, nullptr, 0},
      {"ro-set", 0644, FD::IDC_READONLY, false, plat::IDOK, nullptr, RO},
      {"ro-set-esc", 0644, FD::IDC_READONLY, true, plat::IDCANCEL, nullptr, 0},
      {"hidden-refused", 0644, FD::IDC_HIDDEN, false, plat::IDCANCEL, FD::kSetFailed, 0},
      {".unhide-refused", 0644, FD::IDC_HIDDEN, false, plat::IDCANCEL, FD::kSetFailed, HID},
      {"archive-refused", 0644, FD::IDC_ARCHIVE, false, plat::IDCANCEL, FD::kSetFailed, 0},
      {"system-disabled", 0644, FD::IDC_SYSTEM, false, plat::IDOK, nullptr, 0},
  };
  // The rows share one folder; their file names differ, so no row meets the file of another.
  const CPlace place("filedlg-attributes");
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::string strFile = place.File(c.pszName, 10, c.nMode);
    FD dlg(nullptr, c.pszName, place.strDrive);
    CUser user;
    user.WaitForModal<FD>("Local File")
        .Do("click the box", [c] { uitest::Click(FileDlg()->FindWindow(c.nBox)); })
        .Pause(150)
        .Do("leave", [c] {
          if (c.bEsc) uitest::PressKey(WXK_ESCAPE);
          else uitest::Click(FileDlg()->GetOK());
        });
    // Queued only for rows that expect a message; in the others the step would wait for a box that
    // does not come.
    if (c.pszMessage) AnswerMessage(user, c.pszMessage);
    int nResult = 0;
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, c.nResult);
    EXPECT_EQ(AttributesOf(strFile), c.nAfter);
    ::chmod(strFile.c_str(), 0644);
  }
}

TEST(LocalFileDlg, AFolderOrAMissingFileIsNotFound) {
  const CPlace place("filedlg-missing");
  // "sub" exists but is a folder, while "missing.txt" does not exist at all; both have to end in
  // the same message.
  fs::create_directories(place.strSystem + "/sub");
  for (const char* pszName : {"sub", "missing.txt"}) {
    SCOPED_TRACE(pszName);
    FD dlg(nullptr, pszName, place.strDrive);
    int nResult = 0;
    CUser user;
    // There is no wait for the dialog itself here: the message is the first thing DoModal shows,
    // and answering it ends the call.
    AnswerMessage(user, "File not found!");
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_FALSE(dlg.IsShown()) << "the dialog itself never showed";
    EXPECT_EQ(nResult, plat::IDCANCEL);
  }
}

}  // namespace
