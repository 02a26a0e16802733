// View items: what each kind draws, shows and allows; flags; children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExplorerTestEnv.h"
#include "explorer/FTPVI.h"

namespace {

// Checks view items through their public calls: pictures, texts, allowed commands, state flags,
// name rules and children. The table kKinds holds the expected values for each kind and drives
// both the test of pictures and commands and the test of name rules, so a changed kind is edited
// in one place. Items come mostly from the Item helper, which gives them this shared time. The
// tests of flags and children are sequences in which each step starts from the state the last one
// left, so their steps can't be reordered freely.
constexpr plat::CTime kTime = 1000000000;  // 2001-09-09

// Returns a unique_ptr because AddChild takes over the child it is given. The default size has
// seven digits, so its text needs two separators.
std::unique_ptr<CFTPVI> Item(uint16_t nKind, const std::string& strName = "x", uint64_t nSize = 1234567) {
  return std::make_unique<CFTPVI>(nKind, strName, kTime, nSize);
}

// What is expected of one kind. The two pairs of images differ for Site (16 becomes 15) and for
// RemoteFolder (19 and 20 become 17 and 18); the other kinds look the same whether explored or
// not.
struct CKindRow {
  uint16_t nKind;
  int nImage, nSelected;                  // not explored, no link target
  int nImageExplored, nSelectedExplored;  // explored
  const char* pszSize;                    // size text of size 1,234,567
  // bEditable stands for three answers at once: rename, delete, and cut or copy. A kind that
  // allowed just some of them would need separate columns.
  bool bEditable, bHoldsSites, bHoldsFiles;
  char cRule;  // 'S' site, 'L' local, 'R' remote, '-' none
};

// Kinds 0 and 13 stand for items no pane should ever make.
const CKindRow kKinds[] = {
    {0, -1, -1, -1, -1, "1,234,567", false, false, false, '-'},
    {CFTPVI::Root, 0, 0, 0, 0, "1,234,567", false, true, false, '-'},
    {CFTPVI::RamDrive, 1, 1, 1, 1, "1,234,567", false, false, false, '-'},
    {CFTPVI::UnknownDrive, 2, 2, 2, 2, "1,234,567", false, false, false, '-'},
    {CFTPVI::FloppyDrive, 3, 3, 3, 3, "1,234,567", false, false, false, '-'},
    {CFTPVI::FixedDrive, 4, 4, 4, 4, "1,234,567", false, false, false, '-'},
    {CFTPVI::CdromDrive, 5, 5, 5, 5, "1,234,567", false, false, false, '-'},
    {CFTPVI::RemovableDrive, 6, 6, 6, 6, "1,234,567", false, false, false, '-'},
    {CFTPVI::NetworkDrive, 7, 7, 7, 7, "1,234,567", false, false, false, '-'},
    {CFTPVI::SiteFolder, 14, 14, 14, 14, "N/A", true, true, false, 'S'},
    {CFTPVI::Site, 16, 16, 15, 15, "N/A", true, false, true, 'S'},
    {CFTPVI::LocalFolder, 9, 10, 9, 10, "N/A", true, false, true, 'L'},
    {CFTPVI::LocalFile, 11, 11, 11, 11, "1,234,567", true, false, false, 'L'},
    {13, -1, -1, -1, -1, "1,234,567", false, false, false, '-'},
    {CFTPVI::RemoteFolder, 19, 20, 17, 18, "1,234,567", true, false, true, 'R'},
    {CFTPVI::RemoteFile, 25, 25, 25, 25, "1,234,567", true, false, false, 'R'},
};

}  // namespace

