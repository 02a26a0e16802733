// The "FTP Site" dialog in its three modes with real keys and clicks: the
// title, the fields taken from the site, the boxes that are read-only or
// disabled in each mode, the OK button's rule (a grid of cases), the
// anonymous box, the label check with its message, what OK hands back and
// writes, and Esc changing nothing.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "platform/Types.h"
#include "profile/FTPSite.h"
#include "profile/ui/FTPSiteDlg.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;
using namespace dlgtest;
using D = CFTPSiteDlg;

namespace {

// The values differ from what a new dialog shows, such as port 2121 against 21 and inside firewall
// ticked, so a box that was not filled from the site is noticed.
CFTPSite SampleSite() {
  CFTPSite site("Archive", "ftp.example.org", true, "alice", "secret", "/pub", 2121, "old notes");
  return site;
}

// Looked up anew by each step, because the steps are queued before the dialog opens and run while
// DoModal is active.
D* Dlg() { return uitest::TopModalOf<D>(); }

// Compares field by field, so a field added to the site has to be added here too, or the tests
// that expect an unchanged site will not notice a change to it.
bool SameSite(const CFTPSite& a, const CFTPSite& b) {
  return a.m_strLabel == b.m_strLabel && a.m_strHostAddress == b.m_strHostAddress && a.m_strUserID == b.m_strUserID &&
         a.m_strPassword == b.m_strPassword && a.m_bAnonymous == b.m_bAnonymous && a.m_nPort == b.m_nPort &&
         a.m_strLoginFolder == b.m_strLoginFolder && a.m_strComments == b.m_strComments &&
         a.m_bInsideFirewall == b.m_bInsideFirewall;
}

TEST(SiteDlg, NewSiteStartsEmptyAndHandsBackWhatWasTyped) {
  D dlg(nullptr, D::MODE_NEW);
  int nResult = 0;
  CUser user;
  // This chain only queues the steps. They run inside Play, once DoModal has opened the dialog,
  // and the values handed back are checked after it has closed.
  user.WaitForModal<D>("New FTP Site")
      .Pause(100)
      .Do("look", [] {
        EXPECT_EQ(Dlg()->GetTitle(), "New FTP Site");
        // The port is left out of the loop because it is the one text box that does not start
        // empty.
        for (int nId : {D::IDC_LABEL, D::IDC_HOST, D::IDC_USERID, D::IDC_PASSWORD, D::IDC_LOGIN_FOLDER, D::IDC_COMMENTS})
          EXPECT_EQ(Text(Dlg(), nId), "") << nId;
        EXPECT_EQ(Text(Dlg(), D::IDC_PORT), "21");
        EXPECT_TRUE(Check(Dlg(), D::IDC_ANONYMOUS)->GetValue());
        EXPECT_FALSE(Check(Dlg(), D::IDC_INSIDE_FIREWALL)->GetValue());
        EXPECT_FALSE(Box(Dlg(), D::IDC_USERID)->IsEnabled()) << "anonymous: no user id";
        EXPECT_FALSE(Box(Dlg(), D::IDC_PASSWORD)->IsEnabled());
        EXPECT_TRUE(Box(Dlg(), D::IDC_PASSWORD)->HasFlag(wxTE_PASSWORD));
        EXPECT_FALSE(Dlg()->GetOK()->IsEnabled());
        uitest::Screenshot(Dlg(), "site-new", false);
      })
      .Do("type the host", [] { TypeInto(Box(Dlg(), D::IDC_HOST), "  ftp.example.net "); })
      .Do("untick anonymous", [] { uitest::Click(Check(Dlg(), D::IDC_ANONYMOUS)); })
      .WaitFor("user id open", [] { return Box(Dlg(), D::IDC_USERID)->IsEnabled(); })
      .Do("type the user id", [] { TypeInto(Box(Dlg(), D::IDC_USERID), " bob "); })
      .Do("type the password", [] { TypeInto(Box(Dlg(), D::IDC_PASSWORD), "pw 1"); })
      .Do("type the port", [] { TypeInto(Box(Dlg(), D::IDC_PORT), "2100"); })
      .Do("type the login folder", [] { TypeInto(Box(Dlg(), D::IDC_LOGIN_FOLDER), " /home/bob "); })
      .Do("type comments", [] { TypeInto(Box(Dlg(), D::IDC_COMMENTS), " two  words "); })
      .Do("tick inside firewall", [] { uitest::Click(Check(Dlg(), D::IDC_INSIDE_FIREWALL)); })
      .WaitFor("the text arrived", [] {
        // Typed keys and clicks arrive through the event queue, so OK is pressed only when the
        // last text and the last tick are visible in the dialog.
        return Text(Dlg(), D::IDC_COMMENTS) == " two  words " && Check(Dlg(), D::IDC_INSIDE_FIREWALL)->GetValue();
      })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  // The host was typed as "  ftp.example.net " and loses its outer blanks first; the label, left
  // empty, then takes the trimmed address.
  EXPECT_EQ(dlg.m_strLabel, "ftp.example.net") << "an empty label becomes the host address";
  EXPECT_EQ(dlg.m_strHostAddress, "ftp.example.net");
  EXPECT_FALSE(dlg.m_bAnonymous);
  EXPECT_EQ(dlg.m_strUserID, "bob");
  // The blank inside the password must survive, unlike the outer blanks of the user id and the
  // login folder.
  EXPECT_EQ(dlg.m_strPassword, "pw 1");
  EXPECT_EQ(dlg.m_nPort, 2100u);
  EXPECT_EQ(dlg.m_strLoginFolder, "/home/bob");
  EXPECT_EQ(dlg.m_strComments, " two  words ") << "comments keep their blanks";
  EXPECT_TRUE(dlg.m_bInsideFirewall);
}

// A new site asked for again (its label was in use) shows the values
// entered before; OK starts disabled as always and follows the boxes.
TEST(SiteDlg, NewSiteAskedAgainShowsTheValuesEnteredBefore) {
  // No site is passed in. The values go into the dialog's own members, which fill the boxes when
  // it opens and carry the result back after OK.
  D dlg(nullptr, D::MODE_NEW);
  dlg.m_strLabel = "Taken";
  dlg.m_strHostAddress = "h.example";
  dlg.m_bAnonymous = false;
  dlg.m_strUserID = "erin";
  dlg.m_nPort = 2100;
  int nResult = 0;
  CUser user;
  user.WaitForModal<D>("New FTP Site")
      .Do("look", [] {
        EXPECT_EQ(Text(Dlg(), D::IDC_LABEL), "Taken");
        EXPECT_EQ(Text(Dlg(), D::IDC_HOST), "h.example");
        EXPECT_EQ(Text(Dlg(), D::IDC_USERID), "erin");
        EXPECT_EQ(Text(Dlg(), D::IDC_PORT), "2100");
        EXPECT_FALSE(Check(Dlg(), D::IDC_ANONYMOUS)->GetValue());
        EXPECT_TRUE(Box(Dlg(), D::IDC_USERID)->IsEnabled());
        // Host and port are both filled and OK is still off, since it is worked out when a box
        // changes. Typing another label in the next step is such a change, although the label
        // itself does not count.
        EXPECT_FALSE(Dlg()->GetOK()->IsEnabled());
      })
      .Do("another label", [] { TypeInto(Box(Dlg(), D::IDC_LABEL), "Free"); })
      .WaitFor("OK on", [] { return Dlg()->GetOK()->IsEnabled(); })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strLabel, "Free");
  EXPECT_EQ(dlg.m_strUserID, "erin");
  EXPECT_EQ(dlg.m_nPort, 2100u);
}

