// libFuzzer target: names as the explorer shows and merges them.
// First byte even: the rest is one name; its display form must be valid
// UTF-8 without a control or a reordering character, equal to the name when
// the name is shown as it is, and the item must keep the name's bytes.
// Odd: the rest is two listings of names (file names, "d:" for folders),
// separated by a NUL byte, lines by "\n"; after merging the first and then
// the second into one node, its folder nodes and file items hold exactly the
// second listing's listable names, each as often as listed.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/FTPVIMerge.h"
#include "explorer/FTPVINames.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

bool Acts(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void CheckName(std::string_view raw) {
  const std::string shown = explorer::MakeDisplayName(raw);
  std::vector<uint32_t> cps;
  Require(Utf8CodePoints(shown, cps));
  Require(std::none_of(cps.begin(), cps.end(), Acts));
  Require(explorer::IsShownAsIs(raw) == (shown == raw));
  const CFTPVI item(CFTPVI::RemoteFile, std::string(raw), 0, 0);
  Require(item.GetName() == raw);
  Require(item.GetDisplayName() == shown);
}

std::unique_ptr<CFTPFolderContent> Listing(std::string_view text, std::map<std::string, int>& listable) {
  auto pContent = std::make_unique<CFTPFolderContent>(CFTPFile("f", CFTPSiteHandle(), false));
  listable.clear();
  size_t nStart = 0;
  while (nStart <= text.size()) {
    size_t nEnd = text.find('\n', nStart);
    if (nEnd == std::string_view::npos) nEnd = text.size();
    std::string_view line = text.substr(nStart, nEnd - nStart);
    const bool bFolder = line.substr(0, 2) == "d:";
    if (bFolder) line.remove_prefix(2);
    pContent->Add(std::string(line), !bFolder, 0, line.size(), "");
    if (IsListableName(line)) ++listable[(bFolder ? "d:" : "f:") + std::string(line)];
    nStart = nEnd + 1;
  }
  return pContent;
}

void CheckMerge(std::string_view text) {
  const size_t nSplit = text.find('\0');
  const std::string_view first = text.substr(0, nSplit);
  const std::string_view second = nSplit == std::string_view::npos ? std::string_view() : text.substr(nSplit + 1);
  CFTPVI node(CFTPVI::RemoteFolder, "f", 0, 0);
  std::vector<std::unique_ptr<CFTPVI>> folders;
  folders.push_back(MakePlaceholderItem());
  std::map<std::string, int> listable;
  for (const std::string_view listing : {first, second}) {
    const auto pContent = Listing(listing, listable);
    std::vector<CFTPVI*> items;
    for (const auto& p : folders) items.push_back(p.get());
    CFTPListingMerge m = MergeListing(node, items, *pContent);
    Require(std::is_sorted(m.m_nodesToDelete.begin(), m.m_nodesToDelete.end()));
    for (auto it = m.m_nodesToDelete.rbegin(); it != m.m_nodesToDelete.rend(); ++it) {
      Require(*it < folders.size());
      folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    for (auto& p : m.m_newFolders) folders.push_back(std::move(p));
  }
  std::map<std::string, int> held;
  for (const auto& p : folders) ++held["d:" + p->GetName()];
  for (const auto& p : *node.GetChildren()) {
    ++held["f:" + p->GetName()];
    Require(p->GetSize() == p->GetName().size());
  }
  Require(held == listable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
  if ((pData[0] & 1) == 0)
    CheckName(rest);
  else
    CheckMerge(rest);
  return 0;
}
