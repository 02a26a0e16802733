#include "profile/FTPSiteFolder.h"

#include <algorithm>
#include <cstring>

#include "platform/Time.h"
#include "platform/Window.h"
#include "profile/FTPArchive.h"

const CFTPClassInfo CFTPSiteFolder::s_classInfo = {"CFTPSiteFolder", 1};

CFTPSiteFolder::CFTPSiteFolder() : m_timeCreated(plat::GetCurrentTime()) {}

CFTPSiteFolder::CFTPSiteFolder(const std::string& strLabel, const std::string& strComments)
    : m_strComments(strComments), m_timeCreated(plat::GetCurrentTime()), m_strLabel(strLabel) {}

CFTPSiteFolder::~CFTPSiteFolder() = default;

bool CFTPSiteFolder::IsLabelUsed(const std::string& strLabel) const {
  for (const auto& p : m_arrFolders)
    if (p->m_strLabel == strLabel) return true;
  for (const auto& p : m_arrSites)
    if (p->m_strLabel == strLabel) return true;
  return false;
}

bool CFTPSiteFolder::AddFolder(std::unique_ptr<CFTPSiteFolder> pFolder) {
  if (!pFolder || IsLabelUsed(pFolder->m_strLabel)) return false;
  m_arrFolders.push_back(std::move(pFolder));
  return true;
}

bool CFTPSiteFolder::AddSite(std::unique_ptr<CFTPSite> pSite) {
  if (!pSite || IsLabelUsed(pSite->m_strLabel)) return false;
  m_arrSites.push_back(std::move(pSite));
  return true;
}

bool CFTPSiteFolder::AddFolderCopy(const CFTPSiteFolder& folder) {
  if (IsLabelUsed(folder.m_strLabel)) return false;
  auto pCopy = std::make_unique<CFTPSiteFolder>();
  pCopy->CopyFrom(folder);
  m_arrFolders.push_back(std::move(pCopy));
  return true;
}

bool CFTPSiteFolder::AddSiteCopy(const CFTPSite& site) {
  if (IsLabelUsed(site.m_strLabel)) return false;
  m_arrSites.push_back(std::make_unique<CFTPSite>(site));
  return true;
}

namespace {
// Splits "first/rest" at the first "/"; rest is empty without a "/".
void SplitFirst(const std::string& strPath, std::string& strFirst, std::string& strRest) {
  const auto n = strPath.find('/');
  strFirst = strPath.substr(0, n);
  strRest = n == std::string::npos ? std::string() : strPath.substr(n + 1);
}
}  // namespace

CFTPSiteFolder* CFTPSiteFolder::FindFolder(const std::string& strPath) {
  if (strPath.empty()) return this;
  if (strPath[0] == '/') return nullptr;
  std::string strFirst, strRest;
  SplitFirst(strPath, strFirst, strRest);
  for (const auto& p : m_arrFolders)
    if (p->m_strLabel == strFirst) return strRest.empty() ? p.get() : p->FindFolder(strRest);
  return nullptr;
}

CFTPSite* CFTPSiteFolder::FindSite(const std::string& strPath) {
  if (strPath.empty() || strPath[0] == '/') return nullptr;
  if (strPath.find('/') == std::string::npos) {
    for (const auto& p : m_arrSites)
      if (p->m_strLabel == strPath) return p.get();
    return nullptr;
  }
  std::string strFirst, strRest;
  SplitFirst(strPath, strFirst, strRest);
  for (const auto& p : m_arrFolders)
    if (p->m_strLabel == strFirst) return p->FindSite(strRest);
  return nullptr;
}

