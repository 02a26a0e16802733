// Cut, Copy and Paste and drag and drop in the running program, with real
// input (XTest) against pyftpdlib (user login) and vsftpd (anonymous) on
// loopback: every source and target pair of the paste table - local to
// local, upload, download, within one site, between two sites, and site
// entries in the site tree - by the clipboard keys and by dragging, for a
// copy and then a move, with the result checked on disk byte for byte
// (a move leaves no source); the move confirmation with its text; the cut
// marks; the refusals (messages and the cannot-paste question), the drop
// rules (no menu over a refused target), Cancel in the drop menu and Esc
// during a drag; files dropped by another program onto a remote folder
// (through the drop target, and as a real uri-list drag of the window
// system).
#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPConfirmDlgs.h"
#include "explorer/FTPClipboard.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPDragDrop.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "explorer/ui/FTPPaste.h"
#include "profile/FTPProfile.h"
#include "profile/FTPSite.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"
#include "tests/ui/support/RealFtpServer.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;
using Names = std::vector<std::string>;

namespace {

constexpr const char* kPySite = "Loopback Py";
constexpr const char* kVsSite = "Loopback Vs";
constexpr const char* kGroup = "Group";
constexpr int kRemoteMs = 20000;

// Contents that differ from file to file (and byte values of every kind).
std::string Bytes(const std::string& strSeed, size_t nSize) {
  std::string str(nSize, '\0');
  uint32_t n = 2166136261u;
  for (char c : strSeed) n = (n ^ static_cast<uint8_t>(c)) * 16777619u;
  for (size_t i = 0; i < nSize; ++i) {
    n = n * 1103515245u + 12345u;
    str[i] = static_cast<char>(n >> 16);
  }
  return str;
}

void MakeFile(const fs::path& path, const std::string& strBytes) {
  fs::create_directories(path.parent_path());
  shelltest::WriteFile(path.string(), strBytes);
}

// The items a case pastes: a file and a folder holding a file.
struct CItems {
  std::string strFile, strFolder, strInner;
};

class PasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_strDir = shelltest::TempFolder(m_strName);
    m_pyRoot = fs::path(m_strDir) / "py";
    m_vsRoot = fs::path(m_strDir) / "vs";
    m_local = fs::path(shelltest::DriveC()) / m_strName;
    fs::remove_all(m_local);
    // Local: src with a.txt and sub/c.txt; the remote source: pub with
    // r1.txt and rdir/r2.bin; empty targets on every side.
    MakeFile(m_local / "src" / "a.txt", Bytes("a", 3000));
    MakeFile(m_local / "src" / "sub" / "c.txt", Bytes("c", 70000));
    MakeFile(m_pyRoot / "pub" / "r1.txt", Bytes("r1", 5000));
    MakeFile(m_pyRoot / "pub" / "rdir" / "r2.bin", Bytes("r2", 90000));
    for (const fs::path& p : {m_local / "dst1", m_local / "dst2", m_pyRoot / "in1", m_pyRoot / "in2", m_vsRoot / "in1",
                              m_vsRoot / "in2"})
      fs::create_directories(p);
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  void StartProgram(bool bServers = true) {
    if (bServers) {
      m_pPy = std::make_unique<CRealFtpServer>(CRealFtpServer::EKind::Pyftpdlib, m_pyRoot.string(), m_strDir + "/pyw");
      m_pVs = std::make_unique<CRealFtpServer>(CRealFtpServer::EKind::Vsftpd, m_vsRoot.string(), m_strDir + "/vsw");
      ASSERT_TRUE(m_pPy->Start());
      ASSERT_TRUE(m_pVs->Start());
    }
    const std::string strProfile = m_strDir + "/Brisendal.dat";
    const uint16_t nPy = m_pPy ? m_pPy->Port() : 1, nVs = m_pVs ? m_pVs->Port() : 1;
    shelltest::WriteProfile(strProfile, [&](CFTPProfile& profile) {
      profile.m_bAutoExplore = false;
      profile.AddSite(std::make_unique<CFTPSite>(kPySite, "127.0.0.1", false, "user", "secret", "", nPy, ""));
      profile.AddSite(std::make_unique<CFTPSite>(kVsSite, "127.0.0.1", false, "", nVs, ""));
      auto pGroup = std::make_unique<CFTPSiteFolder>(kGroup, "");
      pGroup->AddFolder(std::make_unique<CFTPSiteFolder>("Inner", ""));
      profile.AddFolder(std::move(pGroup));
      profile.AddFolder(std::make_unique<CFTPSiteFolder>("Other", ""));
    });
    ASSERT_TRUE(m_run.Start(strProfile));
    m_pTree = m_run.Frame()->GetFolderView();
    m_pContent = m_run.Frame()->GetContentView();
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }

