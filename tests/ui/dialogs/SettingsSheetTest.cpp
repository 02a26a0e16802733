// The "Brisendal Settings" sheet with real clicks and keys: each page shows
// the settings, takes what the user types, refuses a port that is not a
// whole number (and keeps the page open), and OK writes the pages that were
// shown into the settings; Cancel changes nothing.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/uiaction.h>
#include <wx/wx.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include <string>
#include <vector>

#include "profile/FTPProfile.h"
#include "profile/ui/SettingsPages.h"
#include "profile/ui/SettingsSheet.h"
#include "tests/ui/dialogs/SettingsSheetDriver.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

using G = CSettingsPageGeneral;
using T = CSettingsPageTemplate;
using C = CSettingsPageConfirmation;
using F = CSettingsPageFirewall;

using settingstest::Box;
using settingstest::Check;
using settingstest::Control;
using settingstest::MessageBox;
using settingstest::Sheet;
using settingstest::TypeInto;
// Null while no sheet is open or the control is not found; Entries accepts that and gives an empty
// vector, so a waiting step can simply try again.
wxListBox* List() { return Control<wxListBox>(T::IDC_EXTENSIONS); }

std::vector<std::string> Entries(wxListBox* pList) {
  std::vector<std::string> v;
  for (unsigned i = 0; pList && i < pList->GetCount(); ++i) v.push_back(pList->GetString(i).utf8_string());
  return v;
}

// Clicks the tab of page nPage: the point is found with the notebook's own
// hit test along its tab row.
void ClickTab(int nPage) {
  wxBookCtrlBase* pBook = Sheet()->GetBookCtrl();
  // HitTest gives the tab index at a point, or wxNOT_FOUND. Scanning a strip of 60 pixels in steps
  // of 3 finds the tab without knowing the font or theme that sets its size.
  for (int y = 2; y < 60; y += 3) {
    for (int x = 2; x < pBook->GetClientSize().x; x += 3) {
      if (pBook->HitTest(wxPoint(x, y)) == nPage) {
        // The first point that hits lies at the tab's upper left edge, so the click goes a little
        // further in, 6 right and 4 down, to land well inside it.
        uitest::ClickAt(pBook->ClientToScreen(wxPoint(x + 6, y + 4)));
        return;
      }
    }
  }
  ADD_FAILURE() << "no tab found for page " << nPage;
}

// Clicks row nRow of the list (Ctrl held when bAdd: the row joins the selection).
void ClickRow(wxListBox* pList, int nRow, bool bAdd) {
  // Walking down pixel by pixel, the first y that hits nRow is the top of that row, and the click
  // goes 3 pixels below it. Only rows scrolled into view can be found.
  for (int y = 1; y < pList->GetClientSize().y; ++y) {
    if (pList->HitTest(wxPoint(10, y)) != nRow) continue;
    wxUIActionSimulator sim;
    sim.MouseMove(pList->ClientToScreen(wxPoint(12, y + 3)));
    // Ctrl is held just around the click. It must be released again, or the keys and clicks of
    // later steps would arrive with Ctrl down.
    if (bAdd) sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    if (bAdd) sim.KeyUp(WXK_CONTROL);
    return;
  }
  ADD_FAILURE() << "row " << nRow << " not found";
}

// The message that refuses the port, answered with Enter; the sheet stays
// on the Firewall page.
void ExpectPortRefused(CUser& user) {
  // Queues the refusal steps for both ways of meeting it: OK with a bad port, and a change to
  // another tab with one.
  settingstest::ExpectRefusal(user, F::kPortRefused, &CSettingsSheet::GetFirewallPage, "Firewall");
}

// Gives values the tests can tell from untouched ones: a remembered proxy login that may be
// forgotten, port 0, and type 2, which the page shows as the second radio button.
void SetStartingSettings(CFTPProfile& profile) {
  profile.SetSettingDefaults();
  profile.m_strEmail = "me@example.org";
  profile.m_nProxyPort = 0;  // shown as an empty box
  profile.m_strProxyAddress = "old.proxy";
  profile.m_nFirewallType = 2;
  profile.RememberProxyLogin("old.proxy", 2100, "someone", "secret");
}

