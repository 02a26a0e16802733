// The folder tree in the running program, with real input (XTest) and real
// servers on loopback (pyftpdlib with a user login, vsftpd anonymous): the
// top node's children in sibling order with their place-holders, connecting
// a site by selection (Auto Explore, after the delay) and by Enter, the
// overlays while connecting and exploring, nested remote folders, Disconnect
// with its question, a failed connect that leaves the place-holder, a folder
// that vanishes on the server between two explores, SelectPath for local and
// remote paths, F5 and the refusals while a request runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/support/BusyState.h"
#include "actions/FTPManager.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPFile.h"
#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPCommandTable.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/support/RealFtpServer.h"
#include "tests/ui/tree/TreeStartFiles.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;

namespace {

constexpr const char* kPySite = "Loopback Py";
constexpr const char* kVsSite = "Loopback Vs";
constexpr const char* kDeadSite = "Loopback Dead";
constexpr int kRemoteMs = 15000;

using treetest::MakeFile;

// Notes the overlays that a node shows (in its item and in its image) while
// the window system runs: from the moment it is made, every millisecond,
// so that the short connects and explores of loopback are seen too.
class COverlayWatch {
 public:
  COverlayWatch(CFTPFolderView* pTree, std::string strPath) : m_pTree(pTree), m_strPath(std::move(strPath)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    m_timer.Start(1);
  }
  void Look() {
    const wxTreeItemId id = m_pTree->FindNodeByPath(m_strPath);
    const CFTPVI* pItem = m_pTree->GetItem(id);
    if (pItem && pItem->GetOverlay() != 0 &&
        m_pTree->GetTree()->GetItemImage(id) == res::ui::ItemImageIndex(pItem->GetImage(), pItem->GetOverlay()))
      m_seen.insert(pItem->GetOverlay());
  }
  std::set<int> Seen() {
    m_timer.Stop();
    return m_seen;
  }

 private:
  CFTPFolderView* m_pTree;
  std::string m_strPath;
  wxTimer m_timer;
  std::set<int> m_seen;
};

// Stands for a busy machine, where the window thread may lose the processor
// right after issuing a request: each request the manager queues is
// finished by its session before the call that issued it returns.
class CSessionFinishesFirst {
 public:
  explicit CSessionFinishesFirst(CFTPManager& manager) : m_manager(manager) {
    m_manager.m_fnAfterQueued = [this](uint32_t nID) {
      const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRemoteMs);
      while (m_manager.IsRequestOpen(nID) && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (!m_manager.IsRequestOpen(nID)) ++m_nFinishedFirst;
    };
  }
  ~CSessionFinishesFirst() { m_manager.m_fnAfterQueued = nullptr; }
  int FinishedFirst() const { return m_nFinishedFirst; }

