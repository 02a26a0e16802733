// The explorer's small dialogs with real keys and clicks: Go To with its
// history (newest first, the newest standing selected in the box, an older
// one picked from the list), the OK rule and Esc; Remote File showing an
// item; Remote Folder creating (its refusals, each with its message) and
// showing properties (the name read-only), and ending at once without an
// item.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/wx.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer/FTPVI.h"
#include "explorer/ui/FTPGotoDlg.h"
#include "explorer/ui/FTPRemoteFileDlg.h"
#include "explorer/ui/FTPRemoteFolderDlg.h"
#include "platform/Types.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;
using namespace dlgtest;
using R = CFTPRemoteFolderDlg;

namespace {

// One fixed moment for the items here; expected date texts are taken from the item itself, so they
// don't depend on the time zone of the machine.
constexpr plat::CTime kTime = 1700000000;

// Looked up afresh at each call: the steps run later, inside DoModal, when the dialog is the top
// modal window.
CFTPGotoDlg* Goto() { return uitest::TopModalOf<CFTPGotoDlg>(); }
R* FolderDlg() { return uitest::TopModalOf<R>(); }

TEST(GotoDlg, TheHistoryIsOfferedNewestFirstAndAnOlderPathCanBePicked) {
  CFTPGotoDlg dlg(nullptr, {"Site/pub/newest", "C:/middle", "C:/oldest"});
  int nResult = 0;
  // The chain below only queues steps. Play starts DoModal and works through them while it blocks,
  // so what a step captures by reference must live until Play returns.
  CUser user;
  user.WaitForModal<CFTPGotoDlg>("Go To")
      .Pause(100)
      .Do("look", [] {
        wxComboBox* pCombo = Goto()->GetCombo();
        EXPECT_EQ(Goto()->GetTitle(), "Go To");
        // A failed ASSERT leaves only this lambda, which is enough to keep GetString(2) away from
        // an entry the list doesn't have.
        ASSERT_EQ(pCombo->GetCount(), 3u);
        EXPECT_EQ(pCombo->GetString(0), "Site/pub/newest");
        EXPECT_EQ(pCombo->GetString(2), "C:/oldest");
        EXPECT_EQ(pCombo->GetValue(), "Site/pub/newest");
        EXPECT_TRUE(Goto()->GetOK()->IsEnabled());
        uitest::Screenshot(Goto(), "goto", false);
      })
      .Do("the list by keys", [] { uitest::PressKey(WXK_DOWN, wxMOD_ALT); })
      .Pause(300)
      .Do("two down", [] {
        // The list opens on entry 0, the newest; two steps go 0 to 1 to 2, which is "C:/oldest".
        uitest::PressKey(WXK_DOWN);
        uitest::PressKey(WXK_DOWN);
      })
      .Pause(100)
      .Do("take it", [] { uitest::PressKey(WXK_RETURN); })
      .WaitFor("the older path stands in the box", [] { return Goto()->GetCombo()->GetValue() == "C:/oldest"; })
      .Do("OK", [] { uitest::Click(Goto()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strPath, "C:/oldest");
}

// The newest path stands selected: typing replaces it. Blanks disable OK;
// OK hands back the text without blanks at its ends; Esc gives nothing.
TEST(GotoDlg, TypingReplacesTheNewestAndBlanksDisableOK) {
  for (bool bOK : {true, false}) {
    SCOPED_TRACE(bOK ? "OK" : "Esc");
    CFTPGotoDlg dlg(nullptr, {"C:/newest", "C:/older"});
    int nResult = 0;
    CUser user;
    // No click comes before the typing, so a value of exactly three blanks proves that "C:/newest"
    // was selected. The path is then typed behind those blanks, which makes the box "   c:\dir "
    // when the dialog is left.
    user.WaitForModal<CFTPGotoDlg>("Go To")
        .Do("type over it", [] { uitest::TypeText("   "); })
        .WaitFor("the blanks replaced it", [] { return Goto()->GetCombo()->GetValue() == "   "; })
        .Do("OK off", [] { EXPECT_FALSE(Goto()->GetOK()->IsEnabled()); })
        .Do("a path", [] { uitest::TypeText("c:\\dir "); })
        .WaitFor("OK on", [] { return Goto()->GetOK()->IsEnabled(); })
        .Do("leave", [bOK] { uitest::PressKey(bOK ? WXK_RETURN : WXK_ESCAPE); });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, bOK ? plat::IDOK : plat::IDCANCEL);
    // Same box text in both rounds: OK trims "   c:\dir " to "c:\dir" at both ends, while Esc
    // leaves m_strPath empty although the box held a usable path.
    EXPECT_EQ(dlg.m_strPath, bOK ? "c:\\dir" : "");
  }
}

TEST(RemoteFileDlg, ShowsTheItemReadOnlyAndEscCloses) {
  CFTPVI item(CFTPVI::RemoteFile, "report 2024.txt", kTime, 1234567);
  CFTPRemoteFileDlg dlg(nullptr, "Company/Archive/pub", item);
  CUser user;
  user.WaitForModal<CFTPRemoteFileDlg>("Remote File")
      .Pause(100)
      .Do("look", [&] {
        auto* pDlg = uitest::TopModalOf<CFTPRemoteFileDlg>();
        EXPECT_EQ(pDlg->GetTitle(), "Remote File");
        EXPECT_EQ(Text(pDlg, CFTPRemoteFileDlg::IDC_NAME), "report 2024.txt");
        EXPECT_EQ(Text(pDlg, CFTPRemoteFileDlg::IDC_LOCATION), "Company/Archive/pub");
        // Compared with the item's own texts, so this checks that the dialog passes them on, not
        // how they are formatted.
        EXPECT_EQ(Text(pDlg, CFTPRemoteFileDlg::IDC_MODIFIED), item.GetModifiedText());
        EXPECT_EQ(Text(pDlg, CFTPRemoteFileDlg::IDC_SIZE), item.GetSizeText());
        // Without this, an empty size on both sides would count as a match.
        EXPECT_FALSE(item.GetSizeText().empty());
        for (int nId : {CFTPRemoteFileDlg::IDC_NAME, CFTPRemoteFileDlg::IDC_LOCATION, CFTPRemoteFileDlg::IDC_MODIFIED,
                        CFTPRemoteFileDlg::IDC_SIZE})
          EXPECT_FALSE(Box(pDlg, nId)->IsEditable()) << nId;
        // With no Cancel button to stand for it, Esc must still end the dialog; the next step
        // depends on that, since DoModal has to return for Play to finish.
        EXPECT_EQ(pDlg->FindWindow(wxID_CANCEL), nullptr) << "only OK";
        uitest::Screenshot(pDlg, "remote-file", false);
      })
      .Do("Esc", [] { uitest::PressKey(WXK_ESCAPE); });
  ASSERT_TRUE(user.Play([&] { dlg.DoModal(); }));
}

// New folder: OK waits for a name; "/" is refused by the name rules, a name
// the folder holds (a file item, or a folder node the tree knows) with the
// message; a free name comes back without its blanks.
TEST(RemoteFolderDlg, NewFolderRefusesBadAndTakenNames) {
  CFTPVI parent(CFTPVI::RemoteFolder, "pub", kTime, 0);
  // The parent owns this child from here on. It is what makes IsNameFree turn down "readme.txt".
  parent.AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, "readme.txt", kTime, 10), false);
  std::vector<std::string> asked;
  // Passing a name check makes the dialog create a folder; the properties test leaves it out and
  // gets the read-only form. The check returns true for a free name. "incoming" is refused by
  // hand, in place of a folder that only the tree knows, as the parent has no such child.
  R dlg(nullptr, "Archive/pub", &parent, [&](const std::string& strName) {
    asked.push_back(strName);
    return strName != "incoming" && parent.IsNameFree(strName);
  });
  int nResult = 0;
  CUser user;
  user.WaitForModal<R>("Remote Folder")
      .Pause(100)
      .Do("look", [] {
        EXPECT_EQ(FolderDlg()->GetTitle(), "Remote Folder");
        EXPECT_EQ(Text(FolderDlg(), R::IDC_LOCATION), "Archive/pub");
        EXPECT_EQ(Text(FolderDlg(), R::IDC_NAME), "");
        EXPECT_TRUE(Box(FolderDlg(), R::IDC_NAME)->IsEditable());
        EXPECT_FALSE(Box(FolderDlg(), R::IDC_LOCATION)->IsEditable());
        EXPECT_FALSE(FolderDlg()->GetOK()->IsEnabled());
        // The focus has to be here already, because the blanks in the next step are typed without
        // a click.
        EXPECT_EQ(wxWindow::FindFocus(), Box(FolderDlg(), R::IDC_NAME));
        uitest::Screenshot(FolderDlg(), "remote-folder-new", false);
      })
      .Do("blanks", [] { uitest::TypeText("  "); })
      .WaitFor("they arrived", [] { return Text(FolderDlg(), R::IDC_NAME) == "  "; })
      .Do("OK off", [] { EXPECT_FALSE(FolderDlg()->GetOK()->IsEnabled()); });
  // What is typed, and the message it must bring. The message for " readme.txt " names it without
  // its blanks, so trimming comes before the check.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"a/b", "Name of RemoteFolder/RemoteFile cannot contain\n/"},
      {" readme.txt ", R::NameTakenText("readme.txt")},
      {"incoming", R::NameTakenText("incoming")},
  };
  for (const auto& [strName, strMessage] : refused) {
    // Each step keeps its own copy n, since the steps run in Play, after this loop and its names
    // are gone.
    user.Do("type " + strName, [n = strName] { TypeInto(Box(FolderDlg(), R::IDC_NAME), n); })
        .WaitFor("it arrived", [n = strName] { return Text(FolderDlg(), R::IDC_NAME) == n; })
        .Do("Enter", [] { uitest::PressKey(WXK_RETURN); });
    // The next round types into the same Name box, so a refusal must leave the dialog open once
    // its message is answered.
    AnswerMessage(user, strMessage, [] { return FolderDlg(); });
  }
  user.Do("a free name", [] { TypeInto(Box(FolderDlg(), R::IDC_NAME), " new stuff "); })
      .WaitFor("it arrived", [] { return Text(FolderDlg(), R::IDC_NAME) == " new stuff "; })
      .Do("OK", [] { uitest::Click(FolderDlg()->GetOK()); });
  ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
  EXPECT_EQ(nResult, plat::IDOK);
  EXPECT_EQ(dlg.m_strName, "new stuff");
  // "a/b" is missing because the name rules stop it before the check is asked. The other three
  // arrive trimmed, once each and in the order typed.
  EXPECT_EQ(asked, (std::vector<std::string>{"readme.txt", "incoming", "new stuff"}));
}

