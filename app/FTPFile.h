// Remote (and local) items and folder contents, shared by the whole
// program. Remote paths are relative to the session's login folder, with
// "/" as separator; the login folder itself has the empty path.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/FTPConstants.h"
#include "platform/Time.h"

// Only named, never reached through an item: items outlive their sessions.
class CFTPRemoteManager;

class CFTPFile : public CFTPConstants {
 public:
  CFTPFile(const std::string& strName, CFTPRemoteManager* pSession, bool bIsFile);
  CFTPFile(const CFTPFile* pParent, const std::string& strName, CFTPRemoteManager* pSession,
           bool bIsFile);
  CFTPFile(const CFTPFile& other);  // deep copy, parent chain included
  CFTPFile& operator=(const CFTPFile& other);
  ~CFTPFile() = default;

  std::string GetName() const;
  // The path relative to the login folder. The host label is not the
  // item's to know (the session it names may have ended): a text that
  // shows the site puts the label in front itself (see CFTPAction).
  std::string GetPath() const;
  void GoToParent();
  bool IsSame(const CFTPFile& other) const;
  void SetTime(plat::CTime t) { m_timeModified = t; }
  void SetSize(uint64_t nSize) { m_nSize = nSize; }

  std::string m_strLinkTarget;
  std::unique_ptr<CFTPFile> m_pParent;
  std::string m_strName;
  CFTPRemoteManager* m_pSession = nullptr;
  bool m_bIsFile = true;
  plat::CTime m_timeModified = 0;
  uint64_t m_nSize = 0;  // bytes as listed (VMS: blocks)

  // 1 January of the current year, 00:00:00 local time.
  static plat::CTime DefaultTime();
};

// Owning array of items.
class CFTPFileArray : public CFTPConstants {
 public:
  size_t GetSize() const { return m_items.size(); }
  CFTPFile* GetAt(size_t i) const { return m_items[i].get(); }
  CFTPFile* operator[](size_t i) const { return m_items[i].get(); }
  size_t Add(std::unique_ptr<CFTPFile> item) {
    m_items.push_back(std::move(item));
    return m_items.size() - 1;
  }
  void RemoveAll() { m_items.clear(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  std::vector<std::unique_ptr<CFTPFile>> m_items;
};

class CFTPFolderContent : public CFTPConstants {
 public:
  explicit CFTPFolderContent(const CFTPFile& folder);
  size_t Add(const std::string& strName, bool bIsFile, plat::CTime time, uint64_t nSize,
             const std::string& strLinkTarget);
  CFTPFileArray& GetFiles() { return m_files; }
  CFTPFileArray& GetFolders() { return m_folders; }
  const CFTPFileArray& GetFiles() const { return m_files; }
  const CFTPFileArray& GetFolders() const { return m_folders; }

  std::unique_ptr<CFTPFile> m_pFolder;
  CFTPFileArray m_files;
  CFTPFileArray m_folders;
};
