// Listing merges matched by hashing: the listing's names go into one hash
// table, then every node and item is looked up once.
#include "explorer/FTPVIMerge.h"

#include <cstdint>
#include <unordered_map>

namespace {

// Serves both as the end of a chain and as the answer for no match, so it can't be the index of a
// real entry.
constexpr uint32_t NO_ENTRY = UINT32_MAX;

// The listing's names, each name leading a chain of the entries that hold
// it in listing order. Claim hands out the next entry of a name not yet
// claimed, so a name listed twice matches two nodes, not one node twice.
class CNameMatcher {
 public:
  // The map's keys are views of the names passed to Add, so the listing must outlive the matcher
  // and keep its names unchanged.
  explicit CNameMatcher(size_t nEntries) : m_next(nEntries, NO_ENTRY), m_claimed(nEntries, false) {
    m_heads.reserve(nEntries);
  }

  // Entries are added in listing order; unlisted names are never matched.
  void Add(uint32_t nEntry, std::string_view strName) {
    // With "a", "b", "a" as entries 0, 1 and 2, the chain of "a" becomes first 0, last 2, and
    // m_next[0] is 2. Claiming "a" then gives 0, 2 and NO_ENTRY.
    auto [it, bNew] = m_heads.try_emplace(strName, CChain{nEntry, nEntry});
    if (bNew) return;
    m_next[it->second.nLast] = nEntry;
    it->second.nLast = nEntry;
  }

  // All Add calls must come before the first Claim: an entry added to a used-up chain would be
  // linked behind nLast while nFirst stays NO_ENTRY, and would never be handed out.
  uint32_t Claim(std::string_view strName) {
    const auto it = m_heads.find(strName);
    if (it == m_heads.end() || it->second.nFirst == NO_ENTRY) return NO_ENTRY;
    const uint32_t nEntry = it->second.nFirst;
    it->second.nFirst = m_next[nEntry];
    m_claimed[nEntry] = true;
    return nEntry;
  }

  // Also false for an entry that was never added, so the loops that look for new entries repeat
  // the test used for adding.
  bool IsClaimed(uint32_t nEntry) const { return m_claimed[nEntry]; }

 private:
  struct CChain {
    uint32_t nFirst;  // next entry to hand out
    uint32_t nLast;
  };
  std::unordered_map<std::string_view, CChain> m_heads;
  std::vector<uint32_t> m_next;
  std::vector<bool> m_claimed;
};

CNameMatcher MatcherOf(const CFTPFileArray& entries) {
  CNameMatcher matcher(entries.GetSize());
  for (size_t i = 0; i < entries.GetSize(); ++i) {
    const std::string& strName = entries[i]->m_strName;
    // Skipped names still count in i, so a claimed number is the entry's position in the listing.
    if (IsListableName(strName)) matcher.Add(static_cast<uint32_t>(i), strName);
  }
  return matcher;
}

// Deletes no node: the result gets positions in childNodes, in rising order, and the new items. A
// kept node keeps its flags and children.
void MergeFolders(const std::vector<CFTPVI*>& childNodes, const CFTPFileArray& folders,
                  CFTPListingMerge& result) {
  CNameMatcher matcher = MatcherOf(folders);
  for (size_t i = 0; i < childNodes.size(); ++i) {
    CFTPVI* pNode = childNodes[i];
    // A null node counts as gone. So does the place-holder, as its name "/" is never listable and
    // thus never matches.
    const uint32_t nEntry = pNode ? matcher.Claim(pNode->GetName()) : NO_ENTRY;
    if (nEntry == NO_ENTRY) {
      result.m_nodesToDelete.push_back(i);
      continue;
    }
    const CFTPFile& entry = *folders[nEntry];
    pNode->SetSize(entry.m_nSize);
    pNode->SetModified(entry.m_timeModified);
    // A folder that became a link (or stopped being one) changes its picture.
    pNode->SetLinkTarget(entry.m_strLinkTarget);
    ++result.m_nFoldersKept;
  }
  for (size_t i = 0; i < folders.GetSize(); ++i) {
    const CFTPFile& entry = *folders[i];
    if (IsListableName(entry.m_strName) && !matcher.IsClaimed(static_cast<uint32_t>(i)))
      result.m_newFolders.push_back(MakeRemoteFolderItem(entry));
  }
}

void MergeFiles(CFTPVI& nodeItem, const CFTPFileArray& files, CFTPListingMerge& result) {
  CNameMatcher matcher = MatcherOf(files);
  CFTPVIArray& children = nodeItem.GetOrCreateChildren();
  // Claim uses up an entry, so this relies on RemoveIf calling the predicate once for each item,
  // in order. With two items of one name and a single entry, the first is kept and the second
  // removed.
  result.m_nFilesRemoved = children.RemoveIf([&](CFTPVI& item) {
    const uint32_t nEntry = matcher.Claim(item.GetName());
    if (nEntry == NO_ENTRY) return true;
    item.SetSize(files[nEntry]->m_nSize);
    item.SetSizeInBytes(files[nEntry]->m_bSizeInBytes);
    item.SetModified(files[nEntry]->m_timeModified);
    return false;
  });
  // Taken before anything is appended, while the array holds just the kept items.
  result.m_nFilesKept = children.GetSize();
  // Comes to the listing's size, which is enough because each kept item has claimed an entry of
  // its own: 3 kept of 10 listed leaves at most 7 to add.
  children.Reserve(children.GetSize() + files.GetSize() - result.m_nFilesKept);
  for (size_t i = 0; i < files.GetSize(); ++i) {
    const CFTPFile& entry = *files[i];
    if (!IsListableName(entry.m_strName) || matcher.IsClaimed(static_cast<uint32_t>(i))) continue;
    // Appended without a search by name, so a new name listed twice gives two items.
    children.Add(MakeRemoteFileItem(entry));
    ++result.m_nFilesAdded;
  }
}

}  // namespace

