// One local item of a local operation (file or folder, full drive-letter
// path, modification time, size) and the owning array of them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/Time.h"

class CLFSFile : public CFTPConstants {
 public:
  CLFSFile() = default;
  CLFSFile(bool bFile, const std::string& strPath, plat::CTime timeModified = 0,
           uint64_t nSize = 0)
      : m_bFile(bFile ? 1 : 0), m_strPath(strPath), m_timeModified(timeModified), m_nSize(nSize) {}

  // The text before the last "/", or empty when there is none.
  std::string GetParentPath() const {
    const size_t nPos = m_strPath.rfind('/');
    return nPos == std::string::npos ? std::string() : m_strPath.substr(0, nPos);
  }

  int m_bVisited = 0;  // a folder of a move whose content has been handed out
  int m_bFile = 1;
  std::string m_strPath;
  plat::CTime m_timeModified = 0;
  uint64_t m_nSize = 0;  // whole size in bytes (64-bit: files past 4 GiB)
};

// Growable array that owns its items; taking from the front and putting at
// the front serve the file queue and the folder stack.
class CLFSFileArray {
 public:
  size_t GetSize() const { return m_items.size(); }
  bool IsEmpty() const { return m_items.empty(); }
  CLFSFile* GetAt(size_t i) const { return m_items[i].get(); }
  CLFSFile* GetFront() const { return m_items.empty() ? nullptr : m_items.front().get(); }
  void Add(std::unique_ptr<CLFSFile> pItem) { m_items.push_back(std::move(pItem)); }
  void AddFront(std::unique_ptr<CLFSFile> pItem) {
    m_items.insert(m_items.begin(), std::move(pItem));
  }
  // Takes the first item out of the array (null when empty).
  std::unique_ptr<CLFSFile> TakeFront() {
    if (m_items.empty()) return nullptr;
    std::unique_ptr<CLFSFile> pItem = std::move(m_items.front());
    m_items.erase(m_items.begin());
    return pItem;
  }
  // Takes the given item out of the array wherever it is (null when absent).
  std::unique_ptr<CLFSFile> Take(const CLFSFile* pItem);
  std::vector<std::unique_ptr<CLFSFile>> TakeAll() { return std::exchange(m_items, {}); }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<std::unique_ptr<CLFSFile>> m_items;
};