// OK follows host and port (blanks ignored); the label does not count.
TEST(SiteDlg, OKNeedsHostAndPort) {
  // One row of the grid: what is typed into the three boxes and whether OK must then be enabled.
  struct CCase {
    const char* pszLabel;
    const char* pszHost;
    const char* pszPort;
    bool bEnabled;
  };
  // The rows pair up to show what matters: a label without a host leaves OK off, a host with a
  // port and no label turns it on, and blanks count as empty in both boxes.
  const std::vector<CCase> cases = {
      {"", "", "21", false},      {"x", "", "21", false},    {"", "   ", "21", false}, {"", "h", "", false},
      {"", "h", "  ", false},     {"", "h", "21", true},     {"lab", "h", "1", true},
  };
  // One dialog serves all rows, so each row types over the one before, and OK has to go off as
  // well as on as the boxes change.
  D dlg(nullptr, D::MODE_NEW);
  CUser user;
  user.WaitForModal<D>("New FTP Site");
  for (const CCase& c : cases) {
    // The steps run in Play, after this loop has ended, so each lambda keeps its own copy of the
    // row. The wait leaves out the label, which does not decide the state of OK.
    user.Do("type a case", [c] {
          TypeInto(Box(Dlg(), D::IDC_LABEL), c.pszLabel);
          TypeInto(Box(Dlg(), D::IDC_HOST), c.pszHost);
          TypeInto(Box(Dlg(), D::IDC_PORT), c.pszPort);
        })
        .WaitFor("the case arrived", [c] { return Text(Dlg(), D::IDC_PORT) == c.pszPort && Text(Dlg(), D::IDC_HOST) == c.pszHost; })
        .Do("look", [c] {
          EXPECT_EQ(Dlg()->GetOK()->IsEnabled(), c.bEnabled)
              << "label '" << c.pszLabel << "' host '" << c.pszHost << "' port '" << c.pszPort << "'";
        });
  }
  // The last row leaves OK enabled, so the dialog is left with Esc, and the result must be
  // IDCANCEL all the same.
  user.Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  int nResult = 0;
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDCANCEL);
}

