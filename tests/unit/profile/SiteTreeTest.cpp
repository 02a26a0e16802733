// The site tree: label rules, lookups by path, additions, copies, renames
// with their messages, removals, and the anonymous login values.
#include <gtest/gtest.h>

#include "ProfileFixtures.h"
#include "profile/FTPSettings.h"
#include "profile/FTPSiteFolder.h"

namespace {

// Builds small site trees in memory and checks how CFTPSiteFolder and CFTPSite keep them
// consistent. Site and Folder make the items, and the TreeTest fixture joins them into one fixed
// tree that each of its tests gets afresh. Folders own their children through unique_ptr, so the
// tests hold plain pointers from FindFolder and FindSite only while the item stays in the tree.
// Rename messages end up in the headless backend, where they add up over a test and are read back
// as text.
std::unique_ptr<CFTPSite> Site(const std::string& strLabel) {
  return std::make_unique<CFTPSite>(strLabel, "host." + strLabel, false, "user", "secret", "",
                                    21, "");
}
std::unique_ptr<CFTPSiteFolder> Folder(const std::string& strLabel) {
  return std::make_unique<CFTPSiteFolder>(strLabel, "");
}

// root / A / B / S, plus root / Docs (site) and A / T (site).
struct TreeTest : ::testing::Test {
  // Built from the bottom up, because std::move leaves the local pointer empty: B must receive S
  // before it moves into A, and A must be complete before it moves into root. If an ASSERT fails
  // here, the test body is not run.
  void SetUp() override {
    backend = fixture::UseHeadless();
    auto a = Folder("A");
    auto b = Folder("B");
    ASSERT_TRUE(b->AddSite(Site("S")));
    ASSERT_TRUE(a->AddFolder(std::move(b)));
    ASSERT_TRUE(a->AddSite(Site("T")));
    ASSERT_TRUE(root.AddFolder(std::move(a)));
    ASSERT_TRUE(root.AddSite(Site("Docs")));
  }
  std::shared_ptr<plat::CHeadlessBackend> backend;
  // Held by value, so the whole tree is destroyed with the fixture after each test.
  CFTPSiteFolder root{"root", ""};
};

TEST_F(TreeTest, LabelsAreUniqueAcrossFoldersAndSitesAndCompareExactly) {
  // Folders and sites share one set of labels within a parent. The check holds for moved items and
  // for copies alike, and a null pointer is refused in the same way.
  EXPECT_FALSE(root.AddFolder(Folder("Docs"))) << "a site already carries the label";
  EXPECT_FALSE(root.AddSite(Site("A"))) << "a folder already carries the label";
  EXPECT_FALSE(root.AddFolderCopy(CFTPSiteFolder("Docs", "")));
  EXPECT_FALSE(root.AddSiteCopy(*Site("A")));
  EXPECT_FALSE(root.AddFolder(nullptr));
  EXPECT_FALSE(root.AddSite(nullptr));
  // After six refused additions only A and Docs are left, so a refusal leaves the lists as they
  // were.
  EXPECT_EQ(root.GetFolders().size(), 1u);
  EXPECT_EQ(root.GetSites().size(), 1u);

  EXPECT_TRUE(root.AddFolder(Folder("docs"))) << "case differs";
  EXPECT_TRUE(root.AddSite(Site("a")));
  // Insertion order is kept.
  ASSERT_EQ(root.GetFolders().size(), 2u);
  EXPECT_EQ(root.GetFolders()[0]->GetLabel(), "A");
  EXPECT_EQ(root.GetFolders()[1]->GetLabel(), "docs");
}

TEST_F(TreeTest, FindByPath) {
  struct Case {
    const char* path;
    const char* folder;  // label expected from FindFolder, null for none
    const char* site;    // label expected from FindSite, null for none
  } cases[] = {
      {"", "root", nullptr},
      {"A", "A", nullptr},
      {"A/B", "B", nullptr},
      {"A/B/S", nullptr, "S"},
      {"A/T", nullptr, "T"},
      {"Docs", nullptr, "Docs"},
      {"/A", nullptr, nullptr},
      {"/A/B/S", nullptr, nullptr},
      {"a/B", nullptr, nullptr},
      {"A/X/S", nullptr, nullptr},
      {"A/B/", "B", nullptr},  // the rest after the last "/" is empty
      {"Docs/x", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Both lookups run on every path, so a row also shows that a site's path finds no folder and a
    // folder's path no site.
    CFTPSiteFolder* pFolder = root.FindFolder(c.path);
    CFTPSite* pSite = root.FindSite(c.path);
    if (c.folder) {
      ASSERT_NE(pFolder, nullptr) << c.path;
      EXPECT_EQ(pFolder->GetLabel(), c.folder) << c.path;
    } else {
      EXPECT_EQ(pFolder, nullptr) << c.path;
    }
    if (c.site) {
      ASSERT_NE(pSite, nullptr) << c.path;
      EXPECT_EQ(pSite->GetLabel(), c.site) << c.path;
    } else {
      EXPECT_EQ(pSite, nullptr) << c.path;
    }
  }
  // An empty path gives the folder it was called on, compared here by address and not just by
  // label. "A/B/" ends at B in the same way, since nothing is left after the last slash.
  EXPECT_EQ(root.FindFolder(""), &root);
}

TEST_F(TreeTest, RenameRulesAndMessages) {
  // Same label: success, nothing shown.
  EXPECT_TRUE(root.RenameSite("Docs", "Docs"));
  EXPECT_TRUE(root.RenameFolder("A", "A"));
  EXPECT_TRUE(backend->MessageBoxTexts().empty());

  // To a sibling's label: the message, old label kept.
  EXPECT_FALSE(root.RenameSite("Docs", "A"));
  EXPECT_FALSE(root.RenameFolder("A", "Docs"));
  const auto texts = backend->MessageBoxTexts();
  ASSERT_EQ(texts.size(), 2u);
  // The message quotes the label that was asked for, not the one being renamed, and names the kind
  // of item that was to be renamed.
  EXPECT_EQ(texts[0], "Failed to rename FTP Site \"A\"\nAn item with the same label already exists.");
  EXPECT_EQ(texts[1],
            "Failed to rename FTP Site Folder \"Docs\"\nAn item with the same label already exists.");
  EXPECT_NE(root.FindSite("Docs"), nullptr);
  EXPECT_NE(root.FindFolder("A"), nullptr);

  // Missing old label: false, no message.
  EXPECT_FALSE(root.RenameSite("Nope", "New"));
  EXPECT_FALSE(root.RenameFolder("Nope", "New"));
  // The list of texts grows over the test, so a count still at 2 means that the two failures above
  // showed nothing.
  EXPECT_EQ(backend->MessageBoxTexts().size(), 2u);

  // A site rename does not touch a folder of that label and the other way round.
  EXPECT_FALSE(root.RenameSite("A", "Z"));
  EXPECT_FALSE(root.RenameFolder("Docs", "Z"));

  EXPECT_TRUE(root.RenameSite("Docs", "Manuals"));
  EXPECT_TRUE(root.RenameFolder("A", "Archive"));
  EXPECT_NE(root.FindSite("Manuals"), nullptr);
  // Renaming a folder changes the path of everything below it while the items stay in place:
  // "A/B/S" is now "Archive/B/S".
  EXPECT_NE(root.FindSite("Archive/B/S"), nullptr);
}

TEST_F(TreeTest, RemoveDeletesEverythingBelow) {
  EXPECT_FALSE(root.RemoveFolder("Docs")) << "Docs is a site";
  EXPECT_FALSE(root.RemoveSite("A")) << "A is a folder";
  EXPECT_FALSE(root.RemoveSite("Nope"));
  // Takes B, S and T along with A, so pointers found earlier for any of them must not be used
  // afterwards.
  EXPECT_TRUE(root.RemoveFolder("A"));
  EXPECT_TRUE(root.GetFolders().empty());
  EXPECT_EQ(root.FindSite("A/B/S"), nullptr);
  EXPECT_TRUE(root.RemoveSite("Docs"));
  EXPECT_TRUE(root.GetSites().empty());
  // The label is free again.
  EXPECT_TRUE(root.AddSite(Site("A")));
}

TEST_F(TreeTest, CopiesAreDeepAndIndependent) {
  CFTPSiteFolder other("other", "");
  CFTPSiteFolder* pA = root.FindFolder("A");
  pA->m_strComments = "comment of A";
  // Fixed times that no new item would get by itself, so a copy stamped with the current time
  // would fail below.
  pA->m_timeCreated = 12345;
  root.FindSite("A/B/S")->m_timeCreated = 777;
  ASSERT_TRUE(other.AddFolderCopy(*pA));

  CFTPSiteFolder* pCopy = other.FindFolder("A");
  ASSERT_NE(pCopy, nullptr);
  EXPECT_NE(pCopy, pA);
  EXPECT_EQ(pCopy->m_strComments, "comment of A");
  EXPECT_EQ(pCopy->m_timeCreated, 12345);
  CFTPSite* pS = other.FindSite("A/B/S");
  ASSERT_NE(pS, nullptr);
  EXPECT_EQ(pS->m_timeCreated, 777) << "copying keeps the creation time";
  EXPECT_EQ(pS->m_strPassword, "secret");

  // Only the copy is renamed, one level at a time. Had the two trees shared a child, the original
  // would have lost its path "A/B/S" too.
  ASSERT_TRUE(pCopy->FindFolder("B")->RenameSite("S", "S2"));
  ASSERT_TRUE(pCopy->RenameFolder("B", "B2"));
  EXPECT_NE(root.FindSite("A/B/S"), nullptr) << "the original is unchanged";
  EXPECT_EQ(root.FindSite("A/B/S2"), nullptr);

  // CopyFrom replaces everything, including label, comments and time.
  CFTPSiteFolder target("target", "old");
  ASSERT_TRUE(target.AddSite(Site("Gone")));
  // Unlike AddFolderCopy, this overwrites the target itself. The lookups below therefore start
  // inside A, with "B/S" and not "A/B/S".
  target.CopyFrom(*pA);
  EXPECT_EQ(target.GetLabel(), "A");
  EXPECT_EQ(target.m_strComments, "comment of A");
  EXPECT_EQ(target.m_timeCreated, 12345);
  EXPECT_EQ(target.FindSite("Gone"), nullptr);
  EXPECT_NE(target.FindSite("B/S"), nullptr);
  EXPECT_NE(target.FindSite("T"), nullptr);
}

TEST_F(TreeTest, CopyWithinItsOwnBranchStaysSound) {
  // A folder copied into its own child, and a folder made a copy of its
  // own child: both must neither loop nor read deleted items.
  CFTPSiteFolder* pA = root.FindFolder("A");
  CFTPSiteFolder* pB = root.FindFolder("A/B");
  // The source contains the destination, so the copy must be finished before it is attached;
  // otherwise it would meet itself while walking down A. The result nests exactly one more A below
  // B.
  ASSERT_TRUE(pB->AddFolderCopy(*pA));
  EXPECT_NE(root.FindSite("A/B/A/B/S"), nullptr);
  EXPECT_NE(root.FindSite("A/B/A/T"), nullptr);

  // The source is owned by the folder being overwritten, so its contents must be copied before the
  // old children are released. pB is dangling after this call, but pA stays valid because only its
  // contents change.
  pA->CopyFrom(*root.FindFolder("A/B"));
  // pA now holds what B held: the site S and the nested copy of A. That is why "A/B/S" is found
  // from pA itself.
  EXPECT_EQ(pA->GetLabel(), "B");
  EXPECT_NE(pA->FindSite("S"), nullptr);
  EXPECT_NE(pA->FindSite("A/B/S"), nullptr);
}

TEST(SiteTest, ConstructorsAndCopy) {
  // The constructor with user and password makes a named site; the shorter one below takes neither
  // and makes an anonymous site with both fields empty.
  CFTPSite named("L", "h", true, "u", "p", "/in", 2121, "c");
  EXPECT_FALSE(named.m_bAnonymous);
  EXPECT_TRUE(named.m_bInsideFirewall);
  EXPECT_EQ(named.m_nPort, 2121u);
  EXPECT_GT(named.m_timeCreated, 1600000000);

  CFTPSite anon("L", "h", false, "/in", 21, "c");
  EXPECT_TRUE(anon.m_bAnonymous);
  EXPECT_TRUE(anon.m_strUserID.empty());
  EXPECT_TRUE(anon.m_strPassword.empty());

  // A value unlike the time set at construction, so the copy can only have it by taking it over.
  named.m_timeCreated = 42;
  const CFTPSite copy(named);
  EXPECT_EQ(copy.m_timeCreated, 42);
  EXPECT_EQ(copy.m_strLoginFolder, "/in");
  EXPECT_EQ(copy.m_strComments, "c");
  // A named site returns its own password and ignores the address passed in.
  EXPECT_EQ(copy.GetPassword("someone@example.net"), "p");
}

TEST(SiteTest, AnonymousSiteLogsInAsFtpWithTheEmailSetting) {
  CFTPSettings settings;
  settings.m_strEmail = "someone@example.net";

  CFTPSite site("L", "h", false, "own-user", "own-pass", "", 21, "");
  EXPECT_EQ(site.GetUserID(), "own-user");
  EXPECT_EQ(site.GetPassword(settings.m_strEmail), "own-pass");
  // The flag alone switches the login. The user and password stay in the site but are no longer
  // returned.
  site.m_bAnonymous = true;  // whatever its own fields hold
  EXPECT_EQ(site.GetUserID(), "ftp");
  EXPECT_EQ(site.GetPassword(settings.m_strEmail), "someone@example.net");
  // The address is passed in on each call and the site keeps none of it, so a changed setting
  // takes effect at the next login.
  settings.m_strEmail = "changed@example.net";
  EXPECT_EQ(site.GetPassword(settings.m_strEmail), "changed@example.net") << "the current setting, not a copy";
}

}  // namespace
