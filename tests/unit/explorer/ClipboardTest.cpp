// The program's clipboard: what may be added, the group tests, the text
// that names the items, the combination check of a paste (a table of
// clipboard contents against target kinds), and the walk against a target
// with the cannot-paste question (OK skips, Cancel ends), the confirmations
// and delete mode.
#include <gtest/gtest.h>

#include <map>

#include "app/shared/FTPFile.h"
#include "explorer/FTPClipboard.h"
#include "explorer/FTPVI.h"
#include "localfs/LFSFile.h"

namespace {

// The tests need these handles only to be different from each other and from a default
// CFTPSiteHandle, which marks a local item or target.
const CFTPSiteHandle kSiteA(0x1000);
const CFTPSiteHandle kSiteB(0x2000);

// A tree of two connected sites: "Sites/A" (site A) and "B" (site B),
// whose remote folder nodes are listed by item path.
class CFakeHost : public IFTPClipboardHost {
 public:
  // Both tables are keyed by item path. In m_remote a site itself maps to the empty path, its
  // login folder, and "Sites/A/pub/in" maps to "pub/in" on site A. Paths the tests use but that
  // are missing here, such as "Gone" and "Missing", make the lookups fail.
  CFakeHost() {
    m_remote["Sites/A"] = {kSiteA, ""};
    m_remote["Sites/A/pub"] = {kSiteA, "pub"};
    m_remote["Sites/A/pub/in"] = {kSiteA, "pub/in"};
    m_remote["B"] = {kSiteB, ""};
    m_remote["B/pub"] = {kSiteB, "pub"};
    // Node numbers start above 0 because FindSiteNode returns 0 for a path that has no node.
    m_nodes["Sites"] = 11;
    m_nodes["Sites/Inner"] = 12;
    m_nodes["Sites/A"] = 13;
    m_nodes["B"] = 14;
  }
  bool ResolveRemoteParent(const std::string& strParent, CFTPSiteHandle& hSite,
                           std::string& strRemote) override {
    // The parent folder is looked up, not the item, so a file resolves without being listed
    // itself: "Sites/A/pub/r.txt" needs only "Sites/A/pub". On a miss the outputs stay as they
    // were.
    const auto it = m_remote.find(strParent);
    if (it == m_remote.end()) return false;
    hSite = it->second.first;
    strRemote = it->second.second;
    return true;
  }
  intptr_t FindSiteNode(const std::string& strPath, uint16_t nKind) override {
    const auto it = m_nodes.find(strPath);
    if (it == m_nodes.end()) return 0;
    // The kind has to fit the node as well as the path: "Sites/A" asked for as a site folder gives
    // 0, just like an unknown path.
    const bool bSite = strPath == "Sites/A" || strPath == "B";
    return bSite == (nKind == CFTPVI::Site) ? it->second : 0;
  }
  bool AskCannotPaste(const std::string& strText) override {
    // The question is recorded before the answer is given, so a test sees the one that was
    // cancelled too. True stands for OK, which skips the item, and false for Cancel, which ends
    // the walk.
    m_arrAsked.push_back(strText);
    return m_bAnswerOk;
  }
  bool ConfirmMoveCopy(const std::string& strItems, const std::string& strFolder, bool bMove) override {
    // Move and copy share one list with the deletes, so a test can check what was asked, in which
    // order, and that nothing else was.
    m_arrConfirms.push_back((bMove ? "move " : "copy ") + strItems + " -> " + strFolder);
    return m_bConfirmYes;
  }
  bool ConfirmDelete(const std::string& strItems) override {
    m_arrConfirms.push_back("delete " + strItems);
    return m_bConfirmYes;
  }
  bool IsMoveConfirmed() const override { return m_bConfirmMove; }
  bool IsCopyConfirmed() const override { return m_bConfirmCopy; }
  // Fixed to true, so BeginDelete asks in these tests and m_bConfirmYes decides the outcome.
  bool IsDeleteConfirmed() const override { return true; }
  bool FindListedFileSize(const std::string& strParent, const std::string& strName, uint64_t& nSize) override {
    // The key is rebuilt from folder and name, so m_sizes has to be filled with full item paths. A
    // false return means that no size is known, which is not the same as a size of 0.
    const auto it = m_sizes.find(strParent + "/" + strName);
    if (it == m_sizes.end()) return false;
    nSize = it->second;
    return true;
  }

