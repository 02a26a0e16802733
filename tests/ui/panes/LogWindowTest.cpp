// The activity log pane under Xvfb: the banner, lines from session threads
// through the secretary (a reply's lines kept together, in order, in their
// kinds' colours on the system's window colour), the selection (lines
// chosen with clicks and Shift+click, copied with Ctrl+C, all of them with
// Ctrl+A; the time before each line when the setting asks), the colour
// fallback, the context menu by right click and by Shift+F10 (and not while
// busy), Clear Log and Save Log As through the real file dialog, the save
// failure message, lines dropped while the program closes, and a long burst
// that keeps the newest line in view.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/generic/msgdlgg.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "actions/FTPEngineConfig.h"
#include "tests/support/BusyState.h"
#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "log/FTPLogColors.h"
#include "log/ui/FTPLogView.h"
#include "platform/Thread.h"
#include "profile/FTPSettings.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPRemoteManager.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using uitest::Pause;
using uitest::Screenshot;
using uitest::WaitUntil;
using C = CFTPConstants;

namespace {

// The frame's part, as the main frame does it: the log's two commands go
// to the log view and are enabled only while no request runs; the frame
// owns the log's context menu.
class CLogFrame : public wxFrame {
 public:
  CLogFrame() : wxFrame(nullptr, wxID_ANY, "Brisendal activity log", wxPoint(40, 40), wxSize(760, 300)) {
    m_pView = new CFTPLogView(this, TheAppState());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_pView->ClearLog(); }, WxCommandId(CFTPLogListBox::kIdClearLog));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_pView->SaveLogAs(); }, WxCommandId(CFTPLogListBox::kIdSaveLogAs));
    for (int nId : {WxCommandId(CFTPLogListBox::kIdClearLog), WxCommandId(CFTPLogListBox::kIdSaveLogAs)})
      Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(TheAppState().m_busy.IsIdle()); },
           nId);
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
      ++m_nMenusOpened;
      e.Skip();
    });
  }
  CFTPLogView* m_pView;
  int m_nMenusOpened = 0;
};

// Sessions for the secretary to log for; their threads only wait. They are
// this object's (the manager does not know them): it deletes them once
// their threads have ended.
class CSessions {
 public:
  CSessions() {
    for (const char* pszHost : {"alpha.example.org", "beta.example.org"}) {
      auto pSession = std::make_unique<CFTPRemoteManager>(&m_manager, CFTPManager::NewSiteHandle());
      pSession->GetCtrlSocket()->m_strHost = pszHost;
      m_sessions.push_back(std::move(pSession));
    }
  }
  ~CSessions() {
    for (const auto& pSession : m_sessions) pSession->EndSession();
    const bool bEnded = plat::CWinThread::WaitAllEnded(std::chrono::seconds(10));
    EXPECT_TRUE(bEnded);
    // A thread still running would use its object: that one is left.
    if (!bEnded)
      for (auto& pSession : m_sessions) (void)pSession.release();
  }
  CFTPRemoteManager* operator[](size_t i) const { return m_sessions[i].get(); }