// "." and ".." stand for the folder itself and its parent, and "/" separates the segments of a
// path, so a name holding it could not be told from two segments.
bool IsListableName(std::string_view strName) {
  return !strName.empty() && strName != "." && strName != ".." && strName.find('/') == std::string_view::npos;
}

std::unique_ptr<CFTPVI> MakePlaceholderItem() {
  return std::make_unique<CFTPVI>(CFTPVI::RemoteFolder, CFTPVI::PLACEHOLDER_NAME, plat::GetCurrentTime(), 0);
}

std::unique_ptr<CFTPVI> MakeRemoteFolderItem(const CFTPFile& entry) {
  auto pItem = std::make_unique<CFTPVI>(CFTPVI::RemoteFolder, entry.m_strName, entry.m_timeModified, entry.m_nSize);
  pItem->SetLinkTarget(entry.m_strLinkTarget);
  return pItem;
}

std::unique_ptr<CFTPVI> MakeRemoteFileItem(const CFTPFile& entry) {
  auto pItem = std::make_unique<CFTPVI>(CFTPVI::RemoteFile, entry.m_strName, entry.m_timeModified, entry.m_nSize);
  pItem->SetSizeInBytes(entry.m_bSizeInBytes);
  return pItem;
}

CFTPListingMerge MergeListing(CFTPVI& nodeItem, const std::vector<CFTPVI*>& childNodes,
                              const CFTPFolderContent& content) {
  CFTPListingMerge result;
  MergeFolders(childNodes, content.GetFolders(), result);
  MergeFiles(nodeItem, content.GetFiles(), result);
  return result;
}

// With no children and no nodes to match, every listable entry comes out as new and
// m_nodesToDelete stays empty.
CFTPListingMerge FillFromListing(CFTPVI& nodeItem, const CFTPFolderContent& content) {
  nodeItem.RemoveAllChildren();
  return MergeListing(nodeItem, {}, content);
}

// Matches by name alone: unlike the remote merge, a kept node's size and time are not updated.
// Files and entries without a usable name are passed over, so a node whose folder has become a
// file is listed for deletion.
CFTPListingMerge MergeLocalFolders(const std::vector<CFTPVI*>& childNodes,
                                   const std::vector<lfs::CLocalEntry>& entries) {
  CFTPListingMerge result;
  CNameMatcher matcher(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].bIsFolder && entries[i].bNameUsable) matcher.Add(static_cast<uint32_t>(i), entries[i].strName);
  for (size_t i = 0; i < childNodes.size(); ++i) {
    if (childNodes[i] && matcher.Claim(childNodes[i]->GetName()) != NO_ENTRY)
      ++result.m_nFoldersKept;
    else
      result.m_nodesToDelete.push_back(i);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const lfs::CLocalEntry& entry = entries[i];
    if (entry.bIsFolder && entry.bNameUsable && !matcher.IsClaimed(static_cast<uint32_t>(i)))
      result.m_newFolders.push_back(std::make_unique<CFTPVI>(CFTPVI::LocalFolder, entry.strName, entry.nTime, 0));
  }
  return result;
}