  std::map<std::string, uint64_t> m_sizes;  // the listed sizes in bytes, by item path
  std::map<std::string, std::pair<CFTPSiteHandle, std::string>> m_remote;
  std::map<std::string, intptr_t> m_nodes;
  std::vector<std::string> m_arrAsked, m_arrConfirms;
  // The defaults answer yes to everything, with moves confirmed and copies not. Tests change only
  // the switch they are about, and the change lasts for the rest of that test.
  bool m_bAnswerOk = true;
  bool m_bConfirmYes = true;
  bool m_bConfirmMove = true;
  bool m_bConfirmCopy = false;
};

class ClipboardTest : public ::testing::Test {
 protected:
  // The clipboard reaches sites, sizes and questions only through this host. GoogleTest builds a
  // new fixture for every test, so neither the items nor the recorded questions carry over.
  ClipboardTest() { m_clip.SetHost(&m_host); }
  // Every transfer item of a walk as "path@site" (site 0, A or B).
  std::vector<std::string> WalkTransfer(bool* pbContinue = nullptr) {
    // A folder gets a slash at the end, after the site: "pub@A/" is the folder pub on site A and
    // "top.txt@A" is a file there.
    std::vector<std::string> arr;
    bool bContinue = true;
    // The walk is over when no item comes back. Both a Cancel and the end of the list look like
    // that, and only bContinue tells them apart.
    while (auto p = m_clip.NextTransferItem(bContinue))
      arr.push_back(p->GetPath() + "@" + (p->m_hSite == kSiteA ? "A" : p->m_hSite == kSiteB ? "B" : "0") +
                    (p->m_bIsFile ? "" : "/"));
    if (pbContinue) *pbContinue = bContinue;
    return arr;
  }
  // The host is declared before the clipboard that points to it, so it is built first and
  // destroyed last.
  CFakeHost m_host;
  CFTPClipboard m_clip;
};

TEST_F(ClipboardTest, OnlyTheSixItemKindsAreAddedAndClearEmptiesEverything) {
  // The root and the drives are places, not items that can be copied, so Add refuses them and the
  // clipboard stays empty.
  for (uint16_t nKind : {CFTPVI::Root, CFTPVI::FixedDrive, CFTPVI::CdromDrive}) EXPECT_FALSE(m_clip.Add(nKind, "x"));
  EXPECT_TRUE(m_clip.IsEmpty());
  EXPECT_TRUE(m_clip.Add(CFTPVI::LocalFile, "C:/a.txt"));
  EXPECT_TRUE(m_clip.Add(CFTPVI::RemoteFolder, "B/pub"));
  m_clip.SetCut(true);
  m_clip.SetCutNode(42);
  // One local and one remote item make both group tests false. A caller cannot take "not only
  // local" to mean "only remote".
  EXPECT_FALSE(m_clip.HasOnlyLocal());
  EXPECT_FALSE(m_clip.HasOnlyRemote());
  // Clear has to reset the cut flag and the cut node too, or the next items added would still
  // count as a cut.
  m_clip.Clear();
  EXPECT_TRUE(m_clip.IsEmpty());
  EXPECT_FALSE(m_clip.IsCut());
  EXPECT_EQ(m_clip.GetCutNode(), 0);
}

TEST_F(ClipboardTest, DescribeNamesOneItemOrCountsThemInTheFirstOnesFolder) {
  std::string strText;
  // With nothing to describe the result is false, but the text is still set, so a caller can show
  // it in either case.
  EXPECT_FALSE(m_clip.Describe(strText));
  EXPECT_EQ(strText, "Unknown Item");
  m_clip.Add(CFTPVI::Site, "Sites/A");
  EXPECT_TRUE(m_clip.Describe(strText));
  EXPECT_EQ(strText, "Sites/A");
  // Local files come first whatever was added first.
  m_clip.Add(CFTPVI::LocalFolder, "C:/docs/sub");
  m_clip.Add(CFTPVI::LocalFile, "C:/docs/a.txt");
  EXPECT_TRUE(m_clip.Describe(strText));
  // The site was added first, yet the folder named is that of a local item. The count covers all
  // kinds, the folder only the first item in the clipboard's own order.
  EXPECT_EQ(strText, "3 items in C:/docs");
  m_clip.Clear();
  m_clip.Add(CFTPVI::Site, "B");
  m_clip.Add(CFTPVI::SiteFolder, "Sites");
  m_clip.Describe(strText);
  EXPECT_EQ(strText, "2 items in Brisendal") << "a top-level item's folder is the program";
}

// The dispatcher's table: every group of clipboard content against every
// kind of target.
TEST_F(ClipboardTest, RoutePasteChoosesTheOperationOrRefusesWithItsMessage) {
  using E = CFTPClipboard::EPaste;
  // The same three facts RoutePaste receives about a target. For a site, bExplored tells whether
  // it is connected: site and offSite below differ in nothing else.
  struct CTarget {
    uint16_t nKind;
    bool bExplored;
    bool bLocal;
  };
  const CTarget root{CFTPVI::Root, true, false}, drive{CFTPVI::FixedDrive, true, true},
      folder{CFTPVI::LocalFolder, true, true}, siteFolder{CFTPVI::SiteFolder, true, false},
      site{CFTPVI::Site, true, false}, offSite{CFTPVI::Site, false, false}, remote{CFTPVI::RemoteFolder, true, false};
  struct CCase {
    uint16_t nItemKind;  // 0: the clipboard holds a local file and a site
    CTarget target;
    E nRoute;
    const char* pszMessage;
  };
  const char* kLocal = CFTPClipboard::kCannotPasteLocal;
  const char* kRemote = CFTPClipboard::kCannotPasteRemote;
  const char* kSites = CFTPClipboard::kCannotPasteSites;
  const char* kOff = CFTPClipboard::kTargetDisconnected;
  // A disconnected site is reported before the kinds are compared: a site item pasted on offSite
  // gets kOff, while on a connected site it gets kSites. A mix of local items and sites is refused
  // without a message, whatever the target.
  const std::vector<CCase> arrCases = {
      {CFTPVI::LocalFile, drive, E::Local, nullptr},       {CFTPVI::LocalFolder, folder, E::Local, nullptr},
      {CFTPVI::LocalFile, site, E::Transfer, nullptr},     {CFTPVI::LocalFolder, remote, E::Transfer, nullptr},
      {CFTPVI::LocalFile, root, E::None, kLocal},          {CFTPVI::LocalFile, siteFolder, E::None, kLocal},
      {CFTPVI::LocalFile, offSite, E::None, kOff},         {CFTPVI::RemoteFile, folder, E::Transfer, nullptr},
      {CFTPVI::RemoteFolder, drive, E::Transfer, nullptr}, {CFTPVI::RemoteFile, remote, E::Transfer, nullptr},
      {CFTPVI::RemoteFolder, site, E::Transfer, nullptr},  {CFTPVI::RemoteFile, root, E::None, kRemote},
      {CFTPVI::RemoteFile, siteFolder, E::None, kRemote},  {CFTPVI::RemoteFolder, offSite, E::None, kOff},
      {CFTPVI::Site, root, E::Sites, nullptr},             {CFTPVI::SiteFolder, siteFolder, E::Sites, nullptr},
      {CFTPVI::Site, folder, E::None, kSites},             {CFTPVI::SiteFolder, remote, E::None, kSites},
      {CFTPVI::Site, site, E::None, kSites},               {CFTPVI::Site, offSite, E::None, kOff},
      {0, folder, E::None, nullptr},                       {0, root, E::None, nullptr},
  };
  for (const CCase& c : arrCases) {
    // Add appends, so without this the items of earlier rows would pile up and turn later rows
    // into mixed ones.
    m_clip.Clear();
    if (c.nItemKind) {
      m_clip.Add(c.nItemKind, "x/y");
    } else {
      m_clip.Add(CFTPVI::LocalFile, "C:/a");
      m_clip.Add(CFTPVI::Site, "B");
    }
    const auto route = m_clip.RoutePaste(c.target.nKind, c.target.bExplored, c.target.bLocal);
    EXPECT_EQ(route.nRoute, c.nRoute) << "item kind " << c.nItemKind << " target kind " << c.target.nKind;
    // A null message is treated as an empty one on both sides, so a row with nullptr accepts
    // either.
    EXPECT_STREQ(route.pszMessage ? route.pszMessage : "", c.pszMessage ? c.pszMessage : "")
        << "item kind " << c.nItemKind << " target kind " << c.target.nKind;
  }
  m_clip.Clear();
  EXPECT_EQ(m_clip.RoutePaste(CFTPVI::LocalFolder, true, true).nRoute, E::None) << "an empty clipboard";
}

// A begin call asks first and sets up the paste only after a yes. After a no there is no target,
// so nothing is left that a walk could use.
TEST_F(ClipboardTest, BeginPasteAsksAsTheSettingsSayAndANoStartsNothing) {
  m_clip.Add(CFTPVI::LocalFile, "C:/docs/a.txt");
  const CFTPFile target("C:/out", CFTPSiteHandle(), false);
  // A copy without the copy confirmation asks nothing.
  EXPECT_TRUE(m_clip.BeginPaste(&target, CFTPVI::LocalFolder, "C:/out", false));
  EXPECT_TRUE(m_host.m_arrConfirms.empty());
  // The clipboard keeps the address it was given and not a copy, so the target object has to live
  // until EndPaste.
  EXPECT_EQ(m_clip.GetTarget(), &target);
  m_clip.EndPaste();
  EXPECT_EQ(m_clip.GetTarget(), nullptr);
  EXPECT_FALSE(m_clip.IsEmpty()) << "EndPaste keeps the items";
  // A move asks; the root target is named by the program.
  EXPECT_TRUE(m_clip.BeginSitePaste("", CFTPVI::Root, true));
  EXPECT_EQ(m_host.m_arrConfirms, (std::vector<std::string>{"move C:/docs/a.txt -> Brisendal"}));
  m_host.m_bConfirmYes = false;
  EXPECT_FALSE(m_clip.BeginPaste(&target, CFTPVI::LocalFolder, "C:/out", true));
  EXPECT_EQ(m_clip.GetTarget(), nullptr);
  // The host still answers no here, but copies are not confirmed at this point, so no question is
  // asked. The refusal comes from the target kind alone.
  EXPECT_FALSE(m_clip.BeginSitePaste("Sites", CFTPVI::LocalFolder, false)) << "only the root or a site folder";
  m_host.m_bConfirmYes = true;
  m_host.m_bConfirmCopy = true;
  EXPECT_TRUE(m_clip.BeginPaste(&target, CFTPVI::LocalFolder, "C:/out", false));
  EXPECT_EQ(m_host.m_arrConfirms.back(), "copy C:/docs/a.txt -> C:/out");
}

// Three reasons to refuse an item are covered: it already lies in the target folder, it is the
// target folder, or the target lies somewhere below it. The last two apply to folders.
TEST_F(ClipboardTest, LocalEntriesAlreadyThereOrIntoThemselvesAreAskedAboutAndOkSkipsThem) {
  m_clip.Add(CFTPVI::LocalFile, "C:/docs/a.txt");
  m_clip.Add(CFTPVI::LocalFile, "C:/other/b.txt");
  m_clip.Add(CFTPVI::LocalFolder, "C:/docs");
  m_clip.Add(CFTPVI::LocalFolder, "C:/tree");
  m_clip.Add(CFTPVI::LocalFolder, "C:/docs/sub");
  const CFTPFile target("C:/docs", CFTPSiteHandle(), false);
  // a.txt and sub already lie in C:/docs, and C:/docs would go into itself. That leaves b.txt and
  // C:/tree, and since each question is answered with OK the walk reaches the end.
  ASSERT_TRUE(m_clip.BeginPaste(&target, CFTPVI::LocalFolder, "C:/docs", false));
  bool bContinue = true;
  std::vector<std::string> arrGot;
  while (auto p = m_clip.NextLocalItem(bContinue)) arrGot.push_back(p->m_strPath + (p->m_bFile ? "" : "/"));
  EXPECT_TRUE(bContinue);
  EXPECT_EQ(arrGot, (std::vector<std::string>{"C:/other/b.txt", "C:/tree/"}));
  EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nC:/docs/a.txt\nto folder\nC:/docs",
                                                         "Cannot paste\nC:/docs\nto folder\nC:/docs",
                                                         "Cannot paste\nC:/docs/sub\nto folder\nC:/docs"}));
  // Into a folder below a copied folder: refused too; Cancel ends the walk.
  m_host.m_arrAsked.clear();
  m_host.m_bAnswerOk = false;
  const CFTPFile below("C:/tree/x", CFTPSiteHandle(), false);
  // Files come before folders, so a.txt, b.txt and C:/docs are handed out before C:/tree is
  // refused. Cancel stops there, and C:/docs/sub is not reached although it would be allowed.
  ASSERT_TRUE(m_clip.BeginPaste(&below, CFTPVI::LocalFolder, "C:/tree/x", false));
  bContinue = true;
  arrGot.clear();
  while (auto p = m_clip.NextLocalItem(bContinue)) arrGot.push_back(p->m_strPath);
  EXPECT_FALSE(bContinue);
  EXPECT_EQ(arrGot, (std::vector<std::string>{"C:/docs/a.txt", "C:/other/b.txt", "C:/docs"}));
  EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nC:/tree\nto folder\nC:/tree/x"}))
      << "the walk ends at the first Cancel";
  // A name that only starts like the folder is not below it.
  m_host.m_arrAsked.clear();
  const CFTPFile beside("C:/treehouse", CFTPSiteHandle(), false);
  ASSERT_TRUE(m_clip.BeginPaste(&beside, CFTPVI::LocalFolder, "C:/treehouse", false));
  // The Cancel above left this false, so it has to be set again before the next walk.
  bContinue = true;
  size_t nGot = 0;
  while (m_clip.NextLocalItem(bContinue)) ++nGot;
  // The host would still answer Cancel, so one wrong refusal would cut the walk short. All five
  // items show that "C:/treehouse" is not taken for a folder below "C:/tree", which means the
  // comparison respects the slash.
  EXPECT_EQ(nGot, 5u);
  EXPECT_TRUE(m_host.m_arrAsked.empty());
}

