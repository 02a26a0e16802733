// The content list with a remote folder of 100,000 files: from handing the
// node's items to the list (ListTreeItems: rows made, sorted by name, set
// into the virtual details list) to the list's first paint of them; then
// End-of-list scrolling to its paint; then the same rows in list mode, where
// the control holds every row; and a plain wxListCtrl in report mode that
// is not virtual, filled with the same 100,000 rows, as the peer figure.
//
//   scripts/with-xvfb.sh build/bench_content_window [RUNS]
//
// Exit status 0 when the median to the first screen in details mode stays
// under 1 s.
//
// With --explore the same list is measured in the real program against a
// real server (bench/explore_bench.py starts vsftpd and runs this beside
// curl):
//
//   bench_content_window --explore PORT FOLDER SERVER_DIR [RUNS]
//
// The program starts on a profile whose one site is ftp://127.0.0.1:PORT
// with FOLDER as its login folder, and connects it RUNS times (connect, log
// in, list, parse, merge into the tree, rows into the details list, paint);
// each run is timed from the connect to the list's first paint of the rows,
// and from the final LIST reply (its 226, as the secretary gets it) to that
// paint. Then End of list to its paint, the peak resident memory, and the
// second listing: 1,000 files of SERVER_DIR/FOLDER renamed, Ctrl+F5, timed
// from that listing's 226 to the list's first paint with the new names (the
// merge into the tree's items and the list, with the parse). Results are
// printed as "FIGURE name value" lines.
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/wx.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPMainFrame.h"
#include "app/ui/shared/FTPAppState.h"
#include "bench/BenchWindow.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/wx/WxBackend.h"
#include "profile/FTPProfile.h"
#include "resources/ui/FTPImages.h"

using benchwindow::Clock;

namespace {

constexpr int kFiles = 100000;
constexpr double kLimitMs = 1000.0;

class CBenchApp : public wxApp {
 public:
  bool OnInit() override {
    SetExitOnFrameDelete(false);
    plat::SetUiBackend(std::make_shared<plat::CWxBackend>());
    return true;
  }
};

// The services of a content pane on its own, with no application and no
// main frame: a window state of its own, no manager, no drag images, no
// frame commands.
class CAlonePaneServices : public IFTPAppServices, public IFTPFrameServices {
 public:
  CFTPAppState& GetState() override { return m_state; }
  CFTPManager* GetManager() override { return nullptr; }
  const CFTPSettings* GetSettings() override { return nullptr; }
  wxImageList* GetDragImages(int) override { return nullptr; }
  void SetPendingView(const std::string&, CFTPSiteHandle) override {}
  void ClearPendingView() override {}
  bool TakePendingView(std::string&, CFTPSiteHandle&) override { return false; }
  bool IsFrameCommandEnabled(int) override { return false; }
  bool RunFrameCommand(int) override { return false; }

 private:
  CFTPAppState m_state;
};

// Notes the first paint of a window inside pInside after Arm().
class CPaintProbe : public wxEventFilter {
 public:
  explicit CPaintProbe(wxWindow* pInside) : m_pInside(pInside) { wxEvtHandler::AddFilter(this); }
  ~CPaintProbe() override { wxEvtHandler::RemoveFilter(this); }
  void Arm() { m_bPainted = false; }
  int FilterEvent(wxEvent& event) override {
    if (!m_bPainted && event.GetEventType() == wxEVT_PAINT) {
      for (auto* pWin = dynamic_cast<wxWindow*>(event.GetEventObject()); pWin; pWin = pWin->GetParent())
        if (pWin == m_pInside) {
          m_bPainted = true;
          m_tPainted = Clock::now();
          break;
        }
    }
    return Event_Skip;
  }
  wxWindow* m_pInside;
  bool m_bPainted = false;
  Clock::time_point m_tPainted;
};

using benchwindow::RunUntil;

double Ms(Clock::time_point t0, Clock::time_point t1) { return std::chrono::duration<double, std::milli>(t1 - t0).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A site node whose item holds the 100,000 files, in the order a server
// might list them (not sorted).
std::unique_ptr<CFTPVI> MakeFolderItem() {
  auto pNode = std::make_unique<CFTPVI>(CFTPVI::Site, "Archive", plat::CTime(0), 0);
  pNode->SetExplored(true);
  pNode->GetOrCreateChildren().Reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    const int n = (i * 7919) % kFiles;
    char szName[32];
    std::snprintf(szName, sizeof szName, "file%06d.dat", n);
    pNode->AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, szName, plat::CTime(1700000000 + n),
                                             static_cast<uint64_t>(n) * 13),
                    false);
  }
  return pNode;
}