// One script goes through all four pages in a single sheet and ends with OK. Every step that sends
// input is followed by a wait for its effect or by a check that depends on it, as input arrives
// through the event loop.
TEST(SettingsSheet, WritesWhatTheUserTypesIntoTheSettings) {
  CFTPProfile profile;
  SetStartingSettings(profile);
  int nResult = 0;
  CUser user;
  user.WaitForModal<CSettingsSheet>("the sheet")
      .Pause(150)
      // General
      .Do("General shows the settings", [] {
        CSettingsSheet* pSheet = Sheet();
        EXPECT_EQ(pSheet->GetTitle(), "Brisendal Settings");
        wxBookCtrlBase* pBook = pSheet->GetBookCtrl();
        // No connection settings are passed to this sheet, so it has four pages and no Connection
        // page. The ASSERT stops the step before page titles are read by index.
        ASSERT_EQ(pBook->GetPageCount(), 4u);
        const char* kTitles[] = {"General", "Auto Mode Template", "Confirmation", "Firewall"};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pBook->GetPageText(i), kTitles[i]);
        EXPECT_EQ(pSheet->GetCurrentPage(), pSheet->GetGeneralPage());
        EXPECT_EQ(Box(G::IDC_EMAIL)->GetValue(), "me@example.org");
        EXPECT_TRUE(Check(G::IDC_LOG_COMMAND)->GetValue());
        EXPECT_TRUE(Check(G::IDC_LOG_RESPONSE)->GetValue());
        EXPECT_TRUE(Check(G::IDC_LOG_HOST_ADDRESS)->GetValue());
        EXPECT_FALSE(Check(G::IDC_AUTO_EXPLORE)->GetValue());
        // GetLabel keeps the ampersand that marks the shortcut letter, so the expected text
        // contains it too.
        EXPECT_EQ(Check(G::IDC_LOG_HOST_ADDRESS)->GetLabel(), "Log &Host  Address");
        EXPECT_TRUE(uitest::FindByLabel(pSheet, "Your E-Mail &Address : "));
        // Pages not shown yet hold nothing of the settings.
        EXPECT_TRUE(Entries(List()).empty());
        uitest::Screenshot(pSheet, "settings-general", false);
        TypeInto(Box(G::IDC_EMAIL), "user@example.net");
        // One box goes from off to on and the other from on to off, so the result shows both
        // directions being stored.
        uitest::Click(Check(G::IDC_AUTO_EXPLORE));
        uitest::Click(Check(G::IDC_LOG_RESPONSE));
      })
      .WaitFor("General took the input", [] {
        return Box(G::IDC_EMAIL)->GetValue() == "user@example.net" && Check(G::IDC_AUTO_EXPLORE)->GetValue() &&
               !Check(G::IDC_LOG_RESPONSE)->GetValue();
      })
      // Auto Mode Template
      .Do("to Auto Mode Template", [] { ClickTab(1); })
      .WaitFor("the list is shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetTemplatePage(); })
      .Do("type pl", [] {
        // The nine default extensions appear only now that the page is shown; the check on the
        // General page found the list empty.
        EXPECT_EQ(Entries(List()), (std::vector<std::string>{"BAT", "C", "CGI", "CPP", "H", "HTM", "HTML", "JAVA", "TXT"}));
        uitest::Click(Box(T::IDC_NEW_EXTENSION));
        uitest::TypeText("pl");
      })
      .WaitFor("typed in capitals", [] { return Box(T::IDC_NEW_EXTENSION)->GetValue() == "PL"; })
      .Do("Add", [] { uitest::Click(Control<wxButton>(T::IDC_ADD)); })
      .WaitFor("PL added in its place", [] { return Entries(List()).size() == 10; })
      .Pause(100)
      .Do("html is listed already", [] {
        uitest::Screenshot(Sheet(), "settings-template", false);
        // PL is sorted in, not appended: eight entries from BAT to JAVA take indices 0 to 7, PL
        // gets 8 and TXT moves to 9.
        EXPECT_EQ(List()->GetString(8), "PL");
        EXPECT_TRUE(Box(T::IDC_NEW_EXTENSION)->IsEmpty());
        // There is no click before this text, so it relies on the box having the keyboard again
        // after Add.
        uitest::TypeText("html");
        uitest::Click(Control<wxButton>(T::IDC_ADD));
      })
      .WaitFor("the box is emptied", [] { return Box(T::IDC_NEW_EXTENSION)->IsEmpty(); })
      .Do("blanks", [] {
        EXPECT_EQ(Entries(List()).size(), 10u) << "HTML is not added twice";
        uitest::Click(Box(T::IDC_NEW_EXTENSION));
        uitest::TypeText("   ");
      })
      .WaitFor("blanks typed", [] { return Box(T::IDC_NEW_EXTENSION)->GetValue() == "   "; })
      .Do("Add blanks", [] { uitest::Click(Control<wxButton>(T::IDC_ADD)); })
      .WaitFor("the box is emptied again", [] { return Box(T::IDC_NEW_EXTENSION)->IsEmpty(); })
      .Do("select BAT and CGI", [] {
        EXPECT_EQ(Entries(List()).size(), 10u) << "blanks are not added";
        // The plain click starts the selection with row 0 (BAT); the second holds Ctrl so that row
        // 2 (CGI) joins it and does not replace it.
        ClickRow(List(), 0, false);
        ClickRow(List(), 2, true);
      })
      .WaitFor("two selected", [] {
        wxArrayInt sel;
        // The count is checked along with the two rows, so a further selected row would keep the
        // step waiting and not be removed by mistake.
        return List()->GetSelections(sel) == 2 && List()->IsSelected(0) && List()->IsSelected(2);
      })
      .Do("Remove", [] { uitest::Click(Control<wxButton>(T::IDC_REMOVE)); })
      .WaitFor("both removed", [] { return Entries(List()).size() == 8; })
      // Confirmation
      .Do("to Confirmation", [] { ClickTab(2); })
      .WaitFor("Confirmation shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetConfirmationPage(); })
      .Do("toggle Copy and Delete", [] {
        // The starting values are read before the clicks because a click only toggles: Copy must
        // be off and Delete on for the next wait to be met.
        EXPECT_TRUE(Check(C::IDC_CONFIRM_DELETE)->GetValue());
        EXPECT_TRUE(Check(C::IDC_CONFIRM_MOVE)->GetValue());
        EXPECT_FALSE(Check(C::IDC_CONFIRM_COPY)->GetValue());
        EXPECT_TRUE(Check(C::IDC_CONFIRM_DISCONNECT)->GetValue());
        EXPECT_FALSE(Check(C::IDC_CONFIRM_STOP)->GetValue());
        uitest::Click(Check(C::IDC_CONFIRM_COPY));
        uitest::Click(Check(C::IDC_CONFIRM_DELETE));
      })
      .WaitFor("toggled", [] {
        return Check(C::IDC_CONFIRM_COPY)->GetValue() && !Check(C::IDC_CONFIRM_DELETE)->GetValue();
      })
      // Firewall
      .Do("to Firewall", [] { ClickTab(3); })
      .WaitFor("Firewall shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetFirewallPage(); })
      .Pause(100)
      .Do("type a bad port and the rest", [] {
        EXPECT_EQ(Box(F::IDC_PROXY_PORT)->GetValue(), "") << "port 0 is an empty box";
        EXPECT_EQ(Box(F::IDC_PROXY_ADDRESS)->GetValue(), "old.proxy");
        // The radio buttons have consecutive ids and the stored type counts from 1, so type 2 is
        // the button at FIRST + 1.
        EXPECT_TRUE(Control<wxRadioButton>(F::IDC_FIREWALL_TYPE_FIRST + 1)->GetValue());
        EXPECT_TRUE(Box(F::IDC_PROXY_PASSWORD)->HasFlag(wxTE_PASSWORD));
        uitest::Screenshot(Sheet(), "settings-firewall", false);
        uitest::Click(Box(F::IDC_PROXY_PORT));
        // The box is empty, so a click is enough before typing; the address below holds old text
        // and needs TypeInto to replace it.
        uitest::TypeText("21x");
        // FIRST + 3 is the fourth button, stored as type 4 in the checks at the end.
        uitest::Click(Control<wxRadioButton>(F::IDC_FIREWALL_TYPE_FIRST + 3));
        TypeInto(Box(F::IDC_PROXY_ADDRESS), "  proxy.example.org  ");
        uitest::Click(Box(F::IDC_PROXY_USERID));
        uitest::TypeText("Fw");
        uitest::Click(Check(F::IDC_ENABLE_FIREWALL));
      })
      .WaitFor("Firewall took the input", [] {
        return Box(F::IDC_PROXY_PORT)->GetValue() == "21x" && Box(F::IDC_PROXY_USERID)->GetValue() == "Fw" &&
               Check(F::IDC_ENABLE_FIREWALL)->GetValue() &&
               Control<wxRadioButton>(F::IDC_FIREWALL_TYPE_FIRST + 3)->GetValue();
      })
      .Do("OK with the bad port", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
  ExpectPortRefused(user);
  // Leaving the page validates it just as OK does. The refusal must keep the Firewall page
  // selected, although the tab of page 0 was clicked.
  user.Do("leave the page with the bad port", [] { ClickTab(0); });
  ExpectPortRefused(user);
  // TypeInto selects the old text first, so 2121 replaces "21x"; plain typing would add to it.
  user.Do("mend the port", [] { TypeInto(Box(F::IDC_PROXY_PORT), "2121"); })
      .WaitFor("port typed", [] { return Box(F::IDC_PROXY_PORT)->GetValue() == "2121"; })
      .Do("OK", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
  // Everything above was only queued. Play runs it while ShowSettingsSheet blocks, and its result
  // tells whether the script came through.
  EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile); }));
  EXPECT_EQ(nResult, wxID_OK);

  EXPECT_EQ(profile.m_strEmail, "user@example.net");
  EXPECT_TRUE(profile.m_bLogCommand);
  EXPECT_FALSE(profile.m_bLogResponse);
  EXPECT_TRUE(profile.m_bLogHostAddress);
  EXPECT_TRUE(profile.m_bAutoExplore);
  // Nine defaults plus PL, less BAT and CGI, leaves eight. The second "html" and the blanks have
  // left no trace.
  EXPECT_EQ(profile.m_arrTextExtensions,
            (std::vector<std::string>{"C", "CPP", "H", "HTM", "HTML", "JAVA", "PL", "TXT"}));
  EXPECT_FALSE(profile.m_bConfirmDelete);
  EXPECT_TRUE(profile.m_bConfirmMove);
  EXPECT_TRUE(profile.m_bConfirmCopy);
  EXPECT_TRUE(profile.m_bConfirmDisconnect);
  EXPECT_FALSE(profile.m_bConfirmStop);
  EXPECT_EQ(profile.m_strProxyAddress, "proxy.example.org") << "blanks removed";
  EXPECT_EQ(profile.m_nProxyPort, 2121u);
  EXPECT_EQ(profile.m_strProxyUserID, "Fw");
  EXPECT_EQ(profile.m_strProxyPassword, "");
  EXPECT_EQ(profile.m_nFirewallType, 4);
  EXPECT_TRUE(profile.m_bEnableFirewall);
  EXPECT_FALSE(profile.m_bProxyLoginValid) << "a changed proxy value forgets the proxy login of this run";
  // Settings the sheet does not edit are left alone.
  EXPECT_EQ(profile.m_nTransferMode, 1);
  // These two values come from SetSettingDefaults and have no control on the pages, so a change
  // here would mean that the sheet writes more than it edits.
  EXPECT_EQ(profile.m_nContentStyle, 1u);
}

