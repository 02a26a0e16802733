// Sibling order of tree nodes and the sort of content rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer/FTPVISort.h"

using namespace explorer;

namespace {

// Checks the order of rows in the content list, the order of siblings in the tree, and how items
// match the segments of a path. CItems owns the items of a test, while the sort functions
// rearrange a separate vector of plain pointers taken from All(). Names() then joins that vector
// into one string, so that a whole order is compared at once. The CItems object has to outlive the
// pointers taken from it.
class CItems {
 public:
  CFTPVI* Add(uint16_t nKind, const std::string& strName, plat::CTime t = 0, uint64_t nSize = 0) {
    m_items.push_back(std::make_unique<CFTPVI>(nKind, strName, t, nSize));
    // The pointer stays good when the vector grows, since growing moves the unique_ptr and not the
    // item.
    return m_items.back().get();
  }
  CFTPVI* AddDrive(int nDrive) {
    auto pDrive = std::make_unique<CFTPVILocalDrive>(nDrive);
    pDrive->SetVolumeLabel("");  // "(C:)" whatever this machine's drives are called
    m_items.push_back(std::move(pDrive));
    return m_items.back().get();
  }
  std::vector<CFTPVI*> All() const {
    std::vector<CFTPVI*> out;
    for (const auto& p : m_items) out.push_back(p.get());
    return out;
  }

 private:
  std::vector<std::unique_ptr<CFTPVI>> m_items;
};

std::string Names(const std::vector<CFTPVI*>& items) {
  std::string s;
  // The separator goes before each name but the first, so the expected strings have no trailing
  // blank.
  for (const CFTPVI* p : items) s += (s.empty() ? "" : " ") + p->GetName();
  return s;
}

// A remote folder's rows: two folders and four files.
CItems RemoteRows() {
  // The order of adding matters: "b.txt" stands before "B.TXT", which has the same time and the
  // same name but for case, so ties can be seen to keep their order.
  CItems items;
  items.Add(CFTPVI::RemoteFile, "b.txt", 300, 10);
  items.Add(CFTPVI::RemoteFolder, "Zeta", 100, 4096);
  items.Add(CFTPVI::RemoteFile, "A.txt", -50, 30);  // before 1970: times are signed
  items.Add(CFTPVI::RemoteFile, "c.txt", 200, CFTPVI::SIZE_UNKNOWN);
  items.Add(CFTPVI::RemoteFolder, "alpha", 200, 512);
  items.Add(CFTPVI::RemoteFile, "B.TXT", 300, 20);
  return items;
}

}  // namespace

TEST(ContentSort, KeysAndDirections) {
  struct Case {
    uint16_t nOrder;
    const char* pszNames;
  };
  // Ascending puts folders before files whatever the key: by time "A.txt" (-50) still follows
  // "Zeta" (100). Descending turns the groups round too, yet ties keep their first order, so it is
  // not simply the ascending list read backwards: "b.txt" stays before "B.TXT" by time.
  const Case cases[] = {
      {SORT_BY_NAME, "alpha Zeta A.txt b.txt B.TXT c.txt"},  // equal names keep their order
      {SORT_BY_NAME | SORT_DESCENDING, "c.txt b.txt B.TXT A.txt Zeta alpha"},
      {SORT_BY_TIME, "Zeta alpha A.txt c.txt b.txt B.TXT"},
      {SORT_BY_TIME | SORT_DESCENDING, "b.txt B.TXT c.txt A.txt alpha Zeta"},
      {SORT_BY_SIZE, "alpha Zeta b.txt B.TXT A.txt c.txt"},  // sizes unsigned: unknown is largest
      {SORT_BY_SIZE | SORT_DESCENDING, "c.txt A.txt B.TXT b.txt Zeta alpha"},
      {3, "alpha Zeta A.txt b.txt B.TXT c.txt"},  // a key the profile should not hold: by name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nOrder);
    // Made anew for each case, because the order of ties depends on the order before the sort.
    CItems items = RemoteRows();
    std::vector<CFTPVI*> rows = items.All();
    SortContentItems(rows, c.nOrder);
    EXPECT_EQ(Names(rows), c.pszNames);
  }
}

TEST(ContentSort, KindGroupsAndDrives) {
  CItems items;
  items.Add(CFTPVI::RemoteFile, "r");
  items.Add(CFTPVI::Site, "site");
  // Drives count from 0 for A:, so 25 is Z: and 2 is C:.
  items.AddDrive(25);
  items.Add(CFTPVI::LocalFile, "lf");
  items.Add(CFTPVI::SiteFolder, "sf");
  items.AddDrive(2);
  items.Add(CFTPVI::RemoteFolder, "/");  // a place-holder lists as a remote folder
  items.Add(CFTPVI::LocalFolder, "lfo");
  std::vector<CFTPVI*> rows = items.All();
  // Apart from the drives each group has one item, so this order shows the ranking of the kinds
  // rather than the key.
  SortContentItems(rows, SORT_BY_SIZE);
  EXPECT_EQ(Names(rows), "(C:) (Z:) sf site lfo lf / r");
  SortContentItems(rows, SORT_BY_NAME | SORT_DESCENDING);
  EXPECT_EQ(Names(rows), "r / lf lfo site sf (Z:) (C:)");
}

