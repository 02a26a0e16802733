// Symbolic links of a server that lists them as links in MLSD (ProFTPD:
// "type=OS.unix=slink:TARGET", or "type=OS.unix=symlink" without the
// target), in the running program: a link is a remote folder with its
// target (its own path when the server gives none), drawn with the link
// pictures in the tree and the list; a double click on its row explores it
// (the target's content), and a link to a file, whose explore fails, is
// downloaded and opened instead, without a failure message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/File.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/RealFtpServer.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/tree/TreeStartFiles.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;
using Names = std::vector<std::string>;

namespace {

constexpr const char* kSite = "Loopback ProFTPD";
constexpr int kRemoteMs = 15000;

// With the targets in MLSD, or without.
class LinkNodesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(std::string("links-") + (GetParam() ? "targets" : "no-targets"));
    m_root = fs::path(m_strDir) / "root";
    fs::create_directories(m_root / "realdir" / "sub");
    shelltest::WriteFile((m_root / "realdir" / "f.txt").string(), "in realdir");
    shelltest::WriteFile((m_root / "file.txt").string(), "the file a link names");
    fs::create_directory_symlink("realdir", m_root / "dirlink");
    fs::create_symlink("file.txt", m_root / "filelink");
    // The desktop's opener records what it is asked to open; the viewed
    // files go to a private temporary folder on drive C: of the tests.
    m_strRecord = m_strDir + "/opened.txt";
    const std::string strBin = m_strDir + "/bin";
    fs::create_directories(strBin);
    shelltest::WriteFile(strBin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_strRecord + "'\n");
    ::chmod((strBin + "/xdg-open").c_str(), 0755);
    const std::string strRuntime = shelltest::DriveC() + "/runtime-links";
    fs::remove_all(strRuntime);
    fs::create_directories(strRuntime);
    ::chmod(strRuntime.c_str(), 0700);
    m_strOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    if (const char* psz = std::getenv("XDG_RUNTIME_DIR")) m_strOldRuntime = psz;
    ::setenv("PATH", (strBin + ":" + m_strOldPath).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1);
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) {
      EXPECT_TRUE(m_run.CloseAndExit());
    }
    ::setenv("PATH", m_strOldPath.c_str(), 1);
    if (m_strOldRuntime.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", m_strOldRuntime.c_str(), 1);
  }

  void StartProgram(uint16_t nPort) {
    treetest::StartProgramOn(
        m_run, m_strDir,
        [&](CFTPProfile& profile) {
          profile.m_bAutoExplore = false;
          profile.AddSite(std::make_unique<CFTPSite>(kSite, "127.0.0.1", false, "user", "secret", "", nPort, ""));
        },
        m_pTree, m_pContent);
  }

  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }
  CFTPVI* Item(const std::string& strPath) { return m_pTree->GetItem(Node(strPath)); }
  bool Idle() { return TheAppState().m_busy.IsIdle(); }
  Names ChildNames(const std::string& strPath) {
    Names arr;
    for (const wxTreeItemId& child : m_pTree->GetChildNodes(Node(strPath)))
      arr.push_back(m_pTree->GetItem(child)->GetName());
    return arr;
  }
  Names FileNames(const std::string& strPath) {
    Names arr;
    if (const CFTPVI* pItem = Item(strPath); pItem && pItem->GetChildren())
      for (const auto& pFile : *pItem->GetChildren()) arr.push_back(pFile->GetName());
    return arr;
  }
  Names SortedRows() {
    Names arr = m_pContent->GetRowNames();
    std::sort(arr.begin(), arr.end());
    return arr;
  }
  // The image the tree draws for the node: normal or selected.
  int TreeImage(const std::string& strPath, wxTreeItemIcon nWhich = wxTreeItemIcon_Normal) {
    return m_pTree->GetTree()->GetItemImage(Node(strPath), nWhich);
  }
  // A left click on the node's label; waits until it is selected and the
  // selection has come into effect.
  void ClickNode(const std::string& strPath) {
    const wxTreeItemId id = Node(strPath);
    ASSERT_TRUE(id.IsOk()) << strPath;
    if (m_pTree->GetTree()->GetSelection() != id) ASSERT_TRUE(uitest::ClickTreeNode(m_pTree->GetTree(), id));
    ASSERT_TRUE(uitest::WaitUntil(
        [&] { return m_pTree->GetSelectedPath() == strPath && !m_pTree->IsSelectionPending(); }, kRemoteMs));
  }
  // A double click with the left button on the row's label.
  void DoubleClickRow(const std::string& strName) {
    const Names arr = m_pContent->GetRowNames();
    const auto it = std::find(arr.begin(), arr.end(), strName);
    ASSERT_NE(it, arr.end()) << strName;
    const long nRow = static_cast<long>(it - arr.begin());
    wxListCtrl* pList = m_pContent->GetList();
    pList->EnsureVisible(nRow);
    uitest::Settle(50);
    wxRect rc;
    ASSERT_TRUE(pList->GetItemRect(nRow, rc, wxLIST_RECT_LABEL));
    wxUIActionSimulator sim;
    sim.MouseMove(pList->ClientToScreen(wxPoint(rc.x + std::min(rc.width / 2, 15), rc.y + rc.height / 2)));
    uitest::Settle(50);
    sim.MouseDblClick();
  }

  std::string m_strDir, m_strRecord, m_strOldPath, m_strOldRuntime;
  fs::path m_root;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