  CFTPProfile& Profile() { return *m_run.App().m_pProfile; }
  CFTPSettings& Settings() { return *m_run.App().m_pProfile; }
  bool Idle() { return TheAppState().m_busy.IsIdle(); }
  bool WaitIdle(int nMs = kRemoteMs) {
    return uitest::WaitUntil([&] { return Idle() && !m_pTree->IsSelectionPending(); }, nMs);
  }
  std::string Local(const std::string& strRel) { return "C:/" + m_strName + "/" + strRel; }
  wxTreeItemId Node(const std::string& strPath) { return m_pTree->FindNodeByPath(strPath); }

  // Connects a site and explores the remote folders given, in the tree.
  void Explore(const std::string& strPath) {
    ASSERT_TRUE(m_pTree->SelectPath(strPath)) << strPath;
    m_pTree->BringSelectionIntoEffect();
    ASSERT_TRUE(WaitIdle());
    const CFTPVI* pItem = m_pTree->GetItem(Node(strPath));
    ASSERT_NE(pItem, nullptr) << strPath;
    // The result is merged on the window thread after the request ends; a
    // request is asked for again whenever the tree is idle without it.
    ASSERT_TRUE(uitest::WaitUntil(
        [&] {
          const CFTPVI* p = m_pTree->GetItem(Node(strPath));
          if (Idle() && p && !p->IsExplored() && p->GetOverlay() == 0) m_pTree->ConnectOrExplore(Node(strPath));
          return Idle() && p && p->IsExplored() && p->GetOverlay() == 0;
        },
        kRemoteMs))
        << strPath << " operation " << TheAppState().m_busy.GetCurrent();
  }
  void ConnectBoth() {
    Explore(kPySite);
    Explore(std::string(kPySite) + "/pub");
    Explore(kVsSite);
  }

