// The Connection page of the settings sheet: it shows the connection
// settings (kept beside the profile, never in it), refuses seconds that
// are not whole numbers in range and keeps the page open, and OK writes
// what the user set; the profile's bytes stay as they were.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/wx.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include <string>
#include <vector>

#include "profile/FTPConnectionSettings.h"
#include "profile/FTPProfile.h"
#include "profile/ui/SettingsPageConnection.h"
#include "profile/ui/SettingsSheet.h"
#include "tests/ui/dialogs/SettingsSheetDriver.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

using P = CSettingsPageConnection;

using settingstest::Box;
using settingstest::Check;
using settingstest::Control;
using settingstest::MessageBox;
using settingstest::Sheet;
using settingstest::TypeInto;

// OK, the message that refuses the value (answered with Enter), and the
// sheet still open on the Connection page.
void ExpectRefused(CUser& user, const char* pszMessage) {
  // This only queues steps on the user; nothing is clicked until Play runs. It must therefore be
  // called at the point in the chain where the refusal is due, and pszMessage must stay valid
  // until then.
  user.Do("OK", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
  settingstest::ExpectRefusal(user, pszMessage, &CSettingsSheet::GetConnectionPage, "Connection");
}

TEST(SettingsConnectionPage, ShowsTakesAndRefusesTheConnectionSettings) {
  CFTPProfile profile;
  profile.SetSettingDefaults();
  // The stored bytes are the reference for the last check: the page edits the separate settings
  // object, so the profile must store to the same bytes afterwards.
  const std::vector<char> before = profile.StoreToBuffer();
  CFTPConnectionSettings connection;  // the defaults: 120 s, no keep-alive (60 s), MLSD
  int nResult = 0;
  CUser user;
  user.WaitForModal<CSettingsSheet>("the sheet")
      .Do("the Connection page", [] {
        ASSERT_NE(Sheet()->GetConnectionPage(), nullptr);
        // The fifth page is there because a settings object is passed to ShowSettingsSheet below;
        // without one the sheet has four.
        EXPECT_EQ(Sheet()->GetBookCtrl()->GetPageCount(), 5u);
        EXPECT_EQ(Sheet()->GetBookCtrl()->GetPageText(4), "Connection");
        Sheet()->GetBookCtrl()->SetSelection(4);
      })
      .WaitFor("Connection shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetConnectionPage(); })
      .Do("read the values", [] {
        EXPECT_EQ(Box(P::IDC_IDLE_TIMEOUT)->GetValue(), "120");
        EXPECT_FALSE(Check(P::IDC_KEEP_ALIVE)->GetValue());
        EXPECT_EQ(Box(P::IDC_KEEP_ALIVE_INTERVAL)->GetValue(), "60");
        EXPECT_FALSE(Box(P::IDC_KEEP_ALIVE_INTERVAL)->IsEnabled()) << "only with the keep-alive on";
        EXPECT_TRUE(Check(P::IDC_USE_MLSD)->GetValue());
        EXPECT_FALSE(Check(P::IDC_LOG_TIMES)->GetValue()) << "no times in the log by default";
        EXPECT_EQ(Check(P::IDC_LOG_TIMES)->GetLabel(), "Show the time before each line of the FTP &log");
        uitest::Screenshot(Sheet(), "settings-connection", false);
        // The simulated keys arrive through the event loop, so the text is awaited in a step of
        // its own before OK is clicked.
        TypeInto(Box(P::IDC_IDLE_TIMEOUT), "2 minutes");
      })
      .WaitFor("typed", [] { return Box(P::IDC_IDLE_TIMEOUT)->GetValue() == "2 minutes"; });
  ExpectRefused(user, P::kIdleRefused);
  // The sheet stayed open after the refusal, so the script goes on in the same dialog and types
  // over the rejected text.
  user.Do("a good timeout, the keep-alive on", [] {
        TypeInto(Box(P::IDC_IDLE_TIMEOUT), "30");
        uitest::Click(Check(P::IDC_KEEP_ALIVE));
      })
      .WaitFor("the interval box opens", [] { return Box(P::IDC_KEEP_ALIVE_INTERVAL)->IsEnabled(); })
      .Do("an interval of 0", [] { TypeInto(Box(P::IDC_KEEP_ALIVE_INTERVAL), "0"); })
      .WaitFor("typed", [] { return Box(P::IDC_KEEP_ALIVE_INTERVAL)->GetValue() == "0"; });
  // An interval of 0 is a whole number but still refused, so the lower limit for the keep-alive is
  // above 0.
  ExpectRefused(user, P::kIntervalRefused);
  user.Do("a good interval, MLSD off, times in the log", [] {
        TypeInto(Box(P::IDC_KEEP_ALIVE_INTERVAL), "15");
        uitest::Click(Check(P::IDC_USE_MLSD));
        uitest::Click(Check(P::IDC_LOG_TIMES));
      })
      .WaitFor("set", [] {
        // All three changes are awaited together; a click on OK before the last one arrived would
        // store a half-edited page.
        return Box(P::IDC_KEEP_ALIVE_INTERVAL)->GetValue() == "15" && !Check(P::IDC_USE_MLSD)->GetValue() &&
               Check(P::IDC_LOG_TIMES)->GetValue();
      })
      .Do("OK", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
  // ShowSettingsSheet blocks in its modal loop, and the steps queued above run while it does. The
  // checks below see the state after the sheet has closed.
  EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile, &connection); }));
  EXPECT_EQ(nResult, wxID_OK);
  EXPECT_EQ(connection.m_nIdleTimeoutSeconds, 30u);
  EXPECT_TRUE(connection.m_bKeepAlive);
  EXPECT_EQ(connection.m_nKeepAliveSeconds, 15u);
  EXPECT_FALSE(connection.m_bUseMlsd);
  EXPECT_TRUE(connection.m_bLogTimes);
  EXPECT_EQ(profile.StoreToBuffer(), before) << "nothing of it goes into the profile";
}