 private:
  CFTPEngineConfig m_config;
  // Its lock and queues only; no thread of its own, no connect.
  CFTPManager m_manager{&CFTPRemoteManager::Create, TheAppState(), m_config};
  std::vector<std::unique_ptr<CFTPRemoteManager>> m_sessions;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

uint32_t Rgb(const wxColour& cr) {
  return (static_cast<uint32_t>(cr.Red()) << 16) | (static_cast<uint32_t>(cr.Green()) << 8) | cr.Blue();
}

// What the pixels of one line's row show.
struct CRowInk {
  bool bRed = false, bBlue = false, bDark = false, bGrey = false;
  int nInk = 0;  // pixels that differ from the row's background
  wxColour background;
};

class LogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFTPAppState& app = TheAppState();
    app.m_bExiting = false;
    app.m_busy.Reset();
    m_settings.m_bLogHostAddress = true;
    m_config.SetSettings(&m_settings);
    m_pFrame = new CLogFrame;
    m_pView = m_pFrame->m_pView;
    m_pList = &m_pView->GetListBox();
    uitest::FocusWindow(m_pFrame, m_pList);
  }
  void TearDown() override {
    CFTPAppState& app = TheAppState();
    app.m_bExiting = false;
    app.m_busy.Reset();
    wxWeakRef<wxFrame> pFrame(m_pFrame);
    m_pFrame->Destroy();
    WaitUntil([&] { return !pFrame; }, 5000);
    EXPECT_EQ(app.m_hLogPane, 0u) << "the view unregisters its handle";
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (size_t i = 0; i < m_pList->GetLines().GetCount(); ++i) lines.emplace_back(m_pList->GetLines().GetText(i));
    return lines;
  }
  bool WaitLines(size_t nCount) {
    return WaitUntil([&] { return m_pList->GetItemCount() == nCount; });
  }

  CRowInk Row(size_t nLine) {
    m_pList->Refresh();
    m_pList->Update();
    uitest::Settle(100);
    wxRect rc = m_pList->GetItemRect(nLine);
    rc.SetPosition(m_pList->ClientToScreen(rc.GetPosition()));
    const wxImage img = uitest::ScreenPixels(rc);
    CRowInk ink;
    ink.background = wxColour(img.GetRed(img.GetWidth() - 2, 1), img.GetGreen(img.GetWidth() - 2, 1),
                              img.GetBlue(img.GetWidth() - 2, 1));
    for (int y = 0; y < img.GetHeight(); ++y)
      for (int x = 0; x < img.GetWidth(); ++x) {
        const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
        if (wxColour(r, g, b) != ink.background) ++ink.nInk;
        if (r > 160 && g < 90 && b < 90) ink.bRed = true;
        if (b > 160 && b > r + 60 && b > g + 60) ink.bBlue = true;
        if (r > 90 && std::abs(r - g) < 8 && std::abs(g - b) < 8 && wxColour(r, g, b) != ink.background) ink.bGrey = true;
        if (r < 70 && g < 70 && b < 70) ink.bDark = true;
      }
    return ink;
  }

  // A right click on the log, as a user makes it.
  std::function<bool()> RightClickLog() {
    return [this] {
      wxUIActionSimulator sim;
      const wxRect rc = m_pList->GetScreenRect();
      sim.MouseMove(rc.x + rc.width / 3, rc.y + rc.height / 2);
      sim.MouseClick(wxMOUSE_BTN_RIGHT);
      return true;
    };
  }
  // The context menu opened (one more time than nBefore).
  std::function<bool()> MenuOpened(int nBefore) {
    return [this, nBefore] { return m_pFrame->m_nMenusOpened > nBefore; };
  }
  // In the open menu: Down nDowns times, then Return.
  static std::function<bool()> ChooseItem(int nDowns) {
    return [nDowns] {
      wxUIActionSimulator sim;
      for (int i = 0; i < nDowns; ++i) sim.Char(WXK_DOWN);
      sim.Char(WXK_RETURN);
      return true;
    };
  }
  static std::function<bool()> Key(int nKey, int nModifiers = wxMOD_NONE) {
    return [nKey, nModifiers] {
      wxUIActionSimulator sim;
      sim.Char(nKey, nModifiers);
      return true;
    };
  }

  // The screen point of a line's row.
  wxPoint RowPoint(size_t nLine) {
    const wxRect rc = m_pList->GetItemRect(nLine);
    return m_pList->ClientToScreen(wxPoint(rc.x + 60, rc.y + rc.height / 2));
  }
  // A click on a line, with the modifier key held (wxMOD_SHIFT,
  // wxMOD_CONTROL or none).
  std::function<bool()> ClickLine(size_t nLine, int nModifier = wxMOD_NONE) {
    return [this, nLine, nModifier] {
      wxUIActionSimulator sim;
      const int nKey = nModifier == wxMOD_SHIFT ? WXK_SHIFT : nModifier == wxMOD_CONTROL ? WXK_CONTROL : 0;
      sim.MouseMove(RowPoint(nLine));
      if (nKey) sim.KeyDown(nKey);
      sim.MouseClick();
      if (nKey) sim.KeyUp(nKey);
      return true;
    };
  }
  std::function<bool()> Selected(std::vector<size_t> arrLines) {
    return [this, arrLines] {
      for (size_t n = 0; n < m_pList->GetItemCount(); ++n)
        if (m_pList->IsSelected(n) != (std::find(arrLines.begin(), arrLines.end(), n) != arrLines.end())) return false;
      return true;
    };
  }
  // The text on the clipboard ("" when there is none).
  static std::string Clipboard() {
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::string();
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return std::string();
    return data.GetText().utf8_string();
  }
  static void SetClipboard(const std::string& strText) {
    wxClipboardLocker locker;
    if (!locker) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(strText)));
  }

  CFTPSettings m_settings;
  CFTPEngineConfig m_config;
  CLogFrame* m_pFrame = nullptr;
  CFTPLogView* m_pView = nullptr;
  CFTPLogListBox* m_pList = nullptr;
};

}  // namespace