  // Shows a folder's node in the list, the tree keeping the keyboard.
  void ShowInList(const std::string& strPath) {
    ASSERT_TRUE(m_pTree->SelectPath(strPath)) << strPath;
    m_pTree->BringSelectionIntoEffect();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pContent->GetListedNode().m_strPath == strPath; }, 5000));
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  }
  long RowOf(const std::string& strName) {
    const Names names = m_pContent->GetRowNames();
    const auto it = std::find(names.begin(), names.end(), strName);
    return it == names.end() ? -1 : static_cast<long>(it - names.begin());
  }
  // Clicks the rows (Ctrl and a click for each further one), which makes
  // the list the active pane.
  void SelectRows(const Names& arrNames) {
    std::vector<long> arrRows;
    for (const std::string& strName : arrNames) {
      arrRows.push_back(RowOf(strName));
      ASSERT_GE(arrRows.back(), 0) << strName;
    }
    ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), arrRows));
    ASSERT_EQ(m_run.Frame()->GetActivePane(), CMainFrame::PANE_CONTENT);
  }
  // Selects the node in the tree and makes the tree the active pane.
  void SelectInTree(const std::string& strPath) {
    if (strPath.empty()) m_pTree->GetTree()->SelectItem(m_pTree->GetRootNode());
    else ASSERT_TRUE(m_pTree->SelectPath(strPath)) << strPath;
    m_pTree->BringSelectionIntoEffect();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
    shelltest::Press('1', wxMOD_ALT);
    ASSERT_EQ(m_run.Frame()->GetActivePane(), CMainFrame::PANE_FOLDER);
  }

  // The move confirmation answered with Enter (its default, Yes); what it
  // named is kept.
  std::function<void(wxDialog*)> AnswerConfirmation() {
    return [this](wxDialog* pDlg) {
      auto* pConfirm = dynamic_cast<CMoveConfirmationDlg*>(pDlg);
      EXPECT_NE(pConfirm, nullptr) << "the move or copy confirmation";
      if (pConfirm) m_arrConfirmed.push_back(std::string(pConfirm->m_bMove ? "move " : "copy ") + pConfirm->m_strItems +
                                             " -> " + pConfirm->m_strFolder);
      shelltest::FocusWindow(pDlg);
      shelltest::Send(WXK_RETURN);
    };
  }
  // A message box: its text is kept and it is answered with the key.
  std::function<void(wxDialog*)> AnswerMessage(int nKey) {
    return [this, nKey](wxDialog* pDlg) {
      m_arrMessages.push_back(shelltest::MessageOf(pDlg));
      shelltest::FocusWindow(pDlg);
      shelltest::Send(nKey);
    };
  }

  // Clipboard: the rows of the source folder cut or copied in the list,
  // pasted on the target node in the tree.
  void PasteByKeys(const std::string& strSource, const Names& arrRows, const std::string& strTarget, bool bMove) {
    ShowInList(strSource);
    SelectRows(arrRows);
    shelltest::Press(bMove ? 'X' : 'C', wxMOD_CONTROL);
    const CFTPClipboard& clip = TheEditClipboard();
    ASSERT_EQ(clip.IsCut(), bMove);
    if (bMove)
      for (const std::string& strName : arrRows) EXPECT_TRUE(RowOf(strName) >= 0 && m_pContent->IsRowCut(*m_pContent->GetRows().GetAt(RowOf(strName))))
            << strName << " in " << m_pContent->GetListedNode().m_strPath << " active " << m_run.Frame()->GetActivePane()
            << " first " << TheEditClipboard().GetLocalFiles().size() << TheEditClipboard().GetLocalFolders().size();
    SelectInTree(strTarget);
    shelltest::CModalScript script(bMove ? std::vector<std::function<void(wxDialog*)>>{AnswerConfirmation()}
                                         : std::vector<std::function<void(wxDialog*)>>{});
    shelltest::Press('V', wxMOD_CONTROL);
    ASSERT_TRUE(WaitIdle());
    if (bMove) {
      EXPECT_TRUE(TheEditClipboard().IsEmpty()) << "moved items cannot be pasted twice";
      EXPECT_EQ(script.Answered(), 1u);
    } else {
      EXPECT_FALSE(TheEditClipboard().IsEmpty()) << "a copy can be pasted again";
    }
  }

  // Screen point of a node's label, scrolled into view.
  wxPoint NodePoint(const std::string& strPath) {
    const wxTreeItemId id = Node(strPath);
    EXPECT_TRUE(id.IsOk()) << strPath;
    wxTreeCtrl* pTree = m_pTree->GetTree();
    pTree->EnsureVisible(id);
    uitest::Settle(50);
    wxRect rc;
    pTree->GetBoundingRect(id, rc, true);
    // Away from the edges, where a drag scrolls the tree by itself.
    const int nHeight = pTree->GetClientSize().y;
    int nUnitX = 1, nUnitY = 1, x = 0, y = 0;
    pTree->GetScrollPixelsPerUnit(&nUnitX, &nUnitY);
    pTree->GetViewStart(&x, &y);
    if (nUnitY > 0 && (rc.y < 3 * rc.height || rc.GetBottom() > nHeight - 3 * rc.height)) {
      pTree->Scroll(x, std::max(0, y + (rc.y + rc.height / 2 - nHeight / 2) / nUnitY));
      uitest::Settle(50);
      pTree->GetBoundingRect(id, rc, true);
    }
    return pTree->ClientToScreen(wxPoint(rc.x + std::min(rc.width / 2, 20), rc.y + rc.height / 2));
  }
  wxPoint RowPoint(const std::string& strName) {
    wxRect rc;
    m_pContent->GetList()->GetItemRect(RowOf(strName), rc, wxLIST_RECT_LABEL);
    return m_pContent->GetList()->ClientToScreen(wxPoint(rc.x + std::min(rc.width / 2, 15), rc.y + rc.height / 2));
  }

  // The steps of a drag with the left button from one point to another;
  // the last one is left with the button down over the target.
  static std::vector<std::function<bool()>> DragSteps(const wxPoint& ptFrom, const wxPoint& ptTo) {
    std::vector<std::function<bool()>> arr;
    arr.push_back([ptFrom] {
      wxUIActionSimulator().MouseMove(ptFrom);
      return true;
    });
    arr.push_back(uitest::Pause(80));
    arr.push_back([] {
      wxUIActionSimulator().MouseDown();
      return true;
    });
    arr.push_back(uitest::Pause(80));
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
      arr.push_back([=] {
        wxUIActionSimulator().MouseMove(ptFrom + (ptTo - ptFrom) * i / kSteps);
        return true;
      });
      arr.push_back(uitest::Pause(40));
    }
    return arr;
  }
  // Ends a drag with Esc: the key goes down, the drag stops, then the key
  // and the left button come up (no drop, no menu).
  static void AddEscapeEndsDrag(std::vector<std::function<bool()>>& steps, CFTPDragDrop* pDrag) {
    steps.push_back([] {
      wxUIActionSimulator sim;
      sim.KeyDown(WXK_ESCAPE);
      return true;
    });
    steps.push_back([pDrag] { return !pDrag->IsDragging(); });
    steps.push_back([] {
      wxUIActionSimulator sim;
      sim.KeyUp(WXK_ESCAPE);
      sim.MouseUp();
      return true;
    });
  }
  static std::function<bool()> Release() {
    return [] {
      wxUIActionSimulator().MouseUp();
      return true;
    };
  }
  std::function<bool()> MenuShown(int nBefore) {
    return [this, nBefore] { return m_pTree->GetDragDrop()->GetMenusShown() > nBefore; };
  }
  static std::function<bool()> Keys(std::vector<int> arrKeys) {
    return [arrKeys] {
      wxUIActionSimulator sim;
      for (int nKey : arrKeys) sim.Char(nKey);
      return true;
    };
  }
  // Drags rows of the list (or, with no rows, the source node of the tree)
  // onto the target node and chooses Copy Here or Move Here.
  void PasteByDrag(const std::string& strSource, const Names& arrRows, const std::string& strTarget, bool bMove,
                   const std::string& strShot = std::string()) {
    wxPoint ptFrom;
    if (arrRows.empty()) {
      SelectInTree(strSource);
      ptFrom = NodePoint(strSource);
    } else {
      ShowInList(strSource);
      SelectRows(arrRows);
      ptFrom = RowPoint(arrRows.front());
    }
    const wxPoint ptTo = NodePoint(strTarget);
    const int nMenus = m_pTree->GetDragDrop()->GetMenusShown();
    std::vector<std::function<bool()>> steps = DragSteps(ptFrom, ptTo);
    steps.push_back([this] { return m_pTree->GetDragDrop()->IsDragging(); });
    steps.push_back(uitest::Pause(150));
    steps.push_back([this, strShot] {
      const int nExpected = CFTPDragDrop::IMAGE_MOVE;
      EXPECT_EQ(m_pTree->GetDragDrop()->GetCursorImage(), nExpected) << "the move cursor over an allowed target";
      if (!strShot.empty()) uitest::ScreenshotScreen(strShot + "-dragging");
      return true;
    });
    steps.push_back(Release());
    steps.push_back(MenuShown(nMenus));
    steps.push_back(uitest::Pause(200));
    steps.push_back([strShot] {
      if (!strShot.empty()) uitest::ScreenshotScreen(strShot + "-menu");
      return true;
    });
    steps.push_back(Keys(bMove ? std::vector<int>{WXK_DOWN, WXK_DOWN, WXK_RETURN} : std::vector<int>{WXK_DOWN, WXK_RETURN}));
    shelltest::CModalScript script(bMove ? std::vector<std::function<void(wxDialog*)>>{AnswerConfirmation()}
                                         : std::vector<std::function<void(wxDialog*)>>{});
    ASSERT_TRUE(uitest::RunScript(steps, 20000));
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetDragDrop()->GetMenusClosed() > nMenus && Idle(); }, kRemoteMs));
    ASSERT_TRUE(WaitIdle());
    if (bMove) EXPECT_EQ(script.Answered(), 1u);
    EXPECT_TRUE(TheDragClipboard().IsEmpty()) << "the drag clipboard lives for one drop";
  }

  // The pasted file and folder are at the target, byte for byte; after a
  // move the sources are gone.
  void ExpectPasted(const fs::path& source, const fs::path& target, const CItems& items, bool bMove) {
    const std::string strFile = Bytes(items.strFile == "a.txt" ? "a" : "r1", items.strFile == "a.txt" ? 3000 : 5000);
    const std::string strInner =
        Bytes(items.strInner == "c.txt" ? "c" : "r2", items.strInner == "c.txt" ? 70000 : 90000);
    EXPECT_TRUE(shelltest::ReadFile((target / items.strFile).string()) == strFile) << target / items.strFile;
    EXPECT_TRUE(shelltest::ReadFile((target / items.strFolder / items.strInner).string()) == strInner)
        << target / items.strFolder / items.strInner;
    EXPECT_EQ(fs::exists(source / items.strFile), !bMove) << source / items.strFile;
    EXPECT_EQ(fs::exists(source / items.strFolder), !bMove) << source / items.strFolder;
    if (!bMove) EXPECT_TRUE(shelltest::ReadFile((source / items.strFile).string()) == strFile);
  }

  std::string m_strName, m_strDir;
  fs::path m_pyRoot, m_vsRoot, m_local;
  std::unique_ptr<CRealFtpServer> m_pPy, m_pVs;
  shelltest::CAppRun m_run;
  CFTPFolderView* m_pTree = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
  std::vector<std::string> m_arrConfirmed, m_arrMessages;
};

