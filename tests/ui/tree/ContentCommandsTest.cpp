// The tree's commands on the rows of the content list, with real input
// and pyftpdlib on loopback: Delete and rename of rows (files, folders,
// sites), and the list's context menus of a row and of the empty area.
#include "tests/ui/tree/TreeCommandsFixture.h"

using namespace treecmdtest;

namespace {

TEST_F(TreeCommandsTest, TheContentListDeletesAndRenamesItsRowsAsTheTreeDoes) {
  StartProgram(1, 1);
  ASSERT_TRUE(m_pTree->SelectPath("C:/treecmd"));
  const auto rowOf = [&](const std::string& strName) {
    const std::vector<std::string> arr = m_pContent->GetRowNames();
    const auto it = std::find(arr.begin(), arr.end(), strName);
    return it == arr.end() ? -1L : static_cast<long>(it - arr.begin());
  };
  ASSERT_GE(rowOf("one.txt"), 0);
  // The rows are chosen with the mouse, Ctrl adding the second.
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {rowOf("one.txt"), rowOf("two.txt")}));
  EXPECT_EQ(DeleteSelected(true), "2 items in C:/treecmd");
  EXPECT_TRUE(uitest::WaitUntil([&] { return rowOf("one.txt") < 0 && rowOf("two.txt") < 0; }, 5000));
  EXPECT_FALSE(fs::exists(m_local / "one.txt"));
  EXPECT_FALSE(fs::exists(m_local / "two.txt"));
  EXPECT_TRUE(fs::exists(m_local / "keep"));

  // A folder row is renamed as its tree node: on the disk, in the tree and
  // in the row.
  const long nKeep = rowOf("keep");
  ASSERT_GE(nKeep, 0);
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {nKeep}));
  shelltest::Press(WXK_F2);
  ASSERT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.GetCurrent() == CFTPConstants::OP_EDIT_LABEL; }, 3000));
  shelltest::Press('A', wxMOD_CONTROL);
  shelltest::TypeText("renamed");
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && rowOf("renamed") >= 0; }, 5000));
  EXPECT_TRUE(fs::exists(m_local / "renamed" / "inside" / "file.txt"));
  EXPECT_TRUE(Node("C:/treecmd/renamed").IsOk());
  EXPECT_FALSE(Node("C:/treecmd/keep").IsOk());

  // A site row of the top node's listing: renamed in the profile.
  ASSERT_TRUE(m_pTree->SelectPath(""));
  const long nSpare = rowOf(kSpare);
  ASSERT_GE(nSpare, 0);
  ASSERT_TRUE(uitest::WaitUntil([&] { return rowOf(kSpare) >= 0; }));
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {rowOf(kSpare)}));
  shelltest::Press(WXK_F2);
  ASSERT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.GetCurrent() == CFTPConstants::OP_EDIT_LABEL; }, 3000));
  shelltest::Press('A', wxMOD_CONTROL);
  shelltest::TypeText("Backup");
  shelltest::Press(WXK_RETURN);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && rowOf("Backup") >= 0; }, 5000));
  EXPECT_NE(Profile().FindSite("Backup"), nullptr);
  EXPECT_TRUE(Node("Backup").IsOk());
  // And deleted from there: the row, the node and the profile entry go.
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {rowOf("Backup")}));
  EXPECT_EQ(DeleteSelected(true), "Backup");
  EXPECT_TRUE(uitest::WaitUntil([&] { return rowOf("Backup") < 0; }, 5000));
  EXPECT_FALSE(Node("Backup").IsOk());
  EXPECT_EQ(Profile().FindSite("Backup"), nullptr);
}