TEST_F(LogWindowTest, BannerThenSessionRepliesWholeAndInOrder) {
  ASSERT_EQ(m_pList->GetItemCount(), 1u);
  EXPECT_TRUE(std::regex_match(std::string(m_pList->GetLines().GetText(0)),
                               std::regex(R"(=== FTP Activity Log Started At \d\d:\d\d:\d\d On \d{4}-\d\d-\d\d ===)")))
      << m_pList->GetLines().GetText(0);
  EXPECT_EQ(m_pList->GetLines().GetKind(0), C::LOG_TEXT);
  EXPECT_EQ(TheAppState().m_hLogPane, m_pView->GetSafeHwnd());

  // Two session threads log at once: every reply's five lines must stay
  // together, each session's exchanges in their order.
  CSessions sessions;
  CFTPSecretary secretary(TheAppState(), m_config);
  constexpr int kRounds = 300;
  auto session = [&](size_t nSession) {
    for (int i = 0; i < kRounds; ++i) {
      secretary.LogCommand(sessions[nSession], "LIST r" + std::to_string(i));
      std::vector<std::string> reply;
      for (int k = 0; k < 4; ++k) reply.push_back("150-part " + std::to_string(k) + "\tof r" + std::to_string(i));
      reply.push_back("150 end of r" + std::to_string(i));
      secretary.LogResponse(sessions[nSession], reply);
    }
  };
  std::thread a(session, 0), b(session, 1);
  a.join();
  b.join();
  ASSERT_TRUE(WaitLines(1 + 2 * kRounds * 6)) << m_pList->GetItemCount();

  // Commands and replies of the two sessions may interleave; the lines of
  // one reply may not.
  const std::vector<std::string> lines = Lines();
  const std::string strHosts[2] = {"alpha.example.org : ", "beta.example.org : "};
  int nNext[2] = {0, 0};       // the next command of each session
  int nNextReply[2] = {0, 0};  // the next reply of each session
  for (size_t i = 1; i < lines.size();) {
    const size_t nSession = lines[i].rfind(strHosts[0], 0) == 0 ? 0 : 1;
    const std::string& strHost = strHosts[nSession];
    if (m_pList->GetLines().GetKind(i) == C::LOG_COMMAND) {
      ASSERT_EQ(lines[i], strHost + "LIST r" + std::to_string(nNext[nSession]++)) << "line " << i;
      ++i;
      continue;
    }
    ASSERT_LT(nNextReply[nSession], nNext[nSession]) << "a reply follows its command, line " << i;
    const std::string r = "r" + std::to_string(nNextReply[nSession]++);
    ASSERT_LE(i + 5, lines.size());
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(lines[i + k], strHost + "150-part " + std::to_string(k) + "    of " + r) << "line " << i + k;
      ASSERT_EQ(m_pList->GetLines().GetKind(i + k), C::LOG_RESPONSE);
    }
    ASSERT_EQ(lines[i + 4], strHost + "150 end of " + r) << "line " << i + 4;
    i += 5;
  }
  EXPECT_EQ(nNextReply[0], kRounds);
  EXPECT_EQ(nNextReply[1], kRounds);
  EXPECT_EQ(nNext[0], kRounds);
  EXPECT_EQ(nNext[1], kRounds);
  // The newest line is in view.
  EXPECT_TRUE(m_pList->IsRowVisible(lines.size() - 1));
  EXPECT_FALSE(m_pList->IsRowVisible(1));
  Screenshot(m_pFrame, "ui-log-sessions");
}

