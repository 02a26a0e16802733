// The fixture of the tree command window tests (TreeCommandsTest.cpp,
// ContentCommandsTest.cpp): the program started on a profile of loopback
// sites, site folders and a local folder of its own, and the user's steps
// (selecting, renaming, deleting, context menus) with real input.
#pragma once
#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/generic/msgdlgg.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "actions/FTPManager.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/FTPAboutDlg.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "profile/FTPProfile.h"
#include "explorer/ui/FTPRemoteFileDlg.h"
#include "explorer/ui/FTPRemoteFolderDlg.h"
#include "localfs/ui/FTPLocalDriveDlg.h"
#include "localfs/ui/FTPLocalFileDlg.h"
#include "localfs/ui/FTPLocalFolderDlg.h"
#include "profile/ui/FTPSiteDlg.h"
#include "profile/ui/FTPSiteFolderDlg.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/DialogTest.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/support/RealFtpServer.h"
#include "tests/ui/tree/TreeStartFiles.h"

namespace treecmdtest {

namespace fs = std::filesystem;
using treetest::CRealFtpServer;
namespace menu = explorer::treemenu;

constexpr const char* kPySite = "Loopback Py";
constexpr const char* kVsSite = "Loopback Vs";
constexpr const char* kSpare = "Spare";
constexpr const char* kCompany = "Company";
constexpr const char* kOldSites = "Old Sites";
constexpr const char* kNested = "Nested Py";
constexpr int kRemoteMs = 15000;

using treetest::MakeFile;

class TreeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = treetest::MakeStartTree(::testing::UnitTest::GetInstance()->current_test_info()->name(), m_strDir);
    MakeFile(m_root / "alpha" / "top.txt", 10);
    MakeFile(m_root / "alpha" / "beta" / "gamma" / "deepest.txt", 3);
    m_local = fs::path(shelltest::DriveC()) / "treecmd";
    fs::remove_all(m_local);
    fs::create_directories(m_local / "keep" / "inside");
    fs::create_directories(m_local / "other");
    MakeFile(m_local / "keep" / "inside" / "file.txt", 5);
    MakeFile(m_local / "one.txt", 1);
    MakeFile(m_local / "two.txt", 2);
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) {
      EXPECT_TRUE(m_run.CloseAndExit());
    }
  }

  // nSparePort: the port of the site kSpare (by default one where nothing
  // answers).
  void StartProgram(uint16_t nPyPort, uint16_t nVsPort, uint16_t nSparePort = 1) {
    m_strProfile = m_strDir + "/Brisendal.dat";
    shelltest::WriteProfile(m_strProfile, [&](CFTPProfile& profile) {
      profile.m_bAutoExplore = false;
      profile.RemoveAll();
      profile.AddSite(std::make_unique<CFTPSite>(kPySite, "127.0.0.1", false, "user", "secret", "", nPyPort, ""));
      profile.AddSite(std::make_unique<CFTPSite>(kVsSite, "127.0.0.1", false, "", nVsPort, ""));
      profile.AddSite(std::make_unique<CFTPSite>(kSpare, "127.0.0.1", false, "user", "secret", "", nSparePort, ""));
      auto pCompany = std::make_unique<CFTPSiteFolder>(kCompany, "");
      pCompany->AddSite(std::make_unique<CFTPSite>("Inner", "127.0.0.1", false, "", 1, ""));
      profile.AddFolder(std::move(pCompany));
      auto pOld = std::make_unique<CFTPSiteFolder>(kOldSites, "");
      pOld->AddSite(std::make_unique<CFTPSite>(kNested, "127.0.0.1", false, "user", "secret", "", nPyPort, ""));
      profile.AddFolder(std::move(pOld));
    });
    ASSERT_TRUE(m_run.Start(m_strProfile));
    m_pTree = m_run.Frame()->GetFolderView();
    m_pContent = m_run.Frame()->GetContentView();
    // The local folders of the tests get their nodes (a folder is read
    // when its parent is explored).
    ASSERT_TRUE(m_pTree->SelectPath("C:/treecmd"));
    ASSERT_TRUE(m_pTree->SelectPath(""));
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }
  // The profile file as the program wrote it at exit.
  std::unique_ptr<CFTPProfile> ProfileAfterExit() {
    EXPECT_TRUE(m_run.CloseAndExit());
    auto pProfile = std::make_unique<CFTPProfile>(m_strProfile);
    EXPECT_TRUE(pProfile->Load());
    return pProfile;
  }
  CFTPProfile& Profile() { return *m_run.App().m_pProfile; }

  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }
  CFTPVI* Item(const std::string& strPath) { return m_pTree->GetItem(Node(strPath)); }
  std::vector<std::string> ChildNames(const wxTreeItemId& id) {
    std::vector<std::string> arr;
    for (const wxTreeItemId& child : m_pTree->GetChildNodes(id)) arr.push_back(m_pTree->GetItem(child)->GetName());
    return arr;
  }
  wxPoint NodePoint(const wxTreeItemId& id) {
    m_pTree->GetTree()->EnsureVisible(id);
    uitest::Settle(50);
    wxRect rc;
    EXPECT_TRUE(m_pTree->GetTree()->GetBoundingRect(id, rc, true));
    return m_pTree->GetTree()->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
  }
  void ClickNode(const wxTreeItemId& id) {
    uitest::ClickAt(NodePoint(id));
    uitest::Settle(30);
  }
  // Selects a node by the mouse and brings the selection into effect.
  void Select(const std::string& strPath) {
    // A click on the selected node's label would start editing it. The
    // tree may still move its nodes after a change (a late notification):
    // the click is repeated where the node is then.
    // A click arrives when the window system gets to it: it is waited for
    // before the next one, which on a node it selected would begin a rename.
    for (int nTry = 0; nTry < 3 && m_pTree->GetTree()->GetSelection() != Node(strPath); ++nTry) {
      uitest::Settle(nTry * 200);
      ClickNode(Node(strPath));
      uitest::WaitUntil([&] { return m_pTree->GetTree()->GetSelection() == Node(strPath); }, 2000);
    }
    ASSERT_EQ(m_pTree->GetSelectedPath(), strPath);
    m_pTree->BringSelectionIntoEffect();
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }
  bool Idle() { return TheAppState().m_busy.IsIdle(); }
  bool WaitIdle(int nMs = kRemoteMs) {
    return uitest::WaitUntil([&] { return Idle() && !m_pTree->IsSelectionPending(); }, nMs);
  }
  // Enter on a site or remote folder, until its content has come (the key
  // may reach the tree only after Press has returned).
  void Connect(const std::string& strPath) {
    Select(strPath);
    shelltest::Press(WXK_RETURN);
    ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && Item(strPath) && Item(strPath)->IsExplored(); }, kRemoteMs))
        << strPath;
  }
  // F2 on the selected node, the text typed over the label, Enter.
  void RenameSelected(const std::string& strNew) {
    shelltest::Press(WXK_F2);
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetEditControl() != nullptr; }, 3000));
    ASSERT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_EDIT_LABEL);
    shelltest::Press('A', wxMOD_CONTROL);
    shelltest::TypeText(strNew);
    shelltest::Press(WXK_RETURN);
  }
  // Del on the selected node with the answer to the delete question; the
  // question's text.
  std::string DeleteSelected(bool bYes) {
    std::string strItems;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      if (auto* pConfirm = dynamic_cast<CDeleteConfirmationDlg*>(pDialog)) strItems = pConfirm->m_strItems;
      else strItems = "(not the delete question) " + shelltest::MessageOf(pDialog);
      pDialog->EndModal(bYes ? wxID_YES : wxID_NO);
    }});
    shelltest::Press(WXK_DELETE);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    return strItems;
  }

  // Opens the context menu of the node by a right click, takes its
  // screenshot, and chooses nothing (Esc) or the entry of a mnemonic.
  std::vector<std::pair<int, bool>> ContextMenu(const wxTreeItemId& id, const std::string& strShot,
                                                char chMnemonic = 0) {
    const wxPoint pt = NodePoint(id);
    wxUIActionSimulator sim;
    const bool bDone = uitest::RunScript({
        [&] {
          sim.MouseMove(pt);
          sim.MouseClick(wxMOUSE_BTN_RIGHT);
          return true;
        },
        [&] { return m_pTree->IsContextMenuOpen(); },
        uitest::Pause(300),
        [&] {
          if (!strShot.empty()) uitest::ScreenshotScreen(strShot);
          if (chMnemonic == 0) uitest::PressKey(WXK_ESCAPE);
          else uitest::PressKey(chMnemonic);
          return true;
        },
        [&] { return !m_pTree->IsContextMenuOpen(); },
    });
    EXPECT_TRUE(bDone) << "the context menu of " << m_pTree->GetItemPath(id);
    return m_pTree->GetLastContextMenu();
  }

  std::string m_strDir;
  std::string m_strProfile;
  fs::path m_root;
  fs::path m_local;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

