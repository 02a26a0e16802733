// Start-up and shutdown of the program in their order: a missing profile,
// a first start with a new profile, the splash, the profile saved at exit
// (also after Retry), and the files opened for viewing deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/ui/FTPAboutDlg.h"
#include "app/ui/FTPMainFrame.h"
#include "app/ui/FTPSplashWnd.h"
#include "app/ui/shared/FTPAppState.h"
#include "log/ui/FTPLogView.h"
#include "platform/Thread.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;

namespace {

// True when the screen shows text in row nRow of the log (dark pixels on
// the light window colour), as the X server has it now.
bool LogRowShowsText(CFTPLogListBox& log, size_t nRow) {
  // A row with no visible rectangle gives false rather than a failure, so a caller can poll this
  // until the log has been laid out.
  wxRect rc = log.GetItemRect(nRow);
  if (rc.IsEmpty()) return false;
  // GetItemRect answers in the log's client coordinates, while the pixels are read from the
  // screen, so only the position is converted and the size stays.
  rc.SetPosition(log.ClientToScreen(rc.GetPosition()));
  const wxImage img = uitest::ScreenPixels(rc);
  int nDark = 0;
  // A pixel is dark when its three channels add up to less than 384, an average below 128: black
  // (sum 0) counts, white (sum 765) does not. The row passes from 21 dark pixels on, so a few
  // stray ones are not taken for text.
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 3 * 128) ++nDark;
  return nDark > 20;
}

// Searches wxWidgets' own list of top-level windows, so it also works inside a modal callback
// during start-up, when CAppRun has not yet taken its frame pointer.
bool AnyMainFrame() {
  for (wxWindow* pWin : wxTopLevelWindows)
    if (dynamic_cast<CMainFrame*>(pWin)) return true;
  return false;
}

TEST(StartupTest, AMissingProfileShowsOnlyItsMessageAndWritesNothing) {
  const std::string strDir = shelltest::TempFolder("missing");
  const std::string strPath = strDir + "/none.dat";
  std::string strShown;
  // Starts as true, the failing value, so the test cannot pass on this check if the callback never
  // runs.
  bool bFrameMeanwhile = true;
  shelltest::CAppRun run;
  // The callback runs while InitInstance is still inside the dialog's modal loop. It has to end
  // the dialog, or Start would not return.
  const bool bStarted = run.Start({strPath}, [&](wxDialog* pDialog) {
    strShown = shelltest::MessageOf(pDialog);
    bFrameMeanwhile = AnyMainFrame();
    shelltest::Screenshot(pDialog, "startup-missing-profile");
    pDialog->EndModal(wxID_OK);
  });
  EXPECT_FALSE(bStarted);
  EXPECT_EQ(strShown, "Cannot find the following profile!\n" + strPath);
  EXPECT_FALSE(bFrameMeanwhile) << "no window but the message";
  // Checked again after Start has returned, since the first look only covers the time the message
  // was open.
  EXPECT_FALSE(AnyMainFrame());
  EXPECT_FALSE(fs::exists(strPath));
  EXPECT_TRUE(fs::is_empty(strDir)) << "nothing is written";
}

}  // namespace

namespace {

// Records which windows painted, in order, while start-up runs.
class CPaintRecorder : public wxEventFilter {
 public:
  // wxWidgets keeps a plain pointer to the filter, so the destructor must take it out before the
  // object goes. While it is registered it sees the events of the whole program.
  CPaintRecorder() { wxEvtHandler::AddFilter(this); }
  ~CPaintRecorder() override { wxEvtHandler::RemoveFilter(this); }
  // Runs before the normal handlers and returns Event_Skip, so painting goes on unchanged. Each
  // splash paint is recorded, but frame paints in a row are stored once: frame, frame, splash,
  // frame gives "frame", "splash", "frame". A paint of a child window counts for the main frame
  // that holds it.
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT) {
      // The event's object may be something other than a window. The cast then gives null, which
      // the second branch tests before it asks for the top-level parent.
      auto* pWin = dynamic_cast<wxWindow*>(event.GetEventObject());
      if (dynamic_cast<CSplashWnd*>(pWin)) m_arrOrder.push_back("splash");
      else if (pWin && dynamic_cast<CMainFrame*>(wxGetTopLevelParent(pWin)) &&
               (m_arrOrder.empty() || m_arrOrder.back() != "frame"))
        m_arrOrder.push_back("frame");
    }
    return Event_Skip;
  }
  std::vector<std::string> m_arrOrder;
};

class StartupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, so the tests of this fixture do not meet
    // each other's profiles or leftover files.
    m_strDir = shelltest::TempFolder(std::string("startup-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strProfile = m_strDir + "/Brisendal.dat";
  }
  std::string m_strDir, m_strProfile;
};

