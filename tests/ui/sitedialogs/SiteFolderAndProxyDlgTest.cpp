// The "FTP Site Folder" and "Login Proxy Server" dialogs with real keys and
// clicks: titles, fields, read-only boxes, the OK rules (the proxy's as a
// grid of firewall types and filled boxes), the label check, what OK hands
// back or writes, Esc changing nothing, and GetProxyLogin asking through
// the registered dialog.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/wx/WxBackend.h"
#include "profile/FTPSettings.h"
#include "profile/FTPSiteFolder.h"
#include "profile/ui/FTPSiteFolderDlg.h"
#include "profile/ui/LoginProxyDlg.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;
using namespace dlgtest;
using F = CFTPSiteFolderDlg;
using P = CLoginProxyDlg;

namespace {

// These tests drive the two dialogs with a scripted user. Each one queues its steps on a CUser
// first, then Play runs the blocking call (DoModal, or GetProxyLogin in the last test) while the
// steps act on the open dialog. The steps look the dialog up as the top modal window through the
// two helpers below, because in the last test it is made inside the called code. What the dialog
// handed back is checked after Play returns, when the result and the members have their final
// values.
F* FolderDlg() { return uitest::TopModalOf<F>(); }
P* ProxyDlg() { return uitest::TopModalOf<P>(); }

// Two separate checks meet here. Blanks alone leave OK off, while "Work:old" turns it on; the
// colon is refused only when OK is clicked, by a message after which the same dialog is still open
// for a second try.
TEST(SiteFolderDlg, NewFolderNeedsALabelWithoutSlashOrColon) {
  F dlg(nullptr, F::MODE_NEW);
  int nResult = 0;
  CUser user;
  // Where a step expects OK to stay off there is no change to wait for, so the script first waits
  // until the typed text is in the box. Without that wait the check could pass merely because the
  // keys had not been handled yet.
  user.WaitForModal<F>("New FTP Site Folder")
      .Pause(100)
      .Do("look", [] {
        EXPECT_EQ(FolderDlg()->GetTitle(), "New FTP Site Folder");
        EXPECT_EQ(Text(FolderDlg(), F::IDC_LABEL), "");
        EXPECT_EQ(Text(FolderDlg(), F::IDC_COMMENTS), "");
        EXPECT_TRUE(Box(FolderDlg(), F::IDC_LABEL)->IsEditable());
        EXPECT_FALSE(FolderDlg()->GetOK()->IsEnabled());
        uitest::Screenshot(FolderDlg(), "sitefolder-new", false);
      })
      .Do("blanks", [] { TypeInto(Box(FolderDlg(), F::IDC_LABEL), "   "); })
      .WaitFor("they arrived", [] { return Text(FolderDlg(), F::IDC_LABEL) == "   "; })
      .Do("OK stays off", [] { EXPECT_FALSE(FolderDlg()->GetOK()->IsEnabled()); })
      .Do("a bad label", [] { TypeInto(Box(FolderDlg(), F::IDC_LABEL), "Work:old"); })
      .WaitFor("OK on", [] { return FolderDlg()->GetOK()->IsEnabled(); })
      .Do("OK", [] { uitest::Click(FolderDlg()->GetOK()); });
  // AnswerMessage is a free function that adds its steps to the same user, so the chain is broken
  // off here and taken up again below. The function passed last makes it wait until the dialog has
  // the keyboard back; the next label would otherwise be typed too early.
  AnswerMessage(user, "Label of SiteFolder/Site cannot contain\n/  :", [] { return FolderDlg(); });
  user.Do("a good label", [] { TypeInto(Box(FolderDlg(), F::IDC_LABEL), "  Work sites "); })
      .Do("comments", [] { TypeInto(Box(FolderDlg(), F::IDC_COMMENTS), " of the office "); })
      .WaitFor("they arrived", [] { return Text(FolderDlg(), F::IDC_COMMENTS) == " of the office "; })
      .Do("OK", [] { uitest::Click(FolderDlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  // The two fields are treated differently: "  Work sites " loses its outer blanks, while " of the
  // office " comes back exactly as typed.
  EXPECT_EQ(dlg.m_strLabel, "Work sites");
  EXPECT_EQ(dlg.m_strComments, " of the office ");
}

// Asked again after a label in use: the values entered before are shown.
TEST(SiteFolderDlg, NewFolderAskedAgainShowsTheValuesEnteredBefore) {
  F dlg(nullptr, F::MODE_NEW);
  // Both members are set before DoModal, so the boxes have to be filled from them on opening. No
  // step touches the comments, so "kept" must travel from the member to the box and back again.
  dlg.m_strLabel = "Taken";
  dlg.m_strComments = "kept";
  int nResult = 0;
  CUser user;
  user.WaitForModal<F>("New FTP Site Folder")
      .Do("look", [] {
        EXPECT_EQ(Text(FolderDlg(), F::IDC_LABEL), "Taken");
        EXPECT_EQ(Text(FolderDlg(), F::IDC_COMMENTS), "kept");
        EXPECT_TRUE(Box(FolderDlg(), F::IDC_LABEL)->IsEditable());
      })
      .Do("another label", [] { TypeInto(Box(FolderDlg(), F::IDC_LABEL), "Free"); })
      .WaitFor("OK on", [] { return FolderDlg()->GetOK()->IsEnabled(); })
      .Do("OK", [] { uitest::Click(FolderDlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strLabel, "Free");
  EXPECT_EQ(dlg.m_strComments, "kept");
}

// Both ways of leaving run the same steps up to the last one, so a difference in the folder
// afterwards can only come from OK or Esc. The folder is made anew in each turn, which keeps the
// comments written by the OK turn out of the Esc turn.
TEST(SiteFolderDlg, EditWritesTheCommentsOnlyAndEscChangesNothing) {
  for (bool bOK : {true, false}) {
    SCOPED_TRACE(bOK ? "OK" : "Esc");
    CFTPSiteFolder folder("Company", "all of them");
    F dlg(nullptr, F::MODE_EDIT, &folder);
    int nResult = 0;
    CUser user;
    user.WaitForModal<F>("Edit FTP Site Folder")
        .Pause(100)
        .Do("look", [bOK] {
          EXPECT_EQ(FolderDlg()->GetTitle(), "Edit FTP Site Folder");
          EXPECT_EQ(Text(FolderDlg(), F::IDC_LABEL), "Company");
          EXPECT_EQ(Text(FolderDlg(), F::IDC_COMMENTS), "all of them");
          EXPECT_FALSE(Box(FolderDlg(), F::IDC_LABEL)->IsEditable());
          // In edit mode the keyboard starts on Cancel and not in a box, so the later steps have
          // to click into a box before they type.
          EXPECT_EQ(wxWindow::FindFocus(), FolderDlg()->GetCancel());
          if (bOK) uitest::Screenshot(FolderDlg(), "sitefolder-edit", false);
        })
        .Do("try the label", [] {
          // Click and keys go to the read-only label on purpose. The check of GetLabel after the
          // dialog has closed shows that "zz" did not reach the folder, with OK as with Esc.
          uitest::Click(Box(FolderDlg(), F::IDC_LABEL));
          uitest::TypeText("zz");
        })
        .Do("new comments", [] { TypeInto(Box(FolderDlg(), F::IDC_COMMENTS), "some"); })
        .WaitFor("they arrived", [] { return Text(FolderDlg(), F::IDC_COMMENTS) == "some"; })
        .Do("leave", [bOK] {
          if (bOK) uitest::Click(FolderDlg()->GetOK());
          else uitest::PressKey(WXK_ESCAPE);
        });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, bOK ? plat::IDOK : plat::IDCANCEL);
    EXPECT_EQ(folder.GetLabel(), "Company");
    EXPECT_EQ(folder.m_strComments, bOK ? "some" : "all of them");
  }
}

// The type's name, the boxes that can be typed in, and OK by type and by
// what is filled in.
TEST(LoginProxyDlg, TypeNamesAndTheOKRule) {
  // One row of the grid. The last flag is the expected state of OK when just the address is filled
  // in, and it is also what the later steps expect until a real password has been typed.
  struct CCase {
    uint16_t nType;
    const char* pszName;
    bool bAccountEditable;
    bool bOKWithAddressOnly;
  };
  // Types 1 and 2 need a user id and password besides the address. For 3 and 4 the address is
  // enough and the account boxes are read-only. The values 0 and 7 stand for numbers without a
  // name: they show "Unknown", leave the account boxes open, and still need no more than the
  // address.
  const std::vector<CCase> cases = {
      {1, "Logon Proxy Then SITE remote_host", true, false},
      {2, "Logon Proxy Then USER remote_userid@remote_host", true, false},
      {3, "USER remote_userid@remote_host", false, true},
      {4, "OPEN remote_host", false, true},
      {0, "Unknown", true, true},
      {7, "Unknown", true, true},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.nType);
    // The address starts empty for each type, so OK must be off at first even for the types that
    // ask for nothing else.
    P dlg(nullptr, c.nType, "", 21, "", "");
    CUser user;
    user.WaitForModal<P>("Login Proxy Server")
        .Pause(100)
        .Do("look", [c] {
          EXPECT_EQ(ProxyDlg()->GetTitle(), "Login Proxy Server");
          EXPECT_EQ(Text(ProxyDlg(), P::IDC_TYPE), c.pszName);
          EXPECT_EQ(Box(ProxyDlg(), P::IDC_USERID)->IsEditable(), c.bAccountEditable);
          EXPECT_EQ(Box(ProxyDlg(), P::IDC_PASSWORD)->IsEditable(), c.bAccountEditable);
          EXPECT_TRUE(Box(ProxyDlg(), P::IDC_PASSWORD)->HasFlag(wxTE_PASSWORD));
          EXPECT_FALSE(ProxyDlg()->GetOK()->IsEnabled()) << "no address";
          if (c.nType == 1) uitest::Screenshot(ProxyDlg(), "login-proxy", false);
        })
        .Do("an address", [] { TypeInto(Box(ProxyDlg(), P::IDC_ADDRESS), "proxy.lan"); })
        .WaitFor("it arrived", [] { return Text(ProxyDlg(), P::IDC_ADDRESS) == "proxy.lan"; })
        .Do("look", [c] { EXPECT_EQ(ProxyDlg()->GetOK()->IsEnabled(), c.bOKWithAddressOnly); });
    // For type 1, OK stays off after the address, after "me" and after a password of two blanks,
    // and goes on with "pw". For type 0 it is on from the address onwards, so the wait for "OK on"
    // is met at once. In both cases a blank address turns it off again, which shows that the
    // address is needed whatever else is filled in.
    if (c.bAccountEditable) {
      user.Do("a user id", [] { TypeInto(Box(ProxyDlg(), P::IDC_USERID), "me"); })
          .WaitFor("it arrived", [] { return Text(ProxyDlg(), P::IDC_USERID) == "me"; })
          .Do("look", [c] { EXPECT_EQ(ProxyDlg()->GetOK()->IsEnabled(), c.bOKWithAddressOnly); })
          .Do("a password of blanks", [] { TypeInto(Box(ProxyDlg(), P::IDC_PASSWORD), "  "); })
          .WaitFor("it arrived", [] { return Text(ProxyDlg(), P::IDC_PASSWORD) == "  "; })
          .Do("look", [c] { EXPECT_EQ(ProxyDlg()->GetOK()->IsEnabled(), c.bOKWithAddressOnly); })
          .Do("a password", [] { TypeInto(Box(ProxyDlg(), P::IDC_PASSWORD), "pw"); })
          .WaitFor("OK on", [] { return ProxyDlg()->GetOK()->IsEnabled(); })
          .Do("blank the address", [] { TypeInto(Box(ProxyDlg(), P::IDC_ADDRESS), " "); })
          .WaitFor("OK off", [] { return !ProxyDlg()->GetOK()->IsEnabled(); });
    }
    // Added outside the condition so that each row closes its dialog, including the rows with
    // read-only account boxes.
    user.Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
    int nResult = 0;
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, plat::IDCANCEL);
  }
}

// Starts with the settings' values; the port box takes digits only; OK
// hands back what was typed, blanks removed.
TEST(LoginProxyDlg, FilledFromTheSettingsAndHandsBackWhatWasTyped) {
  // The password is left out of the settings. Type 2 needs one, so OK has to be off when the
  // dialog opens although address, port and user id are already there.
  CFTPSettings settings;
  settings.m_nFirewallType = 2;
  settings.m_strProxyAddress = "gate.lan";
  settings.m_nProxyPort = 2121;
  settings.m_strProxyUserID = "gateuser";
  P dlg(nullptr, settings);
  int nResult = 0;
  CUser user;
  user.WaitForModal<P>("Login Proxy Server")
      .Do("look", [] {
        EXPECT_EQ(Text(ProxyDlg(), P::IDC_ADDRESS), "gate.lan");
        EXPECT_EQ(Text(ProxyDlg(), P::IDC_PORT), "2121");
        EXPECT_EQ(Text(ProxyDlg(), P::IDC_USERID), "gateuser");
        EXPECT_EQ(Text(ProxyDlg(), P::IDC_PASSWORD), "");
        EXPECT_FALSE(ProxyDlg()->GetOK()->IsEnabled());
      })
      .Do("a port with letters", [] { TypeInto(Box(ProxyDlg(), P::IDC_PORT), "2x1a0"); })
      .Pause(200)
      .Do("only the digits", [] { EXPECT_EQ(Text(ProxyDlg(), P::IDC_PORT), "210"); })
      .Do("a password", [] { TypeInto(Box(ProxyDlg(), P::IDC_PASSWORD), " gatepw "); })
      .Do("a user id", [] { TypeInto(Box(ProxyDlg(), P::IDC_USERID), " other "); })
      .WaitFor("OK on", [] { return ProxyDlg()->GetOK()->IsEnabled(); })
      .Do("Enter", [] { uitest::PressKey(WXK_RETURN); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strAddress, "gate.lan");
  // Typing "2x1a0" leaves 2, 1 and 0 in the box, since x and a are dropped one by one; the number
  // handed back is therefore 210, in place of the 2121 from the settings.
  EXPECT_EQ(dlg.m_nPort, 210u);
  EXPECT_EQ(dlg.m_strUserID, "other");
  EXPECT_EQ(dlg.m_strPassword, "gatepw");
}

// GetProxyLogin shows the dialog (registered as the program does at
// start-up) when the settings lack the password of a type 2 proxy: OK
// gives the typed values without storing them, Cancel gives false.
TEST(LoginProxyDlg, GetProxyLoginAsksThroughTheDialog) {
  // Registering needs the wx backend itself and not just the interface that Ui() returns. The
  // assertion ends the test before the pointer is used if another backend is set.
  auto* pBackend = dynamic_cast<plat::CWxBackend*>(&plat::Ui());
  ASSERT_NE(pBackend, nullptr);
  RegisterLoginProxyDialog(*pBackend);
  for (bool bOK : {true, false}) {
    SCOPED_TRACE(bOK ? "OK" : "Cancel");
    // Fresh settings in each turn, so that nothing from the OK turn could answer the request of
    // the Cancel turn.
    CFTPSettings settings;
    settings.m_nFirewallType = 2;
    settings.m_strProxyAddress = "gate.lan";
    settings.m_nProxyPort = 2121;
    settings.m_strProxyUserID = "gateuser";
    std::string strAddress, strUser, strPassword;
    uint32_t nPort = 0;
    uint16_t nType = 0;
    // Starts as the opposite of the expected answer, so the check below also fails if the call
    // never assigns a result.
    bool bResult = !bOK;
    CUser user;
    user.WaitForModal<P>("Login Proxy Server")
        .Do("look", [] {
          EXPECT_EQ(Text(ProxyDlg(), P::IDC_TYPE), "Logon Proxy Then USER remote_userid@remote_host");
          EXPECT_EQ(Text(ProxyDlg(), P::IDC_USERID), "gateuser");
        })
        .Do("a password", [] { TypeInto(Box(ProxyDlg(), P::IDC_PASSWORD), "gatepw"); })
        .WaitFor("OK on", [] { return ProxyDlg()->GetOK()->IsEnabled(); })
        .Do("leave", [bOK] { uitest::PressKey(bOK ? WXK_RETURN : WXK_ESCAPE); });
    // The dialog is opened from inside GetProxyLogin, so that call is what blocks here and what
    // Play has to run.
    ASSERT_TRUE(user.Play([&] { bResult = settings.GetProxyLogin(strAddress, nPort, strUser, strPassword, nType); }));
    EXPECT_EQ(bResult, bOK);
    // Checked for both ways of leaving: the type is handed out even when the user cancels. It
    // started at 0, so the 2 must come from the call.
    EXPECT_EQ(nType, 2);
    // After Cancel the test expects nothing of the other four outputs, so a caller should read
    // them only when the result is true.
    if (bOK) {
      EXPECT_EQ(strAddress, "gate.lan");
      EXPECT_EQ(nPort, 2121u);
      EXPECT_EQ(strUser, "gateuser");
      EXPECT_EQ(strPassword, "gatepw");
    }
    EXPECT_EQ(settings.m_strProxyPassword, "") << "the typed password is not stored";
    EXPECT_FALSE(settings.m_bProxyLoginValid);
  }
}

}  // namespace