TEST(SettingsSheet, CancelAndEscChangeNothing) {
  for (bool bEsc : {false, true}) {
    // Each pass gets a fresh profile, so a change let through by Cancel could not hide or cause a
    // failure in the Esc pass.
    CFTPProfile profile;
  SetStartingSettings(profile);
    const std::vector<char> before = profile.StoreToBuffer();
    int nResult = 0;
    CUser user;
    user.WaitForModal<CSettingsSheet>("the sheet")
        .Do("edit", [] {
          TypeInto(Box(G::IDC_EMAIL), "changed@example.net");
          uitest::Click(Check(G::IDC_LOG_COMMAND));
          // General holds valid input, so the page can be left; both pages then have pending edits
          // when the sheet is dismissed.
          Sheet()->GetBookCtrl()->SetSelection(3);
        })
        .WaitFor("Firewall shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetFirewallPage(); })
        .Do("edit the firewall", [] {
          Box(F::IDC_PROXY_USERID)->SetValue("OTHER");
          // A port that OK would refuse must not stop Cancel or Esc: the sheet has to close
          // without the message box.
          Box(F::IDC_PROXY_PORT)->SetValue("not a number");
        })
        .WaitFor("edited", [] { return Box(G::IDC_EMAIL)->GetValue() == "changed@example.net"; })
        .Do(bEsc ? "Esc" : "Cancel", [bEsc] {
          if (bEsc)
            uitest::PressKey(WXK_ESCAPE);
          else
            uitest::Click(Sheet()->FindWindow(wxID_CANCEL));
        });
    EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile); }));
    EXPECT_EQ(nResult, wxID_CANCEL);
    EXPECT_EQ(profile.StoreToBuffer(), before) << (bEsc ? "Esc" : "Cancel");
    // The remembered login is checked by its own flag, besides the stored bytes.
    EXPECT_TRUE(profile.m_bProxyLoginValid);
  }
}

