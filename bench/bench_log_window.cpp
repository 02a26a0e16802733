// Benchmark (run on demand, needs a display: scripts/with-xvfb.sh
// build/bench_log_window [LINES [PEER_LINES]]): one million log lines appended from a
// session thread at full speed, through the secretary and the program's
// posting path, into the real activity log pane, while the window is probed
// every 10 ms with two kinds of posted event:
//   - a message posted the way the program posts (queued behind the log
//     lines, in order), and
//   - a plain window-system event (the window thread's own event loop).
// Prints the worst and median time from posting to handling of each (the
// goal: under 100 ms), the time to take all the lines, the peak memory (the
// goal: under 200 MB) and the memory the lines hold. Then the same, on
// fewer lines, against a peer in the same run: a plain wxListBox appending
// each line and scrolling to it, as a list box log does; the ratio compares
// lines per second.
#include <sys/resource.h>

#include <wx/evtloop.h>
#include <wx/listbox.h>
#include <wx/wx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "actions/FTPEngineConfig.h"
#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPWindowCall.h"
#include "log/ui/FTPLogView.h"
#include "platform/Thread.h"
#include "platform/wx/WxBackend.h"
#include "profile/FTPSettings.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using C = CFTPConstants;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long CurrentRssKb() {
  FILE* pFile = std::fopen("/proc/self/statm", "r");
  long nPages = 0, nResident = 0;
  if (pFile) {
    if (std::fscanf(pFile, "%ld %ld", &nPages, &nResident) != 2) nResident = 0;
    std::fclose(pFile);
  }
  return nResident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Latencies of probe events, from posting to handling.
class CProbes {
 public:
  void Add(double ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ms.push_back(ms);
  }
  void Print(const char* pszWhat) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ms.empty()) {
      std::printf("  %-34s no probe handled\n", pszWhat);
      return;
    }
    std::vector<double> v = m_ms;
    std::sort(v.begin(), v.end());
    std::printf("  %-34s worst %7.1f ms  median %6.2f ms  p99 %6.1f ms  (%zu probes)\n", pszWhat, v.back(),
                v[v.size() / 2], v[v.size() * 99 / 100], v.size());
  }
  double Worst() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ms.empty() ? 1e9 : *std::max_element(m_ms.begin(), m_ms.end());
  }

 private:
  std::mutex m_mutex;
  std::vector<double> m_ms;
};

// A sink for the log lines: the real pane, or a plain wxListBox.
class CPeerListBox : public wxListBox {
 public:
  explicit CPeerListBox(wxWindow* pParent) : wxListBox(pParent, wxID_ANY) {}
  void Add(const std::string& strLine) {
    Append(wxString::FromUTF8(strLine));
    SetFirstItem(static_cast<int>(GetCount()) - 1);
  }
};

struct CRunResult {
  double dSeconds = 0;
  double dWorstPosted = 0, dWorstNative = 0;
};

class CBenchFrame : public wxFrame {
 public:
  CBenchFrame() : wxFrame(nullptr, wxID_ANY, "Brisendal log benchmark", wxPoint(20, 20), wxSize(900, 500)) {
    m_pView = new CFTPLogView(this, TheAppState());
  }
  CFTPLogView* m_pView;
};

class CBenchApp : public wxApp {
 public:
  bool OnInit() override {
    m_pBackend = std::make_shared<plat::CWxBackend>();
    plat::SetUiBackend(m_pBackend);
    m_settings.m_bLogHostAddress = true;
    m_config.SetSettings(&m_settings);
    m_nLines = argc > 1 ? std::max(1000L, std::atol(argv[1].utf8_string().c_str())) : 1000000L;
    m_nPeerLines = argc > 2 ? std::max(1000L, std::atol(argv[2].utf8_string().c_str())) : 100000L;
    m_pFrame = new CBenchFrame;
    m_pFrame->Show();
    CallAfter([this] { Run(); });
    return true;
  }
  int OnExit() override {
    m_pBackend->SetClosing(true);
    return wxApp::OnExit();
  }
  int m_nResult = 0;