TEST_F(LogWindowTest, EachKindInItsColourOnTheWindowColour) {
  CSessions sessions;
  CFTPSecretary secretary(TheAppState(), m_config);
  m_settings.m_bLogHostAddress = false;
  std::thread([&] {
    secretary.LogCommand(sessions[0], "PASS secret");
    secretary.LogResponse(sessions[0], {"230 User ann & co logged in."});
    secretary.LogText("Plain text: transfer of readme.txt started");
    secretary.LogResponse(sessions[0], {"250 caf\xE9 is not UTF-8"});
  }).join();
  ASSERT_TRUE(WaitLines(5));
  EXPECT_EQ(m_pList->GetLines().GetText(1), "PASS XXXXXX");
  m_pList->SetSelection(wxNOT_FOUND);

  const wxColour crWindow = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const CRowInk command = Row(1), response = Row(2), text = Row(3), latin1 = Row(4);
  EXPECT_EQ(command.background, crWindow) << "the system's window colour behind the lines";
  EXPECT_TRUE(command.bRed && !command.bBlue) << "a command is red";
  EXPECT_TRUE(response.bBlue && !response.bRed) << "a reply line is blue";
  EXPECT_TRUE(latin1.bBlue) << "a reply that is not UTF-8 is drawn (as Latin-1), not left blank";
  EXPECT_FALSE(text.bRed || text.bBlue);
  const bool bDarkTheme = crWindow.GetLuminance() < 0.5;
  if (!bDarkTheme) {
    EXPECT_EQ(m_pList->GetKindColor(C::LOG_COMMAND), wxColour(255, 0, 0));
    EXPECT_EQ(m_pList->GetKindColor(C::LOG_RESPONSE), wxColour(0, 0, 255));
    EXPECT_EQ(m_pList->GetKindColor(C::LOG_TEXT), wxColour(0, 0, 0));
    EXPECT_TRUE(text.bDark) << "plain text is black";
  } else {
    // Black and blue would hardly show on the dark window: both are lightened.
    EXPECT_TRUE(text.bGrey) << "plain text is a light grey";
    for (int nKind : {C::LOG_COMMAND, C::LOG_RESPONSE, C::LOG_TEXT})
      EXPECT_GE(LogContrastRatio(Rgb(m_pList->GetKindColor(nKind)), Rgb(crWindow)), kMinLogContrast)
          << "kind " << nKind;
  }
  Screenshot(m_pFrame, bDarkTheme ? "ui-log-colours-dark" : "ui-log-colours");

  // A kind whose colour is the window's own is drawn in the window text
  // colour instead (a dark theme's black background and black text).
  m_pList->SetPlainColor(crWindow);
  EXPECT_EQ(m_pList->GetKindColor(C::LOG_TEXT), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  EXPECT_GT(Row(3).nInk, 20) << "the plain line stays visible";
}

TEST_F(LogWindowTest, SelectedLineShowsInHighlightColoursAlsoWithTheFocus) {
  std::thread([] {
    for (int i = 0; i < 3; ++i) TheAppState().PostLogResponse("226 Transfer complete " + std::to_string(i));
  }).join();
  ASSERT_TRUE(WaitLines(4));
  ASSERT_EQ(wxWindow::FindFocus(), m_pList);
  m_pView->SelectLastLine();
  EXPECT_EQ(m_pList->GetSelection(), 3);
  EXPECT_EQ(Row(3).background, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  EXPECT_EQ(Row(2).background, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  // ui.panes_dark runs this test again, beside this run, on a dark theme.
  const bool bDarkTheme = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW).GetLuminance() < 0.5;
  Screenshot(m_pFrame, bDarkTheme ? "ui-log-selection-dark" : "ui-log-selection");

  // The pane loses the active state: no selection.
  m_pView->OnActivateView(true);
  m_pView->OnActivateView(false);
  EXPECT_EQ(m_pList->GetSelection(), wxNOT_FOUND);
  // An empty log has no line to select.
  m_pView->ClearLog();
  m_pView->SelectLastLine();
  EXPECT_EQ(m_pList->GetSelection(), wxNOT_FOUND);
}

TEST_F(LogWindowTest, LinesChosenWithTheMouseAreCopiedAndCtrlASelectsThemAll) {
  std::thread([] {
    TheAppState().PostLogCommand("127.0.0.1 : LIST");
    for (int i = 0; i < 5; ++i) TheAppState().PostLogResponse("127.0.0.1 : 150-line " + std::to_string(i));
  }).join();
  ASSERT_TRUE(WaitLines(7));
  SetClipboard("nothing copied yet");
  // A click, then Shift+click: the lines between them; Ctrl+click one more.
  ASSERT_TRUE(uitest::RunScript({ClickLine(2), Selected({2}), ClickLine(4, wxMOD_SHIFT), Selected({2, 3, 4}),
                                 ClickLine(6, wxMOD_CONTROL), Selected({2, 3, 4, 6})}))
      << "selected " << m_pList->GetSelectedCount();
  Screenshot(m_pFrame, "ui-log-lines-selected");
  ASSERT_TRUE(uitest::FocusWindow(m_pFrame, m_pList));
  uitest::PressKey('C', wxMOD_CONTROL);
  const std::string strChosen =
      "127.0.0.1 : 150-line 0\n127.0.0.1 : 150-line 1\n127.0.0.1 : 150-line 2\n127.0.0.1 : 150-line 4\n";
  EXPECT_TRUE(WaitUntil([&] { return Clipboard() == strChosen; }, 5000)) << Clipboard();

  // Ctrl+A: every line, the banner too.
  uitest::PressKey('A', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil(Selected({0, 1, 2, 3, 4, 5, 6}), 5000)) << m_pList->GetSelectedCount();
  uitest::PressKey('C', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return Clipboard().rfind(std::string(m_pList->GetLines().GetText(0)) + "\n127.0.0.1 : LIST\n", 0) == 0; },
                        5000))
      << Clipboard();
  const std::string strAll = Clipboard();
  EXPECT_EQ(std::count(strAll.begin(), strAll.end(), '\n'), 7) << strAll;

  // With the setting on, every line shows the time it came, and is copied
  // and saved so; the setting's default is off.
  EXPECT_FALSE(m_pList->GetShowTimes());
  m_pView->TakeSettings(true);
  EXPECT_TRUE(m_pList->GetShowTimes());
  ASSERT_TRUE(uitest::RunScript({ClickLine(5), Selected({5})}));
  uitest::PressKey('C', wxMOD_CONTROL);
  const std::regex timed(R"(\d\d:\d\d:\d\d 127\.0\.0\.1 : 150-line 3\n)");
  EXPECT_TRUE(WaitUntil([&] { return std::regex_match(Clipboard(), timed); }, 5000)) << Clipboard();
  Screenshot(m_pFrame, "ui-log-times");
  const fs::path saved = fs::path(BRISENDAL_BINARY_DIR) / "uitest-tmp" / "log-with-times.txt";
  m_pView->m_fnChooseSaveFile = [&](const std::string&, std::string& strChosen) {
    strChosen = saved.string();
    return true;
  };
  m_pView->SaveLogAs();
  std::istringstream in(ReadFile(saved));
  std::string strLine;
  size_t nLines = 0;
  while (std::getline(in, strLine)) {
    EXPECT_TRUE(std::regex_match(strLine, std::regex(R"(\d\d:\d\d:\d\d .+)"))) << strLine;
    ++nLines;
  }
  EXPECT_EQ(nLines, 7u);
  m_pView->TakeSettings(false);
}