TEST(ViewItemKinds, ImagesTextsCommandsOfEveryKind) {
  for (const CKindRow& row : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(row.nKind));
    auto pItem = Item(row.nKind);
    EXPECT_EQ(pItem->GetImage(), row.nImage);
    EXPECT_EQ(pItem->GetSelectedImage(), row.nSelected);
    EXPECT_EQ(pItem->GetSizeText(), row.pszSize);
    // The expected text comes from the same formatter, since a fixed string could fail under
    // another locale.
    EXPECT_EQ(pItem->GetModifiedText(), plat::FormatTimeLocale(kTime));
    EXPECT_EQ(pItem->CanRename(), row.bEditable);
    EXPECT_EQ(pItem->CanDelete(), row.bEditable);
    EXPECT_EQ(pItem->CanCutCopy(), row.bEditable);
    EXPECT_EQ(pItem->CanHoldSites(), row.bHoldsSites);
    EXPECT_EQ(pItem->CanHoldFiles(), row.bHoldsFiles);
    EXPECT_EQ(pItem->IsLocalContainer(), row.nKind == CFTPVI::LocalFolder);
    // Holds for the drive kinds too: these are plain CFTPVI objects, and the kind number alone
    // does not make an item a local drive.
    EXPECT_FALSE(pItem->IsLocalDrive());
    EXPECT_TRUE(pItem->IsReady());
    // Comes after the first image checks, which need the item not yet explored.
    pItem->SetExplored(true);
    EXPECT_EQ(pItem->GetImage(), row.nImageExplored);
    EXPECT_EQ(pItem->GetSelectedImage(), row.nSelectedExplored);
  }
}

TEST(ViewItemKinds, RemoteFolderThatIsALinkHasTheArrowPictures) {
  auto pItem = Item(CFTPVI::RemoteFolder);
  pItem->SetLinkTarget("/pub/real");
  // A link target raises each remote folder picture by 4: 19 and 20 become 23 and 24, and once
  // explored 17 and 18 become 21 and 22.
  EXPECT_EQ(pItem->GetImage(), 23);
  EXPECT_EQ(pItem->GetSelectedImage(), 24);
  pItem->SetExplored(true);
  EXPECT_EQ(pItem->GetImage(), 21);
  EXPECT_EQ(pItem->GetSelectedImage(), 22);
}

TEST(ViewItemKinds, OverlayImages) {
  auto pItem = Item(CFTPVI::Site);
  EXPECT_EQ(pItem->GetOverlayImage(), CFTPVI::IMAGE_NONE);
  pItem->SetOverlay(CFTPVI::OVERLAY_CONNECTING);
  EXPECT_EQ(pItem->GetOverlayImage(), 26);
  // Replaces the overlay set before; overlays do not add up.
  pItem->SetOverlay(CFTPVI::OVERLAY_EXPLORING);
  EXPECT_EQ(pItem->GetOverlayImage(), 27);
  pItem->SetOverlay(CFTPVI::OVERLAY_NONE);
  EXPECT_EQ(pItem->GetOverlayImage(), CFTPVI::IMAGE_NONE);
}

TEST(ViewItemTexts, SizeAndModifiedTexts) {
  struct Case {
    uint16_t nKind;
    uint64_t nSize;
    const char* pszSize;
    bool bTimeShown;  // else "Need Refresh"
  };
  // SIZE_UNKNOWN means "not known" for remote kinds, and then the time text changes along with the
  // size text. On a local file the same value is an ordinary number, 2^64 - 1, and the time is
  // still shown. A local folder gives "N/A" whatever size it holds.
  const Case cases[] = {
      {CFTPVI::LocalFile, 0, "0", true},
      {CFTPVI::LocalFile, 999, "999", true},
      {CFTPVI::LocalFile, 1000, "1,000", true},
      {CFTPVI::LocalFile, 999999, "999,999", true},
      {CFTPVI::LocalFile, 1000000, "1,000,000", true},
      {CFTPVI::LocalFile, 1000000000, "1,000,000,000", true},
      {CFTPVI::LocalFile, 4294967294u, "4,294,967,294", true},
      {CFTPVI::LocalFile, 4294967295u, "4,294,967,295", true},
      // Sizes are 64-bit: a 5 GB file shows its size, a file of 0xFFFFFFFF
      // bytes on a server is a known size too.
      {CFTPVI::LocalFile, 5000000000ull, "5,000,000,000", true},
      {CFTPVI::RemoteFile, 4294967295u, "4,294,967,295", true},
      {CFTPVI::RemoteFile, 18000000000000000000ull, "18,000,000,000,000,000,000", true},
      {CFTPVI::RemoteFile, CFTPVI::SIZE_UNKNOWN, "Need Refresh", false},
      {CFTPVI::RemoteFolder, CFTPVI::SIZE_UNKNOWN, "Need Refresh", false},
      {CFTPVI::LocalFile, CFTPVI::SIZE_UNKNOWN, "18,446,744,073,709,551,615", true},
      {CFTPVI::LocalFolder, 123, "N/A", true},
      {CFTPVI::Root, 0, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nKind) + " " + std::to_string(c.nSize));
    auto pItem = Item(c.nKind, "x", c.nSize);
    EXPECT_EQ(pItem->GetSizeText(), c.pszSize);
    EXPECT_EQ(pItem->GetModifiedText(), c.bTimeShown ? plat::FormatTimeLocale(kTime) : "Need Refresh");
  }
  EXPECT_EQ(CFTPVI::FormatGrouped(1234567), "1,234,567");
  EXPECT_EQ(CFTPVI::FormatMegabytes(0), "0.00 MB");
  EXPECT_EQ(CFTPVI::FormatMegabytes(1048576), "1.00 MB");
  EXPECT_EQ(CFTPVI::FormatMegabytes(1572864), "1.50 MB");
  // 4294967295 / 1048576 is just under 4096 and rounds up at two decimals.
  EXPECT_EQ(CFTPVI::FormatMegabytes(4294967295u), "4096.00 MB");
}