 private:
  CFTPManager& m_manager;
  int m_nFinishedFirst = 0;
};

class FolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = treetest::MakeStartTree(::testing::UnitTest::GetInstance()->current_test_info()->name(), m_strDir);
    fs::create_directories(m_root / "vanish");
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  // Starts the program on a profile with the loopback sites at the top.
  void StartProgram(bool bAutoExplore, uint16_t nPyPort, uint16_t nVsPort) {
    const uint16_t nDeadPort = CRealFtpServer::FreePort();
    treetest::StartProgramOn(
        m_run, m_strDir,
        [&](CFTPProfile& profile) {
          profile.m_bAutoExplore = bAutoExplore;
          profile.AddSite(std::make_unique<CFTPSite>(kPySite, "127.0.0.1", false, "user", "secret", "", nPyPort, ""));
          profile.AddSite(std::make_unique<CFTPSite>(kVsSite, "127.0.0.1", false, "", nVsPort, ""));
          profile.AddSite(
              std::make_unique<CFTPSite>(kDeadSite, "127.0.0.1", false, "user", "secret", "", nDeadPort, ""));
        },
        m_pTree, m_pContent);
  }

  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }
  CFTPVI* Item(const std::string& strPath) { return m_pTree->GetItem(Node(strPath)); }
  std::vector<std::string> ChildNames(const wxTreeItemId& id) {
    std::vector<std::string> arr;
    for (const wxTreeItemId& child : m_pTree->GetChildNodes(id)) arr.push_back(m_pTree->GetItem(child)->GetName());
    return arr;
  }
  std::vector<std::string> FileNames(const CFTPVI* pItem) {
    std::vector<std::string> arr;
    if (pItem && pItem->GetChildren())
      for (const auto& pFile : *pItem->GetChildren()) arr.push_back(pFile->GetName());
    return arr;
  }
  // Clicks the node; unless the click is meant to be refused, waits for it
  // to arrive and select the node (on a loaded machine it may take a while).
  void ClickNode(const wxTreeItemId& id, bool bSelects = true) {
    // A click on the label of the node that is selected already begins its
    // rename in place after the tree's pause, and the edit box would take
    // the next key: such a node is left as it is.
    if (bSelects && m_pTree->GetTree()->GetSelection() == id) return;
    m_pTree->GetTree()->EnsureVisible(id);
    uitest::Settle(50);
    wxRect rc;
    ASSERT_TRUE(m_pTree->GetTree()->GetBoundingRect(id, rc, true));
    const wxPoint pt = m_pTree->GetTree()->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
    uitest::ClickAt(pt);
    if (bSelects) {
      ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetSelection() == id; }, kRemoteMs));
    }
    uitest::Settle(30);
  }
  bool Idle() { return TheAppState().m_busy.IsIdle(); }
  // Waits for a click or key to select the node and for the selection to
  // come into effect after the tree's delay: a fixed pause is not enough on
  // a loaded machine.
  bool WaitSelectionInEffect(const std::string& strPath) {
    return uitest::WaitUntil([&] { return m_pTree->GetSelectedPath() == strPath && !m_pTree->IsSelectionPending(); },
                             kRemoteMs);
  }
  // Waits for the request of the node to end.
  bool WaitDone(const std::string& strPath, int nMs = kRemoteMs) {
    return uitest::WaitUntil(
        [&] {
          const CFTPVI* pItem = Item(strPath);
          return Idle() && pItem && pItem->GetOverlay() == 0 && !m_pTree->IsSelectionPending();
        },
        nMs);
  }
  bool HasOnlyPlaceholder(const std::string& strPath) {
    const std::vector<std::string> arr = ChildNames(Node(strPath));
    return arr.size() == 1 && arr[0] == "/" && !Item(strPath)->IsExplored() && m_pTree->GetTree()->ItemHasChildren(Node(strPath));
  }

  std::string m_strDir;
  fs::path m_root;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

TEST_F(FolderTreeTest, TheTopNodeHoldsDrivesSiteFoldersAndSitesInOrderWithPlaceholders) {
  StartProgram(false, 1, 1);
  const wxTreeItemId root = m_pTree->GetRootNode();
  const CFTPVI* pRoot = m_pTree->GetItem(root);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->GetName(), "Brisendal");
  EXPECT_EQ(m_pTree->GetItemPath(root), "");
  EXPECT_TRUE(m_pTree->GetTree()->IsExpanded(root));
  std::vector<uint16_t> arrKinds;
  for (const wxTreeItemId& child : m_pTree->GetChildNodes(root)) arrKinds.push_back(m_pTree->GetItem(child)->GetKind());
  ASSERT_GE(arrKinds.size(), 4u);
  EXPECT_TRUE(CFTPVI::IsDriveKind(arrKinds[0])) << "drive C: first";
  EXPECT_TRUE(std::is_sorted(arrKinds.begin(), arrKinds.end())) << "drives, then site folders, then sites";
  // The sites in their order, by name without letter case.
  const std::vector<std::string> arrNames = ChildNames(root);
  const std::vector<std::string> arrSites(arrNames.end() - 3, arrNames.end());
  EXPECT_EQ(arrSites, (std::vector<std::string>{kDeadSite, kPySite, kVsSite}));
  // Drives and sites carry the place-holder; site folders their sites.
  EXPECT_TRUE(HasOnlyPlaceholder(kPySite));
  const wxTreeItemId drive = Node("C:");
  ASSERT_TRUE(drive.IsOk());
  EXPECT_EQ(m_pTree->GetItemPath(drive), "C:");
  EXPECT_EQ(m_pTree->GetTree()->GetItemImage(drive), res::ui::ItemImageIndex(m_pTree->GetItem(drive)->GetImage(), 0));
  EXPECT_EQ(m_pTree->GetTree()->GetItemImage(Node(kPySite)), res::ui::ItemImageIndex(16, 0)) << "a site not explored";
  for (const wxTreeItemId& child : m_pTree->GetChildNodes(root)) {
    const CFTPVI* pItem = m_pTree->GetItem(child);
    if (pItem->GetKind() == CFTPVI::SiteFolder) {
      EXPECT_TRUE(pItem->AreSubfoldersListed()) << pItem->GetName();
      EXPECT_FALSE(m_pTree->GetChildNodes(child).empty()) << pItem->GetName();
    }
  }
  // Local folders are read one level ahead when their drive is explored.
  fs::create_directories(fs::path(shelltest::DriveC()) / "ahead" / "inner");
  ASSERT_TRUE(m_pTree->SelectPath("C:"));
  const wxTreeItemId ahead = Node("C:/ahead");
  ASSERT_TRUE(ahead.IsOk());
  EXPECT_EQ(ChildNames(ahead), (std::vector<std::string>{"inner"}));
  EXPECT_TRUE(m_pTree->GetTree()->ItemHasChildren(ahead));
  uitest::Screenshot(m_run.Frame(), "tree-top-node");
}