// Every pair of the paste table: a copy into one target, then a move into
// another, by the clipboard keys and by dragging.
struct CPair {
  const char* pszName;
  bool bLocalSource;  // C:/<test>/src, else Py's pub
  int nTarget;        // 0 local dst, 1 Py in, 2 Vs in
};

class PastePairTest : public PasteTest, public ::testing::WithParamInterface<std::tuple<CPair, bool>> {};

TEST_P(PastePairTest, CopyThenMoveLandsWholeAndTheMoveLeavesNoSource) {
  const CPair pair = std::get<0>(GetParam());
  const bool bByDrag = std::get<1>(GetParam());
  StartProgram();
  ConnectBoth();
  if (HasFatalFailure()) return;
  const CItems items = pair.bLocalSource ? CItems{"a.txt", "sub", "c.txt"} : CItems{"r1.txt", "rdir", "r2.bin"};
  const std::string strSource = pair.bLocalSource ? Local("src") : std::string(kPySite) + "/pub";
  const fs::path source = pair.bLocalSource ? m_local / "src" : m_pyRoot / "pub";
  const std::string arrTargetNodes[3][2] = {{Local("dst1"), Local("dst2")},
                                            {std::string(kPySite) + "/in1", std::string(kPySite) + "/in2"},
                                            {std::string(kVsSite) + "/in1", std::string(kVsSite) + "/in2"}};
  const fs::path arrTargetDirs[3][2] = {{m_local / "dst1", m_local / "dst2"},
                                        {m_pyRoot / "in1", m_pyRoot / "in2"},
                                        {m_vsRoot / "in1", m_vsRoot / "in2"}};
  if (pair.nTarget == 0) {
    // The local targets are nodes of the tree.
    ASSERT_TRUE(m_pTree->SelectPath(Local("dst1")));
  }
  const Names arrRows = {items.strFile, items.strFolder};
  for (int nStep = 0; nStep < 2; ++nStep) {
    const bool bMove = nStep == 1;
    SCOPED_TRACE(std::string(pair.pszName) + (bMove ? " move" : " copy") + (bByDrag ? " by drag" : " by keys"));
    const std::string strTarget = arrTargetNodes[pair.nTarget][nStep];
    if (bByDrag) PasteByDrag(strSource, arrRows, strTarget, bMove, bMove ? std::string() : std::string("paste-") + pair.pszName);
    else PasteByKeys(strSource, arrRows, strTarget, bMove);
    if (HasFatalFailure()) return;
    ExpectPasted(source, arrTargetDirs[pair.nTarget][nStep], items, bMove);
  }
  ASSERT_EQ(m_arrConfirmed.size(), 1u);
  EXPECT_EQ(m_arrConfirmed[0], "move 2 items in " + strSource + " -> " + arrTargetNodes[pair.nTarget][1]);
}