// Only the pages that were shown are written back: the Firewall page,
// never shown, neither trims the proxy values nor forgets the proxy login.
TEST(SettingsSheet, OnlyPagesShownAreWrittenBack) {
  CFTPProfile profile;
  SetStartingSettings(profile);
  // Blanks that the Firewall page trims when it is written back, as the first test shows. If they
  // survive OK, the page was not written.
  profile.m_strProxyAddress = "  spaced.proxy  ";
  profile.m_arrTextExtensions = {"txt", "C"};
  profile.RememberProxyLogin("spaced.proxy", 21, "u", "p");
  int nResult = 0;
  CUser user;
  // OK is clicked with only General shown. That page is written back, but with the value it was
  // filled from, so the e-mail stays the same.
  user.WaitForModal<CSettingsSheet>("the sheet").Do("OK at once", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
  EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile); }));
  EXPECT_EQ(nResult, wxID_OK);
  EXPECT_EQ(profile.m_strProxyAddress, "  spaced.proxy  ");
  EXPECT_TRUE(profile.m_bProxyLoginValid);
  EXPECT_EQ(profile.m_arrTextExtensions, (std::vector<std::string>{"txt", "C"})) << "the list page was not shown";
  EXPECT_EQ(profile.m_strEmail, "me@example.org");
}