TEST_F(FolderTreeTest, SelectingASiteConnectsAfterTheDelayAndNestedFoldersExploreWithOverlays) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  StartProgram(true, server.Port(), 1);
  COverlayWatch watchSite(m_pTree, kPySite);
  ClickNode(Node(kPySite));
  ASSERT_EQ(m_pTree->GetSelectedPath(), kPySite);
  EXPECT_TRUE(m_pTree->IsSelectionPending()) << "the selection comes into effect after 500 ms";
  EXPECT_TRUE(Idle());
  EXPECT_EQ(m_run.Frame()->GetTitle().utf8_string(), std::string("Brisendal - ") + kPySite);
  ASSERT_TRUE(WaitDone(kPySite));
  EXPECT_EQ(watchSite.Seen(), (std::set<int>{CFTPVI::OVERLAY_CONNECTING}));
  const CFTPVI* pSite = Item(kPySite);
  ASSERT_TRUE(pSite->IsExplored());
  EXPECT_TRUE(pSite->IsConnected());
  EXPECT_TRUE(m_pTree->GetSiteHandle(Node(kPySite)));
  EXPECT_EQ(ChildNames(Node(kPySite)), (std::vector<std::string>{"alpha", "stay", "vanish"}));
  EXPECT_EQ(FileNames(pSite), (std::vector<std::string>{"readme.txt"}));
  EXPECT_EQ(m_pTree->GetTree()->GetItemImage(Node(kPySite)), res::ui::ItemImageIndex(15, 0)) << "explored site";
  EXPECT_TRUE(HasOnlyPlaceholder(std::string(kPySite) + "/alpha"));
  // The content pane lists the site's folders and files.
  const std::vector<std::string> arrRows = m_pContent->GetRowNames();
  EXPECT_NE(std::find(arrRows.begin(), arrRows.end(), "readme.txt"), arrRows.end());
  EXPECT_NE(std::find(arrRows.begin(), arrRows.end(), "alpha"), arrRows.end());

  // Down the folders with the keyboard: each selected folder is explored.
  const std::string strAlpha = std::string(kPySite) + "/alpha";
  ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  m_pTree->GetTree()->Expand(Node(kPySite));
  COverlayWatch watchAlpha(m_pTree, strAlpha);
  shelltest::Press(WXK_DOWN);
  ASSERT_EQ(m_pTree->GetSelectedPath(), strAlpha);
  ASSERT_TRUE(WaitDone(strAlpha));
  EXPECT_EQ(watchAlpha.Seen(), (std::set<int>{CFTPVI::OVERLAY_EXPLORING}));
  EXPECT_TRUE(Item(strAlpha)->IsExplored());
  EXPECT_EQ(ChildNames(Node(strAlpha)), (std::vector<std::string>{"beta"}));
  shelltest::Press(WXK_RIGHT);  // opens alpha
  shelltest::Press(WXK_DOWN);
  const std::string strBeta = strAlpha + "/beta";
  ASSERT_EQ(m_pTree->GetSelectedPath(), strBeta);
  ASSERT_TRUE(WaitDone(strBeta));
  EXPECT_EQ(ChildNames(Node(strBeta)), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(FileNames(Item(strBeta)), (std::vector<std::string>{"deep.txt"}));
  EXPECT_EQ(m_pTree->GetTree()->GetItemImage(Node(strBeta)), res::ui::ItemImageIndex(17, 0)) << "explored folder";
  uitest::Screenshot(m_run.Frame(), "tree-remote-nested");

  // Up one level, then Disconnect: No keeps everything, Yes forgets the site.
  m_pTree->GoUpOneLevel();
  EXPECT_EQ(m_pTree->GetSelectedPath(), strAlpha);
  ClickNode(Node(kPySite));
  ASSERT_TRUE(WaitDone(kPySite));
  std::string strQuestion;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strQuestion = shelltest::MessageOf(pDialog);
      pDialog->EndModal(wxID_NO);
    }});
    shelltest::Press('D', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strQuestion, std::string("Are you sure you want to disconnect from 127.0.0.1 ?"));
  EXPECT_TRUE(Item(kPySite)->IsExplored());
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) { pDialog->EndModal(wxID_YES); }});
    shelltest::Press('D', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_TRUE(HasOnlyPlaceholder(kPySite));
  EXPECT_FALSE(Item(kPySite)->IsConnected());
  EXPECT_FALSE(m_pTree->GetSiteHandle(Node(kPySite)));
  EXPECT_FALSE(m_pTree->GetTree()->IsExpanded(Node(kPySite)));
}

