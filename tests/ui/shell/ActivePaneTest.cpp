// The pane a command acts on is the one the user last clicked: a folder
// chosen in the tree, then a row (or the empty area) of the list clicked
// with the mouse, and the key pressed without anything else in between.
// Every command of the selection (Del, F2, Ctrl+C, Ctrl+X, Ctrl+V,
// Alt+Enter, the context menu key) against where the last click landed, and each kind of click
// (left, right, middle, double, the start of a drag) making its pane the
// active one.
#include <gtest/gtest.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/FTPClipboard.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "localfs/ui/FTPLocalFileDlg.h"
#include "localfs/ui/FTPLocalFolderDlg.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace fs = std::filesystem;

namespace {

enum class EWhere { TreeNode, ListRow, ListEmpty };

const char* NameOf(EWhere where) {
  switch (where) {
    case EWhere::TreeNode: return "tree node";
    case EWhere::ListRow: return "list row";
    case EWhere::ListEmpty: return "list's empty area";
  }
  return "?";
}

class ActivePaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_folder = fs::path(shelltest::DriveC()) / "clickpane";
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "inner");
    shelltest::WriteFile((m_folder / "alpha.txt").string(), "alpha");
    shelltest::WriteFile((m_folder / "beta.txt").string(), "beta");
    shelltest::WriteFile((m_folder / "inner" / "deep.txt").string(), "deep");
    m_gift = fs::path(shelltest::DriveC()) / "clickgift";
    fs::remove_all(m_gift);
    fs::create_directories(m_gift);
    shelltest::WriteFile((m_gift / "gift.txt").string(), "gift");
    m_pFrame = shelltest::StartOnDefaultProfile(m_run, m_strDir + "/Brisendal.dat");
    ASSERT_NE(m_pFrame, nullptr);
    m_pTree = m_pFrame->GetFolderView();
    m_pContent = m_pFrame->GetContentView();
    // The folder's node is shown (its parent expanded) for the clicks.
    ASSERT_TRUE(m_pTree->SelectPath("C:/clickpane"));
    ASSERT_TRUE(m_pTree->SelectPath("C:"));
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    TheEditClipboard().Clear();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }

  long RowOf(const std::string& strName) const {
    const std::vector<std::string> arr = m_pContent->GetRowNames();
    const auto it = std::find(arr.begin(), arr.end(), strName);
    return it == arr.end() ? -1L : static_cast<long>(it - arr.begin());
  }

  wxPoint NodePoint(const wxTreeItemId& id) {
    wxRect rc;
    EXPECT_TRUE(m_pTree->GetTree()->GetBoundingRect(id, rc, true));
    return m_pTree->GetTree()->ClientToScreen(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
  }
  wxPoint RowPoint(long nRow) {
    wxRect rc;
    EXPECT_TRUE(m_pContent->GetList()->GetItemRect(nRow, rc, wxLIST_RECT_LABEL));
    return m_pContent->GetList()->ClientToScreen(rc.GetPosition() + wxPoint(5, rc.height / 2));
  }
  wxPoint EmptyPoint() {
    wxListCtrl* pList = m_pContent->GetList();
    wxRect rcLast;
    EXPECT_TRUE(pList->GetItemRect(pList->GetItemCount() - 1, rcLast, wxLIST_RECT_BOUNDS));
    return pList->ClientToScreen(wxPoint(rcLast.x + 20, rcLast.GetBottom() + 40));
  }

  // Clicks the folder's node in the tree (from another node, so that the
  // click selects and never begins a rename), and waits for its rows.
  void ClickFolderNode() {
    if (m_pTree->GetTree()->GetSelection() == Node("C:/clickpane")) {
      uitest::ClickAt(NodePoint(Node("C:")));
      ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetSelectedPath() == "C:"; }));
      uitest::Settle(700);  // past the tree's pause that turns a second click into a rename
    }
    uitest::ClickAt(NodePoint(Node("C:/clickpane")));
    ASSERT_TRUE(uitest::WaitUntil([&] {
      return m_pTree->GetSelectedPath() == "C:/clickpane" && m_pContent->GetListedNode().m_strPath == "C:/clickpane" &&
             RowOf("alpha.txt") >= 0;
    }));
  }

  // The user's route to the command: the folder clicked in the tree, then
  // (for the list) a row or the empty area clicked.
  void ClickOn(EWhere where, const std::string& strRow = "alpha.txt") {
    ClickFolderNode();
    if (where == EWhere::TreeNode) return;
    uitest::ClickAt(where == EWhere::ListRow ? RowPoint(RowOf(strRow)) : EmptyPoint());
    if (where == EWhere::ListRow) {
      ASSERT_TRUE(uitest::WaitUntil([&] {
        const std::vector<bool> sel = m_pContent->GetSelection();
        const long nRow = RowOf(strRow);
        return nRow >= 0 && sel[static_cast<size_t>(nRow)] && m_pContent->GetList()->GetSelectedItemCount() == 1;
      })) << "the click selects the row";
    } else {
      ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetList()->GetSelectedItemCount() == 0; }));
    }
  }

  // Presses the key; the modal dialog it opens (if any) is answered with
  // Esc/No and described by fnWhat. Empty when no dialog came.
  std::string PressAndDescribe(int nKey, int nModifiers, const std::function<std::string(wxDialog*)>& fnWhat) {
    std::string strSeen;
    {
      shelltest::CModalWatch watch([&](wxDialog* pDialog) {
        strSeen = fnWhat(pDialog);
        pDialog->EndModal(wxID_CANCEL);
      }, 1500);
      shelltest::Press(nKey, nModifiers);
      uitest::WaitUntil([&] { return watch.Fired() && !shelltest::FindModalDialog(); }, 1500);
    }
    EXPECT_EQ(shelltest::FindModalDialog(), nullptr);
    return strSeen;
  }

  std::string m_strDir;
  fs::path m_folder, m_gift;
  shelltest::CAppRun m_run;
  CMainFrame* m_pFrame = nullptr;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

