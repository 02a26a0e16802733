// Item paths kept by kind, one list for each of the six kinds of item the
// explorer shows; the storage of the clipboard and of the delete basket.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CFTPPathsByKind {
  // Which of the three groups (local, remote, sites) the paths fall in:
  // Mixed when more than one holds paths.
  enum class EGroup { Empty, Local, Remote, Sites, Mixed };

  // Keeps the path in the list of its kind; false (nothing kept) for a kind
  // other than the six.
  bool AddPath(uint16_t nKind, const std::string& strPath);
  bool HasNoPaths() const;
  EGroup GetPathGroup() const;
  // "Unknown Item" (false) without paths; the single path; else "<n> items
  // in <folder>" of the count and the first path's folder (the program's
  // name when it has none), taking local, remote, then site paths.
  bool DescribePaths(std::string& strText) const;

  std::vector<std::string> m_arrLocalFiles;
  std::vector<std::string> m_arrLocalFolders;
  std::vector<std::string> m_arrRemoteFolders;
  std::vector<std::string> m_arrRemoteFiles;
  std::vector<std::string> m_arrSiteFolders;
  std::vector<std::string> m_arrSites;
};