// Own-folder checks for remote items compare the site as well as the path on it. The same four
// items are therefore walked against targets on their own site, on the other site and on the local
// disk.
TEST_F(ClipboardTest, RemoteEntriesResolveToTheirSiteAndTheSameSiteRefusesTheirOwnFolderAndBelow) {
  m_clip.Add(CFTPVI::RemoteFile, "Sites/A/pub/r.txt");
  m_clip.Add(CFTPVI::RemoteFile, "Sites/A/top.txt");
  m_clip.Add(CFTPVI::RemoteFolder, "Sites/A/pub");
  m_clip.Add(CFTPVI::RemoteFile, "Gone/x.txt");
  // Same site, into pub/in: the folder pub would go into itself.
  const CFTPFile inner("pub/in", kSiteA, false);
  ASSERT_TRUE(m_clip.BeginPaste(&inner, CFTPVI::RemoteFolder, "Sites/A/pub/in", false));
  // r.txt lies in pub and not in pub/in, so it may go there. The files are walked first, which is
  // why the question about Gone/x.txt comes before the one about the folder pub.
  EXPECT_EQ(WalkTransfer(), (std::vector<std::string>{"pub/r.txt@A", "top.txt@A"}));
  EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nGone/x.txt\nto folder\nSites/A/pub/in",
                                                         "Cannot paste\nSites/A/pub\nto folder\nSites/A/pub/in"}));
  // Same site, into its login folder: top.txt and pub are there already.
  m_host.m_arrAsked.clear();
  const CFTPFile login("", kSiteA, false);
  // The login folder is the empty remote path, which is also the parent of top.txt and pub. The
  // check has to treat it as a real folder and not as a missing one.
  ASSERT_TRUE(m_clip.BeginPaste(&login, CFTPVI::Site, "Sites/A", false));
  EXPECT_EQ(WalkTransfer(), (std::vector<std::string>{"pub/r.txt@A"}));
  EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nSites/A/top.txt\nto folder\nSites/A",
                                                         "Cannot paste\nGone/x.txt\nto folder\nSites/A",
                                                         "Cannot paste\nSites/A/pub\nto folder\nSites/A"}));
  // The same path on another site is a copy between two sites; a local
  // folder is a download target.
  for (const CFTPFile& other : {CFTPFile("pub/in", kSiteB, false), CFTPFile("C:/dl", CFTPSiteHandle(), false)}) {
    m_host.m_arrAsked.clear();
    // A handle that is set makes the target a remote folder, a default one makes it local. The "t"
    // is only the folder name shown in the questions and plays no part in the checks.
    ASSERT_TRUE(m_clip.BeginPaste(&other, other.m_hSite ? CFTPVI::RemoteFolder : CFTPVI::LocalFolder, "t", false));
    EXPECT_EQ(WalkTransfer(), (std::vector<std::string>{"pub/r.txt@A", "top.txt@A", "pub@A/"}));
    // Gone/x.txt belongs to no known site, so it is refused whatever the target is.
    EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nGone/x.txt\nto folder\nt"}));
  }
}