TEST_F(LogWindowTest, ClearLogFromTheContextMenu) {
  std::thread([] {
    for (int i = 0; i < 50; ++i) TheAppState().PostLogCommand("NOOP " + std::to_string(i));
  }).join();
  ASSERT_TRUE(WaitLines(51));

  // Not while a request runs: no menu at all (an Esc at the end closes one
  // that would wrongly open).
  SetBusyOperation(C::OP_EXPLORE);
  ASSERT_TRUE(uitest::RunScript({RightClickLog(), Pause(400), [&] {
                                   if (m_pFrame->m_nMenusOpened) Key(WXK_ESCAPE)();
                                   return true;
                                 }}));
  EXPECT_EQ(m_pFrame->m_nMenusOpened, 0);
  SetBusyOperation(C::OP_IDLE);

  // Shift+F10 opens it from the keyboard; Esc closes it with nothing done.
  m_pList->SetFocus();
  EXPECT_TRUE(uitest::RunScript({Key(WXK_F10, wxMOD_SHIFT), MenuOpened(0), Pause(150), Key(WXK_ESCAPE), Pause(300)}))
      << "Shift+F10 opens the menu";
  EXPECT_EQ(m_pFrame->m_nMenusOpened, 1);
  EXPECT_EQ(m_pList->GetItemCount(), 51u);

  // Right click, first item: Clear Log.
  ASSERT_TRUE(uitest::RunScript(
      {RightClickLog(), MenuOpened(1), Pause(150), ChooseItem(1), [&] { return m_pList->GetItemCount() == 0; }}))
      << m_pList->GetItemCount();
  EXPECT_EQ(m_pList->GetLines().GetCount(), 0u);
  EXPECT_EQ(m_pFrame->m_nMenusOpened, 2);

  // The log goes on after clearing.
  std::thread([] { TheAppState().PostLogText("after the clear"); }).join();
  ASSERT_TRUE(WaitLines(1));
  EXPECT_EQ(m_pList->GetLines().GetText(0), "after the clear");
  EXPECT_EQ(m_pList->GetVisibleRowsBegin(), 0u) << "a line added to an empty log is the top line";
  Screenshot(m_pFrame, "ui-log-cleared");
}