TEST_F(FolderTreeTest, EnterConnectsWithoutAutoExploreAndAVanishedFolderLeavesAtTheNextExplore) {
  CRealFtpServer server(CRealFtpServer::EKind::Vsftpd, m_root.string(), m_strDir + "/vs");
  ASSERT_TRUE(server.Start());
  StartProgram(false, 1, server.Port());
  ClickNode(Node(kVsSite));
  ASSERT_TRUE(WaitSelectionInEffect(kVsSite));
  EXPECT_TRUE(Idle()) << "without Auto Explore a selection does not connect";
  EXPECT_FALSE(Item(kVsSite)->IsExplored());
  COverlayWatch watchConnect(m_pTree, kVsSite);
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(WaitDone(kVsSite));
  EXPECT_EQ(watchConnect.Seen(), (std::set<int>{CFTPVI::OVERLAY_CONNECTING}));
  ASSERT_TRUE(Item(kVsSite)->IsExplored());
  EXPECT_EQ(ChildNames(Node(kVsSite)), (std::vector<std::string>{"alpha", "stay", "vanish"}));

  // On the server one folder goes, another comes, a file grows.
  fs::remove_all(m_root / "vanish");
  fs::create_directories(m_root / "fresh");
  MakeFile(m_root / "readme.txt", 99999);
  const wxTreeItemId kept = Node(std::string(kVsSite) + "/stay");
  COverlayWatch watchExplore(m_pTree, kVsSite);
  shelltest::Press(WXK_F5, wxMOD_CONTROL);
  ASSERT_TRUE(WaitDone(kVsSite));
  EXPECT_EQ(watchExplore.Seen(), (std::set<int>{CFTPVI::OVERLAY_EXPLORING}));
  EXPECT_EQ(ChildNames(Node(kVsSite)), (std::vector<std::string>{"alpha", "fresh", "stay"}));
  EXPECT_EQ(Node(std::string(kVsSite) + "/stay"), kept) << "a folder still listed keeps its node";
  const CFTPVI* pReadme = Item(kVsSite)->FindChildItem("readme.txt");
  ASSERT_NE(pReadme, nullptr);
  EXPECT_EQ(pReadme->GetSize(), 99999u);
  EXPECT_TRUE(m_pTree->GetTree()->IsExpanded(Node(kVsSite))) << "Ctrl+F5 expands";

  // A rename in place that the server refuses (the file went away on the
  // server meanwhile): its failure is shown, the row and the site's item
  // keep the old name.
  fs::remove(m_root / "readme.txt");
  ASSERT_EQ(m_pTree->GetSelectedPath(), kVsSite);
  wxListCtrl* pList = m_pContent->GetList();
  const std::vector<std::string> arrRows = m_pContent->GetRowNames();
  const auto itReadme = std::find(arrRows.begin(), arrRows.end(), "readme.txt");
  ASSERT_NE(itReadme, arrRows.end());
  const long nRow = itReadme - arrRows.begin();
  ASSERT_TRUE(uitest::ClickListRows(pList, {nRow}));
  shelltest::Press(WXK_F2);
  ASSERT_TRUE(uitest::WaitUntil([&] { return pList->GetEditControl() != nullptr; }));
  shelltest::Press('A', wxMOD_CONTROL);
  shelltest::TypeText("renamed.txt");
  std::vector<std::string> arrMessages;
  {
    shelltest::CModalWatch watch([&](wxDialog* pDialog) {
      arrMessages.push_back(shelltest::MessageOf(pDialog));
      pDialog->EndModal(wxID_OK);
    });
    shelltest::Press(WXK_RETURN);
    EXPECT_TRUE(uitest::WaitUntil([&] { return Idle() && !arrMessages.empty() && !shelltest::FindModalDialog(); }));
  }
  ASSERT_EQ(arrMessages.size(), 1u);
  EXPECT_NE(arrMessages[0].find("Failed to rename"), std::string::npos) << arrMessages[0];
  EXPECT_EQ(m_pContent->GetRowNames(), arrRows);
  EXPECT_NE(Item(kVsSite)->FindChildItem("readme.txt"), nullptr);
  EXPECT_EQ(Item(kVsSite)->FindChildItem("renamed.txt"), nullptr);
  EXPECT_FALSE(fs::exists(m_root / "renamed.txt"));
  ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));

  // Connect/Explore on an unexplored folder explores it; Enter on a
  // selected folder does the same.
  const std::string strStay = std::string(kVsSite) + "/stay";
  ClickNode(Node(strStay));
  ASSERT_TRUE(WaitSelectionInEffect(strStay));
  EXPECT_FALSE(Item(strStay)->IsExplored());
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(WaitDone(strStay));
  EXPECT_TRUE(Item(strStay)->IsExplored());
  EXPECT_TRUE(ChildNames(Node(strStay)).empty());
}

