// Failures that say why, in the running program with real input (XTest):
// a connect to a closed loopback port shows the system's reason below
// "Failed to connect!" in its box and in the log; and a site whose
// pyftpdlib is restarted while nothing runs is connected again by the next
// action, a paste of a local file onto the site by Ctrl+C and Ctrl+V,
// which then uploads it (once: after a second restart the session
// ends as before).
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <filesystem>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPClipboard.h"
#include "explorer/ui/FTPPaste.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "log/ui/FTPLogView.h"
#include "profile/FTPProfile.h"
#include "profile/FTPSite.h"
#include "tests/ui/support/LoopbackPort.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/RealFtpServer.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;

namespace {

constexpr const char* kSite = "Failing Site";
constexpr int kRemoteMs = 20000;

class FailureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_strDir = shelltest::TempFolder(m_strName);
    m_local = fs::path(shelltest::DriveC()) / m_strName;
    fs::remove_all(m_local);
    fs::create_directories(m_local);
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  void StartProgram(uint16_t nPort) {
    const std::string strProfile = m_strDir + "/Brisendal.dat";
    shelltest::WriteProfile(strProfile, [&](CFTPProfile& profile) {
      profile.m_bAutoExplore = false;
      profile.AddSite(std::make_unique<CFTPSite>(kSite, "127.0.0.1", false, "user", "secret", "", nPort, ""));
    });
    ASSERT_TRUE(m_run.Start(strProfile));
    m_pTree = m_run.Frame()->GetFolderView();
    m_pContent = m_run.Frame()->GetContentView();
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }

  bool Idle() { return TheAppState().m_busy.IsIdle(); }
  bool WaitIdle() { return uitest::WaitUntil([&] { return Idle() && !m_pTree->IsSelectionPending(); }, kRemoteMs); }
  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }
  const CFTPVI* Item(const std::string& strPath) { return m_pTree->GetItem(Node(strPath)); }

  // The lines the log pane holds.
  std::vector<std::string> LogLines() {
    CFTPLogListBox& list = m_run.Frame()->GetLogView()->GetListBox();
    list.FlushPending();
    std::vector<std::string> arr;
    for (size_t i = 0; i < list.GetLines().GetCount(); ++i) arr.emplace_back(list.GetLines().GetText(i));
    return arr;
  }
  std::string LogTail() {
    const std::vector<std::string> arr = LogLines();
    std::string str;
    for (size_t i = arr.size() > 30 ? arr.size() - 30 : 0; i < arr.size(); ++i) str += arr[i] + "\n";
    return str;
  }
  bool LogHas(const std::string& strLine, size_t nTimes = 1) {
    const std::vector<std::string> arr = LogLines();
    return static_cast<size_t>(std::count(arr.begin(), arr.end(), strLine)) >= nTimes;
  }
  bool WaitLog(const std::string& strLine, size_t nTimes = 1) {
    return uitest::WaitUntil([&] { return LogHas(strLine, nTimes); }, kRemoteMs);
  }

  // A click on a node's label (scrolled into view), then its selection in
  // effect. (A click on the node that is selected already would begin a
  // rename.)
  void ClickNode(const std::string& strPath) {
    const wxTreeItemId id = Node(strPath);
    ASSERT_TRUE(id.IsOk()) << strPath;
    wxTreeCtrl* pTree = m_pTree->GetTree();
    ASSERT_NE(pTree->GetSelection(), id) << strPath << " is selected already";
    pTree->EnsureVisible(id);
    uitest::Settle(50);
    wxRect rc;
    ASSERT_TRUE(pTree->GetBoundingRect(id, rc, true)) << strPath;
    uitest::ClickAt(pTree->ClientToScreen(wxPoint(rc.x + std::min(rc.width / 2, 20), rc.y + rc.height / 2)));
    ASSERT_TRUE(uitest::WaitUntil([&] { return pTree->GetSelection() == id; }, 5000)) << strPath;
    m_pTree->BringSelectionIntoEffect();
    ASSERT_TRUE(WaitIdle());
  }
  // A click on a row of the content list.
  void ClickRow(const std::string& strName) {
    const std::vector<std::string> arr = m_pContent->GetRowNames();
    const auto it = std::find(arr.begin(), arr.end(), strName);
    ASSERT_NE(it, arr.end()) << strName;
    const long nRow = it - arr.begin();
    wxListCtrl* pList = m_pContent->GetList();
    wxRect rc;
    ASSERT_TRUE(pList->GetItemRect(nRow, rc, wxLIST_RECT_LABEL));
    uitest::ClickAt(pList->ClientToScreen(wxPoint(rc.x + std::min(rc.width / 2, 15), rc.y + rc.height / 2)));
    ASSERT_TRUE(uitest::WaitUntil(
        [&] { return pList->GetItemState(nRow, wxLIST_STATE_SELECTED) == wxLIST_STATE_SELECTED; }, 5000));
  }
  // Connects the site by Enter on its node and waits for its folders.
  void ConnectSite() {
    ClickNode(kSite);
    shelltest::Press(WXK_RETURN);
    ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && Item(kSite) && Item(kSite)->IsExplored(); }, kRemoteMs));
  }

  std::string m_strName, m_strDir;
  fs::path m_local;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

