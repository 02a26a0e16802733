// The stand-in folder tree: see FTPFolderView.h.
#include "explorer/ui/FTPFolderView.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/FTPAppState.h"
#include "app/ui/FTPCommandTable.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "platform/Drives.h"
#include "profile/FTPProfile.h"

namespace fs = std::filesystem;

class CFTPFolderView::CNode : public wxTreeItemData {
 public:
  CNode(int nKind, std::string strName, std::string strSystemPath)
      : m_nKind(nKind), m_strName(std::move(strName)), m_strSystemPath(std::move(strSystemPath)) {}
  int m_nKind;
  std::string m_strName;        // the node's path segment
  std::string m_strSystemPath;  // local nodes: the folder on the disk
  bool m_bRead = false;         // local nodes: children read
};

namespace {

// Image of a drive kind (Part of the view item model: image = kind - 1).
int DriveKind(plat::DriveKind nKind) {
  switch (nKind) {
    case plat::DriveKind::RamDisk: return 2;
    case plat::DriveKind::CdRom: return 6;
    case plat::DriveKind::Removable: return 7;
    case plat::DriveKind::Remote: return 8;
    case plat::DriveKind::Fixed:
    default: return 5;
  }
}

constexpr int kImageRoot = 0;
constexpr int kImageLocalFolder = 9;
constexpr int kImageLocalFile = 11;
constexpr int kImageSiteFolder = 14;
constexpr int kImageSite = 16;

std::string Upper(std::string str) {
  for (char& ch : str) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return str;
}

bool IsLocalKind(int nKind) { return (nKind >= 2 && nKind <= 8) || nKind == CFTPFolderView::KIND_LOCAL_FOLDER; }

bool IsIdle() { return TheAppState().m_nCurrentOperation == CFTPConstants::OP_IDLE; }

}  // namespace

CFTPFolderView::CFTPFolderView(wxWindow* pParent, CFTPProfile& profile, wxImageList* pSmallImages)
    : wxPanel(pParent, wxID_ANY), m_profile(profile) {
  m_pTree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_NONE);
  if (pSmallImages) m_pTree->SetImageList(pSmallImages);
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(m_pTree, 1, wxEXPAND);
  SetSizer(pSizer);
  m_pTree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CFTPFolderView::OnExpanding, this);
  m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &CFTPFolderView::OnSelChanged, this);
  m_pTree->Bind(wxEVT_TREE_SEL_CHANGING, &CFTPFolderView::OnSelChanging, this);
  Build();
}

CFTPFolderView::CNode* CFTPFolderView::NodeOf(const wxTreeItemId& id) const {
  return id.IsOk() ? static_cast<CNode*>(m_pTree->GetItemData(id)) : nullptr;
}

wxTreeItemId CFTPFolderView::AddNode(const wxTreeItemId& parent, int nKind, const std::string& strName,
                                     const std::string& strSystemPath, int nImage) {
  wxString text = wxString::FromUTF8(strName);
  auto* pNode = new CNode(nKind, strName, strSystemPath);
  wxTreeItemId id = m_pTree->AppendItem(parent, text, nImage, nImage, pNode);
  // Local containers show an expand button until they are read.
  if (IsLocalKind(nKind)) m_pTree->SetItemHasChildren(id, true);
  return id;
}

void CFTPFolderView::Build() {
  m_root = m_pTree->AddRoot(CFTPProfile::kAppTitle, kImageRoot, kImageRoot,
                            new CNode(KIND_ROOT, std::string(), std::string()));
  for (const plat::CDriveInfo& drive : plat::GetDrives()) {
    std::string strName(1, drive.cLetter);
    strName += ":";
    const wxTreeItemId id = AddNode(m_root, DriveKind(drive.nKind), strName, drive.strRoot, DriveKind(drive.nKind) - 1);
    if (!drive.strLabel.empty()) m_pTree->SetItemText(id, wxString::FromUTF8(drive.strLabel + " (" + strName + ")"));
  }
  AddSiteFolder(m_root, m_profile);
  m_pTree->Expand(m_root);
}