// A session may finish a request before the window thread gets back from
// issuing it: the tree notes its operation before the request goes out, so
// that the end of the request leaves the program idle, not busy for good.
TEST_F(FolderTreeTest, ARequestThatItsSessionFinishesBeforeTheTreeResumesLeavesTheProgramIdle) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  StartProgram(false, server.Port(), 1);
  ASSERT_NE(TheApp(), nullptr);
  ASSERT_NE(TheApp()->m_pManager, nullptr);
  CSessionFinishesFirst sessionFirst(*TheApp()->m_pManager);
  const std::string strAlpha = std::string(kPySite) + "/alpha";
  struct CStep {
    const char* pszWhat;
    std::string strNode;
    int nKey;
    int nModifiers;
  };
  const CStep steps[] = {
      {"Enter connects the site", kPySite, WXK_RETURN, wxMOD_NONE},
      {"Ctrl+F5 explores the site again", kPySite, WXK_F5, wxMOD_CONTROL},
      {"Enter explores a folder", strAlpha, WXK_RETURN, wxMOD_NONE},
  };
  int nFinishedFirst = 0;
  for (const CStep& step : steps) {
    SCOPED_TRACE(step.pszWhat);
    ClickNode(Node(step.strNode));
    ASSERT_TRUE(WaitSelectionInEffect(step.strNode));
    shelltest::Press(step.nKey, step.nModifiers);
    ASSERT_TRUE(uitest::WaitUntil([&] { return sessionFirst.FinishedFirst() > nFinishedFirst; }, kRemoteMs))
        << "the request was issued and finished before the tree resumed";
    nFinishedFirst = sessionFirst.FinishedFirst();
    ASSERT_TRUE(WaitDone(step.strNode)) << "operation " << TheAppState().m_busy.GetCurrent();
    EXPECT_TRUE(Item(step.strNode)->IsExplored());
    EXPECT_EQ(Item(step.strNode)->GetOverlay(), CFTPVI::OVERLAY_NONE);
    m_pTree->GetTree()->Expand(Node(kPySite));
  }
  EXPECT_EQ(ChildNames(Node(strAlpha)), (std::vector<std::string>{"beta"}));
}