// The bits are 1 for explored, 2 for subfolders listed and 4 for connected. Explored implies the
// other two: setting it sets all three, and clearing either of the others clears it as well.
TEST(ViewItemFlags, CouplingOfExploredListedConnected) {
  CFTPVI item(CFTPVI::Site, "s", kTime, 0);
  EXPECT_EQ(item.GetFlags(), 0);
  item.SetExplored(true);
  EXPECT_EQ(item.GetFlags(), 7);
  item.SetExplored(false);
  EXPECT_EQ(item.GetFlags(), 6) << "clearing explored clears it alone";
  item.SetExplored(true);
  item.SetSubfoldersListed(false);
  // From 7, clearing "listed" takes away 2 and also 1, leaving 4.
  EXPECT_EQ(item.GetFlags(), 4);
  EXPECT_FALSE(item.IsExplored());
  item.SetExplored(true);
  item.SetConnected(false);
  // From 7, clearing "connected" takes away 4 and also 1, leaving 2.
  EXPECT_EQ(item.GetFlags(), 2);
  item.SetSubfoldersListed(true);
  EXPECT_EQ(item.GetFlags(), 2) << "setting one bit sets it alone";
  item.SetConnected(true);
  EXPECT_EQ(item.GetFlags(), 6);
  // Both conditions hold again, but explored does not come back by itself; it has to be set anew.
  EXPECT_FALSE(item.IsExplored());
}

TEST(ViewItemNameRules, KindsTimesNames) {
  struct Case {
    const char* pszName;
    bool bSite, bLocal, bRemote;
  };
  // '/' is refused under each of the three rules. ':' is refused for sites and local names, and
  // the other special characters for local names alone. The last name is not valid UTF-8 and still
  // passes, so the rules look at bytes, not at the encoding.
  const Case cases[] = {
      {"plain name.txt", true, true, true}, {"a/b", false, false, false}, {"a:b", false, false, true},
      {"a\\b", true, false, true},          {"a*b", true, false, true},   {"a?b", true, false, true},
      {"a\"b", true, false, true},          {"a<b", true, false, true},   {"a>b", true, false, true},
      {"a|b", true, false, true},           {"\xE9t\xE9", true, true, true},
  };
  // These texts are compared character by character with what CheckLabel writes, so a change of
  // wording has to be made in both places.
  const char* const kSiteText = "Label of SiteFolder/Site cannot contain\n/  :";
  const char* const kLocalText = "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |";
  const char* const kRemoteText = "Name of RemoteFolder/RemoteFile cannot contain\n/";
  for (const CKindRow& row : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(row.nKind) + " \"" + c.pszName + "\"");
      bool bAllowed = false;
      const char* pszText = "";
      switch (row.cRule) {
        case 'S': bAllowed = c.bSite, pszText = kSiteText; break;
        case 'L': bAllowed = c.bLocal, pszText = kLocalText; break;
        case 'R': bAllowed = c.bRemote, pszText = kRemoteText; break;
        default: break;  // no rule: every name fails, silently
      }
      // Preset so that a refusal without a rule is seen to empty the string: the kinds marked '-'
      // must turn "unset" into "". After an allowed name the string is not checked.
      std::string strMessage = "unset";
      EXPECT_EQ(CheckLabel(row.nKind, c.pszName, &strMessage), bAllowed);
      if (!bAllowed) {
        EXPECT_EQ(strMessage, pszText);
      }
    }
  }
}