struct CTimes {
  double msFirstScreen = -1, msScrollEnd = -1;
};

CTimes RunContentView(CFTPFolderContentView& view, wxFrame& frame, const CFTPVI& node, int nMode) {
  CTimes times;
  view.ClearRows(true);
  view.SetViewMode(nMode);
  RunUntil([] { return false; }, 100);
  CPaintProbe probe(&view);
  CFTPFolderContentView::CListedNode listed;
  listed.m_hNode = 1;
  listed.m_strPath = "Archive";
  listed.m_pItem = &node;
  const Clock::time_point t0 = Clock::now();
  view.ListTreeItems(listed, {});
  view.GetList()->Refresh();
  RunUntil([&] { return probe.m_bPainted; }, 60000);
  if (probe.m_bPainted) times.msFirstScreen = Ms(t0, probe.m_tPainted);
  probe.Arm();
  const Clock::time_point t1 = Clock::now();
  view.GetList()->EnsureVisible(kFiles - 1);
  view.GetList()->Refresh();
  RunUntil([&] { return probe.m_bPainted; }, 60000);
  if (probe.m_bPainted) times.msScrollEnd = Ms(t1, probe.m_tPainted);
  (void)frame;
  return times;
}

double RunPlainList(wxFrame& frame, const CFTPVI& node) {
  auto* pList = new wxListCtrl(&frame, wxID_ANY, wxPoint(0, 0), frame.GetClientSize(), wxLC_REPORT);
  pList->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
  pList->AppendColumn("Modified", wxLIST_FORMAT_RIGHT, 150);
  pList->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 100);
  RunUntil([] { return false; }, 100);
  CPaintProbe probe(pList);
  const Clock::time_point t0 = Clock::now();
  pList->Freeze();
  long nRow = 0;
  for (const auto& pItem : *node.GetChildren()) {
    const long n = pList->InsertItem(nRow++, wxString::FromUTF8(pItem->GetDisplayName()));
    pList->SetItem(n, 1, wxString::FromUTF8(pItem->GetModifiedText()));
    pList->SetItem(n, 2, wxString::FromUTF8(pItem->GetSizeText()));
  }
  pList->Thaw();
  pList->Refresh();
  RunUntil([&] { return probe.m_bPainted; }, 120000);
  const double ms = probe.m_bPainted ? Ms(t0, probe.m_tPainted) : -1;
  pList->Destroy();
  return ms;
}

// ---------------------------------------------------------------- the real program

// The secretary of the program, noting when the last reply 226 came (the
// end of a listing's data), on the session thread that got it.
class CTimingSecretary : public CFTPSecretary {
 public:
  using CFTPSecretary::CFTPSecretary;
  bool LogResponse(const IFTPSession* pSession, const std::vector<std::string>& lines) override {
    for (const std::string& strLine : lines) {
      if (strLine.compare(0, 3, "226") == 0) m_n226 = Clock::now().time_since_epoch().count();
      if (m_bTrace) std::fprintf(stderr, "< %s\n", strLine.c_str());
    }
    return CFTPSecretary::LogResponse(pSession, lines);
  }
  bool LogCommand(const IFTPSession* pSession, const std::string& strCommand) override {
    if (m_bTrace) std::fprintf(stderr, "> %s\n", strCommand.c_str());
    return CFTPSecretary::LogCommand(pSession, strCommand);
  }
  bool LogText(const std::string& strText) override {
    if (m_bTrace) std::fprintf(stderr, "%s\n", strText.c_str());
    return CFTPSecretary::LogText(strText);
  }
  // BENCH_TRACE=1 in the environment: the exchanges go to standard error.
  const bool m_bTrace = std::getenv("BENCH_TRACE") != nullptr;
  Clock::time_point Last226() const { return Clock::time_point(Clock::duration(m_n226.load())); }
  std::atomic<Clock::rep> m_n226{0};
};

