// View items: the data behind every node of the folder tree and every row
// of the folder content list. An item records what it stands for (its
// kind), its name, size and modification time, the exploration flags and,
// for a site or a remote folder, the files that are not tree nodes. The
// panes draw from the item alone, and its kind decides which commands apply.
//
// Names are kept with their original bytes (what is sent back to a server or
// handed to the disk); the panes draw GetDisplayName() (see FTPVINames.h).
// Sizes are 64-bit; SIZE_UNKNOWN on a remote item means "not known yet".
//
// Items are not locked: they belong to the window thread, which also runs
// the secretary's calls into the tree.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/Time.h"

class CFTPVIArray;

class CFTPVI : public CFTPConstants {
 public:
  // Kinds. The values are compared by range (drives are 2 to 8; 14 and 15
  // are the remote kinds), so they are fixed. 13 is not used.
  static constexpr uint16_t Root = 1;
  static constexpr uint16_t RamDrive = 2;
  static constexpr uint16_t UnknownDrive = 3;  // no item is created with it
  static constexpr uint16_t FloppyDrive = 4;
  static constexpr uint16_t FixedDrive = 5;
  static constexpr uint16_t CdromDrive = 6;
  static constexpr uint16_t RemovableDrive = 7;
  static constexpr uint16_t NetworkDrive = 8;
  static constexpr uint16_t SiteFolder = 9;
  static constexpr uint16_t Site = 10;
  static constexpr uint16_t LocalFolder = 11;
  static constexpr uint16_t LocalFile = 12;
  static constexpr uint16_t RemoteFolder = 14;
  static constexpr uint16_t RemoteFile = 15;

  // Overlay shown on a tree node.
  static constexpr uint16_t OVERLAY_NONE = 0;
  static constexpr uint16_t OVERLAY_CONNECTING = 1;
  static constexpr uint16_t OVERLAY_EXPLORING = 2;

  // Exploration flags.
  static constexpr uint16_t FLAG_EXPLORED = 1;
  static constexpr uint16_t FLAG_SUBFOLDERS_LISTED = 2;
  static constexpr uint16_t FLAG_CONNECTED = 4;

  static constexpr uint64_t SIZE_UNKNOWN = UINT64_MAX;

  // Image list positions: image n is icon 300 + n; overlay 1 draws image 26
  // and overlay 2 image 27.
  static constexpr int IMAGE_NONE = -1;
  static constexpr int IMAGE_COUNT = 28;
  static constexpr int IMAGE_FIRST_ICON = 300;
  static constexpr int IMAGE_OVERLAY_CONNECTING = 26;
  static constexpr int IMAGE_OVERLAY_EXPLORING = 27;

  // The name of the place-holder child that gives a node its expand button.
  static constexpr const char* PLACEHOLDER_NAME = "/";

  CFTPVI(uint16_t nKind, const std::string& strName, plat::CTime timeModified, uint64_t nSize);
  virtual ~CFTPVI();
  CFTPVI(const CFTPVI&) = delete;
  CFTPVI& operator=(const CFTPVI&) = delete;

  virtual bool IsLocalDrive() const { return false; }
  virtual bool IsReady() const { return true; }
  bool IsLocalContainer() const { return m_nKind == LocalFolder || IsLocalDrive(); }
  // Makes this item a copy of the source, children deep-copied as plain items.
  virtual void CopyFrom(const CFTPVI& source);
  // A new item of the same class, a copy of this one.
  virtual std::unique_ptr<CFTPVI> Clone() const;

  uint16_t GetKind() const { return m_nKind; }
  // The name as it came (bytes for the server or the disk).
  const std::string& GetName() const { return m_strName; }
  // The name as the panes draw it (valid UTF-8, no controls).
  const std::string& GetDisplayName() const {
    return m_pRare && !m_pRare->strShown.empty() ? m_pRare->strShown : m_strName;
  }
  void SetName(const std::string& strName);
  uint64_t GetSize() const { return m_nSize; }
  void SetSize(uint64_t nSize) { m_nSize = nSize; }
  // The size is a remote file's length in bytes as its listing gave it (see
  // CFTPFile::m_bSizeInBytes): a download of it is held against it.
  bool IsSizeInBytes() const { return m_bSizeInBytes; }
  void SetSizeInBytes(bool bInBytes) { m_bSizeInBytes = bInBytes; }
  plat::CTime GetModified() const { return m_timeModified; }
  void SetModified(plat::CTime t) { m_timeModified = t; }
  const std::string& GetLinkTarget() const { return m_pRare ? m_pRare->strLinkTarget : NoText(); }
  void SetLinkTarget(const std::string& strTarget);
  uint16_t GetOverlay() const { return m_nOverlay; }
  void SetOverlay(uint16_t nOverlay) { m_nOverlay = nOverlay; }
  uint16_t GetFlags() const { return m_nFlags; }

