// Helpers of the window tests: see WxTest.h.
#include "tests/ui/support/ShellTest.h"

#include "tests/ui/support/UiTest.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/generic/msgdlgg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace shelltest {

bool RunUntil(const std::function<bool()>& fnDone, int nMs) {
  if (fnDone()) return true;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  wxGUIEventLoop loop;
  bool bOk = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (fnDone()) {
      bOk = true;
      loop.ScheduleExit();
    } else if (std::chrono::steady_clock::now() >= tEnd) {
      loop.ScheduleExit();
    }
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return bOk;
}

void Settle(int nMs) {
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  RunUntil([&] { return std::chrono::steady_clock::now() >= tEnd; }, nMs + 1000);
}

bool FocusWindow(wxWindow* pWindow) {
  if (!pWindow) return false;
  wxTopLevelWindow* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWindow));
  if (!pTop) return false;
  if (!pTop->IsShown()) pTop->Show();
  // Without a window manager, presenting the window is what gives it the X
  // input focus (the toolkit sets it directly).
  pTop->Raise();
  const bool bActive = RunUntil([&] { return pTop->IsActive(); }, 5000);
  if (pWindow != pTop) pWindow->SetFocus();
  Settle(50);
  return bActive;
}

void SendKey(int nKeyCode, int nModifiers) {
  wxUIActionSimulator sim;
  sim.Char(nKeyCode, nModifiers);
}

void PressKey(int nKeyCode, int nModifiers) {
  SendKey(nKeyCode, nModifiers);
  Settle(30);
}

void Drag(const wxPoint& ptFrom, const wxPoint& ptTo) {
  wxUIActionSimulator sim;
  sim.MouseMove(ptFrom);
  Settle(50);
  sim.MouseDown();
  Settle(50);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    sim.MouseMove(ptFrom + (ptTo - ptFrom) * i / kSteps);
    Settle(20);
  }
  sim.MouseUp();
  Settle(100);
}

wxDialog* FindModalDialog() {
  wxDialog* pFound = nullptr;
  for (wxWindow* pWin : wxTopLevelWindows) {
    auto* pDlg = dynamic_cast<wxDialog*>(pWin);
    if (pDlg && pDlg->IsModal() && pDlg->IsShown()) pFound = pDlg;
  }
  return pFound;
}

struct CModalWatch::CState {
  std::function<void(wxDialog*)> fn;
  wxTimer timer;
  std::chrono::steady_clock::time_point tEnd;
  bool bFired = false;
};

CModalWatch::CModalWatch(std::function<void(wxDialog*)> fn, int nMs) : m_pState(std::make_shared<CState>()) {
  m_pState->fn = std::move(fn);
  m_pState->tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  CState* pState = m_pState.get();
  m_pState->timer.Bind(wxEVT_TIMER, [pState](wxTimerEvent&) {
    if (pState->bFired) return;
    if (std::chrono::steady_clock::now() >= pState->tEnd) {
      pState->timer.Stop();
      return;
    }
    wxDialog* pDlg = FindModalDialog();
    if (!pDlg) return;
    pState->bFired = true;
    pState->timer.Stop();
    pState->fn(pDlg);
  });
  m_pState->timer.Start(20);
}

CModalWatch::~CModalWatch() { m_pState->timer.Stop(); }

bool CModalWatch::Fired() const { return m_pState->bFired; }

struct CModalScript::CState {
  std::vector<std::function<void(wxDialog*)>> arrSteps;
  size_t nNext = 0;
  wxWeakRef<wxDialog> pLast;  // cleared when that dialog is destroyed
  std::chrono::steady_clock::time_point tAnswered;
  bool bBusy = false;
  wxTimer timer;
  std::chrono::steady_clock::time_point tEnd;
};

