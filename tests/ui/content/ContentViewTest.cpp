// The folder content list in the running program, driven by the real
// keyboard and mouse (XTest): the four view modes with the details columns
// (filling the list as the pane is resized), large and small icons in rows
// across the pane in the sort order, the three sort keys by menu key and by
// header click (the same key twice reverses, the header shows it), Select
// All and Invert Selection, the context menus by Shift+F10, the menu key and
// the right button, rename in place of local files with every refusal (in
// details and in the icon modes), the background text of a site that is
// not connected, and a local folder of many files.
#include <gtest/gtest.h>
#include <utime.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <set>

#include "tests/support/BusyState.h"
#include "app/ui/FTPCommandTable.h"
#include "app/ui/FTPSplitter.h"
#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPDragDrop.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/Time.h"
#include "profile/FTPProfile.h"
#include "profile/FTPSite.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

constexpr int64_t kBaseTime = 1700000000;

struct CFileSpec {
  const char* pszName;
  size_t nSize;
  int nAge;  // seconds before kBaseTime
};

// The inner window of a list control that draws the rows and takes the
// mouse: its tallest child (the other one is the header of details mode).
// Item rectangles are in the control's own coordinates, not this window's.
wxWindow* RowsWindow(wxListCtrl* pList) {
  wxWindow* pRows = pList;
  for (wxWindow* pChild : pList->GetChildren())
    if (pRows == pList || pChild->GetSize().y > pRows->GetSize().y) pRows = pChild;
  return pRows;
}

class ContentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strProfile = m_strDir + "/Brisendal.dat";
    m_pFrame = shelltest::StartOnDefaultProfile(m_run, m_strProfile);
    ASSERT_NE(m_pFrame, nullptr);
    m_pContent = m_pFrame->GetContentView();
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  CFTPProfile& Profile() { return *m_run.App().m_pProfile; }

  // A folder "C:/<name>" holding the files (and the subfolders) given.
  std::string MakeFolder(const std::string& strName, const std::vector<CFileSpec>& files,
                         const std::vector<std::string>& folders = {}) {
    const fs::path dir = fs::path(shelltest::DriveC()) / strName;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const CFileSpec& f : files) {
      const std::string strPath = (dir / f.pszName).string();
      shelltest::WriteFile(strPath, std::string(f.nSize, 'x'));
      const utimbuf times{kBaseTime - f.nAge, kBaseTime - f.nAge};
      EXPECT_EQ(::utime(strPath.c_str(), &times), 0);
    }
    for (const std::string& strFolder : folders) fs::create_directories(dir / strFolder);
    return dir.string();
  }

  // Lists "C:/<name>" by selecting it in the tree and makes the list the
  // active pane with the keyboard (Alt+2).
  void ShowFolder(const std::string& strName) {
    ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath("C:/" + strName));
    shelltest::Press('2', wxMOD_ALT);
    ASSERT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT);
  }

  // Up One Level in the tree; the tree's selection takes effect after its
  // pause, and the list then shows the parent's rows.
  void GoUp() {
    const std::string strFrom = m_pFrame->GetFolderView()->GetSelectedPath();
    shelltest::Press('1', wxMOD_ALT);
    shelltest::Press(WXK_BACK);
    const size_t nSlash = strFrom.rfind('/');
    const std::string strChild = nSlash == std::string::npos ? strFrom : strFrom.substr(nSlash + 1);
    ASSERT_TRUE(uitest::WaitUntil([&] { return RowOf(strChild) >= 0; }, 5000)) << "the parent of " << strFrom;
  }

  void SelectOnly(long nRow) {
    wxListCtrl* pList = m_pContent->GetList();
    pList->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (long i = 0; i < pList->GetItemCount(); ++i)
      if (i == nRow) pList->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }

  long RowOf(const std::string& strName) {
    const Names names = m_pContent->GetRowNames();
    const auto it = std::find(names.begin(), names.end(), strName);
    return it == names.end() ? -1 : static_cast<long>(it - names.begin());
  }

  // The edit control of the rename in place, when one is open.
  wxTextCtrl* Editor() { return m_pContent->GetList()->IsShown() ? m_pContent->GetEditControl() : nullptr; }

  // A row's rectangle on the screen, in every view mode.
  wxRect ScreenRect(long nRow, int nCode) {
    wxRect rc;
    EXPECT_TRUE(m_pContent->GetRowRect(nRow, rc, nCode)) << nRow;
    rc.SetPosition(m_pContent->GetList()->ClientToScreen(rc.GetPosition()));
    return rc;
  }

  // A click (or a double click) of the mouse on a row's label, with Ctrl or
  // Shift held when asked.
  void ClickRow(long nRow, int nModifiers = wxMOD_NONE, bool bDouble = false) {
    const wxRect rc = ScreenRect(nRow, wxLIST_RECT_LABEL);
    wxUIActionSimulator sim;
    sim.MouseMove(wxPoint(rc.x + std::min(rc.width / 2, 20), rc.y + rc.height / 2));
    uitest::Settle(30);
    if (nModifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
    if (nModifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
    if (bDouble) sim.MouseDblClick();
    else sim.MouseClick();
    if (nModifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
    if (nModifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
  }

  // The rows selected, as their indexes.
  std::vector<long> Selected() {
    std::vector<long> arrRows;
    const std::vector<bool> arrSelected = m_pContent->GetSelection();
    for (size_t i = 0; i < arrSelected.size(); ++i)
      if (arrSelected[i]) arrRows.push_back(static_cast<long>(i));
    return arrRows;
  }
  bool WaitForSelection(const std::vector<long>& arrRows) {
    return uitest::WaitUntil([&] { return Selected() == arrRows; }, 3000);
  }

  // The bar between the tree and the list, dragged with the mouse by nDelta
  // pixels (to the left: the list gets wider).
  void DragTopSplitter(int nDelta) {
    CFTPSplitter* pSplitter = m_pFrame->GetTopSplitter();
    const int nWidth = m_pContent->GetSize().x;
    const wxPoint ptSash = pSplitter->ClientToScreen(
        wxPoint(pSplitter->GetSashPosition() + pSplitter->GetSashSize() / 2, pSplitter->GetClientSize().y / 2));
    shelltest::Drag(ptSash, ptSash + wxPoint(nDelta, 0));
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetSize().x != nWidth; }, 3000)) << "the bar moved";
    uitest::Settle(100);
  }

  // F2 on the row, the text typed over the name, Enter; the message boxes
  // that follow are answered with OK and their texts collected. An editor
  // that opens again after a refusal is closed with Esc.
  std::vector<std::string> RenameRow(const std::string& strOld, const std::string& strNew,
                                     bool* pReopened = nullptr) {
    std::vector<std::string> arrMessages;
    const long nRow = RowOf(strOld);
    EXPECT_GE(nRow, 0) << strOld;
    if (nRow < 0) return arrMessages;
    SelectOnly(nRow);
    m_pContent->GetList()->SetFocus();
    shelltest::Press(WXK_F2);
    EXPECT_TRUE(uitest::WaitUntil([&] { return Editor() != nullptr; })) << "F2 opens the editor";
    EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_EDIT_LABEL);
    if (!Editor()) return arrMessages;
    EXPECT_EQ(Editor()->GetValue().utf8_string(), strOld);
    shelltest::Press('A', wxMOD_CONTROL);
    shelltest::TypeText(strNew);
    bool bMessage = false;
    {
      shelltest::CModalWatch watch([&](wxDialog* pDialog) {
        arrMessages.push_back(shelltest::MessageOf(pDialog));
        pDialog->EndModal(wxID_OK);
      });
      shelltest::Press(WXK_RETURN);
      uitest::WaitUntil([&] { return watch.Fired() && !shelltest::FindModalDialog(); }, 1500);
      bMessage = watch.Fired();
    }
    // A refusal opens the editor again once its message has gone (posted
    // from the end of the edit); a failure of the system does not.
    if (bMessage) uitest::WaitUntil([&] { return Editor() != nullptr; }, 1000);
    else uitest::Settle(150);
    const bool bReopened = Editor() != nullptr;
    if (pReopened) *pReopened = bReopened;
    if (bReopened) {
      Editor()->SetFocus();
      shelltest::Press(WXK_ESCAPE);
      EXPECT_TRUE(uitest::WaitUntil([&] { return Editor() == nullptr; }));
    }
    EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_IDLE) << "editing has ended";
    return arrMessages;
  }

  std::string m_strDir, m_strProfile;
  shelltest::CAppRun m_run;
  CMainFrame* m_pFrame = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
};

