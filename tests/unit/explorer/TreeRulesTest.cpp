// The folder tree's command rules: the enabling table on each node kind,
// the checks of a name typed over a node's name, and the delete basket's
// groups and its text for the confirmation.
#include <gtest/gtest.h>

#include <string>

#include "explorer/FTPTreeRules.h"
#include "explorer/FTPVI.h"

using namespace explorer;

namespace {

constexpr int kConnect = 32822, kDisconnect = 32866, kNewFolder = 32812, kNewSite = 32811, kNewFileFolder = 32810,
              kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32786, kRename = 32787, kProperties = 32788;

CTreeCommandFacts Node(uint16_t nKind, bool bExplored = false, bool bConnected = false) {
  CTreeCommandFacts f;
  f.bIdle = true;
  f.bInitialized = true;
  f.bHasNode = true;
  f.nKind = nKind;
  f.bLocalContainer = nKind == CFTPVI::LocalFolder || CFTPVI::IsDriveKind(nKind);
  f.bExplored = bExplored;
  f.bConnected = bConnected;
  return f;
}

}  // namespace

TEST(TreeRules, EnablingByNodeKind) {
  // One row per node kind: which of the commands (in the order of the
  // columns below) are enabled on a node that is not the selected one.
  struct Case {
    const char* pszNode;
    CTreeCommandFacts facts;
    std::string strEnabled;  // C D F S N X Y P E R O: connect, disconnect, new folder, new site,
                             // new file folder, cut, copy, paste, delete, rename, properties
  };
  const Case cases[] = {
      {"top node", Node(CFTPVI::Root, true), "C.FS......O"},
      {"fixed drive", Node(CFTPVI::FixedDrive), "C...N.....O"},
      {"floppy drive", Node(CFTPVI::FloppyDrive), "C...N.....O"},
      {"site folder", Node(CFTPVI::SiteFolder, true), "C.FS.XY.ERO"},
      {"site not connected", Node(CFTPVI::Site), "C...NXY.ERO"},
      {"site connected", Node(CFTPVI::Site, true, true), "CD..NXY.ERO"},
      {"local folder", Node(CFTPVI::LocalFolder), "C...NXY.ERO"},
      {"remote folder", Node(CFTPVI::RemoteFolder, true), "C...NXY.ERO"},
  };
  const int arrIDs[] = {kConnect, kDisconnect, kNewFolder, kNewSite, kNewFileFolder, kCut,
                        kCopy,    kPaste,      kDelete,    kRename,  kProperties};
  const char* pszLetters = "CDFSNXYPERO";
  for (const Case& c : cases) {
    std::string strGot;
    for (size_t i = 0; i < std::size(arrIDs); ++i) strGot += IsTreeCommandEnabled(arrIDs[i], c.facts) ? pszLetters[i] : '.';
    EXPECT_EQ(strGot, c.strEnabled) << c.pszNode;
  }
}

TEST(TreeRules, EnablingByStateOfTheTree) {
  // Nothing while an operation runs, name editing included.
  CTreeCommandFacts busy = Node(CFTPVI::SiteFolder, true);
  busy.bIdle = false;
  for (int nID : {kConnect, kNewFolder, kNewSite, kDelete, kRename, kProperties, kCut})
    EXPECT_FALSE(IsTreeCommandEnabled(nID, busy)) << nID;
  // Nothing without a node.
  CTreeCommandFacts none = Node(CFTPVI::Root);
  none.bHasNode = false;
  EXPECT_FALSE(IsTreeCommandEnabled(kProperties, none));
  // Before the tree is built nothing is created and nothing disconnected.
  CTreeCommandFacts early = Node(CFTPVI::Site, true, true);
  early.bInitialized = false;
  EXPECT_FALSE(IsTreeCommandEnabled(kDisconnect, early));
  EXPECT_FALSE(IsTreeCommandEnabled(kNewFileFolder, early));
  // Connect/Explore on the selected node: only a remote one not explored.
  CTreeCommandFacts selected = Node(CFTPVI::RemoteFolder, false);
  selected.bSelected = true;
  EXPECT_TRUE(IsTreeCommandEnabled(kConnect, selected));
  selected.bExplored = true;
  EXPECT_FALSE(IsTreeCommandEnabled(kConnect, selected));
  CTreeCommandFacts local = Node(CFTPVI::LocalFolder);
  local.bSelected = true;
  EXPECT_FALSE(IsTreeCommandEnabled(kConnect, local));
  // Paste wants something on the edit clipboard.
  CTreeCommandFacts target = Node(CFTPVI::LocalFolder);
  target.bEditClipboardFilled = true;
  EXPECT_TRUE(IsTreeCommandEnabled(kPaste, target));
  // The context menu's ids stand for the main menu's.
  EXPECT_EQ(ContextToMainCommand(treemenu::ID_RENAME), kRename);
  EXPECT_EQ(ContextToMainCommand(treemenu::ID_NEW_FILE_FOLDER), kNewFileFolder);
  EXPECT_EQ(ContextToMainCommand(treemenu::ID_DISCONNECT), kDisconnect);
  EXPECT_EQ(ContextToMainCommand(4711), 0);
}