const CPair kPairs[] = {
    {"LocalToLocal", true, 0}, {"Upload", true, 1}, {"Download", false, 0}, {"SameSite", false, 1}, {"BetweenSites", false, 2},
};

INSTANTIATE_TEST_SUITE_P(Pairs, PastePairTest, ::testing::Combine(::testing::ValuesIn(kPairs), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).pszName) + (std::get<1>(info.param) ? "ByDrag" : "ByKeys");
                         });

// Site entries: a site copied by the keys into a site folder, then the
// copy moved by dragging its node into another; the profile follows.
TEST_F(PasteTest, SitesAndSiteFoldersAreCopiedAndMovedInTheSiteTree) {
  StartProgram(false);
  // A cut node is drawn dimmed until Esc withdraws the cut.
  SelectInTree(kVsSite);
  shelltest::Press('X', wxMOD_CONTROL);
  EXPECT_EQ(m_pTree->GetTree()->GetItemTextColour(Node(kVsSite)), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  shelltest::Press(WXK_ESCAPE);
  EXPECT_NE(m_pTree->GetTree()->GetItemTextColour(Node(kVsSite)), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  EXPECT_TRUE(TheEditClipboard().IsEmpty());
  SelectInTree(kVsSite);
  shelltest::Press('C', wxMOD_CONTROL);
  SelectInTree(kGroup);
  shelltest::Press('V', wxMOD_CONTROL);
  ASSERT_NE(Profile().FindSite(std::string(kGroup) + "/" + kVsSite), nullptr);
  ASSERT_NE(Profile().FindSite(kVsSite), nullptr) << "a copy keeps its source";
  ASSERT_TRUE(Node(std::string(kGroup) + "/" + kVsSite).IsOk());
  // The folder Inner moved by drag into Other.
  m_pTree->GetTree()->Expand(Node(kGroup));
  PasteByDrag(std::string(kGroup) + "/Inner", {}, "Other", true, "paste-site-folder");
  EXPECT_EQ(Profile().FindFolder(std::string(kGroup) + "/Inner"), nullptr);
  EXPECT_NE(Profile().FindFolder("Other/Inner"), nullptr);
  EXPECT_FALSE(Node(std::string(kGroup) + "/Inner").IsOk());
  EXPECT_TRUE(Node("Other/Inner").IsOk());
  EXPECT_EQ(m_arrConfirmed, (Names{"move Group/Inner -> Other"}));
  // Moving it back where a folder of that label exists is refused with the
  // message; the source stays.
  Profile().FindFolder(kGroup)->AddFolder(std::make_unique<CFTPSiteFolder>("Inner", ""));
  Settings().m_bConfirmMove = false;
  SelectInTree("Other/Inner");
  shelltest::Press('X', wxMOD_CONTROL);
  SelectInTree(kGroup);
  {
    shelltest::CModalScript script({AnswerMessage(WXK_RETURN)});
    shelltest::Press('V', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1u && !uitest::TopModal(); }, 5000));
  }
  EXPECT_EQ(m_arrMessages,
            (Names{"Cannot paste FTP Site Folder \"Inner\" to\nGroup\nAn item with the same label already exists."}));
  EXPECT_NE(Profile().FindFolder("Other/Inner"), nullptr);
}