TEST_F(ContentViewTest, FourViewModesShowTheSameRowsAndDetailsShowsItsColumns) {
  MakeFolder("modes", {{"notes.txt", 1234567, 0}, {"a.bin", 999, 60}, {"empty", 0, 120}}, {"sub"});
  ShowFolder("modes");
  wxListCtrl* pList = m_pContent->GetList();
  ASSERT_TRUE(pList->InReportView()) << "a new profile shows details";
  const Names expected{"sub", "a.bin", "empty", "notes.txt"};  // folders first, then by name
  EXPECT_EQ(m_pContent->GetRowNames(), expected);

  // The columns of details mode: headers, widths, alignment, texts.
  struct CColumn {
    const char* pszHeader;
    int nWidth;
    wxListColumnFormat format;
  };
  const CColumn columns[] = {{"Name", 200, wxLIST_FORMAT_LEFT},
                             {"Modified", 150, wxLIST_FORMAT_RIGHT},
                             {"Size", 100, wxLIST_FORMAT_RIGHT}};
  ASSERT_EQ(pList->GetColumnCount(), 3);
  for (int i = 0; i < 3; ++i) {
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
    ASSERT_TRUE(pList->GetColumn(i, column));
    EXPECT_EQ(column.GetText().utf8_string(), columns[i].pszHeader);
    if (i == 1) {
      // At least its width, and wide enough for the locale's date.
      EXPECT_GE(column.GetWidth(), columns[i].nWidth);
      EXPECT_GT(column.GetWidth(),
                pList->GetTextExtent(wxString::FromUTF8(plat::FormatTimeLocale(kBaseTime))).GetWidth());
    } else if (i == 0) {
      // What the others leave of the list's width.
      EXPECT_EQ(column.GetWidth(), pList->GetClientSize().x - pList->GetColumnWidth(1) - pList->GetColumnWidth(2));
    } else {
      EXPECT_EQ(column.GetWidth(), columns[i].nWidth);
    }
    EXPECT_EQ(column.GetAlign(), columns[i].format);
  }
  const Names notes = m_pContent->GetColumnTexts(3);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "notes.txt");
  EXPECT_EQ(notes[1], plat::FormatTimeLocale(kBaseTime));
  EXPECT_EQ(notes[2], "1,234,567");
  EXPECT_EQ(m_pContent->GetColumnTexts(1)[2], "999");
  EXPECT_EQ(m_pContent->GetColumnTexts(0)[2], "N/A") << "a folder has no size";
  EXPECT_EQ(pList->GetItemCount(), 4);

  // Alt+7, 8, 9, 0: large icons, small icons, list, details; each stored in
  // the profile, the rows the same, a selection kept across the change.
  SelectOnly(3);
  struct CMode {
    int nKey;
    uint32_t nStyle;
    long nFlag;
    const char* pszShot;
  };
  const CMode modes[] = {{'7', 0, wxLC_ICON, "content-large-icons"},
                         {'8', 2, wxLC_SMALL_ICON, "content-small-icons"},
                         {'9', 3, wxLC_LIST, "content-list"},
                         {'0', 1, wxLC_REPORT, "content-details"}};
  for (const CMode& mode : modes) {
    SCOPED_TRACE(mode.pszShot);
    shelltest::Press(mode.nKey, wxMOD_ALT);
    pList = m_pContent->GetList();
    EXPECT_EQ(Profile().m_nContentStyle, mode.nStyle);
    EXPECT_TRUE(pList->HasFlag(mode.nFlag));
    EXPECT_EQ(pList->IsVirtual(), mode.nStyle == 1) << "only details mode is virtual";
    EXPECT_EQ(m_pContent->GetRowNames(), expected);
    EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(pList->GetImageList(mode.nStyle == 0 ? wxIMAGE_LIST_NORMAL : wxIMAGE_LIST_SMALL),
              mode.nStyle == 0 ? m_run.App().m_imlLarge.get() : m_run.App().m_imlSmall.get());
    EXPECT_EQ(pList->GetItemCount(), 4);
    uitest::Settle(100);
    uitest::Screenshot(m_pContent, mode.pszShot);
  }
  // Every row's image is its kind's: folder 9, file 11.
  for (long i = 0; i < 4; ++i) {
    const CFTPVI* pItem = m_pContent->GetRows().GetAt(static_cast<size_t>(i));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetImage(), i == 0 ? 9 : 11);
  }
}

