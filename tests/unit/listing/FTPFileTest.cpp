// Remote items and folder contents: names, paths, parent moves, identity,
// deep copies and the items a folder content makes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/shared/FTPFile.h"

namespace {

plat::CTime StartOfThisYear() {
  plat::CTimeParts parts;
  parts.nYear = plat::BreakTime(plat::GetCurrentTime()).nYear;
  return plat::MakeTime(parts);
}

TEST(FTPFile, NameIsTheLastSegment) {
  struct Row { const char* name; const char* expected; };
  const Row rows[] = {
      {"pub/docs/readme.txt", "readme.txt"},
      {"readme.txt", "readme.txt"},
      {"pub/", ""},
      {"", ""},
      {"/etc", "etc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CFTPFile(r.name, CFTPSiteHandle(), true).GetName(), r.expected);
  }
}

TEST(FTPFile, PathJoinsTheParentChain) {
  const CFTPFile login("", CFTPSiteHandle(), false);
  const CFTPFile docs("pub/docs", CFTPSiteHandle(), false);
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  const CFTPFile docs2(&pub, "docs", CFTPSiteHandle(), false);

  EXPECT_EQ(CFTPFile(&docs, "readme.txt", CFTPSiteHandle(), true).GetPath(), "pub/docs/readme.txt");
  EXPECT_EQ(CFTPFile(&docs2, "readme.txt", CFTPSiteHandle(), true).GetPath(), "pub/docs/readme.txt");
  // In the login folder itself the path is the name alone.
  EXPECT_EQ(CFTPFile(&login, "readme.txt", CFTPSiteHandle(), true).GetPath(), "readme.txt");
  EXPECT_EQ(login.GetPath(), "");
}

TEST(FTPFile, GoToParentFollowsCdup) {
  struct Row { const char* name; const char* expected; };
  const Row rows[] = {
      {"pub", ""},  // the login folder
      {"pub/docs", "pub"},
      {"pub/docs/old", "pub/docs"},
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CFTPFile item(r.name, CFTPSiteHandle(), false);
    item.GoToParent();
    EXPECT_EQ(item.m_strName, r.expected);
  }

  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  const CFTPFile docs(&pub, "docs", CFTPSiteHandle(), false);
  CFTPFile old(&docs, "old", CFTPSiteHandle(), false);
  old.GoToParent();
  EXPECT_EQ(old.m_strName, "pub/docs");
  EXPECT_EQ(old.m_pParent, nullptr);
  EXPECT_EQ(old.GetPath(), "pub/docs");
}

TEST(FTPFile, SameMeansSameSessionAndCaseSensitivePath) {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  EXPECT_FALSE(CFTPFile(&pub, "README", CFTPSiteHandle(), true)
                   .IsSame(CFTPFile(&pub, "readme", CFTPSiteHandle(), true)));
  EXPECT_TRUE(CFTPFile(&pub, "readme", CFTPSiteHandle(), true)
                  .IsSame(CFTPFile("pub/readme", CFTPSiteHandle(), false)));
  EXPECT_FALSE(CFTPFile("pub/readme", CFTPSiteHandle(), true).IsSame(CFTPFile("pub", CFTPSiteHandle(), true)));
}

TEST(FTPFile, NewItemHasDefaults) {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  const CFTPFile item(&pub, "readme", CFTPSiteHandle(), true);
  EXPECT_EQ(item.m_timeModified, StartOfThisYear());
  EXPECT_EQ(plat::BreakTime(item.m_timeModified).nMonth, 1);
  EXPECT_EQ(plat::BreakTime(item.m_timeModified).nDay, 1);
  EXPECT_EQ(plat::BreakTime(item.m_timeModified).nHour, 0);
  EXPECT_EQ(item.m_nSize, 0u);
  EXPECT_TRUE(item.m_strLinkTarget.empty());
  EXPECT_TRUE(item.m_bIsFile);
  ASSERT_NE(item.m_pParent, nullptr);
  EXPECT_NE(item.m_pParent.get(), &pub);  // an owned copy, not the caller's object
}

TEST(FTPFile, CopiesAreDeep) {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  CFTPFile docs(&pub, "docs", CFTPSiteHandle(), false);
  CFTPFile item(&docs, "readme", CFTPSiteHandle(), true);
  item.SetSize(5'000'000'000ULL);
  item.m_strLinkTarget = "/x";

  CFTPFile copy(item);
  item.m_pParent->m_strName = "changed";
  item.m_pParent->m_pParent->m_strName = "changed too";
  EXPECT_EQ(copy.GetPath(), "pub/docs/readme");
  EXPECT_EQ(copy.m_nSize, 5'000'000'000ULL);
  EXPECT_EQ(copy.m_strLinkTarget, "/x");

  CFTPFile assigned("other", CFTPSiteHandle(), false);
  assigned = copy;
  EXPECT_EQ(assigned.GetPath(), "pub/docs/readme");
  EXPECT_TRUE(assigned.m_bIsFile);
  EXPECT_NE(assigned.m_pParent.get(), copy.m_pParent.get());

  // Assigning an item its own parent must not read the parent it drops.
  assigned = *assigned.m_pParent;
  EXPECT_EQ(assigned.GetPath(), "pub/docs");
  EXPECT_FALSE(assigned.m_bIsFile);
}

TEST(FolderContent, AddSortsItemsAndParentsThemToTheFolder) {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  CFTPFolderContent content(CFTPFile(&pub, "docs", CFTPSiteHandle(), false));
  const plat::CTime t = 1'000'000'000;

  EXPECT_EQ(content.Add("a.txt", true, t, 10, ""), 0u);
  EXPECT_EQ(content.Add("sub", false, t + 1, 0, ""), 0u);
  EXPECT_EQ(content.Add("b.txt", true, t + 2, 6'000'000'000ULL, ""), 1u);
  EXPECT_EQ(content.Add("link", false, t + 3, 7, "/usr/lib"), 1u);

  ASSERT_EQ(content.GetFiles().GetSize(), 2u);
  ASSERT_EQ(content.GetFolders().GetSize(), 2u);
  const CFTPFile* b = content.GetFiles()[1];
  EXPECT_EQ(b->GetPath(), "pub/docs/b.txt");
  EXPECT_EQ(b->m_nSize, 6'000'000'000ULL);
  EXPECT_EQ(b->m_timeModified, t + 2);
  EXPECT_TRUE(b->m_bIsFile);
  const CFTPFile* link = content.GetFolders()[1];
  EXPECT_EQ(link->GetPath(), "pub/docs/link");
  EXPECT_EQ(link->m_strLinkTarget, "/usr/lib");
  EXPECT_FALSE(link->m_bIsFile);
  EXPECT_TRUE(content.GetFolders()[0]->m_strLinkTarget.empty());
  EXPECT_EQ(content.m_pFolder->GetPath(), "pub/docs");
}

}  // namespace

// The items of one listing hold their folder once; each still keeps the
// folder as it was when the item was added, and a change through one item
// reaches no other.
TEST(FolderContent, ItemsShareTheirFolderUntilOneChangesIt) {
  const CFTPFile pub("pub", CFTPSiteHandle(), false);
  CFTPFolderContent content(CFTPFile(&pub, "docs", CFTPSiteHandle(), false));
  content.Add("a.txt", true, 0, 1, "");
  content.Add("b.txt", true, 0, 2, "");
  CFTPFile* a = content.GetFiles()[0];
  CFTPFile* b = content.GetFiles()[1];
  EXPECT_EQ(std::as_const(a->m_pParent).get(), std::as_const(b->m_pParent).get());

  // The folder renamed afterwards: items added before keep the old path.
  content.m_pFolder->m_strName = "manuals";
  content.Add("c.txt", true, 0, 3, "");
  EXPECT_EQ(content.GetFiles()[2]->GetPath(), "pub/manuals/c.txt");
  EXPECT_EQ(a->GetPath(), "pub/docs/a.txt");
  // A change deep in the folder's own chain is seen as well.
  content.m_pFolder->m_pParent->m_strName = "srv";
  content.Add("d.txt", true, 0, 4, "");
  EXPECT_EQ(content.GetFiles()[3]->GetPath(), "srv/manuals/d.txt");
  EXPECT_EQ(content.GetFiles()[2]->GetPath(), "pub/manuals/c.txt");

  // Through one item: the other items keep theirs.
  a->m_pParent->m_strName = "changed";
  EXPECT_EQ(a->GetPath(), "pub/changed/a.txt");
  EXPECT_EQ(b->GetPath(), "pub/docs/b.txt");
  EXPECT_NE(std::as_const(a->m_pParent).get(), std::as_const(b->m_pParent).get());

  // Items outlive the content and each other.
  const CFTPFile kept(*b);
  content.GetFiles().RemoveAll();
  EXPECT_EQ(kept.GetPath(), "pub/docs/b.txt");
}
