// Merging a listing into a node's folder nodes and file items.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "explorer/FTPVIMerge.h"

namespace {

// Merges small made-up listings into a folder node and checks what is kept, added, removed or
// updated. Files and folders take different paths: the merge changes the file items below the
// node's own item directly, while folder changes come back as positions to delete and new items to
// insert, which CNode::Merge applies as a pane would. The positions count in the vector that was
// passed in, so deletions must come before additions. Tests that look into the new folder items
// call the merge functions themselves, because CNode::Merge moves those items out.
constexpr plat::CTime kTime = 1100000000;

// What a tree pane keeps: the node's own item and the items of its child
// nodes (here a plain vector where the tree control would hold nodes).
struct CNode {
  CFTPVI item{CFTPVI::RemoteFolder, "pub", kTime, 0};
  // Order matters here: the merge reports a folder to delete by its position in this vector, and
  // Describe prints the folders in the same order.
  std::vector<std::unique_ptr<CFTPVI>> folders;

  std::vector<CFTPVI*> Folders() const {
    std::vector<CFTPVI*> out;
    for (const auto& p : folders) out.push_back(p.get());
    return out;
  }
  // What the pane does with the result.
  CFTPListingMerge Merge(const CFTPFolderContent& content) {
    CFTPListingMerge m = MergeListing(item, Folders(), content);
    // Positions come in ascending order, so walking them backwards keeps the remaining ones valid.
    // With 0, 2 and 3 to delete, erasing 3, 2, 0 hits the right folders; erasing 0 first would
    // move the folder at 2 down to 1.
    for (auto it = m.m_nodesToDelete.rbegin(); it != m.m_nodesToDelete.rend(); ++it)
      folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(*it));
    // The moved-from pointers stay in m_newFolders as nulls, so a caller may still compare its
    // size but must not look into its items.
    for (auto& p : m.m_newFolders) folders.push_back(std::move(p));  // leaves the count
    item.SetExplored(true);
    return m;
  }
  // "name" for folders; "name:size:time" for files, time relative to kTime.
  std::string Describe() const {
    std::ostringstream out;
    for (const auto& p : folders) out << p->GetName() << "/ ";
    if (item.GetChildren())
      for (const auto& p : *item.GetChildren())
        out << p->GetName() << ":" << p->GetSize() << ":" << p->GetModified() - kTime << " ";
    std::string s = out.str();
    if (!s.empty()) s.pop_back();
    return s;
  }
};

// A listing written as "d:name" for folders and "name:size:time" for files.
std::unique_ptr<CFTPFolderContent> Listing(const std::vector<std::string>& entries) {
  auto pContent = std::make_unique<CFTPFolderContent>(CFTPFile("pub", CFTPSiteHandle(), false));
  for (const std::string& e : entries) {
    // The prefix has to sit at position 0, so "d:a/b" and "d:.." reach the listing with their odd
    // names intact. A file simply called "d" cannot be written in this notation.
    if (e.rfind("d:", 0) == 0) {
      pContent->Add(e.substr(2), false, kTime, 0, "");
      continue;
    }
    // The first and the last colon frame the size. For "x:5:60" they sit at 1 and 3, giving the
    // name x, size 5 and time kTime + 60; ":9:0" gives an empty name. An entry whose numbers are
    // missing makes stoll or stoull throw.
    const size_t n1 = e.find(':'), n2 = e.rfind(':');
    pContent->Add(e.substr(0, n1), true, kTime + std::stoll(e.substr(n2 + 1)),
                  std::stoull(e.substr(n1 + 1, n2 - n1 - 1)), "");
  }
  return pContent;
}

void Fill(CNode& node, const std::vector<std::string>& entries) { node.Merge(*Listing(entries)); }

}  // namespace

