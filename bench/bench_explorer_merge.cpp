// Explorer merge benchmark: a folder of 100,000 files is listed a second
// time with 1,000 names changed (and 1,000 sizes and times). Timed: the
// merge of that listing into the node's file items and folder nodes, plus
// what the panes then need: the content rows of the node, sorted by name,
// the sibling order of its folder nodes, and the column texts of a first
// screen. Against it, a naive merge that looks every name up by a pairwise
// search, measured in the same run on fewer entries and scaled by the square
// of the size (its cost grows with the product of the two lists).
// Run on demand: build/bench_explorer_merge [files]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/shared/FTPFile.h"
#include "explorer/FTPContentRows.h"
#include "explorer/FTPVIMerge.h"
#include "explorer/FTPVISort.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFolders = 100;
constexpr plat::CTime kTime = 1700000000;

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string FileName(int i) {
  static const char* const kStems[] = {"report", "backup", "IMG_", "release notes", "data", "index", "photo album"};
  static const char* const kExts[] = {".txt", ".tar.gz", ".jpg", ".html", ".iso", "", ".c"};
  return std::string(kStems[i % 7]) + std::to_string(i) + kExts[(i / 7) % 7];
}

// The first listing, or the second: one name in every nFiles/1000 changed,
// and as many files of another size and time.
std::unique_ptr<CFTPFolderContent> MakeListing(int nFiles, bool bSecond) {
  auto pContent = std::make_unique<CFTPFolderContent>(CFTPFile("big", CFTPSiteHandle(), false));
  const int nStep = std::max(1, nFiles / 1000);
  for (int i = 0; i < kFolders; ++i) pContent->Add("folder" + std::to_string(i), false, kTime, 4096, "");
  for (int i = 0; i < nFiles; ++i) {
    const bool bRenamed = bSecond && i % nStep == 0;
    const bool bChanged = bSecond && i % nStep == nStep / 2;
    pContent->Add(bRenamed ? "new " + FileName(i) : FileName(i), true, kTime + (bChanged ? 60 : 0),
                  static_cast<uint64_t>(i) * 37 + (bChanged ? 1 : 0), "");
  }
  return pContent;
}

// What the tree pane holds: the node's item and its folder nodes' items.
struct CNode {
  std::unique_ptr<CFTPVI> pItem = std::make_unique<CFTPVI>(CFTPVI::RemoteFolder, "big", kTime, 0);
  std::vector<std::unique_ptr<CFTPVI>> folders;
  std::vector<CFTPVI*> FolderItems() const {
    std::vector<CFTPVI*> out;
    out.reserve(folders.size());
    for (const auto& p : folders) out.push_back(p.get());
    return out;
  }
};

void ApplyToNodes(CNode& node, CFTPListingMerge& m) {
  for (auto it = m.m_nodesToDelete.rbegin(); it != m.m_nodesToDelete.rend(); ++it)
    node.folders.erase(node.folders.begin() + static_cast<std::ptrdiff_t>(*it));
  for (auto& p : m.m_newFolders) node.folders.push_back(std::move(p));
}

// The panes' part after a merge: sibling order, sorted rows, first screen.
size_t PaneWork(CNode& node) {
  std::vector<CFTPVI*> siblings = node.FolderItems();
  explorer::SortSiblings(siblings);
  CFTPContentRows rows;
  rows.ShowTreeItems(siblings, *node.pItem);
  rows.Sort(explorer::SORT_BY_NAME);
  size_t nChars = 0;
  for (size_t i = 0; i < 40 && i < rows.GetCount(); ++i)
    nChars += rows.GetAt(i)->GetDisplayName().size() + rows.GetAt(i)->GetSizeText().size() +
              rows.GetAt(i)->GetModifiedText().size();
  return nChars + rows.GetCount();
}