// The details columns as they lie on the screen: Name takes the width that
// Modified and Size leave, so the three fill the list and Size ends at its
// right edge, in the default window, after the splitter bar is dragged
// either way, in a wider window, and with more rows than the pane holds
// (their vertical scroll bar takes width).
TEST_F(ContentViewTest, DetailsColumnsFillTheListSoThatSizeIsNeverCutOff) {
  MakeFolder("columns", {{"a.txt", 10, 0}, {"b.txt", 20, 0}});
  std::vector<std::string> arrNames;
  for (int i = 0; i < 80; ++i) arrNames.push_back("row" + std::to_string(100 + i) + ".dat");
  std::vector<CFileSpec> many;
  for (const std::string& strName : arrNames) many.push_back({strName.c_str(), 5, 0});
  MakeFolder("tall", many);
  ShowFolder("columns");
  wxListCtrl* pList = m_pContent->GetList();
  ASSERT_TRUE(pList->InReportView());
  const auto checkColumns = [&](const std::string& strWhen) {
    SCOPED_TRACE(strWhen);
    ASSERT_EQ(pList->GetColumnCount(), 3);
    const int nClient = pList->GetClientSize().x;
    EXPECT_EQ(pList->GetColumnWidth(0) + pList->GetColumnWidth(1) + pList->GetColumnWidth(2), nClient);
    EXPECT_EQ(pList->GetColumnWidth(2), 100) << "Size keeps its width";
    EXPECT_GE(pList->GetColumnWidth(1), 150) << "Modified keeps its width";
    // The Size cell of the first row lies wholly inside the list.
    wxRect rcSize;
    ASSERT_TRUE(pList->GetSubItemRect(0, 2, rcSize));
    EXPECT_GE(rcSize.x, 0);
    EXPECT_LE(rcSize.GetRight(), nClient - 1);
    EXPECT_EQ(rcSize.width, 100);
  };
  checkColumns("the default window");
  uitest::Screenshot(m_pContent, "content-details-columns");

  DragTopSplitter(-150);
  checkColumns("the list made wider by the splitter");
  // Narrower: still room for Modified, Size and a short name.
  const int nRoom = pList->GetColumnWidth(1) + pList->GetColumnWidth(2) + 2 * CFTPFolderContentView::kMinNameWidth;
  DragTopSplitter(pList->GetClientSize().x - nRoom);
  checkColumns("the list made narrower by the splitter");
  uitest::Screenshot(m_pContent, "content-details-narrow");

  const wxSize frameSize = m_pFrame->GetSize();
  m_pFrame->SetSize(frameSize + wxSize(200, 0));
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetSize() == frameSize + wxSize(200, 0); }, 3000));
  uitest::Settle(100);
  checkColumns("a wider window");

  ShowFolder("tall");
  ASSERT_EQ(pList->GetItemCount(), 80);
  uitest::Settle(200);
  // (A scroll bar that lies over the rows, as GTK's overlay bars do, takes
  // no width; a classic one does.)
  checkColumns("rows beyond the pane's height");
  uitest::Screenshot(m_pContent, "content-details-tall");
}