TEST(ViewItemNameRules, IsValidLabelShowsTheRuleInAMessageBox) {
  auto pBackend = ExplorerBackend();
  // The backend's list may already hold texts from earlier calls, so the checks below count from
  // here.
  const size_t nBefore = pBackend->MessageBoxTexts().size();
  EXPECT_TRUE(IsValidLabel(CFTPVI::RemoteFile, "ok.txt"));
  EXPECT_FALSE(IsValidLabel(CFTPVI::Root, "anything"));  // no rule, no message
  EXPECT_FALSE(IsValidLabel(CFTPVI::Site, "a:b"));
  EXPECT_FALSE(IsValidLabel(CFTPVI::LocalFile, "a|b"));
  const std::vector<std::string> texts = pBackend->MessageBoxTexts();
  // Four calls give two boxes: an allowed name shows none, and neither does a kind without a rule.
  // The ASSERT guards the indexing that follows.
  ASSERT_EQ(texts.size(), nBefore + 2);
  EXPECT_EQ(texts[nBefore], "Label of SiteFolder/Site cannot contain\n/  :");
  EXPECT_EQ(texts[nBefore + 1], "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |");
}

TEST(ViewItemChildren, AddWithReplaceUpdatesTheExactNameOnly) {
  CFTPVI folder(CFTPVI::RemoteFolder, "pub", kTime, 0);
  // Callers must expect null here for an item without children; RemoveAllChildren brings this
  // state back.
  EXPECT_EQ(folder.GetChildren(), nullptr) << "created on first use";
  EXPECT_TRUE(folder.IsNameFree("a.txt"));
  EXPECT_EQ(folder.AddChild(nullptr, false), CFTPVI::AddResult::Refused);
  // Asking to replace is no demand that the name exists: without a match the child is appended.
  EXPECT_EQ(folder.AddChild(Item(CFTPVI::RemoteFile, "a.txt", 10), true), CFTPVI::AddResult::Appended);
  // Both time and size differ from the first "a.txt", so the lookup below shows that both were
  // updated.
  auto pNew = std::make_unique<CFTPVI>(CFTPVI::RemoteFile, "a.txt", kTime + 60, 20);
  EXPECT_EQ(folder.AddChild(std::move(pNew), true), CFTPVI::AddResult::Replaced);
  EXPECT_EQ(folder.AddChild(Item(CFTPVI::RemoteFile, "A.TXT", 30), true), CFTPVI::AddResult::Appended);
  // Three adds gave two children: the second "a.txt" took the place of the first, while "A.TXT"
  // counts as another name.
  ASSERT_EQ(folder.GetChildren()->GetSize(), 2u);
  uint64_t nSize = 0;
  plat::CTime t = 0;
  ASSERT_TRUE(folder.FindChild("a.txt", nSize, t));
  EXPECT_EQ(nSize, 20u);
  EXPECT_EQ(t, kTime + 60);
  EXPECT_FALSE(folder.IsNameFree("A.TXT"));
  EXPECT_TRUE(folder.IsNameFree("a.TXT"));
  // Differs in case from both children, so nothing is removed.
  EXPECT_FALSE(folder.RemoveChild("A.txt"));
  EXPECT_TRUE(folder.RemoveChild("A.TXT"));
  EXPECT_EQ(folder.GetChildren()->GetSize(), 1u);
  folder.RemoveAllChildren();
  EXPECT_EQ(folder.GetChildren(), nullptr);
  EXPECT_TRUE(folder.IsNameFree("a.txt"));
}