TEST(ListingMerge, Cases) {
  struct Case {
    const char* pszName;
    std::vector<std::string> before;  // first listing (after the place-holder)
    std::vector<std::string> after;   // second listing
    const char* pszResult;            // node state after the second merge
    size_t nDeleted, nNewFolders, nFilesAdded, nFilesRemoved;
  };
  // Kept files stay in place and take the listed values, new ones go to the end: x renamed to x2
  // beside y gives "y x2", one removed and one added. Equal names pair up in order, so two x of
  // sizes 1 and 2 become 3 and 4 with nothing added or removed. A file that became a folder counts
  // as a removed file and a new folder.
  const Case cases[] = {
      {"unchanged", {"d:a", "x:1:0"}, {"d:a", "x:1:0"}, "a/ x:1:0", 0, 0, 0, 0},
      {"file added", {"x:1:0"}, {"x:1:0", "y:2:0"}, "x:1:0 y:2:0", 0, 0, 1, 0},
      {"file removed", {"x:1:0", "y:2:0"}, {"y:2:0"}, "y:2:0", 0, 0, 0, 1},
      {"file renamed", {"x:1:0", "y:2:0"}, {"x2:1:0", "y:2:0"}, "y:2:0 x2:1:0", 0, 0, 1, 1},
      {"size and time changed", {"x:1:0"}, {"x:5:60"}, "x:5:60", 0, 0, 0, 0},
      {"folder added", {"d:a"}, {"d:a", "d:b"}, "a/ b/", 0, 1, 0, 0},
      {"folder removed", {"d:a", "d:b"}, {"d:b"}, "b/", 1, 0, 0, 0},
      {"folder renamed", {"d:a", "d:b"}, {"d:a2", "d:b"}, "b/ a2/", 1, 1, 0, 0},
      {"file became a folder", {"x:1:0"}, {"d:x"}, "x/", 0, 1, 0, 1},
      {"letter case is another name", {"x:1:0"}, {"X:1:0"}, "X:1:0", 0, 0, 1, 1},
      {"everything gone", {"d:a", "x:1:0"}, {}, "", 1, 0, 0, 1},
      {"duplicates pair one to one", {"d:a", "d:a", "x:1:0", "x:2:0"}, {"d:a", "d:a", "x:3:0", "x:4:0"},
       "a/ a/ x:3:0 x:4:0", 0, 0, 0, 0},
      {"a duplicate less", {"d:a", "d:a", "x:1:0", "x:2:0"}, {"d:a", "x:3:0"}, "a/ x:3:0", 1, 0, 0, 1},
      {"names no path can hold are left out", {"x:1:0"}, {"d:/", "d:..", "d:.", "d:a/b", ":9:0", "x:1:0"},
       "x:1:0", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CNode node;
    // Stands for a node that has not been listed yet. The first merge must report it for deletion,
    // or it would show up in Describe and in the deletion count of the second merge.
    node.folders.push_back(MakePlaceholderItem());
    Fill(node, c.before);
    ASSERT_TRUE(std::none_of(node.folders.begin(), node.folders.end(),
                             [](const auto& p) { return p->GetName() == CFTPVI::PLACEHOLDER_NAME; }))
        << "the first merge removes the place-holder";
    const CFTPListingMerge m = node.Merge(*Listing(c.after));
    EXPECT_EQ(node.Describe(), c.pszResult);
    EXPECT_EQ(m.m_nodesToDelete.size(), c.nDeleted);
    EXPECT_EQ(m.m_nFilesAdded, c.nFilesAdded);
    EXPECT_EQ(m.m_nFilesRemoved, c.nFilesRemoved);
    EXPECT_EQ(m.m_newFolders.size(), c.nNewFolders);
    // The same listing again changes nothing.
    const CFTPListingMerge again = node.Merge(*Listing(c.after));
    EXPECT_EQ(node.Describe(), c.pszResult);
    EXPECT_TRUE(again.m_nodesToDelete.empty());
    EXPECT_TRUE(again.m_newFolders.empty());
    EXPECT_EQ(again.m_nFilesAdded + again.m_nFilesRemoved, 0u);
  }
}

TEST(ListingMerge, NewFolderCountsAndKeptFoldersTakeListedValues) {
  CNode node;
  Fill(node, {"d:a", "d:b"});
  auto pContent = std::make_unique<CFTPFolderContent>(CFTPFile("pub", CFTPSiteHandle(), false));
  pContent->Add("a", false, kTime + 99, 4096, "/srv/real-a");
  pContent->Add("c", false, kTime + 7, 512, "/srv/real-c");
  // Taken before the merge: the later checks through pA show that a kept folder's item is updated
  // in place and not replaced by a new one.
  CFTPVI* pA = node.folders[0].get();
  // Called directly, so the position in m_nodesToDelete is not applied and the new folder items
  // can still be read from the result.
  CFTPListingMerge m = MergeListing(node.item, node.Folders(), *pContent);
  EXPECT_EQ(m.m_nFoldersKept, 1u);
  ASSERT_EQ(m.m_nodesToDelete, std::vector<size_t>{1});
  ASSERT_EQ(m.m_newFolders.size(), 1u);
  const CFTPVI& c = *m.m_newFolders[0];
  EXPECT_EQ(c.GetKind(), CFTPVI::RemoteFolder);
  EXPECT_EQ(c.GetName(), "c");
  EXPECT_EQ(c.GetSize(), 512u);
  EXPECT_EQ(c.GetModified(), kTime + 7);
  EXPECT_EQ(c.GetLinkTarget(), "/srv/real-c");
  EXPECT_EQ(c.GetFlags(), 0) << "a new folder is not explored";
  EXPECT_EQ(pA->GetSize(), 4096u);
  EXPECT_EQ(pA->GetModified(), kTime + 99);
  EXPECT_EQ(pA->GetLinkTarget(), "/srv/real-a") << "a folder that became a link shows it";
  EXPECT_EQ(pA->GetImage(), 23);
}

TEST(ListingMerge, FillFromListingReplacesEveryFile) {
  CFTPVI site(CFTPVI::Site, "Archive", kTime, 0);
  site.AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, "old.txt", kTime, 1), false);
  // The site already holds an old.txt of size 1. A merge would keep that item in front of the new
  // welcome.msg; filling gives listing order and size 5. The folder goes to m_newFolders and not
  // among the children, which is why two children are expected.
  auto pContent = Listing({"d:pub", "welcome.msg:1048576:0", "old.txt:5:0"});
  CFTPListingMerge m = FillFromListing(site, *pContent);
  ASSERT_EQ(m.m_newFolders.size(), 1u);
  EXPECT_EQ(m.m_newFolders[0]->GetName(), "pub");
  EXPECT_TRUE(m.m_nodesToDelete.empty());
  ASSERT_EQ(site.GetChildren()->GetSize(), 2u);
  EXPECT_EQ(site.GetChildren()->GetAt(0)->GetName(), "welcome.msg");
  EXPECT_EQ(site.GetChildren()->GetAt(0)->GetKind(), CFTPVI::RemoteFile);
  EXPECT_EQ(site.FindChildItem("old.txt")->GetSize(), 5u);
}