 private:
  // Runs the event loop until done() holds.
  void RunUntil(const std::function<bool()>& done) {
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (done()) loop.Exit();
    });
    timer.Start(5);
    loop.Run();
  }

  // Feeds nLines lines from a session thread at full speed (one command
  // and three reply lines per round, as a listing's exchange), probing the
  // window all the while; returns when the sink has them all.
  CRunResult Feed(long nLines, const std::function<size_t()>& shown, const char* pszWhat) {
    CFTPManager manager(&CFTPRemoteManager::Create, TheAppState(), m_config);  // its lock for the session; no thread of its own
    auto* pSession = new CFTPRemoteManager(&manager, CFTPManager::NewSiteHandle());
    pSession->GetCtrlSocket()->m_strHost = "ftp.example.org";
    CFTPSecretary secretary(TheAppState(), m_config);
    const size_t nBase = shown();

    CProbes posted, native;
    std::atomic<bool> bDone{false};
    CFTPWindowCall probeTarget([&](plat::UINT, plat::WPARAM wParam, plat::LPARAM, std::unique_ptr<plat::CMsgPayload>) {
      posted.Add(Millis(Clock::now() - Clock::time_point(Clock::duration(static_cast<int64_t>(wParam)))));
    });
    std::thread prober([&] {
      while (!bDone) {
        const Clock::time_point t = Clock::now();
        plat::PostMessage(probeTarget.GetHandle(), C::WM_USER + 99,
                          static_cast<plat::WPARAM>(t.time_since_epoch().count()));
        wxTheApp->CallAfter([&native, t] { native.Add(Millis(Clock::now() - t)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });

    const Clock::time_point tStart = Clock::now();
    std::thread feeder([&] {
      std::vector<std::string> reply(3);
      for (long i = 0; i < nLines; i += 4) {
        const std::string n = std::to_string(i);
        secretary.LogCommand(pSession, "RETR file" + n + ".bin");
        reply[0] = "150 Opening BINARY mode data connection for file" + n + ".bin (1048576 bytes)";
        reply[1] = "226-Transfer complete, " + n + " files so far";
        reply[2] = "226 Closing data connection";
        secretary.LogResponse(pSession, reply);
      }
    });
    const size_t nWanted = nBase + static_cast<size_t>((nLines + 3) / 4 * 4);
    RunUntil([&] { return shown() >= nWanted; });
    CRunResult result;
    result.dSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
    feeder.join();
    bDone = true;
    prober.join();
    // The last probes still queued arrive too.
    const Clock::time_point tSettle = Clock::now() + std::chrono::milliseconds(100);
    RunUntil([&] { return Clock::now() >= tSettle; });

    std::printf("%s: %zu lines in %.2f s (%.0f lines/s)\n", pszWhat, nWanted - nBase, result.dSeconds,
                static_cast<double>(nWanted - nBase) / result.dSeconds);
    posted.Print("posted message, behind the lines:");
    native.Print("window event loop:");
    result.dWorstPosted = posted.Worst();
    result.dWorstNative = native.Worst();
    pSession->EndSession();
    plat::CWinThread::WaitAllEnded(std::chrono::seconds(10));
    return result;
  }

  void Run() {
    CFTPLogListBox& list = m_pFrame->m_pView->GetListBox();
    // Lines count once the list shows them (its row count), not when they
    // are only stored.
    auto shownRows = [&] { return static_cast<size_t>(list.GetItemCount()); };

    const long nRss0 = CurrentRssKb();
    const CRunResult pane = Feed(m_nLines, shownRows, "activity log pane");
    const long nPeak = PeakRssKb();
    std::printf("  memory: peak RSS %.1f MB (%.1f MB before the lines), lines hold %.1f MB\n", nPeak / 1024.0,
                nRss0 / 1024.0, list.GetLines().GetMemoryBytes() / 1048576.0);
    const bool bOk = pane.dWorstPosted < 100 && pane.dWorstNative < 100 && nPeak < 200 * 1024;
    std::printf("  goals (events under 100 ms, memory under 200 MB): %s\n", bOk ? "met" : "NOT met");

    // Equal work for both: fewer lines, the pane first (after a Clear Log),
    // then the peer list box in its place.
    const long nPeerLines = std::min(m_nLines, m_nPeerLines);
    m_pFrame->m_pView->ClearLog();
    const CRunResult paneSmall = Feed(nPeerLines, shownRows, "activity log pane (peer's size)");

    m_pFrame->m_pView->Hide();
    auto* pPeer = new CPeerListBox(m_pFrame);
    pPeer->SetSize(m_pFrame->GetClientSize());
    // The peer takes the pane's posted lines: the same path up to the window.
    CFTPWindowCall peerTarget([&](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload> p) {
      if (auto* pText = dynamic_cast<CStringPayload*>(p.get()); pText && nMsg >= C::WM_LOG_COMMAND) pPeer->Add(pText->Get());
    });
    const plat::HWND hPane = TheAppState().m_hLogPane;
    TheAppState().m_hLogPane = peerTarget.GetHandle();
    const CRunResult peer = Feed(nPeerLines, [&] { return static_cast<size_t>(pPeer->GetCount()); }, "peer: plain wxListBox");
    TheAppState().m_hLogPane = hPane;
    std::printf("ratio (lines per second, pane / wxListBox, %ld lines each): %.1f\n", nPeerLines,
                peer.dSeconds / paneSmall.dSeconds);
    std::printf("ratio (worst window event, wxListBox / pane): %.1f\n", peer.dWorstNative / std::max(0.1, paneSmall.dWorstNative));
    m_nResult = bOk ? 0 : 1;
    m_pFrame->Destroy();
    ExitMainLoop();
  }

  std::shared_ptr<plat::CWxBackend> m_pBackend;
  CFTPSettings m_settings;
  CFTPEngineConfig m_config;
  CBenchFrame* m_pFrame = nullptr;
  long m_nLines = 0;
  long m_nPeerLines = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
  wxApp::SetInstance(new CBenchApp);
  wxEntryStart(argc, argv);
  int nResult = 1;
  if (wxTheApp->CallOnInit()) {
    wxTheApp->OnRun();
    nResult = static_cast<CBenchApp*>(wxTheApp)->m_nResult;
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return nResult;
}