// Ticking anonymous empties the user id and password handed back, even
// when they were typed; a label with "/" or ":" is refused with the
// message and the dialog stays open; a port that is no whole number too.
TEST(SiteDlg, AnonymousEmptiesTheLoginAndBadLabelsOrPortsKeepTheDialogOpen) {
  D dlg(nullptr, D::MODE_NEW);
  int nResult = 0;
  CUser user;
  // The login has to be typed while anonymous is off, because ticking it disables the user id box.
  user.WaitForModal<D>("New FTP Site")
      .Do("untick anonymous", [] { uitest::Click(Check(Dlg(), D::IDC_ANONYMOUS)); })
      .WaitFor("user id open", [] { return Box(Dlg(), D::IDC_USERID)->IsEnabled(); })
      .Do("type a login", [] {
        TypeInto(Box(Dlg(), D::IDC_USERID), "carol");
        TypeInto(Box(Dlg(), D::IDC_PASSWORD), "pw");
        TypeInto(Box(Dlg(), D::IDC_HOST), "h.example");
      })
      .Do("tick anonymous again", [] { uitest::Click(Check(Dlg(), D::IDC_ANONYMOUS)); })
      .WaitFor("user id closed", [] { return !Box(Dlg(), D::IDC_USERID)->IsEnabled(); });
  // Each forbidden character gets its own round, so a check that knew just one of them would fail.
  // The pointer is captured by value and points to a literal, so it is still valid when the steps
  // run.
  for (const char* pszLabel : {"a/b", "c:d"}) {
    user.Do("type a bad label", [pszLabel] { TypeInto(Box(Dlg(), D::IDC_LABEL), pszLabel); })
        .WaitFor("it arrived", [pszLabel] { return Text(Dlg(), D::IDC_LABEL) == pszLabel; })
        .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
    // Queues the answer to the message as further steps. The next step types into the same dialog
    // again, which works only if it has stayed open.
    AnswerMessage(user, "Label of SiteFolder/Site cannot contain\n/  :", [] { return Dlg(); });
  }
  // The label is made valid in the same step, so the port is the only thing left to refuse.
  user.Do("a good label, a bad port", [] {
        TypeInto(Box(Dlg(), D::IDC_LABEL), "Home");
        TypeInto(Box(Dlg(), D::IDC_PORT), "2x1");
      })
      .WaitFor("it arrived", [] { return Text(Dlg(), D::IDC_PORT) == "2x1"; })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  AnswerMessage(user, "Please enter an integer between 0 and 65535.", [] { return Dlg(); });
  // After three refusals the same dialog must still accept good values, this time through the
  // Enter key.
  user.Do("a good port", [] { TypeInto(Box(Dlg(), D::IDC_PORT), "990"); })
      .WaitFor("it arrived", [] { return Text(Dlg(), D::IDC_PORT) == "990"; })
      .Do("Enter presses OK", [] { uitest::PressKey(WXK_RETURN); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  // A single DoModal covers all the attempts, so this is the result of the last one; the refused
  // ones did not end the dialog.
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strLabel, "Home");
  EXPECT_TRUE(dlg.m_bAnonymous);
  // "carol" and "pw" were typed earlier, so the empty strings come from the anonymous box and not
  // from boxes that were never filled.
  EXPECT_EQ(dlg.m_strUserID, "");
  EXPECT_EQ(dlg.m_strPassword, "");
  EXPECT_EQ(dlg.m_nPort, 990u);
}

TEST(SiteDlg, EditWritesEverythingButTheLabelIntoTheSite) {
  CFTPSite site = SampleSite();
  // The dialog gets a pointer to the site and writes into it on OK, so the site has to outlive the
  // dialog.
  D dlg(nullptr, D::MODE_EDIT, &site);
  int nResult = 0;
  CUser user;
  user.WaitForModal<D>("Edit FTP Site")
      .Pause(100)
      .Do("look", [] {
        EXPECT_EQ(Dlg()->GetTitle(), "Edit FTP Site");
        EXPECT_EQ(Text(Dlg(), D::IDC_LABEL), "Archive");
        EXPECT_EQ(Text(Dlg(), D::IDC_HOST), "ftp.example.org");
        EXPECT_EQ(Text(Dlg(), D::IDC_USERID), "alice");
        EXPECT_EQ(Text(Dlg(), D::IDC_PASSWORD), "secret");
        EXPECT_EQ(Text(Dlg(), D::IDC_PORT), "2121");
        EXPECT_EQ(Text(Dlg(), D::IDC_LOGIN_FOLDER), "/pub");
        EXPECT_EQ(Text(Dlg(), D::IDC_COMMENTS), "old notes");
        EXPECT_FALSE(Check(Dlg(), D::IDC_ANONYMOUS)->GetValue());
        EXPECT_TRUE(Check(Dlg(), D::IDC_INSIDE_FIREWALL)->GetValue());
        // The label box is read-only and not disabled, so it can still be clicked, which the step
        // that tries to type into it relies on.
        EXPECT_FALSE(Box(Dlg(), D::IDC_LABEL)->IsEditable());
        EXPECT_TRUE(Box(Dlg(), D::IDC_USERID)->IsEnabled());
        EXPECT_TRUE(Dlg()->GetOK()->IsEnabled());
        EXPECT_EQ(wxWindow::FindFocus(), Dlg()->GetCancel()) << "the focus starts on Cancel";
        uitest::Screenshot(Dlg(), "site-edit", false);
      })
      .Do("try to type a label", [] {
        // The click aims the keys at the read-only box. If it took them, the label would contain
        // "zz" and the check on the site at the end would fail.
        uitest::Click(Box(Dlg(), D::IDC_LABEL));
        uitest::TypeText("zz");
      })
      .Do("type a host", [] { TypeInto(Box(Dlg(), D::IDC_HOST), "mirror.example.org"); })
      .Do("untick inside firewall", [] { uitest::Click(Check(Dlg(), D::IDC_INSIDE_FIREWALL)); })
      .WaitFor("it arrived", [] {
        // Covers both changes, the text and the cleared tick, so OK does not run ahead of either.
        return Text(Dlg(), D::IDC_HOST) == "mirror.example.org" && !Check(Dlg(), D::IDC_INSIDE_FIREWALL)->GetValue();
      })
      .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(site.m_strLabel, "Archive") << "the label is not edited here";
  EXPECT_EQ(site.m_strHostAddress, "mirror.example.org");
  EXPECT_FALSE(site.m_bInsideFirewall);
  // Fields nobody touched must come back as they were; the port makes the trip from number to text
  // and back to 2121.
  EXPECT_EQ(site.m_strUserID, "alice");
  EXPECT_EQ(site.m_nPort, 2121u);
}

// Login: only the user id and password can be changed; OK needs both; the
// values come back without being stored in the site. The focus starts on
// the password when the user id is there, on the user id otherwise.
TEST(SiteDlg, LoginAsksForUserAndPasswordWithoutStoringThem) {
  for (bool bUserKnown : {true, false}) {
    SCOPED_TRACE(bUserKnown ? "user id known" : "user id empty");
    CFTPSite site = SampleSite();
    // The stored password is removed so that the dialog has something to ask for; with both values
    // present OK would have no reason to start disabled.
    site.m_strPassword.clear();
    if (!bUserKnown) site.m_strUserID.clear();
    // Copied after the fields are cleared, so the comparison is with the site exactly as the
    // dialog received it.
    const CFTPSite before = site;
    D dlg(nullptr, D::MODE_LOGIN, &site);
    int nResult = 0;
    CUser user;
    user.WaitForModal<D>("Login FTP Site")
        .Pause(100)
        .Do("look", [bUserKnown] {
          EXPECT_EQ(Dlg()->GetTitle(), "Login FTP Site");
          EXPECT_FALSE(Check(Dlg(), D::IDC_ANONYMOUS)->IsEnabled());
          EXPECT_FALSE(Check(Dlg(), D::IDC_INSIDE_FIREWALL)->IsEnabled());
          // These boxes must refuse typing while still showing the site's values; the two check
          // boxes above are disabled instead.
          for (int nId : {D::IDC_LABEL, D::IDC_HOST, D::IDC_PORT, D::IDC_LOGIN_FOLDER, D::IDC_COMMENTS})
            EXPECT_FALSE(Box(Dlg(), nId)->IsEditable()) << nId;
          EXPECT_TRUE(Box(Dlg(), D::IDC_USERID)->IsEditable());
          EXPECT_FALSE(Dlg()->GetOK()->IsEnabled());
          // With "alice" filled in, the password is the missing value and gets the focus; with an
          // empty user id the focus goes there first.
          EXPECT_EQ(wxWindow::FindFocus(), Box(Dlg(), bUserKnown ? D::IDC_PASSWORD : D::IDC_USERID));
          if (bUserKnown) uitest::Screenshot(Dlg(), "site-login", false);
        })
        .Do("try to type a host", [] {
          // Tries to change a read-only box with real keys. The host handed back after OK shows
          // whether "zz" got in.
          uitest::Click(Box(Dlg(), D::IDC_HOST));
          uitest::TypeText("zz");
        })
        .Do("type a password only", [] {
          // Empties the user id also in the round where it was known, so from here on both rounds
          // go through the same states: no user id, blanks only, then a real one.
          TypeInto(Box(Dlg(), D::IDC_USERID), "");
          TypeInto(Box(Dlg(), D::IDC_PASSWORD), "pw");
        })
        .WaitFor("it arrived", [] { return Text(Dlg(), D::IDC_PASSWORD) == "pw"; })
        .Do("OK still off", [] { EXPECT_FALSE(Dlg()->GetOK()->IsEnabled()); })
        .Do("blanks as user id", [] { TypeInto(Box(Dlg(), D::IDC_USERID), "   "); })
        .WaitFor("they arrived", [] { return Text(Dlg(), D::IDC_USERID) == "   "; })
        .Do("OK still off", [] { EXPECT_FALSE(Dlg()->GetOK()->IsEnabled()); })
        .Do("a user id", [] { TypeInto(Box(Dlg(), D::IDC_USERID), " dave "); })
        .WaitFor("OK on", [] { return Dlg()->GetOK()->IsEnabled(); })
        .Do("OK", [] { uitest::Click(Dlg()->GetOK()); });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDOK);
    // Typed as " dave ", so the outer blanks are removed on the way out, in line with blanks alone
    // not being enough to enable OK.
    EXPECT_EQ(dlg.m_strUserID, "dave");
    EXPECT_EQ(dlg.m_strPassword, "pw");
    EXPECT_EQ(dlg.m_strHostAddress, "ftp.example.org") << "the read-only host kept its text";
    // The dialog now holds "dave" and "pw" while the site keeps its own user id and an empty
    // password.
    EXPECT_TRUE(SameSite(site, before)) << "nothing is written into the site";
  }
}