TEST_F(FolderTreeTest, AFailedConnectLeavesThePlaceholderAndNoSession) {
  StartProgram(false, 1, 1);
  ClickNode(Node(kDeadSite));
  ASSERT_TRUE(WaitSelectionInEffect(kDeadSite));
  // The failure is reported in a message box: answered when it comes.
  shelltest::CModalWatch answer([](wxDialog* pDialog) { pDialog->EndModal(wxID_OK); });
  COverlayWatch watch(m_pTree, kDeadSite);
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(WaitDone(kDeadSite));
  EXPECT_EQ(watch.Seen(), (std::set<int>{CFTPVI::OVERLAY_CONNECTING}));
  uitest::WaitUntil([&] { return !shelltest::FindModalDialog(); }, 3000);
  EXPECT_TRUE(HasOnlyPlaceholder(kDeadSite));
  EXPECT_FALSE(m_pTree->GetSiteHandle(Node(kDeadSite)));
  EXPECT_FALSE(m_pTree->GetTree()->IsExpanded(Node(kDeadSite)));
  EXPECT_EQ(m_pTree->GetTree()->GetItemImage(Node(kDeadSite)), res::ui::ItemImageIndex(16, 0));
}

TEST_F(FolderTreeTest, SelectPathReachesLocalAndExploredRemotePathsOnly) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  fs::create_directories(fs::path(shelltest::DriveC()) / "treetest" / "Sub" / "Leaf");
  StartProgram(false, server.Port(), 1);
  ASSERT_TRUE(m_pTree->SelectPath("C:/treetest/Sub/Leaf/"));
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/treetest/Sub/Leaf");
  ASSERT_TRUE(m_pTree->SelectPath("c:/TREETEST/sub")) << "local paths ignore letter case";
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/treetest/Sub");
  EXPECT_FALSE(m_pTree->SelectPath("C:/treetest/missing"));
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/treetest/Sub") << "a failed Go To keeps the selection";
  // Remote: a site not connected yet has no folders to find; the walk
  // starts its connection.
  EXPECT_FALSE(m_pTree->SelectPath(std::string(kPySite) + "/alpha"));
  ASSERT_TRUE(WaitDone(kPySite));
  ASSERT_TRUE(Item(kPySite)->IsExplored());
  EXPECT_TRUE(m_pTree->GetTree()->IsExpanded(Node(kPySite))) << "the connect was asked to expand";
  ASSERT_TRUE(m_pTree->SelectPath(std::string(kPySite) + "/alpha"));
  EXPECT_EQ(m_pTree->GetSelectedPath(), std::string(kPySite) + "/alpha");
  EXPECT_FALSE(m_pTree->SelectPath(std::string(kPySite) + "/ALPHA")) << "remote names compare exactly";
  CFTPSiteHandle hSite;
  std::string strRemote;
  ASSERT_TRUE(m_pTree->GetRemotePath(Node(std::string(kPySite) + "/alpha"), hSite, strRemote));
  EXPECT_EQ(strRemote, "alpha");
  EXPECT_EQ(hSite, m_pTree->GetSiteHandle(Node(kPySite)));
}