TEST(RemoteFolderDlg, PropertiesShowTheItemWithTheNameReadOnly) {
  for (bool bOK : {true, false}) {
    SCOPED_TRACE(bOK ? "OK" : "Esc");
    CFTPVI folder(CFTPVI::RemoteFolder, "incoming", kTime, 4096);
    // The item is now the folder shown, not the parent of a new one, and no name check is given.
    R dlg(nullptr, "Archive/pub", &folder);
    int nResult = 0;
    CUser user;
    user.WaitForModal<R>("Remote Folder")
        .Pause(100)
        .Do("look", [&] {
          EXPECT_EQ(Text(FolderDlg(), R::IDC_NAME), "incoming");
          EXPECT_EQ(Text(FolderDlg(), R::IDC_LOCATION), "Archive/pub");
          EXPECT_EQ(Text(FolderDlg(), R::IDC_MODIFIED), folder.GetModifiedText());
          EXPECT_EQ(Text(FolderDlg(), R::IDC_SIZE), folder.GetSizeText());
          EXPECT_FALSE(Box(FolderDlg(), R::IDC_NAME)->IsEditable()) << "no renaming here";
          EXPECT_TRUE(FolderDlg()->GetOK()->IsEnabled());
          // Unlike in the new-folder form, the focus starts on Cancel, as there is no name to
          // type.
          EXPECT_EQ(wxWindow::FindFocus(), FolderDlg()->GetCancel());
          // Both rounds look the same up to here, so one picture is enough.
          if (bOK) uitest::Screenshot(FolderDlg(), "remote-folder-properties", false);
        })
        .Do("try to rename", [] {
          // Clicks into the box first, so that the keys really go to it and only its read-only
          // state can keep "zz" out.
          uitest::Click(Box(FolderDlg(), R::IDC_NAME));
          uitest::TypeText("zz");
        })
        .Pause(100)
        .Do("leave", [bOK] {
          if (bOK) uitest::Click(FolderDlg()->GetOK());
          else uitest::PressKey(WXK_ESCAPE);
        });
    ASSERT_TRUE(user.Play([&] { nResult = dlg.DoModal(); }));
    EXPECT_EQ(nResult, bOK ? plat::IDOK : plat::IDCANCEL);
    EXPECT_EQ(folder.GetName(), "incoming");
    // The name stays filled in after Esc too, unlike the path of Go To; the caller must go by the
    // result to tell the two apart.
    EXPECT_EQ(dlg.m_strName, "incoming");
  }
}

TEST(RemoteFolderDlg, WithoutAnItemOrWithAnUnknownModeItEndsAtOnce) {
  CFTPVI folder(CFTPVI::RemoteFolder, "x", kTime, 0);
  // No user is scripted in this test: a dialog that did open would have nobody to close it, and
  // DoModal would not return.
  R noItem(nullptr, "Archive", nullptr);
  EXPECT_EQ(noItem.DoModal(), plat::IDCANCEL);
  // The item is valid here, so only the mode 7 can be the reason for ending.
  R badMode(nullptr, 7, "Archive", &folder);
  EXPECT_EQ(badMode.DoModal(), plat::IDCANCEL);
  // Neither call may leave a modal window behind, which would get in the way of later tests that
  // look for the top one.
  EXPECT_EQ(uitest::TopModal(), nullptr);
}

}  // namespace
