// CFTPLogView: see FTPLogView.h.
#include "log/ui/FTPLogView.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include "app/ui/shared/FTPAppState.h"
#include "app/ui/shared/FTPCommandIds.h"
#include "app/ui/shared/FTPUiText.h"
#include "platform/Window.h"

namespace {

// " Text Files (*.txt) | *.txt; *.TXT ||" as wx writes a filter:
// "Text Files (*.txt)|*.txt;*.TXT" (no blanks around the parts).
wxString ToWxWildcard(const std::string& strFilter) {
  // Only blanks are stripped, not tabs. Text made of blanks alone becomes empty, and both loops
  // below skip an empty piece.
  auto trim = [](std::string s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
  };
  std::string strOut;
  size_t nStart = 0;
  int nPart = 0;
  // The test is <= so that the text after the last bar gets its own round; that round then sets
  // nStart to size + 1, which ends the loop.
  while (nStart <= strFilter.size()) {
    size_t nBar = strFilter.find('|', nStart);
    if (nBar == std::string::npos) nBar = strFilter.size();
    std::string strPart = trim(strFilter.substr(nStart, nBar - nStart));
    nStart = nBar + 1;
    // Empty parts do not advance nPart, so the closing "||" adds nothing and the alternation of
    // description and pattern list stays in step.
    if (strPart.empty()) continue;
    // Part 0 is a description, part 1 its patterns, and so on; here "*.txt; *.TXT" becomes
    // "*.txt;*.TXT".
    if (nPart % 2 == 1) {  // a pattern list: no blanks after the semicolons
      std::string strPatterns;
      size_t p = 0;
      while (p <= strPart.size()) {
        size_t q = strPart.find(';', p);
        if (q == std::string::npos) q = strPart.size();
        const std::string strOne = trim(strPart.substr(p, q - p));
        if (!strOne.empty()) strPatterns += (strPatterns.empty() ? "" : ";") + strOne;
        p = q + 1;
      }
      strPart = strPatterns;
    }
    strOut += (nPart ? "|" : "") + strPart;
    ++nPart;
  }
  return ToWxText(strOut);
}

}  // namespace