// Large and small icons in the running program: the items stand in rows
// that fill the pane's width, in the list's (sorted) order, and flow again
// when the splitter bar or the window changes the pane's width and when the
// sort changes; a small icon has its label beside it, a large one under it,
// and no label reaches into the next item. The mouse selects (Ctrl adds),
// the arrow keys move by item and by row, End and Home scroll to the ends,
// a double click opens a folder.
TEST_F(ContentViewTest, LargeAndSmallIconsFlowInRowsAcrossThePaneInTheSortOrder) {
  std::vector<std::string> arrNames;
  for (int i = 0; i < 30; ++i) arrNames.push_back((i < 10 ? "f0" : "f") + std::to_string(i) + ".txt");
  std::vector<CFileSpec> files;
  for (size_t i = 0; i < arrNames.size(); ++i) files.push_back({arrNames[i].c_str(), 30 - i, 0});
  MakeFolder("icons", files, {"docs", "pics"});
  Names byName{"docs", "pics"}, bySize{"docs", "pics"};
  byName.insert(byName.end(), arrNames.begin(), arrNames.end());
  bySize.insert(bySize.end(), arrNames.rbegin(), arrNames.rend());  // f29 is the smallest
  MakeFolder("names", {{"a rather long name of a file.txt", 1, 0}, {"b.txt", 1, 0}, {"c.txt", 1, 0}});
  ShowFolder("icons");

  // The items as they lie: returns how many stand in a row.
  const auto flow = [&](bool bSmall) -> long {
    wxListCtrl* pList = m_pContent->GetList();
    const long nCount = pList->GetItemCount();
    std::vector<wxRect> icons(static_cast<size_t>(nCount)), labels(static_cast<size_t>(nCount));
    for (long i = 0; i < nCount; ++i) {
      EXPECT_TRUE(m_pContent->GetRowRect(i, icons[i], wxLIST_RECT_ICON));
      EXPECT_TRUE(m_pContent->GetRowRect(i, labels[i], wxLIST_RECT_LABEL));
    }
    if (nCount < 2) return nCount;
    long nPerRow = 1;
    while (nPerRow < nCount && icons[nPerRow].y == icons[0].y) ++nPerRow;
    const int nStep = icons[1].x - icons[0].x;
    const int nWidth = pList->GetClientSize().x;
    EXPECT_GT(nStep, 0) << "the second item is right of the first";
    EXPECT_LE(std::max(icons[nPerRow - 1].GetRight(), labels[nPerRow - 1].GetRight()), nWidth - 1) << "within the pane";
    if (nPerRow < nCount) {
      EXPECT_GT(icons[nPerRow - 1].x + 2 * nStep, nWidth) << "no other item fits in a row";
    }
    int nWrong = 0;
    for (long i = 0; i < nCount && nWrong < 3; ++i) {
      SCOPED_TRACE(i);
      const int nBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      // Row by row in the list's order, the columns under each other.
      EXPECT_EQ(icons[i].x, icons[i % nPerRow].x);
      EXPECT_EQ(icons[i].y, icons[i - i % nPerRow].y);
      if (i >= nPerRow) {
        EXPECT_GT(icons[i].y, icons[i - nPerRow].y);
      }
      if (bSmall) {
        EXPECT_GE(labels[i].x, icons[i].GetRight()) << "the label beside the icon";
        EXPECT_LE(std::abs(labels[i].y + labels[i].height / 2 - (icons[i].y + icons[i].height / 2)), 1);
      } else {
        EXPECT_GE(labels[i].y, icons[i].GetBottom()) << "the label under the icon";
        EXPECT_LE(std::abs(labels[i].x + labels[i].width / 2 - (icons[i].x + icons[i].width / 2)), 1);
      }
      if ((i + 1) % nPerRow != 0 && i + 1 < nCount) {
        EXPECT_LT(labels[i].GetRight(), std::min(icons[i + 1].x, labels[i + 1].x)) << "clear of the next item";
      }
      if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != nBefore) ++nWrong;
    }
    return nPerRow;
  };

  struct CMode {
    int nKey;
    uint32_t nStyle;
    const char* pszShot;
  };
  for (const CMode& mode : {CMode{'7', 0, "content-icons-large"}, CMode{'8', 2, "content-icons-small"}}) {
    SCOPED_TRACE(mode.pszShot);
    const bool bSmall = mode.nStyle == 2;
    shelltest::Press(mode.nKey, wxMOD_ALT);
    ASSERT_EQ(Profile().m_nContentStyle, mode.nStyle);
    uitest::Settle(100);
    EXPECT_EQ(m_pContent->GetRowNames(), byName);
    const long nPerRow = flow(bSmall);
    EXPECT_GT(nPerRow, 2) << "several items a row";
    uitest::Screenshot(m_pContent, mode.pszShot);

    // The mouse selects an item of the second row, Ctrl adds one.
    ClickRow(nPerRow + 1);
    EXPECT_TRUE(WaitForSelection({nPerRow + 1}));
    ClickRow(nPerRow + 2, wxMOD_CONTROL);
    EXPECT_TRUE(WaitForSelection({nPerRow + 1, nPerRow + 2}));
    // The keys go on from the last one clicked.
    shelltest::Press(WXK_RIGHT);
    EXPECT_EQ(Selected(), (std::vector<long>{nPerRow + 3}));
    shelltest::Press(WXK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<long>{2 * nPerRow + 3}));
    shelltest::Press(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<long>{2 * nPerRow + 2, 2 * nPerRow + 3}));
    shelltest::Press(WXK_END);
    const long nLast = m_pContent->GetList()->GetItemCount() - 1;
    EXPECT_EQ(Selected(), (std::vector<long>{nLast}));
    EXPECT_TRUE(m_pContent->GetList()->IsVisible(nLast)) << "End scrolls to the last item";
    if (!bSmall) {
      EXPECT_FALSE(m_pContent->GetList()->IsVisible(0)) << "the rows are higher than the pane";
    }
    shelltest::Press(WXK_HOME);
    EXPECT_EQ(Selected(), (std::vector<long>{0}));
    EXPECT_TRUE(m_pContent->GetList()->IsVisible(0));
    // Enter opens the folder selected.
    shelltest::Press(WXK_RETURN);
    EXPECT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetFolderView()->GetSelectedPath() == "C:/icons/docs"; },
                                  3000));
    ShowFolder("icons");

    // Another sort: the rows in the new order, flowing as before.
    shelltest::Press('S', wxMOD_CONTROL);
    EXPECT_EQ(m_pContent->GetRowNames(), bySize);
    EXPECT_EQ(flow(bSmall), nPerRow);
    shelltest::Press('S', wxMOD_CONTROL);
    shelltest::Press('N', wxMOD_CONTROL);
    ASSERT_EQ(m_pContent->GetRowNames(), byName);

    // A wider pane holds more in a row, a narrower one fewer.
    DragTopSplitter(-200);
    const long nWider = flow(bSmall);
    EXPECT_GT(nWider, nPerRow);
    uitest::Screenshot(m_pContent, std::string(mode.pszShot) + "-wider");
    DragTopSplitter(200);
    EXPECT_EQ(flow(bSmall), nPerRow);
    const wxSize frameSize = m_pFrame->GetSize();
    m_pFrame->SetSize(frameSize + wxSize(300, 0));
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetSize() == frameSize + wxSize(300, 0); }, 3000));
    uitest::Settle(100);
    EXPECT_GT(flow(bSmall), nPerRow) << "a wider window";
    m_pFrame->SetSize(frameSize);
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetSize() == frameSize; }, 3000));
    uitest::Settle(100);

    // Long names: two lines under a large icon, cut short beside a small one.
    ShowFolder("names");
    flow(bSmall);
    wxRect rcLong, rcShort;
    ASSERT_TRUE(m_pContent->GetRowRect(0, rcLong, wxLIST_RECT_LABEL));
    ASSERT_TRUE(m_pContent->GetRowRect(1, rcShort, wxLIST_RECT_LABEL));
    if (bSmall) EXPECT_EQ(rcLong.height, rcShort.height);
    else EXPECT_GE(rcLong.height, rcShort.height + m_pContent->GetList()->GetCharHeight());
    uitest::Screenshot(m_pContent, std::string(mode.pszShot) + "-long-names");

    // A double click on a folder opens it.
    ShowFolder("icons");
    ClickRow(RowOf("pics"), wxMOD_NONE, true);
    EXPECT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetFolderView()->GetSelectedPath() == "C:/icons/pics"; },
                                  3000));
    ShowFolder("icons");
  }
}