TEST_F(LogWindowTest, SaveLogAsWritesTheLinesThroughTheFileDialog) {
  std::thread([] {
    TheAppState().PostLogCommand("ftp.example.org : RETR readme.txt");
    TheAppState().PostLogResponse("ftp.example.org : 150 Opening BINARY mode data connection");
    TheAppState().PostLogResponse("ftp.example.org : 226 Transfer complete & checked");
    TheAppState().PostLogText("");
  }).join();
  ASSERT_TRUE(WaitLines(5));
  const std::vector<std::string> lines = Lines();

  std::string strTemplate = (fs::temp_directory_path() / "brisendalLogXXXXXX").string();
  const fs::path dir = ::mkdtemp(strTemplate.data());
  const fs::path target = dir / "SavedLog.txt";
  const plat::CTimeParts now = plat::BreakTime(plat::GetCurrentTime());
  const plat::CTimeParts later = plat::BreakTime(plat::GetCurrentTime() + 60);

  // Right click, second item; then the user types the path into the dialog.
  std::string strProposed, strWildcard;
  // The native file dialog is no top-level window of wx; a modal dialog
  // hook sees it open and close.
  class CDialogSpy : public wxModalDialogHook {
   public:
    int Enter(wxDialog* pDialog) override {
      m_pOpen = dynamic_cast<wxFileDialog*>(pDialog);
      return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_pOpen = nullptr; }
    wxFileDialog* m_pOpen = nullptr;
  } spy;
  spy.Register();
  auto findDialog = [&] { return spy.m_pOpen; };
  ASSERT_TRUE(uitest::RunScript({RightClickLog(), MenuOpened(0), Pause(150), ChooseItem(2),
                                 [&] { return findDialog() != nullptr; }, Pause(400),
                                 [&] {
                                   wxFileDialog* pDialog = findDialog();
                                   strProposed = pDialog->GetFilename().utf8_string();
                                   strWildcard = pDialog->GetWildcard().utf8_string();
                                   uitest::ScreenshotScreen("ui-log-save-dialog");
                                   return true;
                                 },
                                 Key('a', wxMOD_CONTROL),
                                 [&] {
                                   wxUIActionSimulator().Text(target.string().c_str());
                                   return true;
                                 },
                                 Pause(200), Key(WXK_RETURN), [&] { return fs::exists(target); },
                                 [&] { return findDialog() == nullptr; }}))
      << "the Save As dialog opens and writes the file";
  EXPECT_TRUE(strProposed == ProposeLogFileName(now) || strProposed == ProposeLogFileName(later)) << strProposed;
  EXPECT_EQ(strWildcard, "Text Files (*.txt)|*.txt;*.TXT");

  std::string strExpected;
  for (const std::string& strLine : lines) strExpected += strLine + "\n";
  EXPECT_EQ(ReadFile(target), strExpected);
  fs::remove_all(dir);
}