std::string DescribeDialog(wxDialog* pDialog) {
  if (auto* pDelete = dynamic_cast<CDeleteConfirmationDlg*>(pDialog)) return "delete " + pDelete->m_strItems;
  if (auto* pFile = dynamic_cast<CFTPLocalFileDlg*>(pDialog)) return "file " + pFile->m_strName;
  if (auto* pFolder = dynamic_cast<CFTPLocalFolderDlg*>(pDialog)) return "folder " + pFolder->m_strName;
  return "other: " + shelltest::MessageOf(pDialog);
}

TEST_F(ActivePaneTest, EachCommandActsOnThePaneTheUserLastClicked) {
  struct CCase {
    EWhere where;
    const char* pszWhat;   // what the command acted on
  };
  // Del: the question names what would be deleted (answered No).
  for (const CCase& c : {CCase{EWhere::TreeNode, "delete C:/clickpane"}, CCase{EWhere::ListRow, "delete C:/clickpane/alpha.txt"},
                         CCase{EWhere::ListEmpty, ""}}) {
    SCOPED_TRACE(std::string("Del after a click on the ") + NameOf(c.where));
    ClickOn(c.where);
    EXPECT_EQ(PressAndDescribe(WXK_DELETE, 0, DescribeDialog), c.pszWhat);
  }
  // Alt+Enter: the properties of what is chosen.
  for (const CCase& c : {CCase{EWhere::TreeNode, "folder clickpane"}, CCase{EWhere::ListRow, "file alpha.txt"},
                         CCase{EWhere::ListEmpty, ""}}) {
    SCOPED_TRACE(std::string("Alt+Enter after a click on the ") + NameOf(c.where));
    ClickOn(c.where);
    EXPECT_EQ(PressAndDescribe(WXK_RETURN, wxMOD_ALT, DescribeDialog), c.pszWhat);
  }
  // F2: the name being edited, in the tree or in the list (Esc ends it).
  const auto editedName = [&]() -> std::string {
    if (wxTextCtrl* pEdit = m_pContent->GetList()->GetEditControl()) return "row " + pEdit->GetValue().utf8_string();
    if (wxTextCtrl* pEdit = m_pTree->GetTree()->GetEditControl()) return "node " + pEdit->GetValue().utf8_string();
    return std::string();
  };
  for (const CCase& c : {CCase{EWhere::TreeNode, "node clickpane"}, CCase{EWhere::ListRow, "row alpha.txt"},
                         CCase{EWhere::ListEmpty, ""}}) {
    SCOPED_TRACE(std::string("F2 after a click on the ") + NameOf(c.where));
    ClickOn(c.where);
    shelltest::Press(WXK_F2);
    if (*c.pszWhat) {
      EXPECT_TRUE(uitest::WaitUntil([&] { return !editedName().empty(); }, 3000));
    } else {
      uitest::Settle(300);
    }
    EXPECT_EQ(editedName(), c.pszWhat);
    if (!editedName().empty()) {
      shelltest::Press(WXK_ESCAPE);
      EXPECT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.IsIdle(); }));
    }
  }
  // Ctrl+C and Ctrl+X: what the clipboard holds afterwards.
  const auto clipboard = [] {
    const CFTPClipboard& clip = TheEditClipboard();
    std::string str;
    for (const std::string& s : clip.GetLocalFolders()) str += "folder " + s;
    for (const std::string& s : clip.GetLocalFiles()) str += "file " + s;
    return str + (clip.IsCut() && !str.empty() ? " cut" : "");
  };
  for (const int nKey : {'C', 'X'}) {
    const std::string strCut = nKey == 'X' ? " cut" : "";
    for (const CCase& c : {CCase{EWhere::TreeNode, "folder C:/clickpane"}, CCase{EWhere::ListRow, "file C:/clickpane/alpha.txt"},
                           CCase{EWhere::ListEmpty, ""}}) {
      SCOPED_TRACE(std::string("Ctrl+") + static_cast<char>(nKey) + " after a click on the " + NameOf(c.where));
      TheEditClipboard().Clear();
      ClickOn(c.where);
      shelltest::Press(nKey, wxMOD_CONTROL);
      EXPECT_EQ(clipboard(), *c.pszWhat ? c.pszWhat + strCut : std::string());
      shelltest::Press(WXK_ESCAPE);  // withdraws a cut
    }
  }
  // Ctrl+V: a copied file lands in the listed folder, from the tree, from a
  // row, from the empty area; a row of a folder is the list's, not the
  // tree's, and pastes beside it into the listed folder as well.
  for (const EWhere where : {EWhere::TreeNode, EWhere::ListRow, EWhere::ListEmpty}) {
    SCOPED_TRACE(std::string("Ctrl+V after a click on the ") + NameOf(where));
    fs::remove(m_folder / "gift.txt");
    TheEditClipboard().Clear();
    ASSERT_TRUE(TheEditClipboard().Add(CFTPVI::LocalFile, "C:/clickgift/gift.txt"));
    ClickOn(where, "inner");
    EXPECT_TRUE(PressAndDescribe('V', wxMOD_CONTROL, DescribeDialog).empty());
    EXPECT_TRUE(uitest::WaitUntil([&] { return fs::exists(m_folder / "gift.txt"); }, 5000));
    EXPECT_FALSE(fs::exists(m_folder / "inner" / "gift.txt"));
    EXPECT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.IsIdle(); }));
  }
  // The context menu key (Shift+F10): the menu of the pane clicked, of the
  // row clicked or of the list's empty area. Esc closes it.
  const auto openMenu = [&]() -> std::string {
    std::string strSeen;
    wxTimer escTimer;
    escTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (m_pTree->IsContextMenuOpen()) strSeen = "tree";
      else if (m_pContent->IsContextMenuOpen())
        strSeen = m_pContent->GetContextRow() < 0 ? "list" : "row " + m_pContent->GetRowNames()[m_pContent->GetContextRow()];
      if (strSeen.empty()) escTimer.StartOnce(50);
      else uitest::PressKey(WXK_ESCAPE);
    });
    escTimer.StartOnce(50);
    shelltest::Press(WXK_F10, wxMOD_SHIFT);
    uitest::WaitUntil([&] { return !strSeen.empty() && !m_pTree->IsContextMenuOpen() && !m_pContent->IsContextMenuOpen(); }, 4000);
    escTimer.Stop();
    return strSeen;
  };
  for (const CCase& c : {CCase{EWhere::TreeNode, "tree"}, CCase{EWhere::ListRow, "row alpha.txt"},
                         CCase{EWhere::ListEmpty, "list"}}) {
    SCOPED_TRACE(std::string("Shift+F10 after a click on the ") + NameOf(c.where));
    ClickOn(c.where);
    EXPECT_EQ(openMenu(), c.pszWhat);
  }
  // Nothing was deleted or renamed on the way.
  EXPECT_TRUE(fs::exists(m_folder / "alpha.txt"));
  EXPECT_TRUE(fs::exists(m_folder / "inner" / "deep.txt"));
  uitest::Screenshot(m_pFrame, "active-pane-after-commands");
}

