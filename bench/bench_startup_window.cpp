// Start-up of the window to its first paint, with a profile of 10,000 sites
// (100 site folders of 100 sites), against the default profile (30 sites),
// with and without the splash: each run loads the profile, builds the main
// frame with its panes (the tree holds every site), applies the layout,
// starts the manager thread and runs the window system until the main
// window has painted. The first figure includes the window system's own
// start in this process. Then the window closes and shuts down (not timed).
//
//   scripts/with-xvfb.sh build/bench_startup_window [RUNS]
//
// Exit status 0 when the median with 10,000 sites stays under 1 s.
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/shared/FTPAppState.h"
#include "bench/BenchWindow.h"
#include "app/ui/FTPAppObject.h"
#include "app/ui/FTPMainFrame.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/wx/WxBackend.h"
#include "profile/FTPProfile.h"

namespace fs = std::filesystem;
using benchwindow::Clock;

namespace {

constexpr int kFolders = 100;
constexpr int kSitesPerFolder = 100;
constexpr double kLimitMs = 1000.0;

class CBenchApp : public wxApp {
 public:
  bool OnInit() override {
    SetExitOnFrameDelete(false);
    auto backend = std::make_shared<plat::CWxBackend>();
    plat::SetUiBackend(backend);
    return true;
  }
};

// Notes the first paint of any window of the main frame.
class CFirstPaint : public wxEventFilter {
 public:
  CFirstPaint() { wxEvtHandler::AddFilter(this); }
  ~CFirstPaint() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (!m_bPainted && event.GetEventType() == wxEVT_PAINT) {
      auto* pWin = dynamic_cast<wxWindow*>(event.GetEventObject());
      if (pWin && dynamic_cast<CMainFrame*>(wxGetTopLevelParent(pWin))) {
        m_bPainted = true;
        m_tPainted = Clock::now();
      }
    }
    return Event_Skip;
  }
  bool m_bPainted = false;
  Clock::time_point m_tPainted;
};

using benchwindow::RunUntil;

void WriteBigProfile(const std::string& strPath) {
  CFTPProfile profile(strPath);
  profile.SetDefaults();
  for (int f = 0; f < kFolders; ++f) {
    auto pFolder = std::make_unique<CFTPSiteFolder>("Folder " + std::to_string(f), "");
    for (int s = 0; s < kSitesPerFolder; ++s)
      pFolder->AddSite(std::make_unique<CFTPSite>("Site " + std::to_string(f) + "-" + std::to_string(s),
                                                  "ftp" + std::to_string(s) + ".example.org", false, "", 21, ""));
    profile.AddFolder(std::move(pFolder));
  }
  profile.Save();
}

// One start: milliseconds from InitInstance to the first paint; the number
// of site nodes the tree got.
double StartOnce(const std::string& strProfile, bool bSplash, size_t& nSites, Clock::time_point tFrom) {
  CFirstPaint paint;
  auto pApp = std::make_unique<CFTPApp>();
  const Clock::time_point t0 = tFrom == Clock::time_point() ? Clock::now() : tFrom;
  std::vector<std::string> args{strProfile};
  if (!bSplash) args.push_back("--no-splash");
  if (!pApp->InitInstance(args)) {
    std::fprintf(stderr, "start-up failed\n");
    std::exit(2);
  }
  RunUntil([&] { return paint.m_bPainted; }, 10000);
  const double ms = std::chrono::duration<double, std::milli>(paint.m_tPainted - t0).count();
  nSites = pApp->m_pFolderView ? pApp->m_pFolderView->GetSiteNodeCount() : 0;
  wxWeakRef<CMainFrame> pFrame = pApp->m_pMainFrame;
  pFrame->Close(true);
  RunUntil([&] { return !pFrame; }, 10000);
  pApp->ExitInstance();
  pApp.reset();
  return paint.m_bPainted ? ms : -1.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
  const Clock::time_point tProcess = Clock::now();
  const int nRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int nWxArgc = 1;
  if (!wxEntryStart(nWxArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the window system could not be started (no display?)\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("bench_ui_startup." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string strBig = (dir / "big.dat").string();
  const std::string strSmall = (dir / "small.dat").string();
  WriteBigProfile(strBig);
  {
    CFTPProfile small(strSmall);
    small.SetDefaults();
    small.Save();
  }
  // Drive C: is the bench folder: the tree's drives cost the same each run.
  ::setenv("BRISENDAL_DRIVES", ("C=" + dir.string()).c_str(), 1);

  size_t nSites = 0;
  const double msFirst = StartOnce(strBig, false, nSites, tProcess);
  std::printf("first start in this process, from main() (window system start included): %.1f ms, %zu sites\n",
              msFirst, nSites);

  struct CCase {
    const char* pszName;
    std::string strProfile;
    bool bSplash;
  };
  const CCase cases[] = {{"10,000 sites, --no-splash", strBig, false},
                         {"10,000 sites, with the splash", strBig, true},
                         {"default profile (30 sites), --no-splash", strSmall, false}};
  std::vector<double> medians;
  for (const CCase& c : cases) {
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i) times.push_back(StartOnce(c.strProfile, c.bSplash, nSites, Clock::time_point()));
    const double median = Median(times);
    medians.push_back(median);
    std::printf("%-42s median %7.1f ms  max %7.1f ms  (%d runs, %zu sites in the tree)\n", c.pszName, median,
                *std::max_element(times.begin(), times.end()), nRuns, nSites);
  }
  std::printf("ratio 10,000 sites / default profile: %.2f\n", medians[0] / medians[2]);
  const bool bOk = medians[0] >= 0 && medians[0] < kLimitMs && medians[1] >= 0 && medians[1] < kLimitMs;
  std::printf("%s: start to first paint with 10,000 sites under %.0f ms\n", bOk ? "PASS" : "FAIL", kLimitMs);

  fs::remove_all(dir);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return bOk ? 0 : 1;
}