// The context menu from the keyboard: Shift+F10 and the menu key open the
// menu of the selected row (chosen with the mouse) at the row, or the
// menu of the empty area when no row is selected; and the right button
// opens them where it is pressed; in details, large and small icons.
TEST_F(ContentViewTest, ShiftF10AndTheMenuKeyOpenTheContextMenuOfTheSelectedRowAtTheRow) {
  MakeFolder("menu", {{"a.txt", 1, 0}, {"b.txt", 2, 0}, {"c.txt", 3, 0}});
  ShowFolder("menu");
  // Opens a menu by a key or the right button, takes its screenshot, and
  // closes it with Esc; true when it opened.
  const auto openMenu = [&](const std::function<void()>& fnOpen, const std::string& strShot) {
    bool bOpened = false;
    EXPECT_TRUE(uitest::RunScript({
        [&] {
          fnOpen();
          return true;
        },
        [&] { return bOpened = m_pContent->IsContextMenuOpen(); },
        uitest::Pause(200),
        [&] {
          if (!strShot.empty()) uitest::ScreenshotScreen(strShot);
          uitest::PressKey(WXK_ESCAPE);
          return true;
        },
        [&] { return !m_pContent->IsContextMenuOpen(); },
    }));
    return bOpened;
  };
  const auto isRowMenu = [&] {
    return !m_pContent->GetLastContextMenu().empty() &&
           m_pContent->GetLastContextMenu().front().first == cmd::ID_VIEW_REMOTE_TEXT_ROW;
  };
  const auto isAreaMenu = [&] {
    return !m_pContent->GetLastContextMenu().empty() &&
           m_pContent->GetLastContextMenu().front().first == cmd::ID_VIEW_LARGE_ICONS;
  };
  struct CKey {
    int nKey;
    int nModifiers;
    const char* pszName;
  };
  const CKey keys[] = {{WXK_F10, wxMOD_SHIFT, "shift-f10"}, {WXK_MENU, wxMOD_NONE, "menu-key"}};
  struct CMode {
    int nKey;
    const char* pszName;
  };
  for (const CMode& mode : {CMode{'0', "details"}, CMode{'7', "large-icons"}, CMode{'8', "small-icons"}}) {
    shelltest::Press(mode.nKey, wxMOD_ALT);
    uitest::Settle(100);
    const long nRow = RowOf("b.txt");
    for (const CKey& key : keys) {
      SCOPED_TRACE(std::string(mode.pszName) + " " + key.pszName);
      // Apart in time from the clicks before, so that none is a double click.
      uitest::Settle(700);
      ClickRow(nRow);
      ASSERT_TRUE(WaitForSelection({nRow}));
      const std::string strShot = std::string("content-menu-") + mode.pszName + "-" + key.pszName;
      ASSERT_TRUE(openMenu([&] { uitest::PressKey(key.nKey, key.nModifiers); }, strShot));
      EXPECT_TRUE(isRowMenu());
      EXPECT_EQ(m_pContent->GetContextRow(), nRow);
      EXPECT_TRUE(ScreenRect(nRow, wxLIST_RECT_BOUNDS).Contains(m_pContent->GetLastContextMenuPoint()))
          << "at the row";
      EXPECT_EQ(Selected(), (std::vector<long>{nRow})) << "the menu keeps the selection";
      // Ctrl and a click take the selection away: the empty area's menu.
      uitest::Settle(700);
      ClickRow(nRow, wxMOD_CONTROL);
      ASSERT_TRUE(WaitForSelection({}));
      ASSERT_TRUE(openMenu([&] { uitest::PressKey(key.nKey, key.nModifiers); }, ""));
      EXPECT_TRUE(isAreaMenu());
      EXPECT_EQ(m_pContent->GetContextRow(), -1);
    }
    // The right button: on a row its menu, below the rows the empty area's.
    SCOPED_TRACE(mode.pszName);
    uitest::Settle(700);
    const wxRect rcRow = ScreenRect(RowOf("c.txt"), wxLIST_RECT_LABEL);
    wxUIActionSimulator sim;
    ASSERT_TRUE(openMenu(
        [&] {
          sim.MouseMove(wxPoint(rcRow.x + rcRow.width / 2, rcRow.y + rcRow.height / 2));
          sim.MouseClick(wxMOUSE_BTN_RIGHT);
        },
        std::string("content-menu-") + mode.pszName + "-right-click"));
    EXPECT_TRUE(isRowMenu());
    EXPECT_EQ(m_pContent->GetContextRow(), RowOf("c.txt"));
    EXPECT_EQ(Selected(), (std::vector<long>{RowOf("c.txt")})) << "the right button selects the row";
    const wxRect rcLast = ScreenRect(m_pContent->GetList()->GetItemCount() - 1, wxLIST_RECT_BOUNDS);
    ASSERT_TRUE(openMenu(
        [&] {
          sim.MouseMove(wxPoint(rcLast.x + 5, rcLast.GetBottom() + 60));
          sim.MouseClick(wxMOUSE_BTN_RIGHT);
        },
        ""));
    EXPECT_TRUE(isAreaMenu());
  }
}

// Dragging in large icons: a file dragged with the mouse onto a folder's
// icon makes the folder the drop target, and Copy Here from the menu at
// the drop copies the file into it.
TEST_F(ContentViewTest, AFileDraggedOntoAFolderInLargeIconsIsCopiedIntoIt) {
  const std::string strDir = MakeFolder("dragicons", {{"f.txt", 7, 0}, {"g.txt", 8, 0}}, {"sub"});
  ShowFolder("dragicons");
  shelltest::Press('7', wxMOD_ALT);
  uitest::Settle(100);
  ClickRow(RowOf("f.txt"));
  ASSERT_TRUE(WaitForSelection({RowOf("f.txt")}));
  const wxRect rcFrom = ScreenRect(RowOf("f.txt"), wxLIST_RECT_ICON), rcTo = ScreenRect(RowOf("sub"), wxLIST_RECT_ICON);
  const wxPoint ptFrom(rcFrom.x + rcFrom.width / 2, rcFrom.y + rcFrom.height / 2);
  const wxPoint ptTo(rcTo.x + rcTo.width / 2, rcTo.y + rcTo.height / 2);
  CFTPDragDrop* pDrag = m_pFrame->GetFolderView()->GetDragDrop();
  ASSERT_NE(pDrag, nullptr);
  wxUIActionSimulator sim;
  std::vector<std::function<bool()>> steps = {
      [&] {
        sim.MouseMove(ptFrom);
        return true;
      },
      uitest::Pause(80),
      [&] {
        sim.MouseDown();
        return true;
      },
      uitest::Pause(80)};
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) {
    steps.push_back([&, i] {
      sim.MouseMove(ptFrom + (ptTo - ptFrom) * i / kSteps);
      return true;
    });
    steps.push_back(uitest::Pause(40));
  }
  const int nMenus = pDrag->GetMenusShown();
  steps.push_back([&] { return pDrag->IsDragging() && pDrag->GetDropRow() == RowOf("sub"); });
  steps.push_back(uitest::Pause(150));
  steps.push_back([&] {
    EXPECT_EQ(m_pContent->GetDropHighlightRow(), RowOf("sub"));
    uitest::ScreenshotScreen("content-icons-drag-onto-folder");
    sim.MouseUp();
    return true;
  });
  steps.push_back([&] { return pDrag->GetMenusShown() > nMenus; });
  steps.push_back(uitest::Pause(150));
  steps.push_back([&] {
    sim.Char(WXK_DOWN);  // "Copy Here"
    sim.Char(WXK_RETURN);
    return true;
  });
  ASSERT_TRUE(uitest::RunScript(steps));
  EXPECT_TRUE(uitest::WaitUntil([&] { return fs::exists(fs::path(strDir) / "sub" / "f.txt"); }, 5000));
  EXPECT_EQ(fs::file_size(fs::path(strDir) / "sub" / "f.txt"), 7u);
  EXPECT_TRUE(fs::exists(fs::path(strDir) / "f.txt")) << "a copy";
  EXPECT_EQ(m_pContent->GetDropHighlightRow(), -1);
}

