/*
 * Finds an item by its address, not its path, and moves ownership out before erasing the slot, so
 * it survives.
 */
#include "localfs/LFSFile.h"

#include <algorithm>

std::unique_ptr<CLFSFile> CLFSFileArray::Take(const CLFSFile* pItem) {
  auto it = std::find_if(m_items.begin(), m_items.end(),
                         [pItem](const std::unique_ptr<CLFSFile>& p) { return p.get() == pItem; });
  if (it == m_items.end()) return nullptr;
  std::unique_ptr<CLFSFile> pTaken = std::move(*it);
  m_items.erase(it);
  return pTaken;
}