// The first paint of the list after Arm() at which fnShown holds.
class CListPaint : public wxEventFilter {
 public:
  explicit CListPaint(wxListCtrl* pList) : m_pList(pList) { wxEvtHandler::AddFilter(this); }
  ~CListPaint() override { wxEvtHandler::RemoveFilter(this); }
  void Arm(std::function<bool()> fnShown) {
    m_fnShown = std::move(fnShown);
    m_bPainted = false;
  }
  int FilterEvent(wxEvent& event) override {
    if (!m_bPainted && m_fnShown && event.GetEventType() == wxEVT_PAINT && event.GetEventObject() &&
        IsInside(dynamic_cast<wxWindow*>(event.GetEventObject())) && m_fnShown()) {
      m_bPainted = true;
      m_tPainted = Clock::now();
    }
    return Event_Skip;
  }
  bool IsInside(wxWindow* pWin) const {
    for (; pWin; pWin = pWin->GetParent())
      if (pWin == m_pList) return true;
    return false;
  }
  wxListCtrl* m_pList;
  std::function<bool()> m_fnShown;
  bool m_bPainted = false;
  Clock::time_point m_tPainted;
};

long ProcStatusKiB(const char* pszKey) {
  std::ifstream in("/proc/self/status");
  std::string strLine;
  while (std::getline(in, strLine))
    if (strLine.compare(0, std::strlen(pszKey), pszKey) == 0) return std::atol(strLine.c_str() + std::strlen(pszKey));
  return -1;
}

constexpr int kRenamed = 1000;
constexpr int kRemoteMs = 300000;