// Esc in every mode: IDCANCEL, and a site given to the dialog is unchanged
// although its boxes were edited.
TEST(SiteDlg, EscChangesNothing) {
  for (uint16_t nMode : {D::MODE_NEW, D::MODE_EDIT, D::MODE_LOGIN}) {
    SCOPED_TRACE(D::TitleOf(nMode));
    CFTPSite site = SampleSite();
    // Taken before the dialog exists, so a change made while it opens would be noticed as well as
    // one made on leaving.
    const CFTPSite before = site;
    // A new site has no object to edit, so that mode gets a null pointer; the comparison at the
    // end has meaning for the other two modes.
    D dlg(nullptr, nMode, nMode == D::MODE_NEW ? nullptr : &site);
    int nResult = 0;
    CUser user;
    user.WaitForModal<D>(D::TitleOf(nMode))
        .Do("edit", [] {
          // Not every box takes the text in every mode: in Login mode the host is read-only, and
          // in New mode the password is closed while anonymous is ticked. Edit mode accepts both,
          // so there Esc has two changes to discard.
          TypeInto(Box(Dlg(), D::IDC_HOST), "other.host");
          TypeInto(Box(Dlg(), D::IDC_PASSWORD), "changed");
        })
        .Pause(100)
        .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDCANCEL);
    EXPECT_TRUE(SameSite(site, before));
  }
}