TEST_F(StartupRunTest, AFirstStartWithANewProfileOpensTheAboutBoxOnTheLicenceAfterTheMainWindow) {
  // A file whose header is not a profile's: the default profile is used.
  shelltest::WriteFile(m_strProfile, "not a profile");
  // This and the values below start as ones the checks reject (-1, true for the splash, 99), so a
  // start that shows no dialog fails instead of passing on defaults.
  int nPage = -1;
  bool bFrameShown = false;
  std::string strTitle;
  bool bSplash = true;
  uint16_t nOperation = 99;
  shelltest::CAppRun run;
  // Declared after the run and before Start: it sees the first paint of start-up and is removed
  // before the run is torn down.
  CPaintRecorder paints;
  ASSERT_TRUE(run.Start({m_strProfile}, [&](wxDialog* pDialog) {
    auto* pAbout = dynamic_cast<CFTPAboutDlg*>(pDialog);
    ASSERT_NE(pAbout, nullptr) << pDialog->GetTitle();
    nPage = pAbout->m_nPage;
    // Taken from the application object, not from run.Frame(): CAppRun sets its own pointer only
    // once InitInstance has returned, and this callback can run before that.
    CMainFrame* pFrame = TheApp()->m_pMainFrame;
    bFrameShown = pFrame && pFrame->IsShown();
    strTitle = pFrame ? pFrame->GetTitle().utf8_string() : "";
    bSplash = CSplashWnd::GetSplash() != nullptr;
    nOperation = TheAppState().m_busy.GetCurrent();
    shelltest::Screenshot(pDialog, "about-after-first-start");
    pDialog->EndModal(wxID_CANCEL);
  }));
  EXPECT_EQ(nPage, 1) << "the licence agreement";
  EXPECT_TRUE(bFrameShown);
  EXPECT_EQ(strTitle, "Brisendal - Brisendal") << "the top node is selected";
  EXPECT_FALSE(bSplash) << "the splash is gone before the About box";
  EXPECT_EQ(nOperation, CFTPConstants::OP_IDLE);
  ASSERT_FALSE(paints.m_arrOrder.empty());
  // Only the first entry is compared, because the number of later repaints depends on the window
  // system.
  EXPECT_EQ(paints.m_arrOrder.front(), "splash") << "the splash is painted while the program starts";

  ASSERT_TRUE(run.CloseAndExit());
  // The file is overwritten with the default profile.
  CFTPProfile saved(m_strProfile);
  // A fresh object reads the file back, so these checks see what the exit wrote and not the state
  // the program had in memory.
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(saved.m_nLoadOutcome, CFTPProfile::ELoadOutcome::Read);
  EXPECT_FALSE(saved.m_bNewProfile);
  EXPECT_EQ(saved.m_strHeader, CFTPProfile::kCurrentHeader);
  EXPECT_TRUE(saved.m_layout.m_bLayoutValid);
}