// What the Firewall page stores on OK, and when the proxy login of this
// run is forgotten.
TEST(SettingsSheet, FirewallForgetsTheProxyLoginOnlyWhenAProxyValueChanges) {
  // The strings are what the boxes are set to, and nPort is the number expected in the profile
  // afterwards. An empty strPort stands for port 0.
  struct CCase {
    const char* pszWhat;
    std::string strUserID;    // typed
    std::string strPassword;  // typed
    std::string strPort;      // typed
    int nTypeClicked;         // 0: none
    bool bToggleEnable;
    bool bForgets;
    uint32_t nPort;
  };
  // A change is judged on the values after trimming: "  pw " equals "pw" and keeps the login,
  // while "ProxyUser" differs from "proxyuser" by letter case and forgets it. Turning the firewall
  // on or off does not count as a proxy value.
  const std::vector<CCase> cases = {
      {"nothing changed", "proxyuser", "pw", "", 0, false, false, 0},
      {"only the letter case of the user id", "ProxyUser", "pw", "", 0, false, true, 0},
      {"blanks around the password", "proxyuser", "  pw ", "", 0, false, false, 0},
      {"the switch only", "proxyuser", "pw", "", 0, true, false, 0},
      {"the port", "proxyuser", "pw", " 8021 ", 0, false, true, 8021},
      {"the type", "proxyuser", "pw", "", 5, false, true, 0},
      {"the same type clicked", "proxyuser", "pw", "", 2, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    CFTPProfile profile;
    profile.m_strProxyAddress = "fw.example";
    profile.m_nProxyPort = 0;
    profile.m_strProxyUserID = "proxyuser";
    profile.m_strProxyPassword = "pw";
    profile.m_nFirewallType = 2;
    profile.RememberProxyLogin("fw.example", 21, "proxyuser", "pw");
    CUser user;
    user.WaitForModal<CSettingsSheet>("the sheet")
        .Do("to Firewall", [] { Sheet()->GetBookCtrl()->SetSelection(3); })
        .WaitFor("Firewall shown", [] { return Sheet()->GetCurrentPage() == Sheet()->GetFirewallPage(); })
        .Do("type", [&c] {
          Box(F::IDC_PROXY_USERID)->SetValue(wxString::FromUTF8(c.strUserID));
          Box(F::IDC_PROXY_PASSWORD)->SetValue(wxString::FromUTF8(c.strPassword));
          Box(F::IDC_PROXY_PORT)->SetValue(wxString::FromUTF8(c.strPort));
          // nTypeClicked counts from 1 like the stored type, so 5 clicks the button at FIRST + 4;
          // 0 clicks none.
          if (c.nTypeClicked) uitest::Click(Control<wxRadioButton>(F::IDC_FIREWALL_TYPE_FIRST + c.nTypeClicked - 1));
          if (c.bToggleEnable) uitest::Click(Check(F::IDC_ENABLE_FIREWALL));
        })
        .Pause(150)
        .Do("OK", [] { uitest::Click(Sheet()->FindWindow(wxID_OK)); });
    int nResult = 0;
    EXPECT_TRUE(user.Play([&] { nResult = ShowSettingsSheet(profile); }));
    EXPECT_EQ(nResult, wxID_OK);
    EXPECT_EQ(profile.m_bProxyLoginValid, !c.bForgets);
    EXPECT_EQ(profile.m_strProxyUserID, c.strUserID);
    EXPECT_EQ(profile.m_strProxyPassword, "pw");
    EXPECT_EQ(profile.m_nProxyPort, c.nPort);
    // With no click the starting type 2 must remain; clicking 2 again gives the same value and so
    // is no change.
    EXPECT_EQ(profile.m_nFirewallType, c.nTypeClicked ? c.nTypeClicked : 2);
    // The profile starts with the firewall off, so a single click makes the final value equal to
    // bToggleEnable.
    EXPECT_EQ(profile.m_bEnableFirewall, c.bToggleEnable);
  }
}

TEST(SettingsSheet, PortBoxTakesWholeNumbersOnly) {
  // Blanks around the number and leading zeros are accepted, and an empty box means 0. The largest
  // value is 4294967295, 2^32 - 1, the most a uint32_t holds.
  const std::vector<std::pair<std::string, uint32_t>> good = {
      {"", 0}, {"0", 0}, {"21", 21}, {" 21 ", 21}, {"00021", 21}, {"4294967295", 4294967295u}};
  for (const auto& [str, n] : good) {
    uint32_t nPort = 7;
    EXPECT_TRUE(F::ParsePort(str, nPort)) << "[" << str << "]";
    EXPECT_EQ(nPort, n) << "[" << str << "]";
  }
  // The first is one too large for 32 bits and the second too large even for 64, so overflow must
  // be refused and not wrapped. The others have a sign, a letter, an inner blank, a hex prefix or
  // a decimal point.
  for (const char* psz : {"4294967296", "99999999999999999999", "-1", "+5", "21x", "2 1", "0x15", "21.0"}) {
    uint32_t nPort = 7;
    EXPECT_FALSE(F::ParsePort(psz, nPort)) << psz;
    // The 7 set before the call must survive a refusal: ParsePort writes its output only when it
    // succeeds.
    EXPECT_EQ(nPort, 7u) << psz;
  }
}

}  // namespace