// A move whose copy fails keeps its source: the target folder has gone
// from the server since it was explored.
TEST_F(PasteTest, AMoveWhoseCopyFailsKeepsItsSource) {
  StartProgram();
  Explore(kPySite);
  fs::remove_all(m_pyRoot / "in2");
  ShowInList(Local("src"));
  SelectRows({"a.txt"});
  shelltest::Press('X', wxMOD_CONTROL);
  SelectInTree(std::string(kPySite) + "/in2");
  shelltest::CModalScript script({AnswerConfirmation(), AnswerMessage(WXK_RETURN)});
  shelltest::Press('V', wxMOD_CONTROL);
  ASSERT_TRUE(WaitIdle());
  uitest::WaitUntil([&] { return script.Answered() == 2u && !uitest::TopModal(); }, 5000);
  EXPECT_TRUE(shelltest::ReadFile((m_local / "src" / "a.txt").string()) == Bytes("a", 3000));
  EXPECT_FALSE(fs::exists(m_pyRoot / "in2" / "a.txt"));
}

// The refusals of the dispatcher and of the walk.
TEST_F(PasteTest, RefusedPastesSayWhyAndPasteNothing) {
  StartProgram();
  Explore(kPySite);
  Explore(std::string(kPySite) + "/pub");
  // A local file onto its own folder: the cannot-paste question; OK pastes
  // nothing and the cut marks go while the items stay.
  ShowInList(Local("src"));
  SelectRows({"a.txt"});
  shelltest::Press('X', wxMOD_CONTROL);
  SelectInTree(Local("src"));
  {
    Settings().m_bConfirmMove = false;
    shelltest::CModalScript script({AnswerMessage(WXK_RETURN)});
    shelltest::Press('V', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1u && !uitest::TopModal(); }, 5000));
  }
  EXPECT_EQ(m_arrMessages.back(), "Cannot paste\n" + Local("src/a.txt") + "\nto folder\n" + Local("src"));
  EXPECT_FALSE(TheEditClipboard().IsEmpty()) << "a failed paste of a cut keeps the items";
  EXPECT_FALSE(TheEditClipboard().IsCut());
  // Local items onto a site folder, a site onto a local folder, remote
  // items onto the top node, anything onto a site that is not connected.
  struct CCase {
    std::string strSourceNode;  // copied in the tree
    std::string strTarget;
    std::string strMessage;
  };
  const std::vector<CCase> arrCases = {
      {Local("src/sub"), kGroup, CFTPClipboard::kCannotPasteLocal},
      {kVsSite, Local("dst1"), CFTPClipboard::kCannotPasteSites},
      {std::string(kPySite) + "/pub/rdir", "", CFTPClipboard::kCannotPasteRemote},
      {Local("src/sub"), kVsSite, CFTPClipboard::kTargetDisconnected},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.strSourceNode + " -> " + c.strTarget);
    SelectInTree(c.strSourceNode);
    shelltest::Press('C', wxMOD_CONTROL);
    SelectInTree(c.strTarget);
    shelltest::CModalScript script({AnswerMessage(WXK_RETURN)});
    shelltest::Press('V', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1u && !uitest::TopModal(); }, 5000));
    EXPECT_EQ(m_arrMessages.back(), c.strMessage);
  }
  EXPECT_TRUE(fs::is_empty(m_local / "dst1"));
  // A remote folder into a folder below itself on the same site: asked,
  // and Cancel ends the paste.
  Explore(std::string(kPySite) + "/pub/rdir");
  SelectInTree(std::string(kPySite) + "/pub");
  shelltest::Press('C', wxMOD_CONTROL);
  SelectInTree(std::string(kPySite) + "/pub/rdir");
  {
    shelltest::CModalScript script({AnswerMessage(WXK_ESCAPE)});
    shelltest::Press('V', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1u && !uitest::TopModal(); }, 5000));
  }
  EXPECT_EQ(m_arrMessages.back(), "Cannot paste\nLoopback Py/pub\nto folder\nLoopback Py/pub/rdir");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(fs::directory_iterator(m_pyRoot / "pub" / "rdir")->path().filename(), "r2.bin");
}