TEST_F(StartupRunTest, ADamagedProfileIsKeptAndTheUserToldBeforeTheDefaultProfileStarts) {
  // A profile with sites of its own, one byte short: it cannot be read.
  shelltest::WriteProfile(m_strProfile, [](CFTPProfile& profile) {
    // The site marks this profile: the default one written later must not contain it, which tells
    // a replaced file from one that was patched up.
    profile.AddSite(std::make_unique<CFTPSite>("Only Copy", "ftp.example.org", true, std::string(), 21,
                                               std::string()));
  });
  const std::string strWhole = shelltest::ReadFile(m_strProfile);
  // Guards the cut below: with an empty string size() - 1 would wrap round to a huge number and
  // nothing would be cut off. A file of 500 bytes becomes its first 499.
  ASSERT_GT(strWhole.size(), 1u);
  const std::string strDamaged = strWhole.substr(0, strWhole.size() - 1);
  shelltest::WriteFile(m_strProfile, strDamaged);
  const std::string strKept = m_strProfile + ".damaged";

  std::string strShown;
  bool bFrameMeanwhile = true;
  std::string strKeptMeanwhile;
  bool bAbout = false;
  // The two answers are used in order: the first dialog must be the message about the damaged
  // profile, the second the About box. Swapped dialogs fail on the text and on bAbout.
  shelltest::CModalScript script({[&](wxDialog* pDialog) {
                                    strShown = shelltest::MessageOf(pDialog);
                                    bFrameMeanwhile = AnyMainFrame();
                                    // The copy is read while the message is still open, which
                                    // proves that it was made before the user was told and not
                                    // after OK.
                                    strKeptMeanwhile = shelltest::ReadFile(strKept);
                                    shelltest::Screenshot(pDialog, "startup-damaged-profile");
                                    pDialog->EndModal(wxID_OK);
                                  },
                                  [&](wxDialog* pDialog) {
                                    bAbout = dynamic_cast<CFTPAboutDlg*>(pDialog) != nullptr;
                                    pDialog->EndModal(wxID_CANCEL);
                                  }});
  shelltest::CAppRun run;
  // The empty callback is needed: without one, CAppRun::Start would report each dialog as
  // unexpected and cancel it itself, in competition with the script.
  ASSERT_TRUE(run.Start({m_strProfile, "--no-splash"}, [](wxDialog*) {}));  // the script answers
  EXPECT_EQ(strShown, "The profile\n" + m_strProfile +
                          "\ncannot be read (damaged profile: unexpected end of file).\n"
                          "Its bytes are kept in\n" + strKept + "\nBrisendal starts with the default profile.");
  EXPECT_FALSE(bFrameMeanwhile) << "the message comes before the main window";
  // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of two profiles, as
  // EXPECT_EQ would.
  EXPECT_TRUE(strKeptMeanwhile == strDamaged) << "kept before the user is told";
  // The About box may still be unanswered when Start returns, so bAbout is read only after both
  // answers were given or five seconds have passed.
  EXPECT_TRUE(shelltest::WaitUntil([&] { return script.Answered() == 2; }, 5000));
  EXPECT_TRUE(bAbout) << "a start on the default profile shows the licence";
  ASSERT_TRUE(run.CloseAndExit());

  EXPECT_TRUE(shelltest::ReadFile(strKept) == strDamaged) << "the damaged bytes are kept intact";
  CFTPProfile saved(m_strProfile);
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(saved.m_nLoadOutcome, CFTPProfile::ELoadOutcome::Read) << "the default profile was written";
  EXPECT_EQ(saved.FindSite("Only Copy"), nullptr);
  std::vector<std::string> arrNames;
  for (const auto& entry : fs::directory_iterator(m_strDir)) arrNames.push_back(entry.path().filename().string());
  // A directory iterator gives the names in no fixed order, so they are sorted before the
  // comparison. The exact list also shows that no third file, such as a temporary one, was left
  // behind.
  std::sort(arrNames.begin(), arrNames.end());
  EXPECT_EQ(arrNames, (std::vector<std::string>{"Brisendal.dat", "Brisendal.dat.damaged"}));
}

TEST_F(StartupRunTest, NoSplashSwitchesTheSplashOffAndAKnownProfileOpensNoAboutBox) {
  shelltest::WriteProfile(m_strProfile);
  CPaintRecorder paints;
  shelltest::CAppRun run;
  ASSERT_TRUE(run.Start({m_strProfile, "--no-splash"}));
  EXPECT_FALSE(CSplashWnd::IsSplashEnabled());
  // The recorder was in place before Start, so a count of 0 means that the splash did not paint at
  // any time during start-up.
  EXPECT_EQ(std::count(paints.m_arrOrder.begin(), paints.m_arrOrder.end(), "splash"), 0);
  EXPECT_FALSE(run.App().m_pProfile->m_bNewProfile);
  // The log's banner is on the screen as the window comes up, with nothing
  // asking the log to repaint.
  CFTPLogListBox& log = run.Frame()->GetLogView()->GetListBox();
  // The row must exist before its pixels can be looked at. The two waits also keep apart a banner
  // that was not added and one that was added but not drawn.
  EXPECT_TRUE(uitest::WaitUntil([&] { return log.GetItemCount() == 1; }, 3000));
  EXPECT_TRUE(uitest::WaitUntil([&] { return LogRowShowsText(log, 0); }, 3000)) << "the banner is drawn";
  shelltest::Screenshot(run.Frame(), "main-window");
  ASSERT_TRUE(run.CloseAndExit());
  // The splash switch belongs to the class and not to one run, so it is put back for tests that
  // follow in the same process.
  CSplashWnd::EnableSplashScreen(true);
}