// The enabled entries of a context menu as letters in menu order:
// C connect, D disconnect, F new site folder, S new site, N new file
// folder, X cut, Y copy, P paste, E delete, R rename, O properties.
inline std::string EnabledLetters(const std::vector<std::pair<int, bool>>& arrMenu) {
  const std::vector<std::pair<int, char>> arrLetters = {
      {menu::ID_CONNECT_EXPLORE, 'C'}, {menu::ID_DISCONNECT, 'D'}, {menu::ID_NEW_SITE_FOLDER, 'F'},
      {menu::ID_NEW_SITE, 'S'},        {menu::ID_NEW_FILE_FOLDER, 'N'}, {menu::ID_CUT, 'X'},
      {menu::ID_COPY, 'Y'},            {menu::ID_PASTE, 'P'},       {menu::ID_DELETE, 'E'},
      {menu::ID_RENAME, 'R'},          {menu::ID_PROPERTIES, 'O'}};
  std::string str;
  for (const auto& [nID, bEnabled] : arrMenu)
    for (const auto& [nLetterID, chLetter] : arrLetters)
      if (nID == nLetterID) str += bEnabled ? chLetter : '.';
  return str;
}

// The row menu of the content list as letters in menu order (upper case
// enabled, lower case disabled).
inline std::string EnabledOf(const std::vector<std::pair<int, bool>>& arrMenu) {
  const std::vector<std::pair<int, char>> arrLetters = {
      {cmd::ID_VIEW_REMOTE_TEXT_ROW, 'v'}, {menu::ID_CONNECT_EXPLORE, 'c'}, {menu::ID_DISCONNECT, 'd'},
      {cmd::ID_EDIT_CUT, 'x'},             {cmd::ID_EDIT_COPY, 'y'},        {menu::ID_PASTE, 'p'},
      {cmd::ID_DELETE, 'e'},               {menu::ID_RENAME, 'r'},          {menu::ID_PROPERTIES, 'o'}};
  std::string str;
  for (const auto& [nID, bEnabled] : arrMenu)
    for (const auto& [nLetterID, chLetter] : arrLetters)
      if (nID == nLetterID) str += bEnabled ? static_cast<char>(chLetter - 'a' + 'A') : chLetter;
  return str;
}


}  // namespace treecmdtest