// The content list's context menus: a row's (menu 140) and the empty
// area's (menu 141), opened by a right click, with their commands.
TEST_F(TreeCommandsTest, TheContentListsContextMenusActOnTheirRowOrOnTheList) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  StartProgram(py.Port(), 1);
  Connect(kPySite);
  Select(kPySite);
  wxListCtrl* pList = m_pContent->GetList();
  const auto rowOf = [&](const std::string& strName) {
    const std::vector<std::string> arr = m_pContent->GetRowNames();
    return static_cast<long>(std::find(arr.begin(), arr.end(), strName) - arr.begin());
  };
  // Opens the menu at a screen point, takes its screenshot and presses the
  // keys (Esc when none).
  const auto menuAt = [&](const wxPoint& pt, const std::string& strShot, const std::vector<int>& arrKeys) {
    wxUIActionSimulator sim;
    EXPECT_TRUE(uitest::RunScript({
        [&] {
          sim.MouseMove(pt);
          sim.MouseClick(wxMOUSE_BTN_RIGHT);
          return true;
        },
        [&] { return m_pContent->IsContextMenuOpen(); },
        uitest::Pause(300),
        [&] {
          if (!strShot.empty()) uitest::ScreenshotScreen(strShot);
          if (arrKeys.empty()) uitest::PressKey(WXK_ESCAPE);
          for (int nKey : arrKeys) uitest::PressKey(nKey);
          return true;
        },
        [&] { return !m_pContent->IsContextMenuOpen(); },
    })) << strShot;
    return EnabledOf(m_pContent->GetLastContextMenu());
  };
  const auto rowPoint = [&](long nRow) {
    wxRect rc;
    EXPECT_TRUE(pList->GetItemRect(nRow, rc, wxLIST_RECT_LABEL));
    return pList->ClientToScreen(rc.GetPosition() + wxPoint(5, rc.height / 2));
  };
  // Each row kind: V view remote text, C connect, D disconnect, X cut,
  // Y copy, P paste, E delete, R rename, O properties.
  EXPECT_EQ(menuAt(rowPoint(rowOf("readme.txt")), "menu-content-remote-file", {}), "VcdXYpERO");
  EXPECT_EQ(m_pContent->GetContextRow(), rowOf("readme.txt"));
  EXPECT_EQ(menuAt(rowPoint(rowOf("alpha")), "menu-content-remote-folder", {}), "vCdXYpERO");
  // The empty area: View, Sort and New go to the main frame; "By &Size"
  // through the Sort submenu sorts the list by size.
  wxRect rcLast;
  ASSERT_TRUE(pList->GetItemRect(pList->GetItemCount() - 1, rcLast, wxLIST_RECT_BOUNDS));
  const wxPoint ptEmpty = pList->ClientToScreen(wxPoint(rcLast.x + 20, rcLast.GetBottom() + 40));
  menuAt(ptEmpty, "menu-content-empty", {'S', 'S'});
  EXPECT_EQ(Profile().m_nSortOrder & 3, 2) << "sorted by size";
  EXPECT_EQ(m_pContent->GetContextRow(), -1);
  // Properties of the row from its menu: the Remote File dialog.
  std::string strName;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      if (auto* pDlg = dynamic_cast<CFTPRemoteFileDlg*>(pDialog)) strName = pDlg->m_strName;
      pDialog->EndModal(wxID_OK);
    }});
    menuAt(rowPoint(rowOf("readme.txt")), "", {'R'});
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strName, "readme.txt");
  // "&Delete" of the row's menu (it deletes the selected rows: here the
  // file alone): the remote file goes from the server after the question,
  // and with it its row.
  ASSERT_TRUE(uitest::ClickListRows(pList, {rowOf("readme.txt")}));
  std::string strItems;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      if (auto* pConfirm = dynamic_cast<CDeleteConfirmationDlg*>(pDialog)) strItems = pConfirm->m_strItems;
      pDialog->EndModal(wxID_YES);
    }});
    menuAt(rowPoint(rowOf("readme.txt")), "", {'D'});
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strItems, std::string(kPySite) + "/readme.txt");
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(fs::exists(m_root / "readme.txt"));
  EXPECT_TRUE(fs::exists(m_root / "alpha"));
  EXPECT_TRUE(uitest::WaitUntil([&] { return rowOf("readme.txt") == static_cast<long>(m_pContent->GetRowNames().size()); }, 5000))
      << "the row is gone";
}

}  // namespace
