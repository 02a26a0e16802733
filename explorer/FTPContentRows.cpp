// Content rows: the tree's items or items read from the disk.
#include "explorer/FTPContentRows.h"

#include <algorithm>

#include "explorer/FTPVINames.h"
#include "explorer/FTPVISort.h"
#include "localfs/LFSSystem.h"

// Fills one list of row pointers from the tree's items or from a disk listing, then sorts,
// searches and trims it. Both fill methods start with Clear, so a new fill replaces the old rows.
// Sorting reorders only the pointers in m_rows; the items in m_owned stay in the order they were
// read, so the two lists must not be matched by position.
void CFTPContentRows::Clear() {
  m_rows.clear();
  m_owned.clear();
  m_bLocal = false;
}

void CFTPContentRows::ShowTreeItems(const std::vector<CFTPVI*>& childNodes, const CFTPVI& nodeItem) {
  Clear();
  const CFTPVIArray* pFiles = nodeItem.GetChildren();
  // An upper bound, since null child nodes are counted here but get no row.
  m_rows.reserve(childNodes.size() + (pFiles ? pFiles->GetSize() : 0));
  for (CFTPVI* pItem : childNodes)
    if (pItem) m_rows.push_back(pItem);
  if (pFiles)
    for (const auto& pItem : *pFiles) m_rows.push_back(pItem.get());
}

bool CFTPContentRows::ReadLocalFolder(const std::string& strDrivePath) {
  Clear();
  m_bLocal = true;
  std::vector<lfs::CLocalEntry> entries;
  // On failure the object is already cleared and marked local, so no earlier rows remain.
  if (!lfs::ListFolder(strDrivePath, entries)) return false;
  m_owned.reserve(entries.size());
  m_rows.reserve(entries.size());
  for (const lfs::CLocalEntry& entry : entries) {
    if (!entry.bNameUsable) continue;
    const uint16_t nKind = entry.bIsFolder ? CFTPVI::LocalFolder : CFTPVI::LocalFile;
    m_owned.push_back(std::make_unique<CFTPVI>(nKind, entry.strName, entry.nTime, entry.nSize));
    m_rows.push_back(m_owned.back().get());
  }
  return true;
}

void CFTPContentRows::Sort(uint16_t nSortOrder) { explorer::SortContentItems(m_rows, nSortOrder); }

size_t CFTPContentRows::FindItem(const CFTPVI* pItem) const {
  const auto it = std::find(m_rows.begin(), m_rows.end(), pItem);
  return it == m_rows.end() ? NO_ROW : static_cast<size_t>(it - m_rows.begin());
}

// Tests the rows in their current order and returns the first match, so a later sort or removal
// can make the number stale.
size_t CFTPContentRows::FindName(std::string_view strName, bool bIgnoreCase) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const std::string& strRow = m_rows[i]->GetName();
    if (bIgnoreCase ? explorer::CompareNoCase(strRow, strName) == 0 : strRow == strName) return i;
  }
  return NO_ROW;
}

bool CFTPContentRows::RemoveAt(size_t nRow) {
  if (nRow >= m_rows.size()) return false;
  CFTPVI* pItem = m_rows[nRow];
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(nRow));
  if (m_bLocal) {
    // Looks the item up by pointer because a sort may have moved its row. The row went first, so
    // m_rows never points at a destroyed item.
    const auto it = std::find_if(m_owned.begin(), m_owned.end(), [&](const auto& p) { return p.get() == pItem; });
    if (it != m_owned.end()) m_owned.erase(it);
  }
  return true;
}
