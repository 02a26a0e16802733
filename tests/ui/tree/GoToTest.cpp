// Go To (Ctrl+G) in the running program, with the path typed into its
// dialog and Enter, against pyftpdlib on loopback: a site path whose site
// is not connected and whose folders are not explored is walked level by
// level (connect, then one explore after the other) and its last folder
// selected and listed; a path that is not there fails with the program's
// message at the level where it fails; Esc while the walk waits for a
// server ends it; paths of this computer ("/...", "~/...", "~") go to the
// drive that holds them, the one with the longest root.
#include "explorer/ui/FTPGotoDlg.h"
#include "platform/Drives.h"
#include "tests/ui/support/LoopbackPort.h"
#include "tests/ui/tree/TreeCommandsFixture.h"

using namespace treecmdtest;
using Names = std::vector<std::string>;

namespace {

// An environment variable set for one scope, and the drive table read
// again with it (and again when it is put back).
class CScopedEnv {
 public:
  CScopedEnv(const char* pszName, const std::string& strValue) : m_strName(pszName) {
    if (const char* pOld = std::getenv(pszName)) {
      m_bHad = true;
      m_strOld = pOld;
    }
    ::setenv(pszName, strValue.c_str(), 1);
    plat::ReloadDrives();
  }
  ~CScopedEnv() {
    if (m_bHad) ::setenv(m_strName.c_str(), m_strOld.c_str(), 1);
    else ::unsetenv(m_strName.c_str());
    plat::ReloadDrives();
  }

 private:
  std::string m_strName, m_strOld;
  bool m_bHad = false;
};

class GoToTest : public TreeCommandsTest {
 protected:
  // Ctrl+G, the text typed over the dialog's newest entry, Enter. The
  // message boxes that follow are answered and their texts kept. Returns
  // once fnThere says the walk has come where it goes (or, for a failure,
  // a message has come), with the program idle and no dialog open; fnDuring
  // runs once the dialog has gone, while the walk may still be on its way.
  Names GoTo(const std::string& strText, const std::function<bool(const Names&)>& fnThere,
             const std::function<void()>& fnDuring = {}) {
    Names arrMessages;
    const auto answer = [&](wxDialog* pDialog) {
      arrMessages.push_back(shelltest::MessageOf(pDialog));
      pDialog->EndModal(wxID_OK);
    };
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
                                      auto* pGoto = dynamic_cast<CFTPGotoDlg*>(pDialog);
                                      EXPECT_NE(pGoto, nullptr) << "the Go To dialog";
                                      if (!pGoto) return pDialog->EndModal(wxID_CANCEL);
                                      shelltest::FocusWindow(pGoto->GetCombo());
                                      shelltest::Press('A', wxMOD_CONTROL);
                                      shelltest::TypeText(strText);
                                      shelltest::Send(WXK_RETURN);
                                    },
                                    answer, answer},
                                   kRemoteMs);
    shelltest::FocusWindow(m_pTree->GetTree());
    shelltest::Press('G', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() >= 1 && !shelltest::FindModalDialog(); }, 5000));
    if (fnDuring) fnDuring();
    EXPECT_TRUE(uitest::WaitUntil(
        [&] { return Idle() && !shelltest::FindModalDialog() && !m_pTree->IsSelectionPending() && fnThere(arrMessages); },
        kRemoteMs))
        << strText << ": messages " << arrMessages.size() << ", selected " << m_pTree->GetSelectedPath();
    uitest::Settle(200);  // a message that would still come
    return arrMessages;
  }
  std::function<bool(const Names&)> Selected(const std::string& strPath) {
    return [this, strPath](const Names& arr) { return !arr.empty() || m_pTree->GetSelectedPath() == strPath; };
  }
  static bool AMessage(const Names& arr) { return !arr.empty(); }
};