void CFTPFolderView::AddSiteFolder(const wxTreeItemId& parent, const CFTPSiteFolder& folder) {
  for (const auto& pFolder : folder.GetFolders()) {
    const wxTreeItemId id = AddNode(parent, KIND_SITE_FOLDER, pFolder->GetLabel(), std::string(), kImageSiteFolder);
    AddSiteFolder(id, *pFolder);
  }
  for (const auto& pSite : folder.GetSites()) {
    AddNode(parent, KIND_SITE, pSite->GetLabel(), std::string(), kImageSite);
    ++m_nSiteNodes;
  }
}

void CFTPFolderView::ReadLocalChildren(const wxTreeItemId& id) {
  CNode* pNode = NodeOf(id);
  if (!pNode || !IsLocalKind(pNode->m_nKind) || pNode->m_bRead) return;
  pNode->m_bRead = true;
  std::vector<std::string> arrNames;
  std::error_code ec;
  for (fs::directory_iterator it(pNode->m_strSystemPath, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ecType;
    if (it->is_directory(ecType)) arrNames.push_back(it->path().filename().string());
  }
  std::sort(arrNames.begin(), arrNames.end(), [](const std::string& a, const std::string& b) {
    return Upper(a) < Upper(b);
  });
  for (const std::string& strName : arrNames)
    AddNode(id, KIND_LOCAL_FOLDER, strName, (fs::path(pNode->m_strSystemPath) / strName).string(), kImageLocalFolder);
  if (arrNames.empty()) m_pTree->SetItemHasChildren(id, false);
}

void CFTPFolderView::OnExpanding(wxTreeEvent& event) { ReadLocalChildren(event.GetItem()); }

void CFTPFolderView::OnSelChanging(wxTreeEvent& event) {
  // While a long operation runs the tree keeps its selection.
  const uint16_t nOp = TheAppState().m_nCurrentOperation;
  if (nOp != OP_IDLE && nOp != OP_EDIT_LABEL && nOp != OP_STARTUP) event.Veto();
}

void CFTPFolderView::OnSelChanged(wxTreeEvent&) { ListSelected(); }

std::string CFTPFolderView::PathOf(const wxTreeItemId& id) {
  std::vector<std::string> arrSegments;
  for (wxTreeItemId cur = id; cur.IsOk() && cur != m_root; cur = m_pTree->GetItemParent(cur))
    if (CNode* pNode = NodeOf(cur)) arrSegments.push_back(pNode->m_strName);
  std::string strPath;
  for (auto it = arrSegments.rbegin(); it != arrSegments.rend(); ++it) {
    if (!strPath.empty()) strPath += "/";
    strPath += *it;
  }
  return strPath;
}

std::string CFTPFolderView::GetSelectedPath() { return PathOf(m_pTree->GetSelection()); }

int CFTPFolderView::GetSelectedKind() {
  CNode* pNode = NodeOf(m_pTree->GetSelection());
  return pNode ? pNode->m_nKind : 0;
}

void CFTPFolderView::ListSelected() {
  if (!m_pContent) return;
  const wxTreeItemId sel = m_pTree->GetSelection();
  CNode* pNode = NodeOf(sel);
  std::vector<CFTPFolderContentView::CRow> arrRows;
  if (pNode && IsLocalKind(pNode->m_nKind)) {
    std::error_code ec;
    for (fs::directory_iterator it(pNode->m_strSystemPath, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      CFTPFolderContentView::CRow row;
      row.m_strName = it->path().filename().string();
      std::error_code ecEntry;
      row.m_bFolder = it->is_directory(ecEntry);
      if (!row.m_bFolder) row.m_nSize = it->file_size(ecEntry);
      const auto tWrite = it->last_write_time(ecEntry);
      if (!ecEntry)
        row.m_timeModified = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(tWrite).time_since_epoch())
                                 .count();
      row.m_nImage = row.m_bFolder ? kImageLocalFolder : kImageLocalFile;
      arrRows.push_back(std::move(row));
    }
  } else if (sel.IsOk()) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_pTree->GetFirstChild(sel, cookie); child.IsOk();
         child = m_pTree->GetNextChild(sel, cookie)) {
      CFTPFolderContentView::CRow row;
      row.m_strName = m_pTree->GetItemText(child).utf8_string();
      row.m_bFolder = true;
      row.m_nImage = m_pTree->GetItemImage(child);
      arrRows.push_back(std::move(row));
    }
  }
  m_pContent->SetRows(std::move(arrRows));
}