TEST_F(FailureWindowTest, AFailedConnectSaysWhyInItsBoxAndInTheLog) {
  const uitest::CLoopbackPort closed(false);  // bound, not listening: refused
  ASSERT_NE(closed.Port(), 0);
  StartProgram(closed.Port());
  ClickNode(kSite);
  std::string strBox;
  shelltest::CModalScript script({[&](wxDialog* pDlg) {
    strBox = shelltest::MessageOf(pDlg);
    shelltest::FocusWindow(pDlg);
    uitest::ScreenshotScreen("failures-connect-refused");
    shelltest::Send(WXK_RETURN);
  }});
  shelltest::Press(WXK_RETURN);  // Connect/Explore of the selected site
  ASSERT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && Idle() && !shelltest::FindModalDialog(); },
                                kRemoteMs));
  const std::string strWhy =
      "The connection to 127.0.0.1 port " + std::to_string(closed.Port()) + " failed: Connection refused.";
  EXPECT_EQ(strBox, "Failed to connect!\n" + strWhy + "\n");
  EXPECT_TRUE(WaitLog(strWhy)) << "the log says why too";
  EXPECT_FALSE(Item(kSite)->IsConnected());
}

TEST_F(FailureWindowTest, ARestartedServerIsConnectedAgainByThePasteOnce) {
  const fs::path root = fs::path(m_strDir) / "root";
  fs::create_directories(root / "pub");
  const std::string strBytes(70000, 'u');
  shelltest::WriteFile((m_local / "up.txt").string(), strBytes);
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  StartProgram(server.Port());
  ConnectSite();

  // The server restarts while nothing runs: the site stays as it was.
  ASSERT_TRUE(server.Restart());
  const std::string strLost = "The server closed the connection; the next action connects again.";
  ASSERT_TRUE(WaitLog(strLost));
  EXPECT_TRUE(Item(kSite)->IsConnected());

  // Copy the local file, paste it onto the site (its login folder).
  std::vector<std::string> arrBoxes;
  shelltest::CModalWatch watch([&](wxDialog* pDlg) {
    arrBoxes.push_back(shelltest::MessageOf(pDlg));
    pDlg->EndModal(wxID_OK);
  });
  // (The local folder is gone to, which makes its node.)
  ASSERT_TRUE(m_pTree->SelectPath("C:/" + m_strName));
  m_pTree->BringSelectionIntoEffect();
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetListedNode().m_strPath == "C:/" + m_strName; }, 5000));
  shelltest::Press('2', wxMOD_ALT);  // the content pane
  ASSERT_EQ(m_run.Frame()->GetActivePane(), CMainFrame::PANE_CONTENT);
  ClickRow("up.txt");
  shelltest::Press('C', wxMOD_CONTROL);
  ASSERT_FALSE(TheEditClipboard().IsEmpty()) << "Ctrl+C in the list copies the row";
  ClickNode(kSite);
  ASSERT_EQ(m_run.Frame()->GetActivePane(), CMainFrame::PANE_FOLDER);
  shelltest::Press('V', wxMOD_CONTROL);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && fs::exists(root / "up.txt"); }, kRemoteMs))
      << (arrBoxes.empty() ? std::string() : arrBoxes.front()) << "\nlog:\n" << LogTail();
  EXPECT_EQ(shelltest::ReadFile((root / "up.txt").string()), strBytes);
  EXPECT_TRUE(arrBoxes.empty()) << arrBoxes.front();
  EXPECT_TRUE(LogHas("Connecting again to 127.0.0.1: the connection was lost."));
  EXPECT_TRUE(LogHas("Connected again."));
  uitest::Screenshot(m_run.Frame(), "failures-reconnected");

  // A second restart ends the session, as every lost connection did.
  ASSERT_TRUE(server.Restart());
  ASSERT_TRUE(WaitLog("The server closed the connection."));
  EXPECT_TRUE(uitest::WaitUntil([&] { return !Item(kSite)->IsConnected(); }, kRemoteMs));
  EXPECT_TRUE(LogHas(strLost, 1) && !LogHas(strLost, 2)) << "connected again once only";
}

}  // namespace