TEST_F(StartupRunTest, ShutdownEndsTheThreadsSavesTheProfileAndDeletesTheFilesOpenedForViewing) {
  shelltest::WriteProfile(m_strProfile);
  const std::string strViewed1 = m_strDir + "/Brisendal001.txt";
  const std::string strViewed2 = m_strDir + "/Brisendal002.txt";
  shelltest::WriteFile(strViewed1, "downloaded to view\n");
  shelltest::WriteFile(strViewed2, "another\n");
  shelltest::CAppRun run;
  ASSERT_TRUE(run.Start(m_strProfile));
  EXPECT_NE(run.App().m_pManager, nullptr);
  EXPECT_GE(plat::CWinThread::LiveThreads(), 1) << "the manager thread runs";
  // The file that does not exist is registered between the two real ones: the second real file is
  // deleted only if the clean-up goes on after the failure.
  run.App().m_engineConfig.AddOpenedDownload(strViewed1);
  run.App().m_engineConfig.AddOpenedDownload(m_strDir + "/gone-already.txt");  // a failure is ignored
  run.App().m_engineConfig.AddOpenedDownload(strViewed2);
  // Changed in memory only. The value reaches the file through the save at exit, which the reload
  // at the end checks.
  run.App().m_pProfile->m_nTransferMode = 0;
  ASSERT_TRUE(run.CloseAndExit());
  // With a timeout of zero this does not wait, so it holds only if the threads had already ended
  // when the shutdown returned.
  EXPECT_TRUE(plat::CWinThread::WaitAllEnded(std::chrono::milliseconds(0))) << "the manager was waited for";
  EXPECT_FALSE(fs::exists(strViewed1));
  EXPECT_FALSE(fs::exists(strViewed2));
  // App() can still be used here: CAppRun keeps the application object until its own destructor,
  // and ExitInstance clears only what the object held.
  EXPECT_EQ(run.App().m_pManager, nullptr);
  EXPECT_EQ(run.App().m_pProfile, nullptr);
  CFTPProfile saved(m_strProfile);
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(saved.m_nTransferMode, 0) << "the profile is written at exit";
}

TEST_F(StartupRunTest, AProfileThatCannotBeSavedAsksRetryOrCancelUntilCancel) {
  const std::string strFolder = m_strDir + "/profiles";
  fs::create_directories(strFolder);
  const std::string strPath = strFolder + "/Brisendal.dat";
  shelltest::WriteProfile(strPath);
  // The bytes from before the run are the reference for the last check, as the transfer mode
  // changed below must not reach the file.
  const std::string strBefore = shelltest::ReadFile(strPath);
  shelltest::CAppRun run;
  ASSERT_TRUE(run.Start(strPath));
  run.App().m_pProfile->m_nTransferMode = 2;
  // The folder goes away while the program runs: nothing can be written.
  fs::rename(strFolder, m_strDir + "/moved");
  std::vector<std::string> arrTexts;
  // Retry ends the dialog with wxID_OK. The folder is still away, so the second save fails too and
  // asks again, and Cancel then ends the questions.
  shelltest::CModalScript script({[&](wxDialog* pDialog) {
                                    arrTexts.push_back(shelltest::MessageOf(pDialog));
                                    pDialog->EndModal(wxID_OK);  // Retry
                                  },
                                  [&](wxDialog* pDialog) {
                                    arrTexts.push_back(shelltest::MessageOf(pDialog));
                                    shelltest::Screenshot(pDialog, "save-failed-retry-cancel");
                                    pDialog->EndModal(wxID_CANCEL);
                                  }});
  // True is expected although nothing was saved: Cancel gives up the save, not the closing of the
  // program.
  ASSERT_TRUE(run.CloseAndExit());
  // The count form of the vector constructor: two equal texts, one for each question. A third
  // question or a different text fails the test.
  EXPECT_EQ(arrTexts, (std::vector<std::string>(2, "Failed to save profile\n" + strPath)));
  // The profile moved along with its folder, so the folder is put back to read the file under its
  // first path.
  fs::rename(m_strDir + "/moved", strFolder);
  EXPECT_EQ(shelltest::ReadFile(strPath), strBefore) << "Cancel writes nothing";
}

TEST_F(StartupRunTest, SaveSettingsNowWritesTheProfileWhileTheProgramRuns) {
  shelltest::WriteProfile(m_strProfile);
  shelltest::CAppRun run;
  ASSERT_TRUE(run.Start(m_strProfile));
  // The key presses go to whichever window has the keyboard, so the frame must have it before the
  // shortcut and the menu are used.
  ASSERT_TRUE(shelltest::FocusWindow(run.Frame()));
  shelltest::Press('A', wxMOD_CONTROL | wxMOD_SHIFT);  // auto mode
  // Tools > Save Settings Now, from the keyboard: "&View Remote Text" and
  // "Sa&ve Settings Now" share their mnemonic, so V twice, then Enter.
  ASSERT_TRUE(shelltest::OpenMenu(run.Frame(), 'T'));
  shelltest::Press('V');
  shelltest::Press('V');
  shelltest::Press(WXK_RETURN);
  // Each try loads a new object, since the file may not be written yet at the first look. The wait
  // has to come before CloseAndExit, whose own save would otherwise hide a menu command that did
  // nothing.
  EXPECT_TRUE(shelltest::WaitUntil([&] {
    CFTPProfile saved(m_strProfile);
    return saved.Load() && saved.m_nTransferMode == 2;
  }));
  ASSERT_TRUE(run.CloseAndExit());
}

}  // namespace