TEST(ContentSort, CommandsToggleTheDirectionOfTheSameKey) {
  struct Case {
    uint16_t nBefore, nKey, nAfter;
  };
  // Choosing the current key again flips bit 0x8000; choosing another key starts ascending,
  // whatever the old direction: 0x8002 with key 0 gives 0x0000.
  const Case cases[] = {
      {0x0000, 0, 0x8000}, {0x8000, 0, 0x0000}, {0x0000, 2, 0x0002}, {0x0002, 2, 0x8002},
      {0x8002, 2, 0x0002}, {0x8002, 0, 0x0000}, {0x8001, 1, 0x0001}, {0x0001, 2, 0x0002},
  };
  for (const Case& c : cases) EXPECT_EQ(NextSortOrder(c.nBefore, c.nKey), c.nAfter) << c.nBefore << " " << c.nKey;

  // Size twice gives descending order; then name gives ascending by name.
  CItems items = RemoteRows();
  std::vector<CFTPVI*> rows = items.All();
  uint16_t nOrder = SORT_BY_NAME;
  nOrder = NextSortOrder(nOrder, SORT_BY_SIZE);
  nOrder = NextSortOrder(nOrder, SORT_BY_SIZE);
  SortContentItems(rows, nOrder);
  EXPECT_EQ(Names(rows), "c.txt A.txt B.TXT b.txt Zeta alpha");
  nOrder = NextSortOrder(nOrder, SORT_BY_NAME);
  // This sorts the rows as the size sort left them, not as they were added. "B.TXT" (20) came
  // before "b.txt" (10) there, and the tie by name keeps it so.
  SortContentItems(rows, nOrder);
  EXPECT_EQ(Names(rows), "alpha Zeta A.txt B.TXT b.txt c.txt");
}

TEST(SiblingOrder, DrivesThenKindsThenNamesIgnoringCase) {
  CItems items;
  items.Add(CFTPVI::RemoteFolder, "pub");
  items.Add(CFTPVI::Site, "beta");
  items.Add(CFTPVI::Site, "Alpha");
  items.AddDrive(25);
  items.Add(CFTPVI::SiteFolder, "Company");
  items.Add(CFTPVI::LocalFolder, "docs");
  items.AddDrive(0);
  items.Add(CFTPVI::RemoteFolder, "Incoming");
  std::vector<CFTPVI*> rows = items.All();
  SortSiblings(rows);
  // Kind ranks before name: "Company", a site folder, precedes the site "Alpha".
  EXPECT_EQ(Names(rows), "(A:) (Z:) Company Alpha beta docs Incoming pub");
}

TEST(ItemPaths, SegmentsAndMatching) {
  CItems items;
  CFTPVI* pRoot = items.Add(CFTPVI::Root, "Brisendal");
  CFTPVI* pDrive = items.AddDrive(2);
  CFTPVI* pPlace = items.Add(CFTPVI::RemoteFolder, "/");
  CFTPVI* pDocs = items.Add(CFTPVI::LocalFolder, "Docs");
  CFTPVI* pLatin = items.Add(CFTPVI::RemoteFolder, "r\xE9sum\xE9");
  EXPECT_EQ(ItemPathSegment(*pRoot), "");
  EXPECT_EQ(ItemPathSegment(*pDrive), "C:");
  // The place-holder adds nothing to a path, and neither does the root, although both have names.
  EXPECT_EQ(ItemPathSegment(*pPlace), "");
  EXPECT_EQ(ItemPathSegment(*pDocs), "Docs");
  EXPECT_EQ(ItemPathSegment(*pLatin), "r\xE9sum\xE9");

  EXPECT_TRUE(MatchesPathSegment(*pDrive, "C:"));
  EXPECT_TRUE(MatchesPathSegment(*pDrive, "c:"));
  EXPECT_FALSE(MatchesPathSegment(*pDrive, "C"));
  // The name is "(C:)" with brackets, while the path segment is "C:".
  EXPECT_FALSE(MatchesPathSegment(*pDrive, pDrive->GetName()));
  EXPECT_TRUE(MatchesPathSegment(*pDocs, "Docs"));
  EXPECT_FALSE(MatchesPathSegment(*pDocs, "DOCS")) << "names on disk compare exactly";
  EXPECT_TRUE(MatchesPathSegment(*pLatin, "r\xE9sum\xE9"));
  EXPECT_TRUE(MatchesPathSegment(*pLatin, "r\xC3\xA9sum\xC3\xA9")) << "its display form, as typed";
  EXPECT_FALSE(MatchesPathSegment(*pLatin, "resume"));

  struct Case {
    const char *pszNode, *pszSite;
    bool bBelow;
    const char* pszRemote;
  };
  // The site path must end at a segment boundary: "Company/Archive2/pub" starts with
  // "Company/Archive", but a '2' follows where a '/' is needed. The site itself counts as below,
  // with an empty remote path.
  const Case cases[] = {
      {"Company/Archive", "Company/Archive", true, ""},
      {"Company/Archive/pub/linux", "Company/Archive", true, "pub/linux"},
      {"Company/Archive2/pub", "Company/Archive", false, ""},
      {"Company", "Company/Archive", false, ""},
  };
  for (const Case& c : cases) {
    std::string strRemote = "unset";
    EXPECT_EQ(RemotePathBelowSite(c.pszNode, c.pszSite, strRemote), c.bBelow) << c.pszNode;
    // The output is checked on success alone, so callers should not rely on it after false.
    if (c.bBelow) {
      EXPECT_EQ(strRemote, c.pszRemote);
    }
  }
}
