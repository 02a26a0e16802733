// The stand-in folder content list: see FTPFolderContentView.h.
#include "explorer/ui/FTPFolderContentView.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "app/FTPAppState.h"
#include "profile/FTPProfile.h"

namespace {

constexpr uint16_t kSortKeyMask = 0x0003;
constexpr uint16_t kSortDescending = 0x8000;

std::string Upper(std::string str) {
  for (char& ch : str) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return str;
}

std::string TimeText(int64_t t) {
  if (t <= 0) return std::string();
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tmLocal{};
  char buf[64] = "";
  if (localtime_r(&tt, &tmLocal)) std::strftime(buf, sizeof buf, "%c", &tmLocal);
  return buf;
}

}  // namespace

CFTPFolderContentView::CFTPFolderContentView(wxWindow* pParent, CFTPProfile& profile, wxImageList* pSmallImages,
                                             wxImageList* pLargeImages)
    : wxPanel(pParent, wxID_ANY), m_profile(profile) {
  m_pList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           ListStyle(static_cast<int>(profile.m_nContentStyle)) | wxBORDER_NONE);
  if (pSmallImages) m_pList->SetImageList(pSmallImages, wxIMAGE_LIST_SMALL);
  if (pLargeImages) m_pList->SetImageList(pLargeImages, wxIMAGE_LIST_NORMAL);
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(m_pList, 1, wxEXPAND);
  SetSizer(pSizer);
  Fill();
}

long CFTPFolderContentView::ListStyle(int nMode) {
  switch (nMode) {
    case 0: return wxLC_ICON;
    case 2: return wxLC_SMALL_ICON;
    case 3: return wxLC_LIST;
    case 1:
    default: return wxLC_REPORT;
  }
}

bool CFTPFolderContentView::IsPaneCommandEnabled(int) {
  return TheAppState().m_nCurrentOperation == OP_IDLE && m_pList->GetSelectedItemCount() > 0;
}

void CFTPFolderContentView::OnPaneCommand(int nID) { m_arrReceived.push_back(nID); }

void CFTPFolderContentView::SetRows(std::vector<CRow> arrRows) {
  m_arrRows = std::move(arrRows);
  SortRows();
}

void CFTPFolderContentView::SetViewMode(int nMode) {
  if (nMode < 0 || nMode > 3) return;
  m_profile.m_nContentStyle = static_cast<uint32_t>(nMode);
  m_pList->SetWindowStyleFlag(ListStyle(nMode) | wxBORDER_NONE);
  Fill();
}

void CFTPFolderContentView::SortRows() {
  const uint16_t nWord = m_profile.m_nSortOrder;
  const int nKey = nWord & kSortKeyMask;
  const bool bDescending = (nWord & kSortDescending) != 0;
  std::stable_sort(m_arrRows.begin(), m_arrRows.end(), [&](const CRow& a, const CRow& b) {
    if (a.m_bFolder != b.m_bFolder) return a.m_bFolder;
    int nCmp = 0;
    if (nKey == 1) nCmp = a.m_timeModified < b.m_timeModified ? -1 : a.m_timeModified > b.m_timeModified ? 1 : 0;
    else if (nKey == 2) nCmp = a.m_nSize < b.m_nSize ? -1 : a.m_nSize > b.m_nSize ? 1 : 0;
    if (nCmp == 0) {
      const std::string strA = Upper(a.m_strName), strB = Upper(b.m_strName);
      nCmp = strA < strB ? -1 : strA > strB ? 1 : 0;
    }
    return bDescending ? nCmp > 0 : nCmp < 0;
  });
  Fill();
}

void CFTPFolderContentView::Fill() {
  m_pList->Freeze();
  m_pList->ClearAll();
  if (m_pList->InReportView()) {
    m_pList->AppendColumn("Name", wxLIST_FORMAT_LEFT, 220);
    m_pList->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 90);
    m_pList->AppendColumn("Modified", wxLIST_FORMAT_LEFT, 200);
  }
  long nIndex = 0;
  for (const CRow& row : m_arrRows) {
    const long nItem = m_pList->InsertItem(nIndex++, wxString::FromUTF8(row.m_strName), row.m_nImage);
    if (m_pList->InReportView()) {
      m_pList->SetItem(nItem, 1, row.m_bFolder ? wxString() : wxString::Format("%llu", static_cast<unsigned long long>(row.m_nSize)));
      m_pList->SetItem(nItem, 2, wxString::FromUTF8(TimeText(row.m_timeModified)));
    }
  }
  m_pList->Thaw();
}

void CFTPFolderContentView::SelectAll() {
  for (long i = 0; i < m_pList->GetItemCount(); ++i) m_pList->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CFTPFolderContentView::InvertSelection() {
  for (long i = 0; i < m_pList->GetItemCount(); ++i) {
    const bool bSelected = m_pList->GetItemState(i, wxLIST_STATE_SELECTED) != 0;
    m_pList->SetItemState(i, bSelected ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
}

std::vector<std::string> CFTPFolderContentView::GetRowNames() const {
  std::vector<std::string> arrNames;
  for (long i = 0; i < m_pList->GetItemCount(); ++i) arrNames.push_back(m_pList->GetItemText(i).utf8_string());
  return arrNames;
}

std::vector<bool> CFTPFolderContentView::GetSelection() const {
  std::vector<bool> arrSelected;
  for (long i = 0; i < m_pList->GetItemCount(); ++i)
    arrSelected.push_back(m_pList->GetItemState(i, wxLIST_STATE_SELECTED) != 0);
  return arrSelected;
}