TEST(SettingsConnectionPage, CancelChangesNothingAndASheetWithoutThemHasNoPage) {
  CFTPProfile profile;
  profile.SetSettingDefaults();
  CFTPConnectionSettings connection;
  // 7 differs from the default of 120, so seeing it in the box proves that the page reads the
  // object it was given.
  connection.m_nIdleTimeoutSeconds = 7;
  const CFTPConnectionSettings before = connection;
  int nResult = 0;
  CUser user;
  user.WaitForModal<CSettingsSheet>("the sheet")
      .Do("Connection", [] { Sheet()->GetBookCtrl()->SetSelection(4); })
      .WaitFor("shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetConnectionPage(); })
      .Do("edit", [] {
        EXPECT_EQ(Box(P::IDC_IDLE_TIMEOUT)->GetValue(), "7");
        TypeInto(Box(P::IDC_IDLE_TIMEOUT), "99");
        uitest::Click(Check(P::IDC_USE_MLSD));
      })
      .WaitFor("edited", [] { return Box(P::IDC_IDLE_TIMEOUT)->GetValue() == "99"; })
      .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile, &connection); }));
  EXPECT_EQ(nResult, wxID_CANCEL);
  // The whole object is compared, which covers the MLSD click as well as the typed timeout.
  EXPECT_EQ(connection, before);

  // The sheet is built but never shown here: a null settings pointer alone leaves out the page, so
  // GetConnectionPage gives null.
  CSettingsSheet plain(profile, nullptr);
  EXPECT_EQ(plain.GetConnectionPage(), nullptr);
  EXPECT_EQ(plain.GetBookCtrl()->GetPageCount(), 4u);
}

TEST(SettingsConnectionPage, SecondsAreWholeNumbersInRange) {
  struct Case {
    const char* pszText;
    uint32_t nMin;
    bool bOk;
    uint32_t nValue;
  };
  // Blanks around the number are accepted, blanks inside it are not. The upper limit is inclusive:
  // 86400 (24 * 3600) passes and 86401 fails. The same "0" passes with a minimum of 0 and fails
  // with a minimum of 1.
  const Case cases[] = {{"0", 0, true, 0},        {" 120 ", 0, true, 120}, {"86400", 1, true, 86400},
                        {"0", 1, false, 0},       {"86401", 0, false, 0},  {"", 0, false, 0},
                        {"-1", 0, false, 0},      {"1.5", 0, false, 0},    {"9999999", 0, false, 0},
                        {"12 34", 0, false, 0}};
  for (const Case& c : cases) {
    // 5 is a marker that no accepted case yields: after a refusal it must still be there, which
    // shows that ParseSeconds leaves its output alone on failure.
    uint32_t n = 5;
    EXPECT_EQ(P::ParseSeconds(c.pszText, c.nMin, n), c.bOk) << c.pszText;
    EXPECT_EQ(n, c.bOk ? c.nValue : 5u) << c.pszText;
  }
}

}  // namespace