TEST(TreeRules, NewNameChecksInTheirOrder) {
  struct Case {
    const char* pszCase;
    uint16_t nKind;
    std::string strNew;
    bool bFree;
    ERenameCheck expected;
    std::string strMessage;
  };
  const Case cases[] = {
      {"empty", CFTPVI::LocalFolder, "", true, ERenameCheck::Empty, "You must type a name!"},
      {"unchanged, even where taken", CFTPVI::Site, "old", false, ERenameCheck::Unchanged, ""},
      {"taken", CFTPVI::SiteFolder, "Other", false, ERenameCheck::Taken,
       "An item named \"Other\" already exists in the same folder!"},
      {"taken before the name rule", CFTPVI::LocalFolder, "a:b", false, ERenameCheck::Taken,
       "An item named \"a:b\" already exists in the same folder!"},
      {"site label with a colon", CFTPVI::Site, "ftp:21", true, ERenameCheck::BadName,
       "Label of SiteFolder/Site cannot contain\n/  :"},
      {"local folder with a colon", CFTPVI::LocalFolder, "a:b", true, ERenameCheck::BadName,
       "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |"},
      {"remote folder with a slash", CFTPVI::RemoteFolder, "a/b", true, ERenameCheck::BadName,
       "Name of RemoteFolder/RemoteFile cannot contain\n/"},
      {"remote folder with a colon", CFTPVI::RemoteFolder, "a:b", true, ERenameCheck::Proceed, ""},
      {"only the letter case differs", CFTPVI::RemoteFolder, "OLD", true, ERenameCheck::Proceed, ""},
  };
  for (const Case& c : cases) {
    std::string strMessage = "unset";
    EXPECT_EQ(CheckNewName(c.nKind, "old", c.strNew, c.bFree, &strMessage), c.expected) << c.pszCase;
    EXPECT_EQ(strMessage, c.strMessage) << c.pszCase;
  }
}

TEST(TreeRules, DeleteBasketGroupsAndDescribesItsItems) {
  CFTPDeleteBasket basket;
  std::string strText;
  EXPECT_FALSE(basket.Describe(strText));
  EXPECT_EQ(strText, "Unknown Item");
  EXPECT_EQ(basket.GetGroup(), CFTPDeleteBasket::EGroup::Empty);
  EXPECT_FALSE(basket.Add(CFTPVI::FixedDrive, "C:"));
  EXPECT_FALSE(basket.Add(CFTPVI::Root, ""));
  EXPECT_TRUE(basket.IsEmpty());

  ASSERT_TRUE(basket.Add(CFTPVI::LocalFolder, "C:/data/old"));
  EXPECT_EQ(basket.GetGroup(), CFTPDeleteBasket::EGroup::Local);
  ASSERT_TRUE(basket.Describe(strText));
  EXPECT_EQ(strText, "C:/data/old");
  ASSERT_TRUE(basket.Add(CFTPVI::LocalFile, "C:/data/a.txt"));
  ASSERT_TRUE(basket.Add(CFTPVI::LocalFile, "C:/data/b.txt"));
  ASSERT_TRUE(basket.Describe(strText));
  EXPECT_EQ(strText, "3 items in C:/data") << "the folder of the first file";
  EXPECT_EQ(basket.LocalFiles(), (std::vector<std::string>{"C:/data/a.txt", "C:/data/b.txt"}));
  ASSERT_TRUE(basket.Add(CFTPVI::RemoteFile, "Site/pub/r.txt"));
  EXPECT_EQ(basket.GetGroup(), CFTPDeleteBasket::EGroup::Mixed);

  basket.Clear();
  ASSERT_TRUE(basket.Add(CFTPVI::Site, "Archive"));
  ASSERT_TRUE(basket.Add(CFTPVI::SiteFolder, "Old Sites"));
  EXPECT_EQ(basket.GetGroup(), CFTPDeleteBasket::EGroup::Sites);
  ASSERT_TRUE(basket.Describe(strText));
  EXPECT_EQ(strText, "2 items in Brisendal") << "sites at the top: the program's name";
  basket.Clear();
  ASSERT_TRUE(basket.Add(CFTPVI::RemoteFolder, "Site/pub/tree"));
  EXPECT_EQ(basket.GetGroup(), CFTPDeleteBasket::EGroup::Remote);
}

TEST(TreeRules, PathPieces) {
  EXPECT_EQ(LastSegment("Site/pub/a.txt"), "a.txt");
  EXPECT_EQ(LastSegment("Site"), "Site");
  EXPECT_EQ(ParentOfPath("Site/pub/a.txt"), "Site/pub");
  EXPECT_EQ(ParentOfPath("Site"), "");
  EXPECT_EQ(JoinPath("", "pub"), "pub");
  EXPECT_EQ(JoinPath("pub", "new"), "pub/new");
  EXPECT_EQ(FormatMessage("Failed to rename local folder\n%s\nto\n%s", {"C:/a", "C:/b"}),
            "Failed to rename local folder\nC:/a\nto\nC:/b");
}
