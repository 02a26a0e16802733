// Remote items and folder contents. An item owns a copy of its parent
// chain (shared with its copies until one of them changes it), so it stays
// valid after the folder it came from is gone; paths are built from that
// chain on demand.
#include "app/shared/FTPFile.h"

#include <atomic>
#include <utility>

plat::CTime CFTPFile::DefaultTime() {
  // Every new item asks for this (a listing makes thousands), so the start
  // of the year is kept per thread until the clock leaves that year.
  struct CYearCache {
    plat::CTime tStart = 0;
    plat::CTime tNext = 0;  // start of the following year; empty range at first
  };
  thread_local CYearCache cache;
  const plat::CTime tNow = plat::GetCurrentTime();
  if (tNow < cache.tStart || tNow >= cache.tNext) {
    plat::CTimeParts parts;  // 1 January, 00:00:00
    parts.nYear = plat::BreakTime(tNow).nYear;
    cache.tStart = plat::MakeTime(parts);
    ++parts.nYear;
    cache.tNext = plat::MakeTime(parts);
  }
  return cache.tStart;
}

struct CFTPParentPtr::CNode {
  explicit CNode(std::unique_ptr<CFTPFile> pParent) : pFile(std::move(pParent)) {}
  std::unique_ptr<CFTPFile> pFile;
  std::atomic<long> nHolders{1};
};

CFTPParentPtr::CFTPParentPtr(std::unique_ptr<CFTPFile> pParent)
    : m_pNode(pParent ? new CNode(std::move(pParent)) : nullptr) {}

CFTPParentPtr::CFTPParentPtr(const CFTPParentPtr& other) : m_pNode(other.m_pNode) {
  if (m_pNode) m_pNode->nHolders.fetch_add(1, std::memory_order_relaxed);
}

const CFTPFile* CFTPParentPtr::get() const { return m_pNode ? m_pNode->pFile.get() : nullptr; }

CFTPFile* CFTPParentPtr::get() {
  Unshare();
  return m_pNode ? m_pNode->pFile.get() : nullptr;
}

void CFTPParentPtr::reset() {
  CNode* pNode = std::exchange(m_pNode, nullptr);
  if (pNode && pNode->nHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pNode;
}

void CFTPParentPtr::Unshare() {
  if (!m_pNode || m_pNode->nHolders.load(std::memory_order_acquire) == 1) return;
  *this = CFTPParentPtr(std::make_unique<CFTPFile>(*m_pNode->pFile));
}

CFTPFile::CFTPFile(const std::string& strName, CFTPSiteHandle hSite, bool bIsFile)
    : m_strName(strName), m_hSite(hSite), m_timeModified(DefaultTime()),
      m_bIsFile(bIsFile) {}

CFTPFile::CFTPFile(const CFTPFile* pParent, const std::string& strName,
                   CFTPSiteHandle hSite, bool bIsFile)
    : CFTPFile(strName, hSite, bIsFile) {
  if (pParent) m_pParent = std::make_unique<CFTPFile>(*pParent);
}

CFTPFile::CFTPFile(CFTPParentPtr pParent, const std::string& strName, CFTPSiteHandle hSite,
                   bool bIsFile)
    : CFTPFile(strName, hSite, bIsFile) {
  m_pParent = std::move(pParent);
}

CFTPFile::CFTPFile(const CFTPFile& other)
    : CFTPConstants(other),
      m_strLinkTarget(other.m_strLinkTarget),
      m_pParent(other.m_pParent),
      m_strName(other.m_strName),
      m_hSite(other.m_hSite),
      m_timeModified(other.m_timeModified),
      m_nSize(other.m_nSize),
      m_bIsFile(other.m_bIsFile),
      m_bSizeInBytes(other.m_bSizeInBytes) {}

CFTPFile& CFTPFile::operator=(const CFTPFile& other) {
  if (this == &other) return *this;
  // Take the parent first: other may be part of our own parent chain.
  CFTPParentPtr pParent = other.m_pParent;
  m_strLinkTarget = other.m_strLinkTarget;
  m_strName = other.m_strName;
  m_hSite = other.m_hSite;
  m_bIsFile = other.m_bIsFile;
  m_timeModified = other.m_timeModified;
  m_nSize = other.m_nSize;
  m_bSizeInBytes = other.m_bSizeInBytes;
  m_pParent = std::move(pParent);
  return *this;
}

std::string CFTPFile::GetName() const {
  const size_t nSlash = m_strName.rfind('/');
  return nSlash == std::string::npos ? m_strName : m_strName.substr(nSlash + 1);
}

std::string CFTPFile::GetPath() const {
  const std::string strParent = m_pParent ? m_pParent->GetPath() : std::string();
  return strParent.empty() ? m_strName : strParent + "/" + m_strName;
}

void CFTPFile::GoToParent() {
  if (m_pParent) {
    m_strName = std::as_const(m_pParent)->GetPath();
    m_pParent.reset();
    return;
  }
  const size_t nSlash = m_strName.rfind('/');
  if (nSlash == std::string::npos) {
    m_strName.clear();
  } else {
    m_strName.erase(nSlash);
  }
}

bool CFTPFile::IsSame(const CFTPFile& other) const {
  return m_hSite == other.m_hSite && GetPath() == other.GetPath();
}

CFTPFolderContent::CFTPFolderContent(const CFTPFile& folder)
    : m_pFolder(std::make_unique<CFTPFile>(folder)) {}

size_t CFTPFolderContent::Add(const std::string& strName, bool bIsFile, plat::CTime time,
                              uint64_t nSize, const std::string& strLinkTarget, bool bSizeInBytes) {
  auto pItem = std::make_unique<CFTPFile>(ItemParent(), strName, m_pFolder->m_hSite, bIsFile);
  if (!strLinkTarget.empty()) pItem->m_strLinkTarget = strLinkTarget;
  pItem->SetTime(time);
  pItem->SetSize(nSize);
  pItem->m_bSizeInBytes = bSizeInBytes && bIsFile;
  return bIsFile ? m_files.Add(std::move(pItem)) : m_folders.Add(std::move(pItem));
}

const CFTPParentPtr& CFTPFolderContent::ItemParent() {
  const CFTPFile* pCopied = std::as_const(m_itemParent).get();
  const CFTPFile& folder = *m_pFolder;
  // The copy shares the folder's own parent chain until the folder's is
  // changed (which gives it a chain of its own), so comparing the chains
  // by address finds a change anywhere in them.
  if (!pCopied || pCopied->m_strName != folder.m_strName || pCopied->m_hSite != folder.m_hSite ||
      pCopied->m_bIsFile != folder.m_bIsFile ||
      std::as_const(pCopied->m_pParent).get() != std::as_const(folder.m_pParent).get()) {
    m_itemParent = std::make_unique<CFTPFile>(folder);
  }
  return m_itemParent;
}