// A remote file carries the length its listing gave (so that its download
// can be held against it); one whose listing gave none, and a folder, do not.
TEST_F(ClipboardTest, RemoteFilesCarryTheSizeTheirListingGave) {
  m_host.m_sizes["Sites/A/pub/r.txt"] = 1000;
  // An empty file has a known size of 0. It must stay distinct from a size that is not known,
  // which is why the item carries m_bSizeInBytes beside the number.
  m_host.m_sizes["Sites/A/pub/empty.txt"] = 0;
  m_host.m_sizes["Sites/A/pub"] = 4096;  // never asked for: a folder
  m_clip.Add(CFTPVI::RemoteFile, "Sites/A/pub/r.txt");
  m_clip.Add(CFTPVI::RemoteFile, "Sites/A/pub/empty.txt");
  m_clip.Add(CFTPVI::RemoteFile, "Sites/A/pub/unknown.txt");
  m_clip.Add(CFTPVI::RemoteFolder, "Sites/A/pub");
  const CFTPFile local("C:/dl", CFTPSiteHandle(), false);
  ASSERT_TRUE(m_clip.BeginPaste(&local, CFTPVI::LocalFolder, "C:/dl", false));
  std::vector<std::string> arr;
  bool bContinue = true;
  // WalkTransfer leaves out the size, so the walk is done by hand here. A dash marks an item
  // without a size in bytes: "pub/r.txt 1000" against "pub/unknown.txt -".
  while (auto p = m_clip.NextTransferItem(bContinue))
    arr.push_back(p->GetPath() + (p->m_bSizeInBytes ? " " + std::to_string(p->m_nSize) : " -"));
  EXPECT_EQ(arr, (std::vector<std::string>{"pub/r.txt 1000", "pub/empty.txt 0", "pub/unknown.txt -", "pub -"}));
}