// The pairwise merge: every child looked for by walking the listing.
void NaiveMerge(CNode& node, const CFTPFolderContent& content) {
  const CFTPFileArray& files = content.GetFiles();
  std::vector<bool> marked(files.GetSize(), false);
  CFTPVIArray& children = node.pItem->GetOrCreateChildren();
  children.RemoveIf([&](CFTPVI& item) {
    for (size_t i = 0; i < files.GetSize(); ++i) {
      if (!marked[i] && files[i]->m_strName == item.GetName()) {
        marked[i] = true;
        item.SetSize(files[i]->m_nSize);
        item.SetModified(files[i]->m_timeModified);
        return false;
      }
    }
    return true;
  });
  for (size_t i = 0; i < files.GetSize(); ++i)
    if (!marked[i]) children.Add(MakeRemoteFileItem(*files[i]));
  const CFTPFileArray& folders = content.GetFolders();
  std::vector<bool> folderMarked(folders.GetSize(), false);
  for (size_t n = node.folders.size(); n-- > 0;) {
    bool bFound = false;
    for (size_t i = 0; i < folders.GetSize() && !bFound; ++i)
      if (!folderMarked[i] && folders[i]->m_strName == node.folders[n]->GetName()) folderMarked[i] = bFound = true;
    if (!bFound) node.folders.erase(node.folders.begin() + static_cast<std::ptrdiff_t>(n));
  }
  for (size_t i = 0; i < folders.GetSize(); ++i)
    if (!folderMarked[i]) node.folders.push_back(MakeRemoteFolderItem(*folders[i]));
}

CNode FirstState(const CFTPFolderContent& first) {
  CNode node;
  CFTPListingMerge m = FillFromListing(*node.pItem, first);
  ApplyToNodes(node, m);
  node.pItem->SetExplored(true);
  return node;
}

struct CTimes {
  double dBest = 1e300;       // merge and panes' work
  double dMergeBest = 1e300;  // the merge alone
  size_t nCheck = 0;
};

CTimes TimeHashed(int nFiles) {
  const auto pFirst = MakeListing(nFiles, false);
  const auto pSecond = MakeListing(nFiles, true);
  CTimes times;
  for (int r = 0; r < kRuns; ++r) {
    CNode node = FirstState(*pFirst);
    const auto t0 = std::chrono::steady_clock::now();
    CFTPListingMerge m = MergeListing(*node.pItem, node.FolderItems(), *pSecond);
    ApplyToNodes(node, m);
    times.dMergeBest = std::min(times.dMergeBest, Millis(std::chrono::steady_clock::now() - t0));
    times.nCheck = PaneWork(node) + m.m_nFilesAdded;
    times.dBest = std::min(times.dBest, Millis(std::chrono::steady_clock::now() - t0));
  }
  return times;
}

CTimes TimeNaive(int nFiles) {
  const auto pFirst = MakeListing(nFiles, false);
  const auto pSecond = MakeListing(nFiles, true);
  CTimes times;
  for (int r = 0; r < 2; ++r) {
    CNode node = FirstState(*pFirst);
    const auto t0 = std::chrono::steady_clock::now();
    NaiveMerge(node, *pSecond);
    times.dMergeBest = std::min(times.dMergeBest, Millis(std::chrono::steady_clock::now() - t0));
    times.nCheck = PaneWork(node);
    times.dBest = std::min(times.dBest, Millis(std::chrono::steady_clock::now() - t0));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int nFiles = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
  const int nNaiveFiles = std::min(nFiles, 25000);
  const double dScale = (static_cast<double>(nFiles) / nNaiveFiles) * (static_cast<double>(nFiles) / nNaiveFiles);

  const CTimes hashed = TimeHashed(nFiles);
  const CTimes hashedSmall = TimeHashed(nNaiveFiles);
  const CTimes naive = TimeNaive(nNaiveFiles);

  std::printf("second listing of %d files + %d folders, %d names changed (best of %d runs)\n", nFiles, kFolders,
              std::min(nFiles, 1000), kRuns);
  std::printf("  hashed merge + panes' sort and first screen: %10.1f ms   (target under 200 ms)\n", hashed.dBest);
  std::printf("  of which the merge alone:                    %10.1f ms\n", hashed.dMergeBest);
  std::printf("  at %d files: hashed %.2f ms (merge %.2f), pairwise %.1f ms (merge %.1f)\n", nNaiveFiles,
              hashedSmall.dBest, hashedSmall.dMergeBest, naive.dBest, naive.dMergeBest);
  std::printf("  pairwise merge scaled to %d files (x%.0f):   %10.1f ms\n", nFiles, dScale, naive.dBest * dScale);
  std::printf("  ratio pairwise / hashed: %.0fx (same size, %d files: %.0fx)\n", naive.dBest * dScale / hashed.dBest,
              nNaiveFiles, naive.dBest / hashedSmall.dBest);
  std::printf("  (check %zu %zu)\n", hashed.nCheck, naive.nCheck);
  return hashed.dBest < 200.0 ? 0 : 1;
}
