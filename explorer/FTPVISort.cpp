// Sibling order, content sort and item path segments.
#include "explorer/FTPVISort.h"

#include <algorithm>
#include <cctype>

#include "explorer/FTPVINames.h"

namespace explorer {

namespace {

// Takes two comparisons instead of a difference, which would wrap for unsigned 64-bit sizes.
int Sign(bool bLess, bool bGreater) { return bLess ? -1 : (bGreater ? 1 : 0); }

// Both drives: by drive index (A: first). Sets bDone when it decided.
int CompareDrives(const CFTPVI& a, const CFTPVI& b, bool& bDone) {
  // The casts below are valid only when both items are drives. bDone is set even for equal
  // indexes, so a result of 0 is then final.
  bDone = a.IsLocalDrive() && b.IsLocalDrive();
  if (!bDone) return 0;
  const int na = static_cast<const CFTPVILocalDrive&>(a).GetDriveIndex();
  const int nb = static_cast<const CFTPVILocalDrive&>(b).GetDriveIndex();
  return Sign(na < nb, na > nb);
}

int CompareByKey(const CFTPVI& a, const CFTPVI& b, uint16_t nKey) {
  switch (nKey) {
    case SORT_BY_TIME:
      return Sign(a.GetModified() < b.GetModified(), a.GetModified() > b.GetModified());
    case SORT_BY_SIZE:
      // SIZE_UNKNOWN is the largest value, so items of unknown size come after all known sizes in
      // ascending order.
      return Sign(a.GetSize() < b.GetSize(), a.GetSize() > b.GetSize());
    default:  // by name; a key the profile should not hold sorts by name too
      return CompareNoCase(a.GetDisplayName(), b.GetDisplayName());
  }
}

}  // namespace

int CompareSiblings(const CFTPVI& a, const CFTPVI& b) {
  bool bDrives;
  const int nDrives = CompareDrives(a, b, bDrives);
  // Drives must be settled before the kinds are compared; otherwise a RAM drive R: (kind 2) would
  // come before a fixed drive C: (kind 5).
  if (bDrives) return nDrives;
  if (a.GetKind() != b.GetKind()) return a.GetKind() < b.GetKind() ? -1 : 1;
  return CompareNoCase(a.GetDisplayName(), b.GetDisplayName());
}

void SortSiblings(std::vector<CFTPVI*>& items) {
  // Names that differ only in ASCII case compare equal, and the stable sort keeps their order. The
  // list must hold no null pointers.
  std::stable_sort(items.begin(), items.end(),
                   [](const CFTPVI* a, const CFTPVI* b) { return CompareSiblings(*a, *b) < 0; });
}

int CompareContentItems(const CFTPVI& a, const CFTPVI& b, uint16_t nSortOrder) {
  bool bDrives;
  int nResult = CompareDrives(a, b, bDrives);
  if (!bDrives) {
    if (a.GetKind() != b.GetKind())
      nResult = a.GetKind() < b.GetKind() ? -1 : 1;
    else
      nResult = CompareByKey(a, b, nSortOrder & SORT_KEY_MASK);
  }
  // The whole result is reversed, not just the key: descending puts files above folders and Z:
  // before A:. Ties stay 0, so equal items keep their order in both directions.
  return (nSortOrder & SORT_DESCENDING) ? -nResult : nResult;
}

void SortContentItems(std::vector<CFTPVI*>& items, uint16_t nSortOrder) {
  std::stable_sort(items.begin(), items.end(), [nSortOrder](const CFTPVI* a, const CFTPVI* b) {
    return CompareContentItems(*a, *b, nSortOrder) < 0;
  });
}

uint16_t NextSortOrder(uint16_t nSortOrder, uint16_t nKey) {
  nKey &= SORT_KEY_MASK;
  // Choosing the current key again flips the direction; another key starts ascending, since the
  // mask has removed any direction bit from nKey.
  if ((nSortOrder & SORT_KEY_MASK) == nKey) return static_cast<uint16_t>(nSortOrder ^ SORT_DESCENDING);
  return nKey;
}

std::string ItemPathSegment(const CFTPVI& item) {
  if (item.GetKind() == CFTPVI::Root) return std::string();
  // A drive's name can carry its label, as in "DATA(D:)", so the path takes "D:" instead.
  if (item.IsLocalDrive()) return static_cast<const CFTPVILocalDrive&>(item).GetPathSegment();
  std::string strSegment = item.GetName();
  if (!strSegment.empty() && strSegment.back() == '/') strSegment.pop_back();
  return strSegment;
}

bool MatchesPathSegment(const CFTPVI& item, std::string_view strSegment) {
  if (item.IsLocalDrive()) {
    const std::string strOwn = static_cast<const CFTPVILocalDrive&>(item).GetPathSegment();
    // "c:" matches drive C:, whereas the names of other items must match in case. The cast is
    // needed because toupper is undefined for negative char values.
    return strSegment.size() == 2 && strSegment[1] == ':' &&
           std::toupper(static_cast<unsigned char>(strSegment[0])) == strOwn[0];
  }
  if (strSegment == item.GetName()) return true;
  // The drawn form is accepted too, so a path made from displayed text still finds an item whose
  // bytes differ.
  return item.GetDisplayName() != item.GetName() && strSegment == item.GetDisplayName();
}

bool RemotePathBelowSite(std::string_view strNodePath, std::string_view strSitePath, std::string& strRemote) {
  if (strNodePath == strSitePath) {
    strRemote.clear();
    return true;
  }
  // The character after the prefix must be "/": below "/S/a", "/S/a/pub/x" gives "pub/x", but
  // "/S/ab" is refused. The size test comes first so that this index stays in range. On failure
  // strRemote is left untouched.
  if (strNodePath.size() <= strSitePath.size() || strNodePath.compare(0, strSitePath.size(), strSitePath) != 0 ||
      strNodePath[strSitePath.size()] != '/')
    return false;
  strRemote = std::string(strNodePath.substr(strSitePath.size() + 1));
  return true;
}

}  // namespace explorer
