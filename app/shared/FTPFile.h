// Remote (and local) items and folder contents, shared by the whole
// program. Remote paths are relative to the session's login folder, with
// "/" as separator; the login folder itself has the empty path.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "platform/Time.h"

class CFTPFile;

// The parent chain of an item, which the item owns as a copy of its own.
// Copies of an item share the chain until one of them reaches it for a
// change (any access that is not const): that one then takes a copy of
// its own first. So every item keeps the chain it had when it was made,
// as with a deep copy, while the thousands of items of one listing hold
// their folder once.
class CFTPParentPtr {
 public:
  CFTPParentPtr() = default;
  CFTPParentPtr(std::nullptr_t) {}
  CFTPParentPtr(std::unique_ptr<CFTPFile> pParent);
  CFTPParentPtr(const CFTPParentPtr& other);
  CFTPParentPtr(CFTPParentPtr&& other) noexcept : m_pNode(std::exchange(other.m_pNode, nullptr)) {}
  CFTPParentPtr& operator=(CFTPParentPtr other) noexcept {
    std::swap(m_pNode, other.m_pNode);
    return *this;
  }
  ~CFTPParentPtr() { reset(); }

  const CFTPFile* get() const;
  // Takes a copy of the parent first when other items share it.
  CFTPFile* get();
  const CFTPFile* operator->() const { return get(); }
  CFTPFile* operator->() { return get(); }
  const CFTPFile& operator*() const { return *get(); }
  CFTPFile& operator*() { return *get(); }
  explicit operator bool() const { return m_pNode != nullptr; }
  void reset();
  friend bool operator==(const CFTPParentPtr& p, std::nullptr_t) { return !p; }

 private:
  // The shared parent and the count of its holders: one pointer in each
  // item, not two (items of a listing come by the hundred thousand).
  struct CNode;
  void Unshare();
  CNode* m_pNode = nullptr;
};

class CFTPFile : public CFTPConstants {
 public:
  CFTPFile(const std::string& strName, CFTPSiteHandle hSite, bool bIsFile);
  CFTPFile(const CFTPFile* pParent, const std::string& strName, CFTPSiteHandle hSite,
           bool bIsFile);
  // The parent chain shared: see CFTPParentPtr.
  CFTPFile(CFTPParentPtr pParent, const std::string& strName, CFTPSiteHandle hSite,
           bool bIsFile);
  CFTPFile(const CFTPFile& other);  // deep copy, parent chain included (in effect)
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
  CFTPParentPtr m_pParent;
  std::string m_strName;
  // The site the item lies on; empty for a local item. Items outlive their
  // sites: the manager refuses a request for a site that has ended.
  CFTPSiteHandle m_hSite;
  plat::CTime m_timeModified = 0;
  uint64_t m_nSize = 0;  // bytes as listed (VMS: blocks)
  bool m_bIsFile = true;
  // m_nSize is the file's length in bytes as a listing gave it, so that a
  // binary download can be held against it. Not for an item made from a
  // path, a VMS listing (blocks), a MACOS Peter's Server one (both forks),
  // a machine listing entry without a size, nor a size too large to read.
  bool m_bSizeInBytes = false;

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
  // bSizeInBytes: nSize is the file's length in bytes (see CFTPFile).
  size_t Add(const std::string& strName, bool bIsFile, plat::CTime time, uint64_t nSize,
             const std::string& strLinkTarget, bool bSizeInBytes = false);
  CFTPFileArray& GetFiles() { return m_files; }
  CFTPFileArray& GetFolders() { return m_folders; }
  const CFTPFileArray& GetFiles() const { return m_files; }
  const CFTPFileArray& GetFolders() const { return m_folders; }

  std::unique_ptr<CFTPFile> m_pFolder;
  CFTPFileArray m_files;
  CFTPFileArray m_folders;

 private:
  // The parent chain of the items: one copy of m_pFolder for them all,
  // taken again when m_pFolder no longer is what was copied.
  const CFTPParentPtr& ItemParent();
  CFTPParentPtr m_itemParent;
};