CModalScript::CModalScript(std::vector<std::function<void(wxDialog*)>> arrSteps, int nMs)
    : m_pState(std::make_shared<CState>()) {
  m_pState->arrSteps = std::move(arrSteps);
  m_pState->tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  CState* pState = m_pState.get();
  m_pState->timer.Bind(wxEVT_TIMER, [pState](wxTimerEvent&) {
    if (pState->bBusy) return;  // a step is still typing into its dialog
    const auto now = std::chrono::steady_clock::now();
    wxDialog* pDlg = FindModalDialog();
    // A dialog that its step did not close (or that no step expects) would
    // keep the test waiting in its modal loop for ever: it fails and goes.
    if (pDlg && pDlg == pState->pLast && now - pState->tAnswered > std::chrono::seconds(5)) {
      ADD_FAILURE() << "the dialog \"" << pDlg->GetTitle() << "\" is still open after its step";
      pDlg->EndModal(wxID_CANCEL);
      return;
    }
    if (pState->nNext >= pState->arrSteps.size() || now >= pState->tEnd) return;
    if (!pDlg || pDlg == pState->pLast) return;
    pState->pLast = pDlg;
    pState->bBusy = true;
    pState->arrSteps[pState->nNext++](pDlg);
    pState->tAnswered = std::chrono::steady_clock::now();
    pState->bBusy = false;
  });
  m_pState->timer.Start(20);
}

CModalScript::~CModalScript() { m_pState->timer.Stop(); }

size_t CModalScript::Answered() const { return m_pState->nNext; }

void TypeText(const std::string& strText) {
  wxUIActionSimulator sim;
  sim.Text(strText.c_str());
  Settle(50);
}

namespace {

// The first static text at any depth below pParent.
wxStaticText* FirstText(wxWindow* pParent) {
  for (wxWindow* pChild : pParent->GetChildren()) {
    if (auto* pText = dynamic_cast<wxStaticText*>(pChild)) return pText;
    if (wxStaticText* pText = FirstText(pChild)) return pText;
  }
  return nullptr;
}

}  // namespace

std::string MessageOf(wxDialog* pDialog) {
  if (auto* pBox = dynamic_cast<wxGenericMessageDialog*>(pDialog)) return pBox->GetMessage().utf8_string();
  if (auto* pBox = dynamic_cast<wxMessageDialogBase*>(pDialog)) return pBox->GetMessage().utf8_string();
  // A dialog of the program's own: its question is its first text.
  if (wxStaticText* pText = FirstText(pDialog)) return pText->GetLabel().utf8_string();
  return std::string();
}

std::string Screenshot(wxWindow* pWindow, const std::string& strName) {
  wxWindow* pTop = wxGetTopLevelParent(pWindow);
  if (pTop) pTop->Raise();
  pWindow->Refresh();
  pWindow->Update();
  Settle(300);
  // What the X server shows now (a screen DC may give stale pixels).
  const wxImage img = uitest::ScreenPixels(pWindow->GetScreenRect());
  std::set<uint32_t> colours;
  for (int y = 0; y < img.GetHeight() && colours.size() < 10; y += 3)
    for (int x = 0; x < img.GetWidth(); x += 3)
      colours.insert((uint32_t(img.GetRed(x, y)) << 16) | (uint32_t(img.GetGreen(x, y)) << 8) | img.GetBlue(x, y));
  EXPECT_GE(colours.size(), 5u) << "the screenshot " << strName << " shows the window, not one flat colour";
  const fs::path dir = fs::path(BRISENDAL_BINARY_DIR) / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string strPath = (dir / (strName + ".png")).string();
  if (!img.SaveFile(strPath, wxBITMAP_TYPE_PNG)) {
    ADD_FAILURE() << "screenshot not saved: " << strPath;
    return std::string();
  }
  return strPath;
}

std::string DriveC() { return (fs::path(BRISENDAL_BINARY_DIR) / "uitest-tmp" / "drive-c").string(); }

std::string TempFolder(const std::string& strName) {
  const fs::path dir = fs::path(BRISENDAL_BINARY_DIR) / "uitest-tmp" / strName;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

}  // namespace shelltest