TEST_F(FolderTreeTest, F5ReadsExpandedLocalFoldersAgainAndRequestsRefuseSelectionChanges) {
  const fs::path base = fs::path(shelltest::DriveC()) / "refresh";
  fs::remove_all(base);
  fs::create_directories(base / "one");
  StartProgram(false, 1, 1);
  ASSERT_TRUE(m_pTree->SelectPath("C:/refresh"));
  m_pTree->GetTree()->Expand(Node("C:/refresh"));
  EXPECT_EQ(ChildNames(Node("C:/refresh")), (std::vector<std::string>{"one"}));
  fs::create_directories(base / "two");
  fs::remove_all(base / "one");
  shelltest::Press(WXK_F5);
  uitest::WaitUntil([&] { return ChildNames(Node("C:/refresh")) == std::vector<std::string>{"two"}; }, 3000);
  EXPECT_EQ(ChildNames(Node("C:/refresh")), (std::vector<std::string>{"two"}));

  // While a request runs, neither a click nor the keyboard moves the
  // selection, and the tree's commands are off.
  SetBusyOperation(CFTPConstants::OP_EXPLORE);
  m_run.Frame()->DoMenuUpdates();
  EXPECT_FALSE(m_run.Frame()->IsCommandEnabled(cmd::ID_REFRESH_SELECTED_REMOTE));
  ClickNode(Node(kPySite), false);
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/refresh");
  shelltest::Press(WXK_UP);
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/refresh");
  SetBusyOperation(CFTPConstants::OP_IDLE);
  shelltest::Press(WXK_UP);
  EXPECT_NE(m_pTree->GetSelectedPath(), "C:/refresh");
}