TEST_F(ContentViewTest, ThreeSortKeysByKeyAndByHeaderClickTwiceReverses) {
  const std::string strDir = MakeFolder("sorting", {{"a.txt", 30, 20}, {"B.txt", 10, 10}, {"c.txt", 20, 30}},
                                        {"zdir", "Adir"});
  for (const auto& [pszFolder, nAge] : {std::pair{"Adir", 50}, std::pair{"zdir", 40}}) {
    const utimbuf t{kBaseTime - nAge, kBaseTime - nAge};
    ASSERT_EQ(::utime((fs::path(strDir) / pszFolder).string().c_str(), &t), 0);
  }
  ShowFolder("sorting");
  EXPECT_EQ(m_pContent->GetRowNames(), (Names{"Adir", "zdir", "a.txt", "B.txt", "c.txt"}));
  EXPECT_EQ(m_pContent->GetList()->GetSortIndicator(), 0) << "by name";
  EXPECT_TRUE(m_pContent->GetList()->IsAscendingSortIndicator());
  struct CStep {
    int nKey;  // Ctrl+key, or a click on the header of column -nKey-1
    uint16_t nWord;
    Names order;
  };
  // Folders come before files, and descending order reverses the groups
  // too. The two empty folders have the same size: rows that compare
  // equal keep the order they had.
  const CStep steps[] = {
      {'S', 0x0002, {"Adir", "zdir", "B.txt", "c.txt", "a.txt"}},
      {'S', 0x8002, {"a.txt", "c.txt", "B.txt", "Adir", "zdir"}},
      {'N', 0x0000, {"Adir", "zdir", "a.txt", "B.txt", "c.txt"}},
      {'N', 0x8000, {"c.txt", "B.txt", "a.txt", "zdir", "Adir"}},
      {'T', 0x0001, {"Adir", "zdir", "c.txt", "a.txt", "B.txt"}},
      {'T', 0x8001, {"B.txt", "a.txt", "c.txt", "zdir", "Adir"}},
      {-3, 0x0002, {"zdir", "Adir", "B.txt", "c.txt", "a.txt"}},  // header "Size"
      {-3, 0x8002, {"a.txt", "c.txt", "B.txt", "zdir", "Adir"}},
      {-2, 0x0001, {"Adir", "zdir", "c.txt", "a.txt", "B.txt"}},  // header "Modified"
      {-1, 0x0000, {"Adir", "zdir", "a.txt", "B.txt", "c.txt"}},  // header "Name"
      {-1, 0x8000, {"c.txt", "B.txt", "a.txt", "zdir", "Adir"}},
  };
  wxListCtrl* pList = m_pContent->GetList();
  // Narrow columns, so that every header is on the screen.
  for (int i = 0; i < 3; ++i) pList->SetColumnWidth(i, 90);
  uitest::Settle(100);
  for (const CStep& step : steps) {
    if (step.nKey > 0) {
      shelltest::Press(step.nKey, wxMOD_CONTROL);
    } else {
      // Apart in time, so that two clicks on one header are not a double click.
      uitest::Settle(700);
      const int nColumn = -step.nKey - 1;
      uitest::ClickAt(pList->ClientToScreen(wxPoint(nColumn * 90 + 45, 8)));
      // The click reaches the header when the window system gets to it.
      uitest::WaitUntil([&] { return Profile().m_nSortOrder == step.nWord && m_pContent->GetRowNames() == step.order; },
                        3000);
    }
    SCOPED_TRACE(step.nWord);
    EXPECT_EQ(Profile().m_nSortOrder, step.nWord);
    EXPECT_EQ(m_pContent->GetRowNames(), step.order);
    // The sorted column's header shows the direction.
    EXPECT_EQ(pList->GetSortIndicator(), step.nWord & 3);
    EXPECT_EQ(pList->IsAscendingSortIndicator(), (step.nWord & 0x8000) == 0);
  }
  uitest::Screenshot(m_pContent, "content-sorted-by-name-descending");
  // A list made again (another view mode and back) shows it from the start.
  shelltest::Press('T', wxMOD_CONTROL);
  shelltest::Press('T', wxMOD_CONTROL);
  ASSERT_EQ(Profile().m_nSortOrder, 0x8001);
  shelltest::Press('7', wxMOD_ALT);
  shelltest::Press('0', wxMOD_ALT);
  pList = m_pContent->GetList();
  ASSERT_TRUE(pList->InReportView());
  EXPECT_EQ(pList->GetSortIndicator(), 1);
  EXPECT_FALSE(pList->IsAscendingSortIndicator());
  uitest::Screenshot(m_pContent, "content-sorted-by-time-descending");
}

TEST_F(ContentViewTest, SelectAllAndInvertSelectionActOnEveryRow) {
  MakeFolder("selection", {{"1.txt", 1, 0}, {"2.txt", 2, 0}, {"3.txt", 3, 0}, {"4.txt", 4, 0}});
  ShowFolder("selection");
  for (int nMode : {'0', '7'}) {  // the virtual list and the one that holds its rows
    shelltest::Press(nMode, wxMOD_ALT);
    m_pContent->GetList()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    if (!m_pContent->GetList()->IsVirtual())
      for (long i = 0; i < 4; ++i) m_pContent->GetList()->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    shelltest::Press('A', wxMOD_CONTROL);
    EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{true, true, true, true}));
    SelectOnly(1);
    shelltest::Press('I', wxMOD_CONTROL);
    EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{true, false, true, true}));
    shelltest::Press('I', wxMOD_CONTROL);
    EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(m_pFrame->GetActivePane(), CMainFrame::PANE_CONTENT);
  }
}

