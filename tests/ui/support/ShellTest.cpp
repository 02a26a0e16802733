// Helpers of the program's window tests: see ShellTest.h.
#include "tests/ui/support/ShellTest.h"

#include <gtest/gtest.h>
#include <wx/generic/msgdlgg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace shelltest {

bool FocusWindow(wxWindow* pWindow) {
  auto* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWindow));
  if (!pTop) return false;
  if (!pTop->IsShown()) pTop->Show();
  const bool bFocused = uitest::FocusWindow(pTop);
  if (pWindow != pTop) pWindow->SetFocus();
  Settle(50);
  return bFocused;
}

namespace {

// Counts the keys released in the program's windows while it lives, the
// modifiers left out. A key sent through the X server reaches the program
// when the server and the program get to it, which on a loaded machine can
// be long after any fixed pause; its release comes after its press and
// the press's handlers, so it tells that the key has been handled.
class CKeyReleases : public wxEventFilter {
 public:
  CKeyReleases() { wxEvtHandler::AddFilter(this); }
  ~CKeyReleases() override { wxEvtHandler::RemoveFilter(this); }
  CKeyReleases(const CKeyReleases&) = delete;
  CKeyReleases& operator=(const CKeyReleases&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_KEY_UP && !IsModifier(static_cast<wxKeyEvent&>(event).GetKeyCode())) ++m_nCount;
    return Event_Skip;
  }
  // Waits until nKeys keys were released; a key that no window of the
  // program sees (a native menu's) lets the wait end at its bound.
  void WaitFor(int nKeys) const {
    WaitUntil([&] { return m_nCount >= nKeys; }, 1500 + 100 * nKeys);
    // What the key's handler posted (CallAfter, a selection's timer at 0).
    Settle(30);
  }

 private:
  static bool IsModifier(int nKey) {
    switch (nKey) {
      case WXK_SHIFT:
      case WXK_CONTROL:
      case WXK_ALT:
      case WXK_WINDOWS_LEFT:
      case WXK_WINDOWS_RIGHT:
      case WXK_MENU:
        return true;
      default:
        return false;
    }
  }
  int m_nCount = 0;
};

}  // namespace

void Press(int nKeyCode, int nModifiers) {
  const CKeyReleases releases;
  uitest::PressKey(nKeyCode, nModifiers);
  releases.WaitFor(1);
}

bool OpenMenu(wxFrame* pFrame, int nKeyCode) {
  // The handler stays bound (it only counts, and lets the frame see the
  // event too), so it owns its counter.
  auto pOpened = std::make_shared<int>(0);
  pFrame->Bind(wxEVT_MENU_OPEN, [pOpened](wxMenuEvent& e) {
    ++*pOpened;
    e.Skip();
  });
  uitest::PressKey(nKeyCode, wxMOD_ALT);
  const bool bOpened = WaitUntil([&] { return *pOpened > 0; }, 3000);
  // The menu takes the keyboard as it is mapped.
  Settle(50);
  return bOpened;
}

void TypeText(const std::string& strText) {
  const CKeyReleases releases;
  uitest::TypeText(strText);
  // One key for each character (UTF-8 continuation bytes are not one).
  const int nKeys = static_cast<int>(std::count_if(strText.begin(), strText.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  releases.WaitFor(nKeys);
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
  wxDialog* pDlg = uitest::TopModal();
  return pDlg && pDlg->IsShown() ? pDlg : nullptr;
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

std::string DriveC() { return (fs::path(uitest::RunFolder()) / "drive-c").string(); }

std::string TempFolder(const std::string& strName) {
  const fs::path dir = fs::path(uitest::RunFolder()) / strName;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

}  // namespace shelltest