TEST_F(ClipboardTest, SiteEntriesGoOnlyToAnotherSiteFolderAndNotIntoThemselves) {
  m_clip.Add(CFTPVI::SiteFolder, "Sites");
  m_clip.Add(CFTPVI::SiteFolder, "Sites/Inner");
  m_clip.Add(CFTPVI::Site, "Sites/A");
  m_clip.Add(CFTPVI::Site, "B");
  m_clip.Add(CFTPVI::Site, "Missing");
  // Sites would go into a folder below itself and Sites/Inner into itself, so both are refused.
  // Site A only moves down from Sites to Sites/Inner, which is allowed.
  ASSERT_TRUE(m_clip.BeginSitePaste("Sites/Inner", CFTPVI::SiteFolder, false));
  // Folders and sites are walked by two methods that share this flag, so one check after both
  // shows that neither was cancelled.
  bool bContinue = true;
  std::vector<intptr_t> arrGot;
  while (intptr_t h = m_clip.NextSiteFolder(bContinue)) arrGot.push_back(h);
  while (intptr_t h = m_clip.NextSite(bContinue)) arrGot.push_back(h);
  EXPECT_TRUE(bContinue);
  // These are the nodes of Sites/A and B from the fake host. "Missing" has no node; its 0 must
  // lead to a question and must not be handed out, as the loops would take it for the end.
  EXPECT_EQ(arrGot, (std::vector<intptr_t>{13, 14}));
  EXPECT_EQ(m_host.m_arrAsked, (std::vector<std::string>{"Cannot paste\nSites\nto folder\nSites/Inner",
                                                         "Cannot paste\nSites/Inner\nto folder\nSites/Inner",
                                                         "Cannot paste\nMissing\nto folder\nSites/Inner"}));
}