// The handler given to m_call only hands messages on to OnMessage. Sizing is bound before the list
// exists, which is why OnSize checks m_bInitialized.
CFTPLogView::CFTPLogView(wxWindow* pParent, CFTPAppState& state, wxWindowID id)
    : wxPanel(pParent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_state(state),
      m_call([this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload> payload) {
        OnMessage(nMsg, std::move(payload));
      }) {
  Bind(wxEVT_SIZE, &CFTPLogView::OnSize, this);
  OnInitialUpdate();
}

CFTPLogView::~CFTPLogView() { Unregister(); }

// Unregisters before the base begins the teardown; the destructor's second call then finds nothing
// left to clear.
bool CFTPLogView::Destroy() {
  Unregister();
  return wxPanel::Destroy();
}

void CFTPLogView::Unregister() {
  // The handle is cleared only while it is still this pane's own, so a pane registered later keeps
  // its place.
  if (m_state.m_hLogPane == m_call.GetHandle()) m_state.m_hLogPane = 0;
}

void CFTPLogView::OnInitialUpdate() {
  m_pList = new CFTPLogListBox(this, m_state.m_busy, CFTPLogListBox::kIdLogList);
  // "Courier New" at 8 points; fontconfig gives its metric twin where the
  // face itself is not installed.
  m_pList->SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
  {
    // Measured in the list's own font, with a tall letter and one that hangs below the line, so
    // that the row height fits what is drawn.
    wxClientDC dc(this);
    dc.SetFont(m_pList->GetFont());
    m_pList->SetItemHeight(dc.GetTextExtent("Tp").GetHeight());
  }
  m_pList->SetCommandColor(wxColour(255, 0, 0));
  m_pList->SetResponseColor(wxColour(0, 0, 255));
  m_pList->SetPlainColor(wxColour(0, 0, 0));
  // From here on OnSize may use m_pList. The list is then sized once by hand, as earlier size
  // events passed it by.
  m_bInitialized = true;
  m_pList->SetSize(0, 0, GetClientSize().GetWidth(), GetClientSize().GetHeight());
  // Added before the handle is published, so the banner stands ahead of every posted line.
  m_pList->AddTextLine(ComposeLogBanner(plat::BreakTime(plat::GetCurrentTime())));
  // Comes last: once the handle is in the shared state, lines can be posted, and the list has to
  // be ready for them.
  m_state.m_hLogPane = m_call.GetHandle();
}

void CFTPLogView::TakeSettings(bool bLogTimes) { m_pList->SetShowTimes(bLogTimes); }

bool CFTPLogView::IsLogCommand(int nID) { return nID == cmd::ID_EDIT_COPY || nID == cmd::ID_SELECT_ALL; }

bool CFTPLogView::IsLogCommandEnabled(int nID) const {
  if (nID == cmd::ID_EDIT_COPY) return m_pList->GetSelectedCount() > 0;
  return nID == cmd::ID_SELECT_ALL && m_pList->GetItemCount() > 0;
}

void CFTPLogView::RunLogCommand(int nID) {
  if (nID == cmd::ID_EDIT_COPY) m_pList->CopySelection();
  if (nID == cmd::ID_SELECT_ALL) m_pList->SelectAllLines();
}

void CFTPLogView::OnSize(wxSizeEvent& event) {
  if (m_bInitialized) m_pList->SetSize(0, 0, event.GetSize().GetWidth(), event.GetSize().GetHeight());
  event.Skip();
}

void CFTPLogView::OnMessage(plat::UINT nMsg, std::unique_ptr<plat::CMsgPayload> payload) {
  // The payload goes with this call, whether the line is added or not.
  auto* pText = dynamic_cast<CStringPayload*>(payload.get());
  // A missing payload and one of another type both give null here. Lines that arrive while the
  // program is closing are dropped.
  if (!pText || m_state.m_bExiting) return;
  switch (nMsg) {
    case WM_LOG_COMMAND: m_pList->AddCommandLine(pText->Get()); break;
    case WM_LOG_RESPONSE: m_pList->AddResponseLine(pText->Get()); break;
    case WM_LOG_TEXT: m_pList->AddTextLine(pText->Get()); break;
    default: break;
  }
}

void CFTPLogView::ClearLog() { m_pList->ClearLines(); }

void CFTPLogView::SelectLastLine() {
  // The row count is brought up to date once per burst; without this the newest line could be
  // missing from the count below.
  m_pList->FlushPending();
  const size_t nLines = m_pList->GetItemCount();
  // The list takes several lines: the newest is the only one.
  m_pList->DeselectAll();
  // Rows count from 0: with 5 lines row 4 is selected.
  m_pList->SetSelection(nLines == 0 ? wxNOT_FOUND : static_cast<int>(nLines - 1));
}

void CFTPLogView::OnActivateView(bool bActivate) {
  // A repeated notice changes nothing. Since m_bActive starts as false, a first call with false
  // returns here too.
  if (bActivate == m_bActive) return;
  m_bActive = bActivate;
  if (!bActivate) m_pList->SetSelection(wxNOT_FOUND);
}

bool CFTPLogView::ChooseWithDialog(const std::string& strProposed, std::string& strChosen) {
  // No default extension; the overwrite question; the current directory
  // stays as it is; the toolkit asks for a folder that exists.
  wxFileDialog dlg(wxTheApp ? wxTheApp->GetTopWindow() : this, wxFileSelectorPromptStr, wxString(),
                   ToWxText(strProposed), ToWxWildcard(res::kLogFileFilter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // On cancel strChosen is left as it was.
  if (dlg.ShowModal() != wxID_OK) return false;
  strChosen = FromWxText(dlg.GetPath());
  return true;
}

void CFTPLogView::SaveLogAs() {
  const std::string strProposed = ProposeLogFileName(plat::BreakTime(plat::GetCurrentTime()));
  std::string strPath;
  // A chooser that has been set takes the place of the dialog; its false counts as a cancel in the
  // same way.
  const bool bChosen =
      m_fnChooseSaveFile ? m_fnChooseSaveFile(strProposed, strPath) : ChooseWithDialog(strProposed, strPath);
  if (!bChosen) return;
  // Done after the choice, since more lines can come in while the dialog is open.
  m_pList->FlushPending();
  bool bSaved;
  {
    // The inner block ends the busy cursor before a failure message is shown.
    wxBusyCursor wait;
    bSaved = SaveLogLines(m_pList->GetLines(), strPath, m_pList->GetShowTimes());
  }
  if (!bSaved) plat::MessageBox(res::kFailedToSaveLog);
}