TEST_P(LinkNodesTest, MlsdLinksAreDrawnAsLinksOpenByDoubleClickAndALinkToAFileIsDownloaded) {
  const bool bTargets = GetParam();
  const std::string strShot = bTargets ? "tree-mlsd" : "tree-mlsd-no-targets";
  CRealFtpServer server(bTargets ? CRealFtpServer::EKind::Proftpd : CRealFtpServer::EKind::ProftpdNoTargets,
                        m_root.string(), m_strDir + "/proftpd");
  ASSERT_TRUE(server.Start()) << "ProFTPD did not start (scripts/deps.sh unpacks it)";
  StartProgram(server.Port());
  ClickNode(kSite);
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && Item(kSite) && Item(kSite)->IsExplored(); }, kRemoteMs));

  // The links are folders with their targets, beside the real folder; the
  // file stays a file.
  const std::string strSite = kSite, strDirLink = strSite + "/dirlink", strFileLink = strSite + "/filelink";
  Names arrNodes = ChildNames(kSite);
  std::sort(arrNodes.begin(), arrNodes.end());
  EXPECT_EQ(arrNodes, (Names{"dirlink", "filelink", "realdir"}));
  EXPECT_EQ(FileNames(kSite), (Names{"file.txt"}));
  // The target as ProFTPD resolves it, or the link's own path.
  const std::string strDirTarget = (m_root / (bTargets ? "realdir" : "dirlink")).string();
  ASSERT_NE(Item(strDirLink), nullptr);
  EXPECT_EQ(Item(strDirLink)->GetLinkTarget(), strDirTarget);
  ASSERT_NE(Item(strFileLink), nullptr);
  EXPECT_EQ(Item(strFileLink)->GetLinkTarget(), (m_root / (bTargets ? "file.txt" : "filelink")).string());
  // Drawn as links not yet explored (blue folders with the arrow), the
  // real folder as a plain one, in the tree and in the list alike.
  EXPECT_EQ(TreeImage(strDirLink), res::ui::ItemImageIndex(23, 0));
  EXPECT_EQ(TreeImage(strDirLink, wxTreeItemIcon_Selected), res::ui::ItemImageIndex(24, 0));
  EXPECT_EQ(TreeImage(strFileLink), res::ui::ItemImageIndex(23, 0));
  EXPECT_EQ(TreeImage(strSite + "/realdir"), res::ui::ItemImageIndex(19, 0));
  EXPECT_EQ(SortedRows(), (Names{"dirlink", "file.txt", "filelink", "realdir"}));
  m_pTree->GetTree()->Expand(Node(kSite));
  uitest::Screenshot(m_run.Frame(), strShot + "-links");

  // A double click on the link's row explores it: the target's content.
  DoubleClickRow("dirlink");
  ASSERT_TRUE(uitest::WaitUntil(
      [&] {
        return Idle() && m_pTree->GetSelectedPath() == strDirLink && Item(strDirLink)->IsExplored() &&
               !m_pTree->IsSelectionPending();
      },
      kRemoteMs))
      << m_pTree->GetSelectedPath();
  EXPECT_EQ(ChildNames(strDirLink), (Names{"sub"}));
  EXPECT_EQ(FileNames(strDirLink), (Names{"f.txt"}));
  EXPECT_EQ(SortedRows(), (Names{"f.txt", "sub"}));
  EXPECT_EQ(TreeImage(strDirLink), res::ui::ItemImageIndex(21, 0)) << "an explored link: the green folder";
  EXPECT_EQ(TreeImage(strDirLink, wxTreeItemIcon_Selected), res::ui::ItemImageIndex(22, 0));
  EXPECT_EQ(Item(strDirLink)->GetLinkTarget(), strDirTarget) << "still a link once explored";
  uitest::Screenshot(m_run.Frame(), strShot + "-link-opened");

  // The link to a file: its explore fails without a word, and the target
  // is downloaded and opened as a file when the request ends.
  ClickNode(kSite);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && m_pContent->GetRowNames().size() == 4; }, kRemoteMs));
  Names arrMessages;
  shelltest::CModalWatch watch([&](wxDialog* pDialog) {
    arrMessages.push_back(shelltest::MessageOf(pDialog));
    pDialog->EndModal(wxID_OK);
  });
  DoubleClickRow("filelink");
  ASSERT_TRUE(uitest::WaitUntil([&] { return fs::exists(m_strRecord); }, kRemoteMs));
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle(); }, kRemoteMs));
  const std::string strViewed = plat::GetTempFolder() + "/Brisendal000.txt";
  EXPECT_EQ(shelltest::ReadFile(m_strRecord), strViewed + "\n");
  EXPECT_EQ(shelltest::ReadFile(strViewed), "the file a link names");
  EXPECT_TRUE(arrMessages.empty()) << arrMessages.front();
  EXPECT_FALSE(Item(strFileLink)->IsExplored());
  EXPECT_EQ(TreeImage(strFileLink), res::ui::ItemImageIndex(23, 0));
  uitest::Screenshot(m_run.Frame(), strShot + "-file-link-viewed");
}

INSTANTIATE_TEST_SUITE_P(ProFTPD, LinkNodesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTargets" : "WithoutTargets";
                         });

}  // namespace