TEST_F(FolderTreeTest, NotificationsOfSessionsAndLocalOperationsChangeTheTree) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  const fs::path base = fs::path(shelltest::DriveC()) / "notify";
  fs::remove_all(base);
  fs::create_directories(base / "old");
  StartProgram(false, server.Port(), 1);
  CFTPAppState& state = TheAppState();

  // Local: a folder made and one deleted by a file operation.
  ASSERT_TRUE(m_pTree->SelectPath("C:/notify"));
  state.m_bSuppressNotify = false;
  EXPECT_TRUE(state.PostLocalFolderAdded("C:/notify/made"));
  EXPECT_TRUE(state.PostLocalFolderRemoved("C:/notify/old"));
  ASSERT_TRUE(uitest::WaitUntil([&] { return Node("C:/notify/made").IsOk() && !Node("C:/notify/old").IsOk(); }));
  EXPECT_TRUE(Item("C:/notify/made")->AreSubfoldersListed());
  EXPECT_TRUE(state.m_bSuppressNotify) << "the selected folder changed: the content pane refreshes";
  state.m_bSuppressNotify = false;
  // A folder the tree does not hold changes nothing.
  EXPECT_TRUE(state.PostLocalFolderRemoved("C:/nowhere/at/all"));
  uitest::Settle(50);
  EXPECT_FALSE(state.m_bSuppressNotify);

  // Remote: the site connected, then files and folders come and go.
  ClickNode(Node(kPySite));
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(WaitDone(kPySite));
  ASSERT_TRUE(Item(kPySite)->IsExplored());
  const CFTPSiteHandle hSite = m_pTree->GetSiteHandle(Node(kPySite));
  ASSERT_TRUE(hSite);
  EXPECT_TRUE(state.PostRemoteFolderAdded(CFTPFile("alpha/added", hSite, false)));
  EXPECT_TRUE(state.PostRemoteFileAdded(CFTPFile("new.txt", hSite, true)));
  EXPECT_TRUE(state.PostRemoteFileRemoved(CFTPFile("readme.txt", hSite, true)));
  EXPECT_TRUE(state.PostRemoteFolderRemoved(CFTPFile("vanish", hSite, false)));
  const std::string strSite = kPySite;
  ASSERT_TRUE(uitest::WaitUntil([&] { return !Node(strSite + "/vanish").IsOk(); }));
  EXPECT_FALSE(Node(strSite + "/alpha/added").IsOk()) << "alpha is not explored: nothing is added below it";
  EXPECT_EQ(FileNames(Item(kPySite)), (std::vector<std::string>{"new.txt"}));
  EXPECT_EQ(Item(kPySite)->FindChildItem("new.txt")->GetSizeText(), "Need Refresh");
  EXPECT_TRUE(state.PostRemoteFolderAdded(CFTPFile("added", hSite, false)));
  ASSERT_TRUE(uitest::WaitUntil([&] { return Node(strSite + "/added").IsOk(); }));
  EXPECT_TRUE(HasOnlyPlaceholder(strSite + "/added"));
  EXPECT_EQ(ChildNames(Node(kPySite)), (std::vector<std::string>{"added", "alpha", "stay"}));
  // A rename by the session, then the session ended by Stop.
  EXPECT_TRUE(state.PostRemoteRenamed(CFTPActionCallerDataRen("alpha", "omega", CFTPFolderView::HandleOf(Node(kPySite)))));
  ASSERT_TRUE(uitest::WaitUntil([&] { return Node(strSite + "/omega").IsOk(); }));
  EXPECT_EQ(ChildNames(Node(kPySite)), (std::vector<std::string>{"added", "omega", "stay"})) << "sorted again";
  // The site is listed: a renamed file's row shows the new name where the
  // row stands, still selected (the list is not made again).
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetRowNames().size() == 4; }));
  const std::vector<std::string> arrBefore = m_pContent->GetRowNames();
  const auto itNew = std::find(arrBefore.begin(), arrBefore.end(), "new.txt");
  ASSERT_NE(itNew, arrBefore.end());
  const long nRow = itNew - arrBefore.begin();
  wxListCtrl* pList = m_pContent->GetList();
  pList->SetItemState(nRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(state.PostRemoteRenamed(CFTPActionCallerDataRen("new.txt", "a-renamed.txt",
                                                              CFTPFolderView::HandleOf(Node(kPySite)))));
  ASSERT_TRUE(uitest::WaitUntil([&] { return Item(kPySite)->FindChildItem("a-renamed.txt") != nullptr; }));
  std::vector<std::string> arrAfter = arrBefore;
  arrAfter[static_cast<size_t>(nRow)] = "a-renamed.txt";
  EXPECT_EQ(m_pContent->GetRowNames(), arrAfter);
  EXPECT_EQ(pList->GetItemText(nRow).utf8_string(), "a-renamed.txt") << "the row is drawn with its new name";
  EXPECT_EQ(pList->GetItemState(nRow, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
  EXPECT_EQ(pList->GetSelectedItemCount(), 1);
  EXPECT_TRUE(state.PostSessionEnded(hSite));
  ASSERT_TRUE(uitest::WaitUntil([&] { return HasOnlyPlaceholder(kPySite); }));
  EXPECT_FALSE(m_pTree->GetSiteHandle(Node(kPySite)));
}

TEST_F(FolderTreeTest, OpeningASiteThatIsNotConnectedConnectsItAndItOpensWhenItsListingArrives) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  StartProgram(false, server.Port(), 1);
  // The dead site first: the expansion is refused and stays refused.
  ClickNode(Node(kDeadSite));
  ASSERT_TRUE(WaitSelectionInEffect(kDeadSite));
  {
    shelltest::CModalWatch answer([](wxDialog* pDialog) { pDialog->EndModal(wxID_OK); });
    shelltest::Press(WXK_RIGHT);
    EXPECT_FALSE(m_pTree->GetTree()->IsExpanded(Node(kDeadSite))) << "not opened before its content is known";
    ASSERT_TRUE(WaitDone(kDeadSite));
    uitest::WaitUntil([&] { return !shelltest::FindModalDialog(); }, 3000);
  }
  EXPECT_FALSE(m_pTree->GetTree()->IsExpanded(Node(kDeadSite)));
  EXPECT_TRUE(HasOnlyPlaceholder(kDeadSite));
  // The live one opens by itself once connected.
  ClickNode(Node(kPySite));
  ASSERT_TRUE(WaitSelectionInEffect(kPySite));
  ASSERT_FALSE(Item(kPySite)->IsExplored());
  shelltest::Press(WXK_RIGHT);
  ASSERT_TRUE(WaitDone(kPySite));
  EXPECT_TRUE(Item(kPySite)->IsExplored());
  EXPECT_TRUE(m_pTree->GetTree()->IsExpanded(Node(kPySite)));
  EXPECT_EQ(ChildNames(Node(kPySite)), (std::vector<std::string>{"alpha", "stay", "vanish"}));
}

}  // namespace
