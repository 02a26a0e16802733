// The listed remote folder after the user's own requests in it, with real
// input against pyftpdlib on loopback: an upload (local rows chosen with the
// mouse, Ctrl+C, the remote folder clicked in the tree, Ctrl+V), a new
// folder, a rename in place and a delete each end with the folder read
// again from the server, once (one listing in the log, not one per file),
// so that its rows show the server's sizes and times instead of "Need
// Refresh", and a renamed row stays selected.
#include "log/ui/FTPLogListBox.h"
#include "log/ui/FTPLogView.h"
#include "tests/ui/tree/TreeCommandsFixture.h"

using namespace treecmdtest;

namespace {

class RefreshAfterRequestTest : public TreeCommandsTest {
 protected:
  // The folder listings the program has asked its servers for (MLSD or
  // LIST commands in the activity log).
  size_t Listings() {
    const CFTPLogLines& lines = m_run.Frame()->GetLogView()->GetListBox().GetLines();
    size_t nCount = 0;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
      const std::string_view strLine = lines.GetText(i);
      const size_t nAt = strLine.find(" : ");
      const std::string_view strCommand = nAt == std::string_view::npos ? strLine : strLine.substr(nAt + 3);
      if (strCommand.rfind("MLSD", 0) == 0 || strCommand.rfind("LIST", 0) == 0) ++nCount;
    }
    return nCount;
  }
  long RowOf(const std::string& strName) {
    const std::vector<std::string> arr = m_pContent->GetRowNames();
    const auto it = std::find(arr.begin(), arr.end(), strName);
    return it == arr.end() ? -1L : static_cast<long>(it - arr.begin());
  }
  // The row's Modified and Size texts.
  std::pair<std::string, std::string> RowTexts(const std::string& strName) {
    const long nRow = RowOf(strName);
    if (nRow < 0) return {};
    const std::vector<std::string> arr = m_pContent->GetColumnTexts(nRow);
    return arr.size() >= 3 ? std::make_pair(arr[1], arr[2]) : std::pair<std::string, std::string>();
  }
  bool IsSelectedRow(const std::string& strName) {
    const long nRow = RowOf(strName);
    return nRow >= 0 && m_pContent->GetList()->GetItemState(nRow, wxLIST_STATE_SELECTED) != 0;
  }
  // After a request: the program idle, one more listing than before (the
  // folder read again), and fnShown true of the rows; then a pause in which
  // no further listing may come.
  void ExpectReadAgainOnce(size_t nBefore, const std::function<bool()>& fnShown, const std::string& strWhat) {
    EXPECT_TRUE(uitest::WaitUntil([&] { return Idle() && Listings() > nBefore && fnShown(); }, kRemoteMs))
        << strWhat << ": listings " << Listings() - nBefore << ", rows " << m_pContent->GetRowNames().size();
    uitest::Settle(500);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Listings(), nBefore + 1) << strWhat << ": read again once";
  }
};

constexpr const char* kNeedRefresh = "Need Refresh";

TEST_F(RefreshAfterRequestTest, AListedRemoteFolderIsReadAgainOnceWhenTheUsersRequestInItEnds) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  StartProgram(py.Port(), 1);
  const std::string strAlpha = std::string(kPySite) + "/alpha";
  Connect(kPySite);
  Connect(strAlpha);
  ASSERT_GE(RowOf("top.txt"), 0);

  // Upload: two local files chosen with the mouse and copied, the remote
  // folder clicked in the tree, pasted there.
  Select("C:/treecmd");
  shelltest::Press('2', wxMOD_ALT);
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {RowOf("one.txt"), RowOf("two.txt")}));
  shelltest::Press('C', wxMOD_CONTROL);
  Select(strAlpha);
  size_t nBefore = Listings();
  shelltest::Press('V', wxMOD_CONTROL);
  ExpectReadAgainOnce(
      nBefore,
      [&] {
        return RowTexts("one.txt").second == "1" && RowTexts("two.txt").second == "2";
      },
      "upload");
  EXPECT_TRUE(fs::exists(m_root / "alpha" / "two.txt"));
  for (const char* pszName : {"one.txt", "two.txt"}) {
    EXPECT_NE(RowTexts(pszName).first, kNeedRefresh) << pszName;
    EXPECT_NE(RowTexts(pszName).second, kNeedRefresh) << pszName;
  }
  uitest::Screenshot(m_run.Frame(), "refresh-after-upload");

  // A new folder made from the tree (Ctrl+Shift+3): its row shows its time.
  nBefore = Listings();
  {
    uitest::CUser user;
    user.WaitForModal<CFTPRemoteFolderDlg>("the new remote folder dialog")
        .Do("type a name", [] { dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPRemoteFolderDlg::IDC_NAME), "made"); })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPRemoteFolderDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press('3', wxMOD_CONTROL | wxMOD_SHIFT); }));
  }
  ExpectReadAgainOnce(
      nBefore, [&] { return RowOf("made") >= 0 && RowTexts("made").first != kNeedRefresh; }, "new folder");
  EXPECT_TRUE(fs::is_directory(m_root / "alpha" / "made"));

  // A file renamed in place in the list: the folder is read again and the
  // renamed row is still the selected one.
  shelltest::Press('2', wxMOD_ALT);
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {RowOf("top.txt")}));
  nBefore = Listings();
  shelltest::Press(WXK_F2);
  ASSERT_TRUE(uitest::WaitUntil([] { return TheAppState().m_busy.GetCurrent() == CFTPConstants::OP_EDIT_LABEL; }, 3000));
  shelltest::Press('A', wxMOD_CONTROL);
  shelltest::TypeText("renamed.txt");
  shelltest::Press(WXK_RETURN);
  ExpectReadAgainOnce(nBefore, [&] { return RowOf("renamed.txt") >= 0; }, "rename");
  EXPECT_TRUE(fs::exists(m_root / "alpha" / "renamed.txt"));
  EXPECT_TRUE(IsSelectedRow("renamed.txt")) << "the renamed row stays selected";
  EXPECT_EQ(m_pContent->GetList()->GetSelectedItemCount(), 1);
  uitest::Screenshot(m_run.Frame(), "refresh-after-rename");

  // A file deleted from the list (Del, Yes).
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {RowOf("one.txt")}));
  nBefore = Listings();
  EXPECT_EQ(DeleteSelected(true), strAlpha + "/one.txt");
  ExpectReadAgainOnce(nBefore, [&] { return RowOf("one.txt") < 0; }, "delete");
  EXPECT_FALSE(fs::exists(m_root / "alpha" / "one.txt"));
  EXPECT_EQ(m_pContent->GetListedNode().m_strPath, strAlpha);
}

}  // namespace