TEST_F(GoToTest, ASitePathIsWalkedLevelByLevelAndAMissingFolderFailsWhereItIsMissing) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  const uitest::CLoopbackPort silent(true);  // listening, never greeting
  ASSERT_NE(silent.Port(), 0);
  StartProgram(py.Port(), 1, silent.Port());
  const std::string strSite = std::string(kOldSites) + "/" + kNested;
  ASSERT_FALSE(Item(strSite)->IsExplored());

  // Nothing of the site is known: it is connected, alpha, beta and gamma
  // explored in turn, and gamma selected and listed.
  const std::string strGamma = strSite + "/alpha/beta/gamma";
  EXPECT_EQ(GoTo(strGamma, Selected(strGamma)), Names{});
  EXPECT_EQ(m_pTree->GetSelectedPath(), strGamma);
  for (const std::string& strPath : {strSite, strSite + "/alpha", strSite + "/alpha/beta", strGamma}) {
    ASSERT_NE(Item(strPath), nullptr) << strPath;
    EXPECT_TRUE(Item(strPath)->IsExplored()) << strPath;
  }
  EXPECT_TRUE(m_pTree->GetTree()->IsExpanded(Node(strSite + "/alpha/beta"))) << "opened on the way";
  EXPECT_EQ(m_pContent->GetListedNode().m_strPath, strGamma);
  EXPECT_EQ(m_pContent->GetRowNames(), Names{"deepest.txt"});
  ASSERT_FALSE(Profile().m_arrGotoHistory.empty());
  EXPECT_EQ(Profile().m_arrGotoHistory.back(), strGamma);
  EXPECT_EQ(m_run.Frame()->GetTitle().utf8_string(), "Brisendal - " + strGamma);
  uitest::Screenshot(m_run.Frame(), "goto-remote-walk");

  // A folder that is not there: the site is connected and alpha explored,
  // then the walk stops with the message; the selection and the history
  // stay as they were.
  const std::string strMissing = std::string(kPySite) + "/alpha/missing/deeper";
  EXPECT_EQ(GoTo(strMissing, AMessage), Names{"Failed to goto\n" + strMissing});
  EXPECT_TRUE(Item(kPySite)->IsExplored());
  EXPECT_TRUE(Item(std::string(kPySite) + "/alpha")->IsExplored()) << "explored up to where the path fails";
  EXPECT_EQ(m_pTree->GetSelectedPath(), strGamma);
  EXPECT_EQ(Profile().m_arrGotoHistory.back(), strGamma);

  // Esc while the walk waits for a server that never answers: the connect
  // is stopped and the walk ends there, without a message.
  const std::string strSilent = std::string(kSpare) + "/pub/inner";
  const Names arrStopped = GoTo(
      strSilent, [&](const Names&) { return Item(kSpare)->GetOverlay() == 0; },
      [&] {
        ASSERT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.GetCurrent() == CFTPConstants::OP_CONNECT; },
                                      5000))
            << "the walk connects the site";
        uitest::Screenshot(m_run.Frame(), "goto-walk-connecting");
        shelltest::Press(WXK_ESCAPE);
      });
  EXPECT_EQ(arrStopped, Names{});
  EXPECT_FALSE(Item(kSpare)->IsExplored());
  EXPECT_EQ(m_pTree->GetSelectedPath(), strGamma);
  EXPECT_EQ(Profile().m_arrGotoHistory.back(), strGamma);
}

TEST_F(GoToTest, PathsOfThisComputerGoToTheDriveWithTheLongestRootThatHoldsThem) {
  const std::string strDriveC = shelltest::DriveC();
  fs::remove_all(fs::path(strDriveC) / "gotolinux");
  fs::create_directories(fs::path(strDriveC) / "gotolinux" / "inner");
  // C: is the home folder, Z: is "/": both hold the home folder's paths.
  CScopedEnv drives("BRISENDAL_DRIVES", "C=" + strDriveC + ";Z=/");
  CScopedEnv home("HOME", strDriveC);
  StartProgram(1, 1);
  ASSERT_TRUE(Node("Z:").IsOk());
  struct Case {
    std::string strTyped;
    std::string strSelected;
  };
  const Case cases[] = {
      {strDriveC + "/gotolinux/inner", "C:/gotolinux/inner"},
      {strDriveC + "//gotolinux/./inner/../", "C:/gotolinux"},
      {"~/gotolinux/inner", "C:/gotolinux/inner"},
      {"~", "C:"},
      {"/", "Z:"},
      {"c:\\gotolinux\\inner", "C:/gotolinux/inner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strTyped);
    ASSERT_TRUE(m_pTree->SelectPath(""));
    EXPECT_EQ(GoTo(c.strTyped, Selected(c.strSelected)), Names{});
    EXPECT_EQ(m_pTree->GetSelectedPath(), c.strSelected);
    EXPECT_EQ(Profile().m_arrGotoHistory.back(), c.strTyped) << "the text as typed";
  }
  EXPECT_EQ(m_pContent->GetListedNode().m_strPath, "C:/gotolinux/inner");
  uitest::Screenshot(m_run.Frame(), "goto-linux-path");
  // A path of no drive, and "~" of another user: the message.
  ASSERT_TRUE(m_pTree->SelectPath("C:/gotolinux"));
  for (const std::string& strTyped : {std::string("~nobody/x"), strDriveC + "/gotolinux/nothere"}) {
    SCOPED_TRACE(strTyped);
    EXPECT_EQ(GoTo(strTyped, AMessage), Names{"Failed to goto\n" + strTyped});
    EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/gotolinux");
  }
}

}  // namespace