namespace {

// The first child of items labelled strLabel, or items.end(). Folders and
// sites go through the same steps, each in its own list.
template <class TList>
auto FindLabelled(TList& items, const std::string& strLabel) {
  return std::find_if(items.begin(), items.end(),
                      [&](const auto& p) { return p->GetLabel() == strLabel; });
}

template <class TList>
bool RemoveLabelled(TList& items, const std::string& strLabel) {
  auto it = FindLabelled(items, strLabel);
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

std::string FillLabel(const char* pszFormat, const std::string& strLabel) {
  std::string str(pszFormat);
  const auto n = str.find("%s");
  if (n != std::string::npos) str.replace(n, 2, strLabel);
  return str;
}

// Renames the child of items labelled strOld. A label already in use in
// folder is refused with pszFailure (its %s names strNew).
template <class TList>
bool RenameLabelled(const CFTPSiteFolder& folder, TList& items, const char* pszFailure,
                    const std::string& strOld, const std::string& strNew) {
  if (strOld == strNew) return true;
  if (folder.IsLabelUsed(strNew)) {
    plat::MessageBox(FillLabel(pszFailure, strNew), plat::MB_OK);
    return false;
  }
  auto it = FindLabelled(items, strOld);
  if (it == items.end()) return false;
  (*it)->SetLabel(strNew);
  return true;
}

}  // namespace

bool CFTPSiteFolder::RemoveFolder(const std::string& strLabel) {
  return RemoveLabelled(m_arrFolders, strLabel);
}

bool CFTPSiteFolder::RemoveSite(const std::string& strLabel) {
  return RemoveLabelled(m_arrSites, strLabel);
}

bool CFTPSiteFolder::RenameFolder(const std::string& strOld, const std::string& strNew) {
  return RenameLabelled(*this, m_arrFolders,
                        "Failed to rename FTP Site Folder \"%s\"\n"
                        "An item with the same label already exists.",
                        strOld, strNew);
}

bool CFTPSiteFolder::RenameSite(const std::string& strOld, const std::string& strNew) {
  return RenameLabelled(*this, m_arrSites,
                        "Failed to rename FTP Site \"%s\"\n"
                        "An item with the same label already exists.",
                        strOld, strNew);
}

void CFTPSiteFolder::RemoveAll() {
  m_arrFolders.clear();
  m_arrSites.clear();
}

void CFTPSiteFolder::CopyChildrenFrom(const CFTPSiteFolder& folder) {
  for (const auto& p : folder.m_arrFolders) {
    auto pCopy = std::make_unique<CFTPSiteFolder>();
    pCopy->CopyFrom(*p);
    m_arrFolders.push_back(std::move(pCopy));
  }
  for (const auto& p : folder.m_arrSites) m_arrSites.push_back(std::make_unique<CFTPSite>(*p));
}

void CFTPSiteFolder::CopyFrom(const CFTPSiteFolder& folder) {
  if (&folder == this) return;
  // When one folder lies inside the other, emptying this one would delete
  // the source or change it while it is walked: copy from a snapshot.
  CFTPSiteFolder snapshot;
  const CFTPSiteFolder* pSource = &folder;
  if (folder.Contains(this) || Contains(&folder)) {
    snapshot.m_strLabel = folder.m_strLabel;
    snapshot.m_strComments = folder.m_strComments;
    snapshot.m_timeCreated = folder.m_timeCreated;
    snapshot.CopyChildrenFrom(folder);
    pSource = &snapshot;
  }
  RemoveAll();
  m_strLabel = pSource->m_strLabel;
  m_strComments = pSource->m_strComments;
  m_timeCreated = pSource->m_timeCreated;
  CopyChildrenFrom(*pSource);
}

bool CFTPSiteFolder::Contains(const CFTPSiteFolder* pFolder) const {
  for (const auto& p : m_arrFolders)
    if (p.get() == pFolder || p->Contains(pFolder)) return true;
  return false;
}

void CFTPSiteFolder::Store(CFTPArchiveWriter& ar) const {
  ar.WriteString(m_strLabel);
  ar.WriteString(m_strComments);
  ar.WriteTime(m_timeCreated);
  ar.WriteCount(m_arrFolders.size());
  for (const auto& p : m_arrFolders)
    if (ar.WriteObjectTag(p.get(), s_classInfo)) p->Store(ar);
  ar.WriteCount(m_arrSites.size());
  for (const auto& p : m_arrSites)
    if (ar.WriteObjectTag(p.get(), CFTPSite::s_classInfo)) p->Store(ar);
}

namespace {
using CTag = CFTPArchiveReader::CObjectTag;

// The tag of one list entry: null entries are dropped (they hold no item),
// an entry that refers back to an object read before would put one item in
// two places (or inside itself), and an entry of another class has no place
// in the list; both make the file damaged.
bool ReadListEntry(CFTPArchiveReader& ar, const CFTPClassInfo& cls, CTag& tag) {
  tag = ar.ReadObjectTag();
  if (tag.m_kind == CTag::Null) return false;
  if (tag.m_kind == CTag::Earlier) throw CFTPArchiveException("an item stored twice");
  if (tag.m_strClass != cls.pszName) throw CFTPArchiveException("unknown class " + tag.m_strClass);
  return true;
}
}  // namespace

void CFTPSiteFolder::Load(CFTPArchiveReader& ar) {
  CFTPArchiveReader::CDepthGuard depth(ar);
  m_strLabel = ar.ReadString();
  m_strComments = ar.ReadString();
  m_timeCreated = ar.ReadTime();
  RemoveAll();

  // Every entry of an object list takes at least its two-byte tag.
  uint32_t nCount = ar.ReadBoundedCount(2);
  m_arrFolders.reserve(nCount);
  for (uint32_t i = 0; i < nCount; ++i) {
    CTag tag;
    if (!ReadListEntry(ar, s_classInfo, tag)) continue;
    if (tag.m_nSchema != s_classInfo.nSchema)
      throw CFTPArchiveException("unknown schema of CFTPSiteFolder");
    auto pFolder = std::make_unique<CFTPSiteFolder>();
    ar.SetObject(tag.m_nIndex, pFolder.get());
    pFolder->Load(ar);
    m_arrFolders.push_back(std::move(pFolder));
  }

  nCount = ar.ReadBoundedCount(2);
  m_arrSites.reserve(nCount);
  for (uint32_t i = 0; i < nCount; ++i) {
    CTag tag;
    if (!ReadListEntry(ar, CFTPSite::s_classInfo, tag)) continue;
    auto pSite = std::make_unique<CFTPSite>();
    ar.SetObject(tag.m_nIndex, pSite.get());
    pSite->Load(ar, tag.m_nSchema);
    m_arrSites.push_back(std::move(pSite));
  }
}
