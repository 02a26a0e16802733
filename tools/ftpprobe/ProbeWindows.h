// The stand-ins that ftpprobe gives the engine for the program's windows:
// its events object, a posted-message target for the status bar, a status
// bar that prints its slot texts, a folder pane that keeps the content of
// the last connect or explore, and a secretary that remembers which
// actions of each request succeeded. The engine sees only the interfaces
// the windowed program implements; nothing here reaches around the
// manager or the sessions.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/FTPSecretary.h"
#include "app/shared/FTPConstants.h"
#include "app/shared/FTPEngineEvents.h"
#include "app/shared/FTPStatusBar.h"
#include "platform/Time.h"
#include "platform/Window.h"

class CFTPFile;

// Serialised line output: stdout for results, stderr for ftpprobe's own
// complaints. Every thread prints through here so lines never mix.
class CProbeOutput {
 public:
  // Prints the text and a line break (one is not doubled when the text
  // already ends with one).
  void Line(const std::string& strText);
  // "ftpprobe: " + text on stderr, after flushing what stdout holds.
  void Error(const std::string& strText);
  void Flush();

 private:
  std::mutex m_mutex;
};
CProbeOutput& ProbeOut();

// A window handle whose posted messages go to a function (window thread).
class CProbeWindow : public plat::CWndTarget {
 public:
  using Handler = std::function<void(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                     std::unique_ptr<plat::CMsgPayload> pPayload)>;
  explicit CProbeWindow(Handler handler);
  ~CProbeWindow() override;
  CProbeWindow(const CProbeWindow&) = delete;
  CProbeWindow& operator=(const CProbeWindow&) = delete;

  plat::HWND GetHandle() const { return m_hWnd; }
  void OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                       std::unique_ptr<plat::CMsgPayload> pPayload) override;

 private:
  Handler m_handler;
  plat::HWND m_hWnd = 0;
};

// The status bar: reports each slot whose composed text changed.
class CProbeStatusBar : public CFTPStatusBar {
 public:
  // Called on the window thread with the slot (1 or 2) and its new text.
  std::function<void(int nSlot, const std::string& strText)> m_fnChanged;
  // Every state text the sessions set, in order, as "slot: text" pairs
  // (also those too short-lived to be drawn).
  std::vector<std::pair<int, std::string>> TakeStoredTexts();

 protected:
  void SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) override;
  void OnSlotTextStored(int nSlot, const std::string& strText) override;

 private:
  std::string m_strShown[2];
  bool m_bShown[2] = {false, false};
  std::mutex m_storedMutex;
  std::vector<std::pair<int, std::string>> m_arrStored;
};

// One entry of a captured listing; its name and link target are kept in
// the listing's text.
struct CProbeEntry {
  size_t m_nNameStart = 0;
  uint32_t m_nNameLength = 0;
  uint32_t m_nTargetLength = 0;  // the target follows the name
  uint64_t m_nSize = 0;
  plat::CTime m_time = 0;
  bool m_bIsFile = true;
  bool m_bIsLink = false;
  bool m_bSizeInBytes = false;  // as the item's (see CFTPFile)
};

// A folder content as ftpprobe keeps it: the entries (files first, then
// folders) with the fields it prints, so that the engine's objects need not
// be kept or copied whole. Compact, since a folder may hold 100,000 entries:
// every name and target in one text, the printed lines made when printed.
class CProbeListing {
 public:
  bool m_bValid = false;

  void Add(const CFTPFile& item);
  const std::vector<CProbeEntry>& Entries() const { return m_arrEntries; }
  std::string_view Name(const CProbeEntry& entry) const;
  // The line that ls prints for the entry (see FormatEntryLine).
  std::string Line(const CProbeEntry& entry) const;
  // The first entry of that name, or null.
  const CProbeEntry* Find(std::string_view strName) const;
  void Reserve(size_t nEntries, size_t nText) {
    m_arrEntries.reserve(nEntries);
    m_strText.reserve(nText);
  }

 private:
  std::string m_strText;
  std::vector<CProbeEntry> m_arrEntries;
};