// The drop rules, Cancel in the menu, Esc during a drag, Ctrl's cursor.
TEST_F(PasteTest, RefusedDropsShowNoMenuAndCancelOrEscChangeNothing) {
  StartProgram(false);
  m_pTree->GetTree()->Expand(Node(kGroup));
  uitest::Settle(100);
  CFTPDragDrop* pDrag = m_pTree->GetDragDrop();
  // A site folder onto its own subfolder: the no-drop cursor, no menu.
  SelectInTree(kGroup);
  {
    std::vector<std::function<bool()>> steps = DragSteps(NodePoint(kGroup), NodePoint(std::string(kGroup) + "/Inner"));
    steps.push_back([pDrag] { return pDrag->IsDragging(); });
    steps.push_back(uitest::Pause(150));
    steps.push_back([pDrag] {
      EXPECT_EQ(pDrag->GetCursorImage(), CFTPDragDrop::IMAGE_NO_DROP);
      uitest::ScreenshotScreen("paste-drag-refused");
      return true;
    });
    steps.push_back(Release());
    steps.push_back(uitest::Pause(300));
    ASSERT_TRUE(uitest::RunScript(steps));
  }
  EXPECT_FALSE(pDrag->IsDragging());
  EXPECT_EQ(pDrag->GetMenusShown(), 0);
  // Ctrl shows the copy cursor; the menu still offers both; Cancel.
  ShowInList(Local("src"));
  SelectRows({"a.txt"});
  {
    std::vector<std::function<bool()>> steps = DragSteps(RowPoint("a.txt"), NodePoint(Local("dst1")));
    steps.push_back([pDrag] { return pDrag->IsDragging(); });
    steps.push_back([] {
      wxUIActionSimulator().KeyDown(WXK_CONTROL);
      return true;
    });
    steps.push_back([pDrag] { return pDrag->GetCursorImage() == CFTPDragDrop::IMAGE_COPY; });
    steps.push_back([] {
      wxUIActionSimulator().KeyUp(WXK_CONTROL);
      return true;
    });
    steps.push_back([pDrag] { return pDrag->GetCursorImage() == CFTPDragDrop::IMAGE_MOVE; });
    steps.push_back(Release());
    steps.push_back(MenuShown(0));
    steps.push_back(uitest::Pause(150));
    steps.push_back(Keys({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN}));  // Cancel
    ASSERT_TRUE(uitest::RunScript(steps));
  }
  ASSERT_TRUE(uitest::WaitUntil([&] { return pDrag->GetMenusClosed() == 1; }, 3000));
  uitest::Settle(300);
  EXPECT_TRUE(fs::is_empty(m_local / "dst1"));
  EXPECT_EQ(pDrag->GetMenusShown(), 1);
  // A row onto itself is refused; Esc ends the drag without a menu.
  {
    std::vector<std::function<bool()>> steps = DragSteps(RowPoint("a.txt"), RowPoint("sub"));
    steps.push_back([pDrag] { return pDrag->IsDragging() && pDrag->GetDropRow() >= 0; });
    steps.push_back(uitest::Pause(150));
    steps.push_back([this, pDrag] {
      EXPECT_EQ(pDrag->GetCursorImage(), CFTPDragDrop::IMAGE_MOVE) << "onto a folder row";
      EXPECT_EQ(m_pContent->GetDropHighlightRow(), RowOf("sub"));
      uitest::ScreenshotScreen("paste-drag-onto-row");
      return true;
    });
    AddEscapeEndsDrag(steps, pDrag);
    steps.push_back(uitest::Pause(300));
    ASSERT_TRUE(uitest::RunScript(steps));
  }
  EXPECT_EQ(pDrag->GetMenusShown(), 1);
  EXPECT_EQ(m_pContent->GetDropHighlightRow(), -1);
  EXPECT_FALSE(fs::exists(m_local / "src" / "sub" / "a.txt"));
  EXPECT_TRUE(fs::exists(m_local / "src" / "a.txt"));
}

// While dragging, resting on a collapsed folder expands it, and the tree
// scrolls by itself near its bottom and top edges.
TEST_F(PasteTest, DraggingExpandsARestedOnFolderAndScrollsTheTreeAtItsEdges) {
  StartProgram(false);
  for (int i = 0; i < 40; ++i) fs::create_directories(m_local / "many" / ("folder" + std::to_string(100 + i)));
  ASSERT_TRUE(m_pTree->SelectPath(Local("dst1")));
  wxTreeCtrl* pTree = m_pTree->GetTree();
  pTree->Collapse(Node(Local("many")));
  ShowInList(Local("src"));
  SelectRows({"a.txt"});
  CFTPDragDrop* pDrag = m_pTree->GetDragDrop();
  std::vector<std::function<bool()>> steps = DragSteps(RowPoint("a.txt"), NodePoint(Local("many")));
  steps.push_back([pDrag] { return pDrag->IsDragging(); });
  steps.push_back([&] { return pTree->IsExpanded(Node(Local("many"))); });
  // Down to the tree's bottom edge: the nodes below come into view. The
  // edge is where it is now: the expanded folder's scroll bars come and go
  // and take the tree's last pixels while they are there. The hand resting
  // there moves by a pixel now and then, which tells the drag where it is.
  const wxTreeItemId firstBefore = pTree->GetFirstVisibleItem();
  wxTreeItemId firstScrolled;
  int nWiggle = 0;
  const auto restAtEdge = [pTree, &nWiggle](bool bBottom) {
    nWiggle ^= 1;
    const int y = bBottom ? pTree->GetClientSize().y - 4 - nWiggle : 3 + nWiggle;
    wxUIActionSimulator().MouseMove(pTree->ClientToScreen(wxPoint(40, y)));
  };
  steps.push_back([&] {
    restAtEdge(true);
    return pTree->GetFirstVisibleItem() != firstBefore;
  });
  steps.push_back(uitest::Pause(300));
  steps.push_back([&] {
    firstScrolled = pTree->GetFirstVisibleItem();
    return true;
  });
  steps.push_back([&] {
    restAtEdge(false);
    return pTree->GetFirstVisibleItem() != firstScrolled;
  });
  AddEscapeEndsDrag(steps, pDrag);
  steps.push_back(uitest::Pause(200));
  ASSERT_TRUE(uitest::RunScript(steps, 20000));
  EXPECT_EQ(pDrag->GetMenusShown(), 0);
}