// Many children go through the name index: appends, removals, duplicates
// and renames of a child must all be seen by later searches.
TEST(ViewItemChildren, NameIndexFollowsEveryChange) {
  CFTPVI folder(CFTPVI::Site, "site", kTime, 0);
  // Each size equals the number in the name, so later checks can tell by the size which child was
  // found.
  for (int i = 0; i < 100; ++i) folder.AddChild(Item(CFTPVI::RemoteFile, "f" + std::to_string(i), i), false);
  ASSERT_NE(folder.FindChildItem("f50"), nullptr);  // index built
  folder.AddChild(Item(CFTPVI::RemoteFile, "f50", 999), false);  // duplicate appended
  folder.AddChild(Item(CFTPVI::RemoteFile, "new", 7), true);
  EXPECT_EQ(folder.FindChildItem("f50")->GetSize(), 50u) << "the first of two";
  EXPECT_EQ(folder.FindChildItem("new")->GetSize(), 7u);
  // Removes one child, the first of that name, and leaves the duplicate.
  EXPECT_TRUE(folder.RemoveChild("f50"));
  ASSERT_NE(folder.FindChildItem("f50"), nullptr);
  EXPECT_EQ(folder.FindChildItem("f50")->GetSize(), 999u) << "the second takes its place";
  EXPECT_TRUE(folder.RemoveChild("f50"));
  EXPECT_EQ(folder.FindChildItem("f50"), nullptr);
  EXPECT_TRUE(folder.RemoveChild("f10"));
  EXPECT_EQ(folder.FindChildItem("f10"), nullptr);
  // The rename goes through the child, not the folder, and the folder's index must still drop the
  // old name and find the new one.
  folder.FindChildItem("f20")->SetName("renamed");
  EXPECT_EQ(folder.FindChildItem("f20"), nullptr);
  ASSERT_NE(folder.FindChildItem("renamed"), nullptr);
  EXPECT_EQ(folder.FindChildItem("renamed")->GetSize(), 20u);
  // Sizes 0 to 29 belong to f0 to f29, less f10, which is already gone: 29 children, among them
  // "renamed" with size 20. "new" with size 7 makes 30.
  EXPECT_EQ(folder.GetChildren()->RemoveIf([](const CFTPVI& c) { return c.GetSize() < 30; }), 30u);
  EXPECT_EQ(folder.FindChildItem("renamed"), nullptr);
  EXPECT_EQ(folder.FindChildItem("f31")->GetSize(), 31u);
  // 102 were added: 100 in the loop, the duplicate and "new". RemoveChild took 3 (f50 twice, f10)
  // and RemoveIf 30, which leaves 69.
  EXPECT_EQ(folder.GetChildren()->GetSize(), 102u - 3 - 30);
}

TEST(ViewItemChildren, CopyFromIsDeep) {
  CFTPVI source(CFTPVI::RemoteFolder, "pub", kTime, 77);
  source.SetLinkTarget("/real/pub");
  source.SetOverlay(CFTPVI::OVERLAY_EXPLORING);
  source.SetExplored(true);
  for (int i = 0; i < 20; ++i) source.AddChild(Item(CFTPVI::RemoteFile, "f" + std::to_string(i), i), false);
  // Starts with a different kind, name, size and time and with a child of its own, so anything
  // CopyFrom failed to overwrite would show.
  CFTPVI copy(CFTPVI::Root, "other", 0, 0);
  copy.AddChild(Item(CFTPVI::RemoteFile, "old"), false);
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetKind(), CFTPVI::RemoteFolder);
  EXPECT_EQ(copy.GetName(), "pub");
  EXPECT_EQ(copy.GetSize(), 77u);
  EXPECT_EQ(copy.GetModified(), kTime);
  EXPECT_EQ(copy.GetLinkTarget(), "/real/pub");
  EXPECT_EQ(copy.GetOverlay(), CFTPVI::OVERLAY_EXPLORING);
  EXPECT_EQ(copy.GetFlags(), 7);
  ASSERT_EQ(copy.GetChildren()->GetSize(), 20u);
  EXPECT_EQ(copy.FindChildItem("old"), nullptr);
  // Different addresses: the children are copied too, not shared.
  EXPECT_NE(copy.FindChildItem("f3"), source.FindChildItem("f3"));
  // Emptying the source first shows that the lookup below does not reach into it.
  source.RemoveAllChildren();
  EXPECT_EQ(copy.FindChildItem("f3")->GetSize(), 3u) << "the copy owns its children";
  // Cloned from the copy, since the source has no children left by now.
  auto pClone = copy.Clone();
  EXPECT_EQ(pClone->GetChildren()->GetSize(), 20u);
}