// The folder pane's direct-call side. The secretary calls it on the
// session thread with the manager's lock held, so it only copies what it
// needs under its own mutex and never calls back into the manager.
class CProbeFolderPane {
 public:
  void OnConnectDone(CFTPAction* pAction);
  void OnExploreDone(CFTPAction* pAction);

  struct ConnectResult {
    bool m_bDone = false;
    bool m_bSucceeded = false;
    uint16_t m_nResult = 0;
    std::string m_strReport;  // the failure report, also when no box showed it
  };
  ConnectResult GetConnectResult();
  // The content captured by the last explore, emptied by the call.
  CProbeListing TakeListing();

 private:
  static CProbeListing Capture(CFTPAction* pAction);

  std::mutex m_mutex;
  ConnectResult m_connect;
  CProbeListing m_listing;
};

// The secretary, counting for each request id the actions that finished
// on their own (no parent keeps them) and how many of them failed.
class CProbeSecretary : public CFTPSecretary {
 public:
  using CFTPSecretary::CFTPSecretary;
  struct Outcome {
    int m_nDone = 0;
    int m_nFailed = 0;
  };
  void ActionDone(CFTPAction* pAction) override;
  Outcome GetOutcome(uint32_t nID);

 private:
  std::mutex m_mutex;
  std::map<uint32_t, Outcome> m_mapOutcomes;
};

// The engine's events as ftpprobe takes them. What a pane of the program
// is told on its window thread goes to the main thread (the window thread
// of this tool) in the order it came: the log lines, the end of a request,
// the end of a session; nothing once the run closes. The status bar's slot
// calls go to the status bar and the secretary's direct calls to the
// folder pane, on the thread that makes them. Items that come and go, the
// tree's nodes, the content pane's refresh and the toolbar concern no
// window of ftpprobe.
class CProbeEvents : public CFTPStatusBarEvents, public CFTPConstants {
 public:
  CProbeFolderPane* m_pFolderPane = nullptr;  // not owned; null: none
  // Main thread. pszMark: "> " for a command, "< " for a reply line, "* "
  // for a text of the program.
  std::function<void(const char* pszMark, const std::string& strLine)> m_fnLogLine;
  std::function<void()> m_fnRequestFinished;
  std::function<void(CFTPSiteHandle hSite)> m_fnSessionEnded;
  // Set when the run ends: nothing more is handed to the main thread.
  std::atomic<bool> m_bClosing{false};

  void LocalFileAdded(const std::string&) override {}
  void LocalFileRemoved(const std::string&) override {}
  void LocalFolderAdded(const std::string&) override {}
  void LocalFolderRemoved(const std::string&) override {}
  void RemoteFileAdded(const CFTPFile&) override {}
  void RemoteFileRemoved(const CFTPFile&) override {}
  void RemoteFolderAdded(const CFTPFile&) override {}
  void RemoteFolderRemoved(const CFTPFile&) override {}
  void RemoteRenamed(const CFTPActionCallerDataRen&) override {}
  void RedrawNode(intptr_t) override {}
  void RefreshContent() override {}
  void UpdateToolbar() override {}
  void SetItemOverlay(intptr_t, int) override {}  // ftpprobe passes no tree nodes
  void SessionEnded(CFTPSiteHandle hSite) override;
  void SessionSecured(CFTPSiteHandle hSite) override;
  void RequestFinished() override;
  void LogCommand(const std::string& strLine) override { LogLine("> ", strLine); }
  void LogResponse(const std::string& strLine) override { LogLine("< ", strLine); }
  void LogText(const std::string& strLine) override { LogLine("* ", strLine); }
  void OnConnectDone(CFTPAction* pAction) override;
  void OnExploreDone(CFTPAction* pAction) override;
  void OperationEnded() override {}  // ftpprobe has no stop flag of its own

 private:
  void LogLine(const char* pszMark, const std::string& strLine);
  // Queues fn for the main thread, unless the run is closing.
  void OnMainThread(std::function<void()> fn);
};