  // Setting explored sets all three flags; clearing it clears it alone.
  // Clearing subfolders listed or connected also clears explored.
  bool IsExplored() const { return (m_nFlags & FLAG_EXPLORED) != 0; }
  void SetExplored(bool bSet);
  bool AreSubfoldersListed() const { return (m_nFlags & FLAG_SUBFOLDERS_LISTED) != 0; }
  void SetSubfoldersListed(bool bSet);
  bool IsConnected() const { return (m_nFlags & FLAG_CONNECTED) != 0; }
  void SetConnected(bool bSet);

  // Child items that are not tree nodes (the files of a site or a remote
  // folder). Names compare exactly, byte for byte.
  enum class AddResult { Refused, Appended, Replaced };
  CFTPVIArray* GetChildren() const { return m_pChildren.get(); }
  CFTPVIArray& GetOrCreateChildren();
  // Replace: a child of exactly that name takes the new item's size and
  // time and the new item is destroyed. A null item is refused.
  AddResult AddChild(std::unique_ptr<CFTPVI> pItem, bool bReplace);
  bool RemoveChild(std::string_view strName);
  void RemoveAllChildren();
  bool FindChild(std::string_view strName, uint64_t& nSize, plat::CTime& timeModified) const;
  CFTPVI* FindChildItem(std::string_view strName) const;
  bool IsNameFree(std::string_view strName) const { return FindChildItem(strName) == nullptr; }

  // Column texts of the content list.
  std::string GetSizeText() const;
  std::string GetModifiedText() const;

  // Image list positions of the item, IMAGE_NONE for a kind without one.
  int GetImage() const;
  int GetSelectedImage() const;
  int GetOverlayImage() const;

  // What the kind allows.
  bool CanHoldSites() const { return m_nKind == Root || m_nKind == SiteFolder; }
  bool CanHoldFiles() const { return IsLocalContainer() || m_nKind == Site || m_nKind == RemoteFolder; }
  bool CanRename() const { return IsEditableKind(m_nKind); }
  bool CanDelete() const { return IsEditableKind(m_nKind); }
  bool CanCutCopy() const { return IsEditableKind(m_nKind); }

  static bool IsDriveKind(uint16_t nKind) { return nKind >= RamDrive && nKind <= NetworkDrive; }
  static bool IsRemoteKind(uint16_t nKind) { return nKind == RemoteFolder || nKind == RemoteFile; }
  static bool IsEditableKind(uint16_t nKind);
  bool IsSizeUnknown() const { return IsRemoteKind(m_nKind) && m_nSize == SIZE_UNKNOWN; }

  // "1,234,567"; "%.2f MB" of n / 2^20.
  static std::string FormatGrouped(uint64_t n);
  static std::string FormatMegabytes(uint64_t n);

 protected:
  void SetKind(uint16_t nKind) { m_nKind = nKind; }

 private:
  friend class CFTPVIArray;

  uint16_t m_nKind;
  uint16_t m_nOverlay = OVERLAY_NONE;
  uint16_t m_nFlags = 0;
  bool m_bSizeInBytes = false;  // (in room that the fields around it leave free)
  std::string m_strName;
  uint64_t m_nSize;
  plat::CTime m_timeModified;
  // What few items have, kept aside so that the 100,000 items of a large
  // folder stay small: the display form when it differs from the name, and
  // a link's target. Null while both are empty.
  struct CRare {
    std::string strShown;
    std::string strLinkTarget;
  };
  std::unique_ptr<CRare> m_pRare;
  CRare& Rare();
  void DropRareIfEmpty();
  static const std::string& NoText();
  std::unique_ptr<CFTPVIArray> m_pChildren;
  CFTPVIArray* m_pOwner = nullptr;  // the array holding this item, told of renames
};