// Whether a file's size is a byte count travels with it into the file
// items, for new files and for files kept from the last listing alike.
TEST(ListingMerge, FileItemsKeepWhetherTheirSizeIsAByteCount) {
  CNode node;
  auto pFirst = std::make_unique<CFTPFolderContent>(CFTPFile("pub", CFTPSiteHandle(), false));
  pFirst->Add("kept.bin", true, kTime, 10, "", true);
  pFirst->Add("blocks.dat", true, kTime, 4, "", false);
  node.Merge(*pFirst);
  ASSERT_NE(node.item.FindChildItem("kept.bin"), nullptr);
  EXPECT_TRUE(node.item.FindChildItem("kept.bin")->IsSizeInBytes());
  EXPECT_FALSE(node.item.FindChildItem("blocks.dat")->IsSizeInBytes());
  // Both flags flip, one in each direction. blocks.dat keeps its size and time, so the flag has to
  // be taken over even where nothing else about the file changed.
  auto pSecond = std::make_unique<CFTPFolderContent>(CFTPFile("pub", CFTPSiteHandle(), false));
  pSecond->Add("kept.bin", true, kTime, 12, "", false);
  pSecond->Add("blocks.dat", true, kTime, 4, "", true);
  node.Merge(*pSecond);
  EXPECT_FALSE(node.item.FindChildItem("kept.bin")->IsSizeInBytes());
  EXPECT_EQ(node.item.FindChildItem("kept.bin")->GetSize(), 12u);
  EXPECT_TRUE(node.item.FindChildItem("blocks.dat")->IsSizeInBytes());
  // A copy of the node's item (as a pane takes one) keeps it too.
  CFTPVI copy(CFTPVI::RemoteFolder, "", 0, 0);
  copy.CopyFrom(node.item);
  EXPECT_TRUE(copy.FindChildItem("blocks.dat")->IsSizeInBytes());
}

TEST(ListingMerge, NamesKeepTheirBytes) {
  CNode node;
  // The byte E9 alone is Latin-1 for an accented e. Lookup and GetName work on the raw bytes,
  // while the display name turns it into the UTF-8 pair C3 A9.
  const std::string strLatin1 = "caf\xE9.txt";  // not UTF-8
  Fill(node, {strLatin1 + ":3:0", "d:r\xE9sum\xE9"});
  const CFTPVI* pFile = node.item.FindChildItem(strLatin1);
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(pFile->GetDisplayName(), "caf\xC3\xA9.txt");
  EXPECT_EQ(node.folders.at(0)->GetName(), "r\xE9sum\xE9");
  // The next listing, with the same bytes, keeps the items.
  const CFTPListingMerge m = node.Merge(*Listing({strLatin1 + ":4:0", "d:r\xE9sum\xE9"}));
  EXPECT_EQ(m.m_nFilesKept, 1u);
  EXPECT_EQ(m.m_nFoldersKept, 1u);
  EXPECT_EQ(node.item.FindChildItem(strLatin1)->GetSize(), 4u);
}

