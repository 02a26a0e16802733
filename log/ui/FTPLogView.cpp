// Stand-in log pane: see FTPLogView.h.
#include "log/ui/FTPLogView.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <ctime>
#include <fstream>

#include "app/FTPAppState.h"
#include "app/ui/FTPWindowLink.h"
#include "platform/Window.h"

CFTPLogView::CFTPLogView(wxWindow* pParent) : wxPanel(pParent, wxID_ANY) {
  m_pList = new wxListBox(this, 1000, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          wxLB_SINGLE | wxLB_HSCROLL | wxBORDER_NONE);
  m_pList->SetFont(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE));
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(m_pList, 1, wxEXPAND);
  SetSizer(pSizer);

  const std::time_t now = std::time(nullptr);
  std::tm tmNow{};
  localtime_r(&now, &tmNow);
  char szBanner[200];
  std::snprintf(szBanner, sizeof szBanner, "=== FTP Activity Log Started At %02d:%02d:%02d On %04d-%02d-%02d ===",
                tmNow.tm_hour, tmNow.tm_min, tmNow.tm_sec, tmNow.tm_year + 1900, tmNow.tm_mon + 1, tmNow.tm_mday);
  AddLine(szBanner);

  m_pLink = std::make_unique<CFTPWindowLink>(
      &TheAppState().m_hLogPane,
      [this](plat::UINT nMsg, plat::WPARAM, plat::LPARAM, std::unique_ptr<plat::CMsgPayload> pPayload) {
        auto* pText = dynamic_cast<CStringPayload*>(pPayload.get());
        if (pText && (nMsg == WM_LOG_COMMAND || nMsg == WM_LOG_RESPONSE || nMsg == WM_LOG_TEXT))
          AddLine(pText->Get());
      });
}

CFTPLogView::~CFTPLogView() = default;

void CFTPLogView::AddLine(const std::string& strText) {
  m_pList->Append(wxString::FromUTF8(strText));
  m_pList->EnsureVisible(static_cast<int>(m_pList->GetCount()) - 1);
}

void CFTPLogView::ClearLog() { m_pList->Clear(); }

void CFTPLogView::SelectLastLine() {
  const int nCount = static_cast<int>(m_pList->GetCount());
  if (nCount > 0) m_pList->SetSelection(nCount - 1);
  else m_pList->SetSelection(wxNOT_FOUND);
}

std::vector<std::string> CFTPLogView::GetLines() const {
  std::vector<std::string> arrLines;
  for (unsigned i = 0; i < m_pList->GetCount(); ++i) arrLines.push_back(m_pList->GetString(i).utf8_string());
  return arrLines;
}

void CFTPLogView::SaveLogAs() {
  const std::time_t now = std::time(nullptr);
  std::tm tmNow{};
  localtime_r(&now, &tmNow);
  char szName[32];
  std::snprintf(szName, sizeof szName, "%02d%02d%02d%02d.txt", tmNow.tm_mon + 1, tmNow.tm_mday, tmNow.tm_hour,
                tmNow.tm_min);
  wxFileDialog dlg(wxGetTopLevelParent(this), wxFileSelectorPromptStr, wxEmptyString, szName,
                   " Text Files (*.txt) |*.txt;*.TXT", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dlg.ShowModal() != wxID_OK) return;
  std::ofstream out(dlg.GetPath().utf8_string(), std::ios::binary | std::ios::trunc);
  for (const std::string& strLine : GetLines()) out << strLine << "\r\n";
  out.close();
  if (!out) plat::MessageBox("Failed to save log!");
}