TEST_F(LogWindowTest, AFailedSaveSaysSoAndACancelDoesNothing) {
  int nAsked = 0;
  std::string strProposed;
  m_pView->m_fnChooseSaveFile = [&](const std::string& strName, std::string& strChosen) {
    ++nAsked;
    strProposed = strName;
    strChosen = "/no/such/folder/for/the/log.txt";
    return nAsked == 1;  // the second time the user cancels
  };
  std::string strMessage;
  auto answerBox = [&] {
    for (wxWindow* pWindow : wxTopLevelWindows)
      if (auto* pBox = dynamic_cast<wxGenericMessageDialog*>(pWindow); pBox && pBox->IsModal()) {
        strMessage = pBox->GetMessage().utf8_string();
        pBox->EndModal(wxID_OK);
      }
  };
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { answerBox(); });
  timer.Start(50);
  m_pView->SaveLogAs();
  EXPECT_EQ(strMessage, "Failed to save log!");
  EXPECT_TRUE(std::regex_match(strProposed, std::regex(R"(\d{8}\.txt)"))) << strProposed;

  strMessage.clear();
  m_pView->SaveLogAs();
  timer.Stop();
  EXPECT_EQ(nAsked, 2);
  EXPECT_EQ(strMessage, "") << "a cancelled save shows nothing";
}

TEST_F(LogWindowTest, LinesStillQueuedWhenTheProgramClosesAreDropped) {
  std::thread([] {
    for (int i = 0; i < 100; ++i) TheAppState().PostLogResponse("200 queued " + std::to_string(i));
  }).join();
  // The window closes before the window thread handles them.
  TheAppState().m_bExiting = true;
  EXPECT_FALSE(TheAppState().PostLogText("posted while closing"));
  uitest::Settle(300);
  EXPECT_EQ(m_pList->GetItemCount(), 1u) << "only the banner";
}

TEST_F(LogWindowTest, ALongBurstKeepsTheNewestLineInView) {
  constexpr int kLines = 100000;
  std::thread([] {
    for (int i = 0; i < kLines; ++i) TheAppState().PostLogResponse("226-listing line " + std::to_string(i));
  }).join();
  ASSERT_TRUE(WaitLines(1 + kLines));
  // The list scrolls to the newest line as it draws the burst.
  EXPECT_TRUE(uitest::WaitUntil([&] { return m_pList->IsRowVisible(kLines); }, 3000));
  EXPECT_EQ(m_pList->GetLines().GetText(kLines), "226-listing line " + std::to_string(kLines - 1));
  const int nVisible = m_pList->GetVisibleLines();
  EXPECT_EQ(nVisible, m_pList->GetClientSize().GetHeight() / m_pList->GetItemHeight());
  EXPECT_TRUE(m_pList->IsRowVisible(static_cast<size_t>(kLines + 1 - nVisible + 1)));
  Screenshot(m_pFrame, "ui-log-burst");
}