TEST_F(ClipboardTest, DeleteModeHandsOutEverythingAndAnUnresolvedRemoteEntryEndsTheWalk) {
  m_clip.Add(CFTPVI::LocalFile, "C:/docs/a.txt");
  m_clip.Add(CFTPVI::LocalFolder, "C:/docs");
  m_clip.Add(CFTPVI::RemoteFile, "B/pub/r.txt");
  m_clip.Add(CFTPVI::RemoteFile, "Gone/x.txt");
  m_clip.Add(CFTPVI::RemoteFolder, "B/pub");
  ASSERT_TRUE(m_clip.BeginDelete());
  EXPECT_EQ(m_host.m_arrConfirms, (std::vector<std::string>{"delete 5 items in C:/docs"}));
  EXPECT_TRUE(m_clip.IsDeleteMode());
  bool bContinue = true;
  // Local and remote items come from the same walk, with 0 as the site of the local ones. It ends
  // at Gone/x.txt, so B/pub behind it is not handed out.
  EXPECT_EQ(WalkTransfer(&bContinue), (std::vector<std::string>{"C:/docs/a.txt@0", "C:/docs@0/", "pub/r.txt@B"}));
  // An item that cannot be resolved stops a delete as a Cancel would, but without a question. A
  // paste asks and can go on to the next item.
  EXPECT_FALSE(bContinue);
  EXPECT_TRUE(m_host.m_arrAsked.empty());
  m_host.m_bConfirmYes = false;
  m_clip.Clear();
  m_clip.Add(CFTPVI::Site, "B");
  EXPECT_FALSE(m_clip.BeginDelete());
  // The first delete had switched the mode on. After Clear and a refused BeginDelete it must be
  // off, or a later walk would treat its items as a delete.
  EXPECT_FALSE(m_clip.IsDeleteMode());
}

}  // namespace
