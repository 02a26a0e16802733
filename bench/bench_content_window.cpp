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
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FTPAppState.h"
#include "bench/BenchWindow.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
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

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
  const int nRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int nWxArgc = 1;
  if (!wxEntryStart(nWxArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the window system could not be started (no display?)\n");
    return 2;
  }
  {
    CFTPProfile profile("/nonexistent/bench.dat");
    profile.SetDefaults();
    auto pSmall = res::ui::CreateItemImageList(16);
    auto pLarge = res::ui::CreateItemImageList(32);
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    auto* pView = new CFTPFolderContentView(pFrame, profile, pSmall.get(), pLarge.get());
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
