// The rows of the folder content list, as a model the list control draws
// from (in details mode a virtual list asks only for the rows on screen).
//
// A listing of a local folder or drive reads the disk: its rows own their
// items. Any other listing shows the tree's own items (the child nodes'
// items, then the node's file items) and owns nothing; the tree clears the
// rows before it changes or destroys those items.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/FTPVI.h"

class CFTPContentRows {
 public:
  static constexpr size_t NO_ROW = SIZE_MAX;

  void Clear();
  // Rows of a node that is not a local container: one per child node, in
  // tree order, then one per child item of the node's own item.
  void ShowTreeItems(const std::vector<CFTPVI*>& childNodes, const CFTPVI& nodeItem);
  // Rows of a local folder or drive ("c:/dir"): a LocalFolder or LocalFile
  // item per entry but "." and ".." (hidden ones included), with its time
  // and size. An entry whose name would name another item in a drive-letter
  // path (it holds a backslash) gets no row. False when the folder cannot
  // be read; the list is then empty.
  bool ReadLocalFolder(const std::string& strDrivePath);

  bool IsLocalListing() const { return m_bLocal; }
  size_t GetCount() const { return m_rows.size(); }
  CFTPVI* GetAt(size_t nRow) const { return nRow < m_rows.size() ? m_rows[nRow] : nullptr; }
  const std::vector<CFTPVI*>& GetRows() const { return m_rows; }

  // Sorts with the profile's sort word (see FTPVISort.h).
  void Sort(uint16_t nSortOrder);
  size_t FindItem(const CFTPVI* pItem) const;
  // Exactly, or ignoring letter case as the list compares names.
  size_t FindName(std::string_view strName, bool bIgnoreCase = false) const;
  // Deletes the row (and its item in a local listing).
  bool RemoveAt(size_t nRow);

 private:
  std::vector<CFTPVI*> m_rows;
  std::vector<std::unique_ptr<CFTPVI>> m_owned;  // local listing only
  bool m_bLocal = false;
};