// Each way of clicking into the list makes it the active pane before any
// command runs: the menus' rules, the toolbar and Del follow it at once.
TEST_F(ActivePaneTest, EveryKindOfClickMakesItsPaneActive) {
  wxUIActionSimulator sim;
  const auto treeActive = [&] {
    ClickFolderNode();
    return m_pFrame->GetActivePane() == CMainFrame::PANE_FOLDER;
  };
  // The right click opens the row's menu; Esc closes it, the list stays
  // the active pane and Del asks about the row.
  ASSERT_TRUE(treeActive());
  sim.MouseMove(RowPoint(RowOf("beta.txt")));
  uitest::Settle(50);
  {
    wxTimer escTimer;
    escTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (m_pContent->IsContextMenuOpen()) uitest::PressKey(WXK_ESCAPE);
      else escTimer.StartOnce(50);
    });
    escTimer.StartOnce(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(uitest::WaitUntil([&] { return !m_pContent->IsContextMenuOpen() && m_pContent->GetContextRow() >= 0; }, 4000));
  }
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT) << "right click";
  EXPECT_EQ(PressAndDescribe(WXK_DELETE, 0, DescribeDialog), "delete C:/clickpane/beta.txt");

  // The middle button.
  ASSERT_TRUE(treeActive());
  sim.MouseMove(RowPoint(RowOf("beta.txt")));
  uitest::Settle(50);
  sim.MouseClick(wxMOUSE_BTN_MIDDLE);
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetActivePane() == CMainFrame::PANE_CONTENT; }, 2000))
      << "middle click";
  EXPECT_TRUE(m_pFrame->IsCommandEnabled(cmd::ID_PROPERTIES) == (m_pContent->GetList()->GetSelectedItemCount() == 1));

  // A double click on a folder row opens it; the list keeps the keys.
  ASSERT_TRUE(treeActive());
  sim.MouseMove(RowPoint(RowOf("inner")));
  uitest::Settle(50);
  sim.MouseDblClick();
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetSelectedPath() == "C:/clickpane/inner" && RowOf("deep.txt") >= 0; }));
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT) << "double click";
  EXPECT_EQ(PressAndDescribe(WXK_DELETE, 0, DescribeDialog), "") << "nothing chosen in the list: Del does nothing";

  // The start of a drag of a row: the list is active while the row moves.
  ASSERT_TRUE(treeActive());
  const wxPoint ptFrom = RowPoint(RowOf("alpha.txt"));
  sim.MouseMove(ptFrom);
  uitest::Settle(50);
  sim.MouseDown();
  for (int i = 1; i <= 6; ++i) {
    sim.MouseMove(ptFrom + wxPoint(0, 4 * i));
    uitest::Settle(20);
  }
  EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT) << "drag";
  // Dropped back on its own row: nothing to do.
  sim.MouseMove(ptFrom);
  uitest::Settle(50);
  sim.MouseUp();
  uitest::WaitUntil([] { return TheAppState().m_busy.IsIdle() && !shelltest::FindModalDialog(); }, 3000);
  if (wxDialog* pDialog = shelltest::FindModalDialog()) pDialog->EndModal(wxID_CANCEL);
  uitest::Settle(200);
  // A plain click back on the tree's node makes the tree active again.
  ASSERT_TRUE(treeActive());
  EXPECT_EQ(PressAndDescribe(WXK_DELETE, 0, DescribeDialog), "delete C:/clickpane");
  EXPECT_TRUE(fs::exists(m_folder / "alpha.txt"));
}

}  // namespace