TEST_F(ContentViewTest, RenameInPlaceOfLocalFilesRefusesWhatItMustAndKeepsTheDiskInStep) {
  const std::string strDir = MakeFolder("rename", {{"a.txt", 1, 0}, {"B.txt", 2, 0}, {"c.txt", 3, 0}, {"gone.txt", 4, 0}});
  ShowFolder("rename");
  struct CCase {
    const char* pszOld;
    const char* pszNew;
    const char* pszMessage;  // "" for none
    bool bReopened;          // a refusal opens the editor again
    const char* pszAfter;    // the row's name afterwards
  };
  const CCase cases[] = {
      {"a.txt", "b.TXT", "An item named \"b.TXT\" already exists in the same folder!", true, "a.txt"},
      {"a.txt", "   ", "You must type a name!", true, "a.txt"},
      {"a.txt", "x:y.txt", "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |", true, "a.txt"},
      {"a.txt", "A.txt", "", false, "A.txt"},             // its own name in other letter case renames it
      {"c.txt", "  d.txt  ", "", false, "d.txt"},         // blanks at the ends are trimmed
      {"d.txt", "d.txt", "", false, "d.txt"},             // the same name: nothing to do
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(c.pszOld) + " -> " + c.pszNew);
    bool bReopened = false;
    const std::vector<std::string> arrMessages = RenameRow(c.pszOld, c.pszNew, &bReopened);
    if (*c.pszMessage) EXPECT_EQ(arrMessages, (Names{c.pszMessage}));
    else EXPECT_TRUE(arrMessages.empty()) << arrMessages.front();
    EXPECT_EQ(bReopened, c.bReopened);
    EXPECT_GE(RowOf(c.pszAfter), 0);
    EXPECT_TRUE(fs::exists(fs::path(strDir) / c.pszAfter));
  }
  std::set<std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(strDir)) onDisk.insert(entry.path().filename().string());
  EXPECT_EQ(onDisk, (std::set<std::string>{"A.txt", "B.txt", "d.txt", "gone.txt"}));

  // The system refuses (the file went away behind the list's back): the
  // message with both paths, the row is not renamed, the editor does not
  // open; the list, which watches its folder, then drops the file.
  fs::remove(fs::path(strDir) / "gone.txt");
  bool bReopened = true;
  const std::vector<std::string> arrMessages = RenameRow("gone.txt", "here.txt", &bReopened);
  EXPECT_EQ(arrMessages, (Names{"Failed to rename\nC:/rename/gone.txt\nto\nC:/rename/here.txt"}));
  EXPECT_FALSE(bReopened);
  EXPECT_LT(RowOf("here.txt"), 0);
  EXPECT_TRUE(uitest::WaitUntil([&] { return RowOf("gone.txt") < 0; }, 5000));
  EXPECT_FALSE(fs::exists(fs::path(strDir) / "here.txt"));
}

// Rename in place in large and small icons: F2 opens the editor over the
// label, a refused name opens it again, a good one renames the file; a
// second click on the label of the only selected item opens it too, and
// Esc leaves the name.
TEST_F(ContentViewTest, RenameInPlaceInLargeAndSmallIcons) {
  const std::string strDir = MakeFolder("iconrename", {{"a.txt", 1, 0}, {"B.txt", 2, 0}, {"c.txt", 3, 0}});
  ShowFolder("iconrename");
  for (const auto& [nKey, pszNew] : {std::pair{'7', "large.txt"}, std::pair{'8', "small.txt"}}) {
    SCOPED_TRACE(pszNew);
    shelltest::Press(nKey, wxMOD_ALT);
    uitest::Settle(100);
    bool bReopened = false;
    EXPECT_EQ(RenameRow("a.txt", "b.TXT", &bReopened),
              (Names{"An item named \"b.TXT\" already exists in the same folder!"}));
    EXPECT_TRUE(bReopened);
    EXPECT_TRUE(RenameRow("a.txt", pszNew).empty());
    EXPECT_GE(RowOf(pszNew), 0);
    EXPECT_TRUE(fs::exists(fs::path(strDir) / pszNew));
    EXPECT_FALSE(fs::exists(fs::path(strDir) / "a.txt"));
    // Back again, for the next mode.
    EXPECT_TRUE(RenameRow(pszNew, "a.txt").empty());
    ASSERT_GE(RowOf("a.txt"), 0);

    // The mouse: a click selects, a second one (not a double click) edits.
    const long nRow = RowOf("c.txt");
    uitest::Settle(700);
    ClickRow(nRow);
    ASSERT_TRUE(WaitForSelection({nRow}));
    uitest::Settle(700);
    ClickRow(nRow);
    ASSERT_TRUE(uitest::WaitUntil([&] { return Editor() != nullptr; }, 3000)) << "the second click edits";
    EXPECT_EQ(Editor()->GetValue().utf8_string(), "c.txt");
    EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_EDIT_LABEL);
    uitest::Screenshot(m_pContent, std::string("content-rename-") + (nKey == '7' ? "large" : "small") + "-icons");
    shelltest::Press(WXK_ESCAPE);
    EXPECT_TRUE(uitest::WaitUntil([&] { return Editor() == nullptr; }, 3000));
    EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_IDLE);
    EXPECT_TRUE(fs::exists(fs::path(strDir) / "c.txt"));
    EXPECT_EQ(m_pContent->GetRowNames()[static_cast<size_t>(nRow)], "c.txt");
  }
}

TEST_F(ContentViewTest, AFileThatAppearedOnDiskAfterTheListingIsNotReplacedByARename) {
  const std::string strDir = MakeFolder("replace", {{"old.txt", 5, 0}});
  ShowFolder("replace");
  shelltest::WriteFile(strDir + "/new.txt", "keep me");
  const std::vector<std::string> arrMessages = RenameRow("old.txt", "new.txt");
  EXPECT_EQ(arrMessages, (Names{"An item named \"new.txt\" already exists in the same folder!"}));
  EXPECT_EQ(shelltest::ReadFile(strDir + "/new.txt"), "keep me");
  EXPECT_TRUE(fs::exists(strDir + "/old.txt"));
}

TEST_F(ContentViewTest, OpeningAFolderRowSelectsItsNodeAndEnterOpensAFileWithTheDesktop) {
  MakeFolder("open", {{"doc.txt", 3, 0}}, {"inner"});
  ShowFolder("open");
  SelectOnly(RowOf("inner"));
  shelltest::Press(WXK_RETURN);
  EXPECT_EQ(m_pFrame->GetFolderView()->GetSelectedPath(), "C:/open/inner");
  EXPECT_TRUE(m_pContent->GetRowNames().empty()) << "the list shows the new node";
  // Enter on a local file hands its system path to the desktop's opener
  // (a recording xdg-open here).
  const std::string strBin = m_strDir + "/bin", strRecord = m_strDir + "/opened.txt";
  fs::create_directories(strBin);
  shelltest::WriteFile(strBin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + strRecord + "'\n");
  fs::permissions(strBin + "/xdg-open", fs::perms::owner_all);
  const std::string strOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (strBin + ":" + strOldPath).c_str(), 1);
  GoUp();
  ASSERT_EQ(m_pFrame->GetFolderView()->GetSelectedPath(), "C:/open");
  shelltest::Press('2', wxMOD_ALT);
  SelectOnly(RowOf("doc.txt"));
  shelltest::Press(WXK_RETURN);
  EXPECT_TRUE(uitest::WaitUntil([&] { return fs::exists(strRecord); }, 5000));
  ::setenv("PATH", strOldPath.c_str(), 1);
  EXPECT_EQ(shelltest::ReadFile(strRecord), shelltest::DriveC() + "/open/doc.txt\n");
  EXPECT_EQ(m_pFrame->GetFolderView()->GetSelectedPath(), "C:/open") << "a file selects nothing";
  // A drive row of the top node selects the drive.
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath(""));
  shelltest::Press('2', wxMOD_ALT);
  const long nDrive = RowOf("(C:)") >= 0 ? RowOf("(C:)") : 0;
  SelectOnly(nDrive);
  wxUIActionSimulator sim;
  wxRect rc;
  ASSERT_TRUE(m_pContent->GetList()->GetItemRect(nDrive, rc, wxLIST_RECT_LABEL));
  sim.MouseMove(m_pContent->GetList()->ClientToScreen(rc.GetPosition() + wxPoint(5, rc.height / 2)));
  uitest::Settle(50);
  sim.MouseDblClick();
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pFrame->GetFolderView()->GetSelectedPath().substr(0, 2) == "C:"; }, 3000))
      << m_pFrame->GetFolderView()->GetSelectedPath();
}

