// The activity log in the running program, with real keys: while the log
// is the active pane, Ctrl+A selects its lines (not the content list's
// rows) and Ctrl+C puts them on the clipboard; the time before each line
// is set on the settings sheet's Connection page, kept in Brisendal.ini
// beside the profile, and shown (and copied) from the OK on.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <regex>
#include <thread>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "log/ui/FTPLogView.h"
#include "profile/FTPConnectionSettings.h"
#include "profile/ui/SettingsPageConnection.h"
#include "tests/ui/dialogs/SettingsSheetDriver.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace {

std::string Clipboard() {
  wxClipboardLocker locker;
  if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::string();
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return std::string();
  return data.GetText().utf8_string();
}

TEST(LogKeys, CtrlAAndCtrlCActOnTheLogAndItsTimesAreASetting) {
  const std::string strDir = shelltest::TempFolder("LogKeys");
  const std::string strProfile = strDir + "/Brisendal.dat";
  shelltest::CAppRun run;
  CMainFrame* pFrame = shelltest::StartOnDefaultProfile(run, strProfile);
  ASSERT_NE(pFrame, nullptr);
  CFTPLogListBox& list = pFrame->GetLogView()->GetListBox();
  std::thread([] {
    for (int i = 0; i < 3; ++i) TheAppState().PostLogResponse("226 line " + std::to_string(i));
  }).join();
  ASSERT_TRUE(shelltest::WaitUntil([&] {
    list.FlushPending();
    return list.GetItemCount() == 4;
  }));
  const std::vector<bool> rowsBefore = pFrame->GetContentView()->GetSelection();

  shelltest::Press('3', wxMOD_ALT);  // the log pane, its newest line selected
  ASSERT_EQ(pFrame->GetActivePane(), CMainFrame::PANE_LOG);
  shelltest::Press('A', wxMOD_CONTROL);
  EXPECT_EQ(list.GetSelectedCount(), 4u) << "every line of the log";
  EXPECT_EQ(pFrame->GetActivePane(), CMainFrame::PANE_LOG) << "the log stays the active pane";
  EXPECT_EQ(pFrame->GetContentView()->GetSelection(), rowsBefore) << "the content list's rows are left alone";
  shelltest::Press('C', wxMOD_CONTROL);
  const std::string strLines = std::string(list.GetLines().GetText(0)) + "\n226 line 0\n226 line 1\n226 line 2\n";
  EXPECT_TRUE(shelltest::WaitUntil([&] { return Clipboard() == strLines; }, 5000)) << Clipboard();

  // Tools > Settings, the Connection page, the time before each line; OK.
  EXPECT_FALSE(list.GetShowTimes()) << "off by default";
  using P = CSettingsPageConnection;
  uitest::CUser user;
  user.WaitForModal<CSettingsSheet>("the sheet")
      .Do("the Connection page", [] { settingstest::Sheet()->GetBookCtrl()->SetSelection(4); })
      .WaitFor("shown", [] { return settingstest::Sheet()->GetCurrentPage() == settingstest::Sheet()->GetConnectionPage(); })
      .Do("the time before each line", [] { uitest::Click(settingstest::Check(P::IDC_LOG_TIMES)); })
      .WaitFor("checked", [] { return settingstest::Check(P::IDC_LOG_TIMES)->GetValue(); })
      .Do("OK", [] { uitest::Click(settingstest::Sheet()->FindWindow(wxID_OK)); });
  ASSERT_TRUE(user.Play([] { shelltest::Press('S', wxMOD_CONTROL | wxMOD_SHIFT); }));
  EXPECT_TRUE(list.GetShowTimes());
  CFTPConnectionSettings saved;
  std::string strError;
  ASSERT_TRUE(saved.Load(CFTPConnectionSettings::PathBeside(strProfile), strError)) << strError;
  EXPECT_TRUE(saved.m_bLogTimes) << "kept in Brisendal.ini";
  EXPECT_NE(shelltest::ReadFile(CFTPConnectionSettings::PathBeside(strProfile)).find("LogTimes=1\n"), std::string::npos);

  shelltest::Press('3', wxMOD_ALT);
  shelltest::Press('C', wxMOD_CONTROL);
  const std::regex timed(R"(\d\d:\d\d:\d\d 226 line 2\n)");
  EXPECT_TRUE(shelltest::WaitUntil([&] { return std::regex_match(Clipboard(), timed); }, 5000)) << Clipboard();
  shelltest::Screenshot(pFrame, "main-log-times");
  EXPECT_TRUE(run.CloseAndExit());
}

}  // namespace