bool CFTPFolderView::IsPaneCommandEnabled(int) { return IsIdle() && m_pTree->GetSelection().IsOk(); }

void CFTPFolderView::OnPaneCommand(int nID) { m_arrReceived.push_back(nID); }

bool CFTPFolderView::IsTreeCommandEnabled(int nID) {
  if (!IsIdle()) return false;
  if (nID == cmd::ID_REFRESH_SELECTED_REMOTE) return GetSelectedKind() == KIND_SITE;
  return m_pTree->GetSelection().IsOk();
}

void CFTPFolderView::NewSiteFolder() { m_arrReceived.push_back(cmd::ID_NEW_SITE_FOLDER); }
void CFTPFolderView::NewSite() { m_arrReceived.push_back(cmd::ID_NEW_SITE); }
void CFTPFolderView::NewFileFolder() { m_arrReceived.push_back(cmd::ID_NEW_FILE_FOLDER); }
void CFTPFolderView::RefreshSelectedRemote() { m_arrReceived.push_back(cmd::ID_REFRESH_SELECTED_REMOTE); }

void CFTPFolderView::RefreshAllLocal() {
  m_arrReceived.push_back(cmd::ID_REFRESH_ALL_LOCAL);
  // Read every local node again that has been read; collapsed ones are read
  // when they are next opened.
  std::vector<wxTreeItemId> arrStack{m_root};
  while (!arrStack.empty()) {
    const wxTreeItemId id = arrStack.back();
    arrStack.pop_back();
    CNode* pNode = NodeOf(id);
    if (pNode && IsLocalKind(pNode->m_nKind) && pNode->m_bRead) {
      const bool bExpanded = m_pTree->IsExpanded(id);
      m_pTree->DeleteChildren(id);
      pNode->m_bRead = false;
      m_pTree->SetItemHasChildren(id, true);
      if (bExpanded) {
        ReadLocalChildren(id);
        m_pTree->Expand(id);
      }
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_pTree->GetFirstChild(id, cookie); child.IsOk();
         child = m_pTree->GetNextChild(id, cookie)) {
      CNode* pChild = NodeOf(child);
      if (pChild && (IsLocalKind(pChild->m_nKind) || pChild->m_nKind == KIND_ROOT)) arrStack.push_back(child);
    }
  }
  ListSelected();
}

bool CFTPFolderView::CanGoUpOneLevel() {
  const wxTreeItemId sel = m_pTree->GetSelection();
  return IsIdle() && sel.IsOk() && sel != m_root;
}

void CFTPFolderView::GoUpOneLevel() {
  if (!CanGoUpOneLevel()) return;
  m_pTree->SelectItem(m_pTree->GetItemParent(m_pTree->GetSelection()));
}

bool CFTPFolderView::SelectPath(const std::string& strPathIn) {
  std::string strPath = strPathIn;
  if (!strPath.empty() && strPath.back() == '/') strPath.pop_back();
  wxTreeItemId cur = m_root;
  size_t start = 0;
  while (start <= strPath.size() && !strPath.empty()) {
    const size_t slash = strPath.find('/', start);
    const std::string strSegment = strPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    ReadLocalChildren(cur);
    wxTreeItemId found;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_pTree->GetFirstChild(cur, cookie); child.IsOk() && !found.IsOk();
         child = m_pTree->GetNextChild(cur, cookie)) {
      CNode* pNode = NodeOf(child);
      if (!pNode) continue;
      // Drives and local folders compare without letter case, the rest exactly.
      const bool bMatch = IsLocalKind(pNode->m_nKind) ? Upper(pNode->m_strName) == Upper(strSegment)
                                                       : pNode->m_strName == strSegment;
      if (bMatch) found = child;
    }
    if (!found.IsOk()) return false;
    cur = found;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  m_pTree->SelectItem(cur);
  m_pTree->EnsureVisible(cur);
  return true;
}

void CFTPFolderView::SelectCurrentOrFirst() {
  wxTreeItemId sel = m_pTree->GetSelection();
  if (!sel.IsOk()) sel = m_pTree->GetRootItem();
  if (!sel.IsOk()) return;
  m_pTree->Unselect();
  m_pTree->SelectItem(sel);
  ListSelected();
}