TEST(ListingMerge, LocalFoldersFollowTheDisk) {
  std::vector<std::unique_ptr<CFTPVI>> nodes;
  // Held against the disk entries below, "/" has no entry, "gone" is now a file and "Keep" differs
  // from "keep" in case, so positions 0, 2 and 3 go and position 1 stays.
  for (const char* p : {"/", "keep", "gone", "Keep"})
    nodes.push_back(std::make_unique<CFTPVI>(CFTPVI::LocalFolder, p, kTime, 0));
  std::vector<CFTPVI*> items;
  for (const auto& p : nodes) items.push_back(p.get());
  std::vector<lfs::CLocalEntry> entries(5);
  entries[0].strName = "keep", entries[0].bIsFolder = true;
  entries[1].strName = "file.txt";
  entries[2].strName = "new", entries[2].bIsFolder = true, entries[2].nTime = kTime + 5;
  entries[3].strName = "a\\b", entries[3].bIsFolder = true, entries[3].bNameUsable = false;
  entries[4].strName = "gone";  // a file now, no longer a folder
  const CFTPListingMerge m = MergeLocalFolders(items, entries);
  EXPECT_EQ(m.m_nodesToDelete, (std::vector<size_t>{0, 2, 3}));
  ASSERT_EQ(m.m_newFolders.size(), 1u);
  EXPECT_EQ(m.m_newFolders[0]->GetKind(), CFTPVI::LocalFolder);
  EXPECT_EQ(m.m_newFolders[0]->GetName(), "new");
  EXPECT_EQ(m.m_newFolders[0]->GetModified(), kTime + 5);
  EXPECT_EQ(m.m_newFolders[0]->GetSize(), 0u);
}

// A folder of 100,000 files (and 200 folders) listed again with 1,000 files
// and 10 folders renamed, 1,000 files changed in size and time.
TEST(ListingMerge, HundredThousandEntries) {
  constexpr int kFiles = 100000, kFolders = 200;
  auto Name = [](int i) { return "file-" + std::to_string(i) + ".dat"; };
  auto First = std::make_unique<CFTPFolderContent>(CFTPFile("big", CFTPSiteHandle(), false));
  auto Second = std::make_unique<CFTPFolderContent>(CFTPFile("big", CFTPSiteHandle(), false));
  for (int i = 0; i < kFolders; ++i) {
    First->Add("dir" + std::to_string(i), false, kTime, 0, "");
    Second->Add(i % 20 == 0 ? "moved" + std::to_string(i) : "dir" + std::to_string(i), false, kTime, 0, "");
  }
  for (int i = 0; i < kFiles; ++i) {
    First->Add(Name(i), true, kTime, static_cast<uint64_t>(i), "");
    // Of each hundred files, number 0 is renamed and number 50 gets one byte and an hour more:
    // 1,000 of each in 100,000. A changed file still counts as kept, so 99,000 are expected below.
    if (i % 100 == 0)
      Second->Add("renamed-" + std::to_string(i), true, kTime, static_cast<uint64_t>(i), "");
    else if (i % 100 == 50)
      Second->Add(Name(i), true, kTime + 3600, static_cast<uint64_t>(i) + 1, "");
    else
      Second->Add(Name(i), true, kTime, static_cast<uint64_t>(i), "");
  }
  CNode node;
  const CFTPListingMerge first = node.Merge(*First);
  EXPECT_EQ(first.m_nFilesAdded, static_cast<size_t>(kFiles));
  ASSERT_EQ(node.folders.size(), static_cast<size_t>(kFolders));
  const CFTPListingMerge m = node.Merge(*Second);
  EXPECT_EQ(m.m_nFilesRemoved, 1000u);
  EXPECT_EQ(m.m_nFilesAdded, 1000u);
  EXPECT_EQ(m.m_nFilesKept, 99000u);
  EXPECT_EQ(m.m_nodesToDelete.size(), 10u);
  EXPECT_EQ(m.m_nFoldersKept, 190u);
  ASSERT_EQ(node.item.GetChildren()->GetSize(), static_cast<size_t>(kFiles));
  EXPECT_EQ(node.folders.size(), static_cast<size_t>(kFolders));
  // Exactly the second listing's names, each with its listed size and time.
  std::map<std::string, std::pair<uint64_t, plat::CTime>> expected;
  for (const auto& p : Second->GetFiles()) expected[p->m_strName] = {p->m_nSize, p->m_timeModified};
  for (const auto& pItem : *node.item.GetChildren()) {
    const auto it = expected.find(pItem->GetName());
    ASSERT_NE(it, expected.end()) << pItem->GetName();
    EXPECT_EQ(pItem->GetSize(), it->second.first) << pItem->GetName();
    EXPECT_EQ(pItem->GetModified(), it->second.second) << pItem->GetName();
    // Erasing each match makes a name that turns up twice fail the lookup, and the empty map at
    // the end proves that no listed file is missing.
    expected.erase(it);
  }
  EXPECT_TRUE(expected.empty());
  EXPECT_EQ(node.item.FindChildItem(Name(150))->GetSize(), 151u);
  EXPECT_EQ(node.item.FindChildItem(Name(100)), nullptr);
  EXPECT_NE(node.item.FindChildItem("renamed-100"), nullptr);
}