// The comments hold 512 characters at most: of 510 pasted and three typed
// characters the last is not taken.
TEST(SiteDlg, CommentsStopAt512Characters) {
  D dlg(nullptr, D::MODE_NEW);
  // 513 characters in all, one more than fits. The text expected at the end is its first 512: the
  // 510 pasted ones followed by "xy".
  const std::string strTyped = std::string(510, 'c') + "xyz";
  CUser user;
  // The paste must have arrived in full before the typing starts, or the limit would be met at
  // another character. After 512 are reached, the pause gives a wrongly accepted "z" time to
  // appear before the text is compared.
  user.WaitForModal<D>("New FTP Site")
      .Do("paste 510 characters", [&] {
        // The paste goes through the real clipboard and Ctrl+V, so the box must be clicked first
        // to have the focus.
        PutOnClipboard(strTyped.substr(0, 510));
        uitest::Click(Box(Dlg(), D::IDC_COMMENTS));
        uitest::PressKey('V', wxMOD_CONTROL);
      })
      .WaitFor("they arrived", [] { return Text(Dlg(), D::IDC_COMMENTS).size() == 510; })
      .Do("type three more", [] { uitest::TypeText("xyz"); })
      .WaitFor("they arrived", [] { return Text(Dlg(), D::IDC_COMMENTS).size() >= 512; })
      .Pause(200)
      .Do("look", [&] { EXPECT_EQ(Text(Dlg(), D::IDC_COMMENTS), strTyped.substr(0, 512)); })
      .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  ASSERT_TRUE(user.Play([&] { dlg.DoModal(); }));
}

}  // namespace