// An owning array of view items, never holding a null entry. Finding a
// name goes through a hash index of the names, built on the first search and
// kept up to date while items are appended, so that adding the 100,000
// files of one listing one by one with replace stays linear.
class CFTPVIArray {
 public:
  CFTPVIArray() = default;
  ~CFTPVIArray();
  CFTPVIArray(const CFTPVIArray&) = delete;
  CFTPVIArray& operator=(const CFTPVIArray&) = delete;

  size_t GetSize() const { return m_items.size(); }
  bool IsEmpty() const { return m_items.empty(); }
  CFTPVI* GetAt(size_t i) const { return m_items[i].get(); }
  CFTPVI* operator[](size_t i) const { return m_items[i].get(); }
  void Reserve(size_t n) { m_items.reserve(n); }
  // Appends; false (nothing kept) for a null item.
  bool Add(std::unique_ptr<CFTPVI> pItem);
  // Destroys the item at i.
  void RemoveAt(size_t i);
  void RemoveAll();
  // Destroys every item for which pred(item) is true; keeps the order of the
  // others. Gives the number removed.
  template <class Pred>
  size_t RemoveIf(Pred pred);
  // The first item with exactly that name, or null.
  CFTPVI* Find(std::string_view strName) const;
  size_t IndexOf(const CFTPVI* pItem) const;  // SIZE_MAX when not held

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  friend class CFTPVI;
  void Indexed(CFTPVI* pItem) const;
  void BuildIndex() const;
  void DropIndex() const;

  std::vector<std::unique_ptr<CFTPVI>> m_items;
  // Name -> first item of that name; keys view the items' own names.
  mutable std::unordered_map<std::string_view, CFTPVI*> m_index;
  mutable bool m_bIndexed = false;
  mutable bool m_bDuplicates = false;  // some name is held twice
};

template <class Pred>
size_t CFTPVIArray::RemoveIf(Pred pred) {
  size_t nKept = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (pred(*m_items[i])) continue;
    if (nKept != i) m_items[nKept] = std::move(m_items[i]);
    ++nKept;
  }
  const size_t nRemoved = m_items.size() - nKept;
  if (nRemoved) {
    DropIndex();
    m_items.resize(nKept);
  }
  return nRemoved;
}

// A local drive: letter, readiness, space and volume label from the drive
// table of the platform layer.
class CFTPVILocalDrive : public CFTPVI {
 public:
  // Drive index 0 for A: up to 25 for Z:. A: and B: are floppy drives
  // without asking the system; the others take the kind of the drive table
  // (a letter the table does not hold is a fixed drive).
  explicit CFTPVILocalDrive(int nDrive);

  bool IsLocalDrive() const override { return true; }
  bool IsReady() const override { return m_bReady; }
  void CopyFrom(const CFTPVI& source) override;
  std::unique_ptr<CFTPVI> Clone() const override;

  // Reads label and space. Floppy and removable drives are read only when
  // forced, so that building the tree does not touch removable media.
  void Refresh(bool bForce);
  // Stores a label set elsewhere and rebuilds the name, asking nothing.
  void SetVolumeLabel(const std::string& strLabel);

  int GetDriveIndex() const { return m_nDrive; }
  char GetLetter() const { return static_cast<char>('A' + m_nDrive); }
  std::string GetRootPath() const;     // "C:/"
  std::string GetPathSegment() const;  // "C:"
  uint64_t GetFreeBytes() const { return m_nFreeBytes; }
  uint64_t GetUsedBytes() const { return m_nUsedBytes; }
  const std::string& GetVolumeLabel() const { return m_strVolumeLabel; }

 private:
  void BuildName();

  int m_nDrive;
  bool m_bReady = false;
  uint64_t m_nFreeBytes = 0;
  uint64_t m_nUsedBytes = 0;
  std::string m_strVolumeLabel;
};

// One drive item per letter of the drive table, A: to Z: in order (the
// top node's first children).
std::vector<std::unique_ptr<CFTPVILocalDrive>> MakePresentDriveItems();

// The name rules of the kinds. CheckLabel gives whether the name is allowed
// and, when it is not, the message to show (empty for a kind without a rule,
// which allows no name). IsValidLabel shows that message in a message box.
bool CheckLabel(uint16_t nKind, std::string_view strName, std::string* pMessage);
bool IsValidLabel(uint16_t nKind, const std::string& strName);