// Files from the desktop's file manager onto a remote folder: uploaded as
// a paste would; onto a local folder nothing happens.
TEST_F(PasteTest, FilesDroppedFromAnotherProgramOntoARemoteFolderAreUploaded) {
  StartProgram();
  Explore(kPySite);
  const std::string strFile = (m_local / "src" / "a.txt").string();
  const std::string strFolder = (m_local / "src" / "sub").string();
  ASSERT_TRUE(m_pTree->SelectPath(Local("dst1")));
  // The tree's drop target as the window system hands it a uri-list drop
  // (the names already made paths); the paste follows the drop.
  auto* pTarget = dynamic_cast<wxFileDropTarget*>(m_pTree->GetTree()->GetDropTarget());
  ASSERT_NE(pTarget, nullptr);
  const auto dropAt = [&](const std::string& strNode, const wxArrayString& arrNames) {
    const wxPoint pt = m_pTree->GetTree()->ScreenToClient(NodePoint(strNode));
    EXPECT_TRUE(pTarget->OnDropFiles(pt.x, pt.y, arrNames));
    // The paste follows the drop from the window's next turn.
    uitest::Settle(200);
  };
  wxArrayString arrOne, arrBoth;
  arrOne.Add(wxString::FromUTF8(strFile));
  arrBoth.Add(wxString::FromUTF8(strFile));
  arrBoth.Add(wxString::FromUTF8(strFolder));
  dropAt(Local("dst1"), arrOne);
  EXPECT_TRUE(Idle()) << "nothing is pasted onto a local folder";
  dropAt(std::string(kPySite) + "/in1", arrBoth);
  // The upload has begun (or is done already) before its end is waited for.
  uitest::WaitUntil([&] { return !Idle() || fs::exists(m_pyRoot / "in1" / "sub" / "c.txt"); }, 5000);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(shelltest::ReadFile((m_pyRoot / "in1" / "a.txt").string()) == Bytes("a", 3000));
  EXPECT_TRUE(shelltest::ReadFile((m_pyRoot / "in1" / "sub" / "c.txt").string()) == Bytes("c", 70000));
  EXPECT_TRUE(fs::exists(strFile)) << "a drop from outside copies";
  EXPECT_TRUE(fs::is_empty(m_local / "dst1"));
}

// The same through the window system: a window of the test offers the
// file as a text/uri-list drag (XDND) and the real pointer drops it on a
// remote folder of the tree.
TEST_F(PasteTest, AUriListDragFromAnotherWindowUploadsTheFile) {
  StartProgram();
  Explore(kPySite);
  const std::string strFile = (m_local / "src" / "a.txt").string();
  wxFrame* pSource = new wxFrame(nullptr, wxID_ANY, "Files", wxPoint(900, 100), wxSize(200, 120));
  wxPanel* pPanel = new wxPanel(pSource);
  bool bDragDone = false;
  pPanel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
    wxFileDataObject data;
    data.AddFile(wxString::FromUTF8(strFile));
    wxDropSource source(data, pPanel);
    source.DoDragDrop(wxDrag_CopyOnly);
    bDragDone = true;
  });
  pSource->Show();
  ASSERT_TRUE(uitest::WaitUntil([&] { return pSource->IsShownOnScreen(); }, 3000));
  uitest::Settle(300);
  const wxPoint ptFrom = pPanel->ClientToScreen(wxPoint(100, 60));
  const wxPoint ptTo = NodePoint(std::string(kPySite) + "/in1");
  std::vector<std::function<bool()>> steps = DragSteps(ptFrom, ptTo);
  steps.push_back(uitest::Pause(300));
  steps.push_back(Release());
  steps.push_back([&] { return bDragDone; });
  const bool bPlayed = uitest::RunScript(steps, 15000);
  pSource->Destroy();
  ASSERT_TRUE(bPlayed);
  ASSERT_TRUE(uitest::WaitUntil([&] { return fs::exists(m_pyRoot / "in1" / "a.txt") && Idle(); }, kRemoteMs));
  EXPECT_TRUE(shelltest::ReadFile((m_pyRoot / "in1" / "a.txt").string()) == Bytes("a", 3000));
  EXPECT_TRUE(fs::exists(strFile));
}

}  // namespace