TEST_F(ContentViewTest, ASiteThatIsNotConnectedShowsDisconnectedInRed) {
  std::function<std::string(const CFTPSiteFolder&, const std::string&)> firstSite =
      [&](const CFTPSiteFolder& folder, const std::string& strPrefix) -> std::string {
    if (!folder.GetSites().empty()) return strPrefix + folder.GetSites().front()->GetLabel();
    for (const auto& pFolder : folder.GetFolders()) {
      const std::string strPath = firstSite(*pFolder, strPrefix + pFolder->GetLabel() + "/");
      if (!strPath.empty()) return strPath;
    }
    return std::string();
  };
  const std::string strSite = firstSite(Profile(), "");
  ASSERT_FALSE(strSite.empty()) << "a new profile holds the default sites";
  ASSERT_TRUE(m_pFrame->GetFolderView()->SelectPath(strSite));
  EXPECT_TRUE(m_pContent->GetRowNames().empty());
  wxWindowList children;
  bool bFound = false;
  std::function<void(wxWindow*)> find = [&](wxWindow* pWin) {
    for (wxWindow* pChild : pWin->GetChildren()) {
      if (auto* pText = dynamic_cast<wxStaticText*>(pChild); pText && pText->IsShown()) {
        EXPECT_EQ(pText->GetLabel(), CFTPFolderContentView::kDisconnected);
        EXPECT_EQ(pText->GetForegroundColour(), wxColour(255, 0, 0));
        EXPECT_EQ(pText->GetPosition(), wxPoint(10, 50));
        bFound = true;
      }
      find(pChild);
    }
  };
  find(m_pContent);
  EXPECT_TRUE(bFound);
  uitest::Screenshot(m_pContent, "content-disconnected");
  // A local folder shows no such text.
  MakeFolder("plain", {{"x", 1, 0}});
  ShowFolder("plain");
  bFound = false;
  std::function<void(wxWindow*)> findShown = [&](wxWindow* pWin) {
    for (wxWindow* pChild : pWin->GetChildren()) {
      if (dynamic_cast<wxStaticText*>(pChild) && pChild->IsShown()) bFound = true;
      findShown(pChild);
    }
  };
  findShown(m_pContent);
  EXPECT_FALSE(bFound);
}

TEST_F(ContentViewTest, ALocalFolderOfManyFilesListsSortsSelectsAndScrolls) {
  constexpr int kFiles = 5000;
  const fs::path dir = fs::path(shelltest::DriveC()) / "many";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "f%05d.dat", i);
    shelltest::WriteFile((dir / szName).string(), std::string(static_cast<size_t>(i % 97), 'x'));
  }
  ShowFolder("many");
  ASSERT_EQ(m_pContent->GetList()->GetItemCount(), kFiles);
  EXPECT_EQ(m_pContent->GetColumnTexts(kFiles - 1)[0], "f04999.dat");
  shelltest::Press('S', wxMOD_CONTROL);  // by size
  const CFTPContentRows& rows = m_pContent->GetRows();
  for (size_t i = 1; i < rows.GetCount(); ++i) ASSERT_LE(rows.GetAt(i - 1)->GetSize(), rows.GetAt(i)->GetSize());
  shelltest::Press('A', wxMOD_CONTROL);
  EXPECT_EQ(m_pContent->GetList()->GetSelectedItemCount(), kFiles);
  m_pContent->GetList()->SetFocus();
  shelltest::Press(WXK_END);
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetList()->IsVisible(kFiles - 1); }, 2000))
      << "End scrolls to the last row";
  uitest::Screenshot(m_pContent, "content-many-files");
}

TEST_F(ContentViewTest, WhileAnOperationRunsClicksAndKeysLeaveTheSelection) {
  MakeFolder("busy", {{"1.txt", 1, 0}, {"2.txt", 2, 0}, {"3.txt", 3, 0}});
  ShowFolder("busy");
  wxListCtrl* pList = m_pContent->GetList();
  SelectOnly(0);
  pList->SetFocus();
  SetBusyOperation(CFTPConstants::OP_COPY);
  shelltest::Press(WXK_DOWN);
  wxRect rc;
  ASSERT_TRUE(pList->GetItemRect(2, rc, wxLIST_RECT_LABEL));
  const wxPoint ptRow = pList->ClientToScreen(rc.GetPosition() + wxPoint(5, rc.height / 2));
  uitest::ClickAt(ptRow);
  uitest::Settle(150);
  EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(m_pContent->IsPaneCommandEnabled(cmd::ID_RENAME));
  // The cursor the window asks for over its rows is the wait cursor.
  wxWindow* pRows = RowsWindow(pList);
  wxSetCursorEvent cursorEvent(5, 5);
  cursorEvent.SetEventObject(pRows);
  pRows->GetEventHandler()->ProcessEvent(cursorEvent);
  EXPECT_TRUE(cursorEvent.HasCursor());
  // Idle again: the same input moves it.
  SetBusyOperation(CFTPConstants::OP_IDLE);
  EXPECT_TRUE(m_pContent->IsPaneCommandEnabled(cmd::ID_RENAME));
  uitest::Settle(700);
  uitest::ClickAt(ptRow);
  uitest::WaitUntil([&] { return m_pContent->GetSelection() == std::vector<bool>{false, false, true}; }, 3000);
  EXPECT_EQ(m_pContent->GetSelection(), (std::vector<bool>{false, false, true}));
}

}  // namespace