int RunExplore(uint16_t nPort, const std::string& strFolder, const std::string& strServerDir, int nRuns) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("bench_ui_explore." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string strProfile = (dir / "Brisendal.dat").string();
  const std::string strSite = "Bench Archive";
  {
    CFTPProfile profile(strProfile);
    profile.SetDefaults();
    profile.m_bAutoExplore = false;
    profile.AddSite(std::make_unique<CFTPSite>(strSite, "ftp://127.0.0.1", false, strFolder, nPort, ""));
    profile.Save();
  }
  auto pApp = std::make_unique<CFTPApp>();
  if (!pApp->InitInstance({strProfile, "--no-splash"})) {
    std::fprintf(stderr, "start-up failed\n");
    return 2;
  }
  auto* pSecretary = new CTimingSecretary(TheAppState(), pApp->m_engineConfig);
  pApp->m_pSecretary.reset(pSecretary);
  pApp->m_pManager->SetSecretary(pSecretary);
  CFTPFolderView* pTree = pApp->m_pFolderView;
  CFTPFolderContentView* pContent = pApp->m_pContentView;
  pContent->SetViewMode(1);
  wxListCtrl* pList = pContent->GetList();
  RunUntil([] { return false; }, 300);
  const wxTreeItemId site = pTree->FindNodeByPath(strSite);
  if (!site.IsOk()) {
    std::fprintf(stderr, "no site node\n");
    return 2;
  }
  pTree->GetTree()->SelectItem(site);
  RunUntil([&] { return !pTree->IsSelectionPending(); }, 5000);
  std::printf("FIGURE rss_start_mb %.1f\n", ProcStatusKiB("VmHWM:") / 1024.0);
  auto idle = [&] {
    const CFTPVI* pItem = pTree->GetItem(site);
    return TheAppState().m_busy.IsIdle() && pItem && pItem->GetOverlay() == 0;
  };

  // Keeps the window system's loop turning while nothing else comes, so
  // that the conditions are seen (and the time limits too).
  wxTimer tick;
  long nMaxRss = 0;
  Clock::time_point tMaxRss;
  tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!std::getenv("BENCH_TRACE")) return;
    const long n = ProcStatusKiB("VmRSS:");
    if (n > nMaxRss) {
      nMaxRss = n;
      tMaxRss = Clock::now();
    }
  });
  tick.Start(10);
  CListPaint paint(pList);
  std::vector<double> explore, afterList;
  long nRows = 0;
  for (int i = 0; i < nRuns; ++i) {
    paint.Arm([&] { return pList->GetItemCount() > 1000; });
    pSecretary->m_n226 = 0;
    const Clock::time_point t0 = Clock::now();
    pTree->ConnectSite(site, false);
    if (!RunUntil([&] { return paint.m_bPainted && idle(); }, kRemoteMs)) {
      std::fprintf(stderr, "the explore did not end with the list painted (%ld rows, painted %d, idle %d)\n",
                   pList->GetItemCount(), paint.m_bPainted ? 1 : 0, idle() ? 1 : 0);
      return 1;
    }
    nRows = pList->GetItemCount();
    explore.push_back(Ms(t0, paint.m_tPainted));
    afterList.push_back(Ms(pSecretary->Last226(), paint.m_tPainted));
    std::printf("run %d: connect to first screen %.1f ms, final LIST reply to first screen %.1f ms (%ld rows)\n",
                i + 1, explore.back(), afterList.back(), nRows);
    if (std::getenv("BENCH_TRACE"))
      std::fprintf(stderr, "largest RSS seen %.1f MB at %.1f ms after the connect (226 at %.1f ms)\n",
                   nMaxRss / 1024.0, Ms(t0, tMaxRss), Ms(t0, pSecretary->Last226()));
    if (i + 1 < nRuns) {
      pTree->Disconnect(site, false);
      RunUntil([&] { return !pTree->GetSiteHandle(site) && idle(); }, 30000);
      RunUntil([] { return false; }, 200);
    }
  }
  std::printf("FIGURE rows %ld\n", nRows);
  std::printf("FIGURE explore_best_ms %.1f\n", *std::min_element(explore.begin(), explore.end()));
  std::printf("FIGURE explore_median_ms %.1f\n", Median(explore));
  std::printf("FIGURE list_reply_to_screen_median_ms %.1f\n", Median(afterList));
  std::printf("FIGURE list_reply_to_screen_max_ms %.1f\n", *std::max_element(afterList.begin(), afterList.end()));

  // End of the details list.
  paint.Arm([] { return true; });
  const Clock::time_point tEnd = Clock::now();
  pList->EnsureVisible(pList->GetItemCount() - 1);
  pList->Refresh();
  RunUntil([&] { return paint.m_bPainted; }, 60000);
  std::printf("FIGURE scroll_end_ms %.1f\n", paint.m_bPainted ? Ms(tEnd, paint.m_tPainted) : -1.0);
  pList->EnsureVisible(0);
  RunUntil([] { return false; }, 200);
  std::printf("FIGURE rss_peak_mb %.1f\n", ProcStatusKiB("VmHWM:") / 1024.0);
  std::printf("FIGURE rss_now_mb %.1f\n", ProcStatusKiB("VmRSS:") / 1024.0);

  // The second listing: every 100th file renamed on the server.
  std::vector<std::string> arrNames;
  for (const auto& entry : fs::directory_iterator(fs::path(strServerDir) / strFolder))
    arrNames.push_back(entry.path().filename().string());
  std::sort(arrNames.begin(), arrNames.end());
  const size_t nStep = std::max<size_t>(1, arrNames.size() / kRenamed);
  int nDone = 0;
  for (size_t i = 0; i < arrNames.size() && nDone < kRenamed; i += nStep, ++nDone) {
    const fs::path folder = fs::path(strServerDir) / strFolder;
    fs::rename(folder / arrNames[i], folder / ("zz-renamed-" + arrNames[i]));
  }
  const wxString strFirst = pList->GetItemText(0), strLast = pList->GetItemText(pList->GetItemCount() - 1);
  paint.Arm([&] {
    const long n = pList->GetItemCount();
    return n > 1000 && (pList->GetItemText(0) != strFirst || pList->GetItemText(n - 1) != strLast);
  });
  pSecretary->m_n226 = 0;
  pTree->RefreshSelectedRemote();
  if (!RunUntil([&] { return paint.m_bPainted && idle(); }, kRemoteMs)) {
    std::fprintf(stderr, "the second listing did not reach the list\n");
    return 1;
  }
  std::printf("FIGURE renamed %d\n", nDone);
  std::printf("FIGURE second_listing_reply_to_screen_ms %.1f\n", Ms(pSecretary->Last226(), paint.m_tPainted));
  std::printf("FIGURE rss_peak_after_second_mb %.1f\n", ProcStatusKiB("VmHWM:") / 1024.0);

  wxWeakRef<CMainFrame> pFrame = pApp->m_pMainFrame;
  pTree->Disconnect(site, false);
  RunUntil([&] { return !pTree->GetSiteHandle(site); }, 30000);
  pFrame->Close(true);
  RunUntil([&] { return !pFrame; }, 10000);
  pApp->ExitInstance();
  pApp.reset();
  fs::remove_all(dir);
  return 0;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
  const bool bExplore = argc > 1 && std::string(argv[1]) == "--explore";
  if (bExplore && argc < 5) {
    std::fprintf(stderr, "usage: bench_content_window --explore PORT FOLDER SERVER_DIR [RUNS]\n");
    return 2;
  }
  const int nRuns = bExplore ? (argc > 5 ? std::max(1, std::atoi(argv[5])) : 3)
                             : (argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
  int nWxArgc = 1;
  if (!wxEntryStart(nWxArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the window system could not be started (no display?)\n");
    return 2;
  }
  if (bExplore) {
    const int nResult = RunExplore(static_cast<uint16_t>(std::atoi(argv[2])), argv[3], argv[4], nRuns);
    wxEntryCleanup();
    return nResult;
  }
  {
    CFTPProfile profile("/nonexistent/bench.dat");
    profile.SetDefaults();
    auto pSmall = res::ui::CreateItemImageList(16);
    auto pLarge = res::ui::CreateItemImageList(32);
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    CAlonePaneServices services;
    auto* pView = new CFTPFolderContentView(pFrame, services, services, profile, pSmall.get(), pLarge.get());
    pFrame->Show();
    RunUntil([] { return false; }, 300);
    const Clock::time_point tMake = Clock::now();
    const std::unique_ptr<CFTPVI> pNode = MakeFolderItem();
    std::printf("100,000 view items made in %.1f ms (not part of the figures)\n", Ms(tMake, Clock::now()));

    std::vector<double> first, scroll;
    for (int i = 0; i < nRuns; ++i) {
      const CTimes t = RunContentView(*pView, *pFrame, *pNode, 1);
      first.push_back(t.msFirstScreen);
      scroll.push_back(t.msScrollEnd);
    }
    std::printf("details (virtual): rows set to first screen  median %7.1f ms  max %7.1f ms  (%d runs)\n",
                Median(first), *std::max_element(first.begin(), first.end()), nRuns);
    std::printf("details (virtual): End of list to its paint  median %7.1f ms\n", Median(scroll));
    const CTimes tList = RunContentView(*pView, *pFrame, *pNode, 3);
    std::printf("list mode (rows held by the control): rows set to first screen %7.1f ms\n", tList.msFirstScreen);
    pView->ClearRows(true);
    pView->Hide();
    const double msPlain = RunPlainList(*pFrame, *pNode);
    std::printf("peer: plain wxListCtrl report, 100,000 rows inserted to first screen %7.1f ms\n", msPlain);
    const double median = Median(first);
    const bool bOk = median >= 0 && median < kLimitMs;
    std::printf("%s: 100,000 rows to the first screen in details mode under %.0f ms\n", bOk ? "PASS" : "FAIL",
                kLimitMs);
    pFrame->Destroy();
    RunUntil([] { return false; }, 100);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return bOk ? 0 : 1;
  }
}
