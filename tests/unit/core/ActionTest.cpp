// Action records: failure sentences, report assembly, state texts in the
// status bar, the parent/child counters, destruction rules, and the queue.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/CoreTestEnv.h"
#include "actions/FTPAction.h"
#include "app/shared/FTPCallerData.h"

namespace {

using C = CFTPConstants;

// The default builds a file; passing false builds a folder. The items belong to a default-made
// site handle, so the tests need no site or connection. Actions take item addresses, so callers
// keep the returned value in a named local.
CFTPFile Item(const std::string& strPath, bool bIsFile = true) { return CFTPFile(strPath, CFTPSiteHandle(), bIsFile); }

// Checks with EXPECT because a function that returns a value cannot use gtest's ASSERT macros.
// When no sentence is given, the test fails here and the comparison in the caller still runs on
// whatever text was left.
std::string FailureText(const CFTPAction& action) {
  std::string strText;
  EXPECT_TRUE(action.GetFailureText(strText, nullptr));
  return strText;
}

// Caller data that reports its destruction.
class CWatchedCallerData : public CFTPActionCallerDataRen {
 public:
  // The counter is borrowed, not owned: it must outlive the last share of this object, as the
  // destructor writes to it.
  explicit CWatchedCallerData(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
  ~CWatchedCallerData() override { ++*m_pDestroyed; }
  int* m_pDestroyed;
};

// Adds nothing to the shared fixture and only gives these tests a suite name of their own. The
// event, status bar, configuration and window members used below come from the base.
class ActionTest : public CoreTest {};

}  // namespace

// A null item and an item with an empty path must give the same short sentence. For copy and move
// one empty side is enough: the copy row empties the destination, the move row the source.
TEST_F(ActionTest, FailureTextsFullAndShortForms) {
  const CFTPFile dir = Item("pub/docs", false);
  const CFTPFile file = Item("pub/a.txt");
  const CFTPFile local = Item("c:/tmp/a.txt");
  const CFTPFile empty = Item("", false);
  // Each row owns its action, while the items are locals declared earlier and so outlive every
  // row.
  struct Row {
    const char* pName;
    std::unique_ptr<CFTPAction> pAction;
    std::string strExpected;
  };
  // A plain array, since the rows hold a unique_ptr: a vector filled from a braced list would have
  // to copy them, which does not compile. The connect sentences have no closing line break, unlike
  // the others, and show no host even when one is known.
  Row rows[] = {
      {"cd", std::make_unique<CFTPActionCd>(1, nullptr, &dir, false, true),
       "Failed to change working folder to\npub/docs\n"},
      {"cd empty path", std::make_unique<CFTPActionCd>(1, nullptr, &empty, false, true),
       "Failed to change working folder!\n"},
      {"cd no item", std::make_unique<CFTPActionCd>(1, nullptr, nullptr, false, true),
       "Failed to change working folder!\n"},
      {"cdmd", std::make_unique<CFTPActionCdMd>(1, nullptr, &dir, false, true),
       "Failed to change working folder or create folder\npub/docs\n"},
      {"cdmd short", std::make_unique<CFTPActionCdMd>(1, nullptr, nullptr, false, true),
       "Failed to create folder!\n"},
      {"connect", std::make_unique<CFTPActionConnect>(1, nullptr, "ftp.example.org", "ann", "pw", "/", 21),
       "Failed to connect!"},
      {"connect empty", std::make_unique<CFTPActionConnect>(1, nullptr, "", "", "", "", 0), "Failed to connect!"},
      {"copy", std::make_unique<CFTPActionCopy>(1, nullptr, &file, &local, C::DIR_REMOTE_TO_LOCAL),
       "Failed to copy\nfrom pub/a.txt\nto c:/tmp/a.txt\n"},
      {"copy short", std::make_unique<CFTPActionCopy>(1, nullptr, &file, &empty, C::DIR_REMOTE_TO_LOCAL),
       "Failed to copy!\n"},
      {"move", std::make_unique<CFTPActionCopy>(1, nullptr, &local, &file, C::DIR_LOCAL_TO_REMOTE + C::DIR_MOVE),
       "Failed to move\nfrom c:/tmp/a.txt\nto pub/a.txt\n"},
      {"move short", std::make_unique<CFTPActionCopy>(1, nullptr, &empty, &file, C::DIR_SAME_SITE + C::DIR_MOVE),
       "Failed to move!\n"},
      {"del", std::make_unique<CFTPActionDel>(1, nullptr, &file, false, true, false), "Failed to delete\npub/a.txt\n"},
      {"del short", std::make_unique<CFTPActionDel>(1, nullptr, nullptr, false, true, false), "Failed to delete!\n"},
      {"dir", std::make_unique<CFTPActionDir>(1, nullptr, &dir, false, true), "Failed to explore folder\npub/docs\n"},
      {"dir of login folder", std::make_unique<CFTPActionDir>(1, nullptr, &empty, false, true),
       "Failed to explore folder!\n"},
      {"md", std::make_unique<CFTPActionMd>(1, nullptr, &dir, false, true), "Failed to create folder\npub/docs\n"},
      {"md short", std::make_unique<CFTPActionMd>(1, nullptr, nullptr, false, true), "Failed to create folder!\n"},
      {"mdcd", std::make_unique<CFTPActionMdCd>(1, nullptr, &dir, false, true),
       "Failed to create folder or change working folder\npub/docs\n"},
      {"mdcd short", std::make_unique<CFTPActionMdCd>(1, nullptr, &empty, false, true),
       "Failed to create folder or change working folder!\n"},
      {"ren", std::make_unique<CFTPActionRen>(1, nullptr, &file, &dir), "Failed to rename\nfrom pub/a.txt\nto pub/docs\n"},
      {"ren short", std::make_unique<CFTPActionRen>(1, nullptr, &file, nullptr), "Failed to rename!\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(FailureText(*row.pAction), row.strExpected) << row.pName;
}

// Each block builds a fresh action, because a result and its pieces stay in the action once set.
// The blocks go from an action alone, with and without server lines, to a parent that merges in
// what its child reported.
TEST_F(ActionTest, SetResultAssemblesTheReport) {
  const CFTPFile dir = Item("pub", false);
  {
    CFTPActionMd action(1, nullptr, &dir, false, true);
    action.SetResult(C::RESULT_FAILED, {}, nullptr);
    EXPECT_EQ(action.m_arrMessages, std::vector<std::string>{"Failed to create folder\npub\n"})
        << "no lines: no \"\\n\" piece";
    EXPECT_EQ(action.m_nResult, C::RESULT_FAILED);
  }
  {
    CFTPActionMd action(1, nullptr, &dir, false, true);
    action.SetResult(C::RESULT_FAILED, {"550-No", "550 permission"}, nullptr);
    // The sentence ends with its own line break, one more makes the blank line, and then each
    // server line follows with a break after it.
    EXPECT_EQ(action.GetReport(), "Failed to create folder\npub\n\n550-No\n550 permission\n");
  }
  {
    // The child's result replaces a plain failure; its pieces follow after a blank line.
    CFTPActionDir parent(1, nullptr, &dir, false, true);
    // The child is attached through the plain pointer here, not with AttachChild, so this is the
    // single child whose report is merged and not one that is merely counted.
    parent.m_pChild = new CFTPActionCd(1, nullptr, &dir, true, false);
    // The child must have its result before the parent's SetResult runs, since the parent picks up
    // the child's code and pieces during that call.
    parent.m_pChild->SetResult(C::RESULT_NO_CONNECTION, {"421 bye"}, nullptr);
    parent.SetResult(C::RESULT_FAILED, {}, nullptr);
    EXPECT_EQ(parent.m_nResult, C::RESULT_NO_CONNECTION);
    // After "pub" come three line breaks: the one ending the parent's sentence and two more,
    // because the parent has no server lines of its own. The child's sentence, blank line and "421
    // bye" then follow just as in its own report.
    EXPECT_EQ(parent.GetReport(),
              "Failed to explore folder\npub\n\n\nFailed to change working folder to\npub\n\n421 bye\n");
  }
  {
    // A child that succeeded leaves the parent's own failure a failure.
    CFTPActionDir parent(1, nullptr, &dir, false, true);
    parent.m_pChild = new CFTPActionCd(1, nullptr, &dir, true, false);
    // Set directly instead of through SetResult, so the child has no pieces. The parent's code
    // must stay RESULT_FAILED: a child's RESULT_OK may not overwrite it.
    parent.m_pChild->m_nResult = C::RESULT_OK;
    parent.SetResult(C::RESULT_FAILED, {"550 gone"}, nullptr);
    EXPECT_EQ(parent.m_nResult, C::RESULT_FAILED);
    EXPECT_EQ(parent.GetReport(), "Failed to explore folder\npub\n\n550 gone\n");
  }
  {
    // A child without pieces adds nothing; a non-plain result stays.
    CFTPActionDir parent(1, nullptr, &dir, false, true);
    parent.m_pChild = new CFTPActionCd(1, nullptr, &dir, true, false);
    parent.m_pChild->m_nResult = C::RESULT_NO_CONNECTION;
    // The child holds a different failure code, yet the parent's stays, because only a plain
    // RESULT_FAILED gives way to the child's more precise one.
    parent.SetResult(C::RESULT_NO_LOGIN_CONTENT, {"226 done"}, nullptr);
    EXPECT_EQ(parent.m_nResult, C::RESULT_NO_LOGIN_CONTENT);
    EXPECT_EQ(parent.GetReport(), "Failed to explore folder\npub\n\n226 done\n");
  }
}

// Follows two values the parent keeps: how many attached children have not ended yet, and whether
// those that ended all succeeded. The second never recovers: once the cancelled child has made it
// false, it stays false for the rest.
TEST_F(ActionTest, ChildCountersFollowHowEachChildEnded) {
  const CFTPFile dir = Item("pub", false);
  CFTPActionCopy parent(1, nullptr, &dir, &dir, C::DIR_SAME_SITE);
  struct Row {
    const char* pName;
    bool bCancelled;
    bool bSucceeded;
    int nPendingAfter;
    bool bOkAfter;
  };
  // Three children attached; destroyed one by one in this order.
  const Row rows[] = {
      {"succeeded child", false, true, 2, true},
      // A cancelled child ends too: its parent must not wait for it, nor
      // take its end for a success.
      {"cancelled child counts as ended unsuccessfully", true, true, 1, false},
      {"failed child", false, false, 0, false},
  };
  std::vector<CFTPAction*> children;
  for (size_t i = 0; i < std::size(rows); ++i) {
    // These children are deleted by the test itself, one at a time, and all of them before the
    // parent leaves its scope.
    children.push_back(new CFTPActionMd(1, nullptr, &dir, false, false));
    EXPECT_TRUE(parent.AttachChild(children.back()));
  }
  EXPECT_EQ(parent.ChildrenPending(), 3);
  for (size_t i = 0; i < std::size(rows); ++i) {
    CFTPAction* pChild = children[i];
    pChild->m_bCancelled = rows[i].bCancelled;
    pChild->m_nState = C::STATE_FINISHED;
    // The cancelled row gets RESULT_OK as well, so only its cancel flag can make it count as
    // unsuccessful.
    pChild->m_nResult = rows[i].bSucceeded ? C::RESULT_OK : C::RESULT_FAILED;
    EXPECT_EQ(pChild->Succeeded(), rows[i].bSucceeded && !rows[i].bCancelled) << rows[i].pName;
    // Deleting the child is what tells the parent that it ended; setting its state and result
    // alone does not. That is why Succeeded is checked before this line and the parent's counters
    // after it: pending goes 3, 2, 1, 0.
    delete pChild;
    EXPECT_EQ(parent.ChildrenPending(), rows[i].nPendingAfter) << rows[i].pName;
    EXPECT_EQ(parent.ChildrenOk(), rows[i].bOkAfter) << rows[i].pName;
  }
}

// The entries of a folder move between two sites end on the other
// session, possibly after the folder's action is gone (its session lost its
// connection). Such an entry must not touch its parent: the parent lives
// here in a page that faults on any access once the parent is destroyed.
TEST_F(ActionTest, ChildEndingAfterItsParentTouchesNothingOfIt) {
  const CFTPFile dir = Item("pub", false);
  const size_t nPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds the object's size up to whole pages, as access can only be withdrawn page by page. With
  // pages of 4096 bytes, an object of 600 gives (600 + 4095) / 4096 = 1 page, so 4096 bytes.
  const size_t nSize = (sizeof(CFTPActionCopy) + nPage - 1) / nPage * nPage;
  void* pMemory = ::mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pMemory, MAP_FAILED);
  // Built in place in the mapped memory, which starts on a page boundary and so meets the
  // alignment. It must be ended by an explicit destructor call, never by delete, since the memory
  // did not come from new.
  auto* pParent = new (pMemory) CFTPActionCopy(1, nullptr, &dir, &dir, C::DIR_BETWEEN_SITES | C::DIR_MOVE);
  auto pChild = std::make_unique<CFTPActionCopy>(1, nullptr, &dir, &dir, C::DIR_BETWEEN_SITES | C::DIR_MOVE);
  pParent->AttachChild(pChild.get());
  // A weak pointer, so that the test holds no share itself; a shared one would keep the tally
  // alive and the last check could not pass.
  const std::weak_ptr<CFTPChildTally> tally = pParent->m_pChildTally;
  pParent->~CFTPActionCopy();
  // Comes after the destructor, which still needs the memory, and before the child is released.
  // Without it a stray access to the dead parent could go unnoticed, as the page would still be
  // readable.
  ASSERT_EQ(::mprotect(pMemory, nSize, PROT_NONE), 0);
  pChild.reset();  // faults here if it reaches the parent
  EXPECT_TRUE(tally.expired()) << "the child held the last share of the tally";
  ::munmap(pMemory, nSize);
}

TEST_F(ActionTest, SucceededNeedsFinishedStateAndResultZeroAndNoCancel) {
  const CFTPFile dir = Item("pub", false);
  // Each step below changes one condition only. Setting the state to finished is enough for the
  // first success, so a new action starts with the result RESULT_OK and not cancelled.
  CFTPActionCd action(1, nullptr, &dir, false, true);
  EXPECT_FALSE(action.Succeeded()) << "still in its initial state";
  action.m_nState = C::STATE_FINISHED;
  EXPECT_TRUE(action.Succeeded());
  action.m_nResult = C::RESULT_FAILED;
  EXPECT_FALSE(action.Succeeded());
  action.m_nResult = C::RESULT_OK;
  action.m_bCancelled = true;
  EXPECT_FALSE(action.Succeeded());
}

TEST_F(ActionTest, SetStateShowsTheStateTextInTheGivenSlot) {
  const CFTPFile remote = Item("pub/readme.txt");
  const CFTPFile local = Item("c:/down/readme-copy.txt");
  CFTPActionCopy copy(1, nullptr, &remote, &local, C::DIR_REMOTE_TO_LOCAL);
  m_statusBar.BeginSlots("host1", "host2");
  struct Row {
    int nPane;
    uint16_t nState;
    std::string strSlot1;
    std::string strSlot2;
  };
  // All rows run on the same action and status bar, in this order, so each row also expects what
  // earlier rows left in the other slot. Pane 1 writes the first slot and pane 2 the second.
  // Receiving names the source and sending the destination, both without their folder.
  const Row rows[] = {
      {1, 48, "prepare to copy folder/file", ""},
      {1, 60, "receive file readme.txt", ""},
      {2, 66, "receive file readme.txt", "send file readme-copy.txt"},
      {0, 57, "receive file readme.txt", "send file readme-copy.txt"},   // pane 0: stored, not shown
      {-1, 58, "receive file readme.txt", "send file readme-copy.txt"},  // negative: the same
      {1, 12, "", "send file readme-copy.txt"},                          // 211 does not exist
      {2, 39, "", "explore folder"},
      {2, C::STATE_FINISHED, "", ""},
  };
  for (const Row& row : rows) {
    copy.SetState(m_events, row.nPane, row.nState);
    EXPECT_EQ(copy.m_nState, row.nState);
    EXPECT_EQ(m_statusBar.m_strSlotText[0], row.strSlot1) << "state " << row.nState;
    EXPECT_EQ(m_statusBar.m_strSlotText[1], row.strSlot2) << "state " << row.nState;
  }
  copy.m_bCancelled = true;
  copy.SetState(m_events, 1, 43);
  EXPECT_EQ(copy.m_nState, 43);
  // The slot was already empty from the state 12 row, so this shows that state 43 wrote nothing
  // there, although the state itself was stored.
  EXPECT_EQ(m_statusBar.m_strSlotText[0], "") << "a cancelled action shows nothing";

  // A receive without its source item shows an empty name.
  CFTPActionCopy bare(1, nullptr, nullptr, nullptr, C::DIR_REMOTE_TO_LOCAL);
  EXPECT_EQ(bare.GetStateText(60), "receive file ");
  EXPECT_EQ(bare.GetStateText(66), "send file ");
}

TEST_F(ActionTest, ResetConnectOnlyFromTheRefusableStates) {
  // Each field is first set to something a fresh action would not have, so the checks prove that
  // the reset puts back all four: state, result, messages and abort flag.
  for (uint16_t nState : {1, 7, 8}) {
    CFTPActionConnect action(1, nullptr, "h", "u", "p", "", 21);
    action.m_nState = nState;
    action.m_nResult = C::RESULT_FAILED;
    action.m_arrMessages = {"x"};
    action.m_bAbortSent = true;
    EXPECT_TRUE(action.ResetConnect()) << nState;
    EXPECT_EQ(action.m_nState, 1);
    EXPECT_EQ(action.m_nResult, C::RESULT_OK);
    EXPECT_TRUE(action.m_arrMessages.empty());
    EXPECT_FALSE(action.m_bAbortSent);
  }
  // Includes the neighbours of the accepted states, 2, 6 and 9, to catch a check written as a
  // range. A refused reset must leave state and result as they were.
  for (uint16_t nState : {2, 6, 9, 13, 15}) {
    CFTPActionConnect action(1, nullptr, "h", "u", "p", "", 21);
    action.m_nState = nState;
    action.m_nResult = C::RESULT_FAILED;
    EXPECT_FALSE(action.ResetConnect()) << nState;
    EXPECT_EQ(action.m_nState, nState);
    EXPECT_EQ(action.m_nResult, C::RESULT_FAILED);
  }
  CFTPActionConnect cancelled(1, nullptr, "h", "u", "p", "", 21);
  // State 7 would be accepted otherwise, so the refusal can only come from the cancel flag.
  cancelled.m_nState = 7;
  cancelled.m_bCancelled = true;
  EXPECT_FALSE(cancelled.ResetConnect());
}

TEST_F(ActionTest, FailureReportWishes) {
  CFTPFile link = Item("pub/latest", false);
  // The link target is what makes this folder a link; the plain folder below has none. The two
  // trailing constructor flags are false, true for an action of its own and true, false for a
  // child.
  link.m_strLinkTarget = "releases/2.0";
  const CFTPFile dir = Item("pub", false);
  EXPECT_FALSE(CFTPActionDir(1, nullptr, &link, false, true).WantsFailureReport()) << "link folder fails quietly";
  EXPECT_TRUE(CFTPActionDir(1, nullptr, &dir, false, true).WantsFailureReport());
  EXPECT_FALSE(CFTPActionDir(1, nullptr, &dir, true, false).WantsFailureReport()) << "child";
  EXPECT_TRUE(CFTPActionCd(1, nullptr, &link, false, true).WantsFailureReport()) << "only explores are quiet";
}

TEST_F(ActionTest, ActionsKeepTheirOwnCopiesOfTheItems) {
  auto pParent = std::make_unique<CFTPFile>("pub", CFTPSiteHandle(), false);
  // The path is built from the parent folder and the name. Destroying both objects before the path
  // is read shows that the action depends on neither of them.
  auto pItem = std::make_unique<CFTPFile>(pParent.get(), "a.txt", CFTPSiteHandle(), true);
  CFTPActionDel action(1, nullptr, pItem.get(), false, true, false);
  pItem.reset();
  pParent.reset();
  ASSERT_TRUE(action.m_pSource);
  EXPECT_EQ(action.m_pSource->GetPath(), "pub/a.txt");
}

TEST_F(ActionTest, FolderContentOfAnExploreOrItsChild) {
  const CFTPFile dir = Item("pub", false);
  CFTPActionDir explore(1, nullptr, &dir, false, true);
  EXPECT_EQ(explore.GetFolderContent(), nullptr);
  explore.m_pDestination = std::make_unique<CFTPFolderContent>(dir);
  EXPECT_EQ(explore.GetFolderContent(), explore.m_pDestination.get());

  CFTPActionConnect connect(1, nullptr, "h", "u", "p", "", 21);
  EXPECT_EQ(connect.GetFolderContent(), nullptr);
  // The connect action has no listing of its own and must find the one held by its child.
  auto* pChild = new CFTPActionDir(1, nullptr, &dir, true, false);
  pChild->m_pDestination = std::make_unique<CFTPFolderContent>(dir);
  connect.m_pChild = pChild;
  EXPECT_EQ(connect.GetFolderContent(), pChild->m_pDestination.get());
  // Deletes the child and clears the pointer to it. From here on pChild dangles and must not be
  // used.
  connect.DeleteChild();
  EXPECT_EQ(connect.m_pChild, nullptr);
  EXPECT_EQ(connect.GetFolderContent(), nullptr);
}

TEST_F(ActionTest, RenameDeletesItsCallerData) {
  int nDestroyed = 0;
  const CFTPFile item = Item("a.txt");
  {
    // The temporary shared pointer leaves the action with the only share, so the count must reach
    // 1 as soon as the action's scope ends. The action without caller data must then end without
    // changing it.
    CFTPActionRen action(1, std::make_shared<const CWatchedCallerData>(&nDestroyed), &item, &item);
  }
  EXPECT_EQ(nDestroyed, 1);
  { CFTPActionRen action(1, nullptr, &item, &item); }
  EXPECT_EQ(nDestroyed, 1);
}

TEST_F(ActionTest, DownloadToViewIsOpenedUnlessEmptyAndAlwaysListed) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("brisendal-core-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string strEmpty = (dir / "empty.txt").string();
  const std::string strFull = (dir / "full.txt").string();
  // A failed download may leave no file at all: nothing to open.
  const std::string strMissing = (dir / "missing.txt").string();
  std::ofstream(strEmpty).close();
  // The temporary stream closes at the end of this statement, so the five bytes are in the file
  // before any action looks at its size.
  std::ofstream(strFull) << "hello";
  const CFTPFile remote = Item("pub/x.txt");
  // Each copy dies at the end of its pass, and that is when the file is opened and listed. No
  // transfer is run: the files on disk stand for what a download left behind.
  for (const std::string& strPath : {strEmpty, strFull, strMissing}) {
    const CFTPFile local = Item(strPath);
    CFTPActionCopy copy(1, std::make_shared<const CFTPActionCallerDataOpen>(), &remote, &local, C::DIR_REMOTE_TO_LOCAL);
    copy.m_pConfig = &m_config;  // as the manager makes it
  }
  // A plain copy is neither opened nor listed.
  {
    const CFTPFile local = Item(strFull);
    CFTPActionCopy copy(1, nullptr, &remote, &local, C::DIR_REMOTE_TO_LOCAL);
    copy.m_pConfig = &m_config;
  }
  // The full file is named once, although a plain copy to the same path ended too. The list of
  // downloads holds all three in the order the actions ended.
  EXPECT_EQ(m_ui->ShellOpened(), std::vector<std::string>{strFull});
  EXPECT_EQ(m_config.TakeOpenedDownloads(), (std::vector<std::string>{strEmpty, strFull, strMissing}));
  std::filesystem::remove_all(dir);
}

TEST_F(ActionTest, CopyRemovesItsTemporaryFile) {
  const CFTPFile remote = Item("pub/x.txt");
  std::string strTemp;
  {
    CFTPActionCopy copy(1, nullptr, &remote, &remote, C::DIR_SAME_SITE);
    copy.m_pTempFile = std::make_unique<plat::CFile>();
    ASSERT_TRUE(plat::CreateTempFile("core", ".tmp", *copy.m_pTempFile));
    // The path is kept because the action, and the file object with it, is gone when the last
    // check runs. The check that the file exists comes first, or its absence afterwards would
    // prove nothing.
    strTemp = copy.m_pTempFile->GetFilePath();
    ASSERT_TRUE(std::filesystem::exists(strTemp));
  }
  EXPECT_FALSE(std::filesystem::exists(strTemp));
}

TEST_F(ActionTest, QueueOperations) {
  const CFTPFile dir = Item("pub", false);
  // Returns a plain pointer whose ownership passes to the queue once it is added. When the queue
  // refuses it, as with the one numbered 9, the test still owns it and must delete it.
  auto make = [&](uint32_t nID) { return new CFTPActionCd(nID, nullptr, &dir, false, true); };
  {
    CFTPActionQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetHead(), nullptr);
    CFTPAction* pLost = make(9);
    EXPECT_FALSE(queue.InsertAfterHead(pLost)) << "nothing to insert after";
    EXPECT_TRUE(queue.IsEmpty());
    delete pLost;

    // The order grows as 2, then 1 2, then 1 2 4, and the insertion after the head gives 1 3 2 4.
    EXPECT_TRUE(queue.AddTail(make(2)));
    EXPECT_TRUE(queue.AddHead(make(1)));
    EXPECT_TRUE(queue.AddTail(make(4)));
    EXPECT_TRUE(queue.InsertAfterHead(make(3)));
    ASSERT_EQ(queue.GetCount(), 4u);
    std::vector<uint32_t> ids;
    CFTPAction* pKept = nullptr;
    while (!queue.IsEmpty()) {
      CFTPAction* pHead = queue.GetHead();
      // The number is read before the removal, since RemoveHead(true) deletes the action. For
      // number 3 the argument is false, so the pointer stays valid and the test takes it over.
      ids.push_back(pHead->m_nID);
      if (pHead->m_nID == 3) pKept = pHead;
      EXPECT_TRUE(queue.RemoveHead(pHead->m_nID != 3));
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 2, 4}));
    delete pKept;  // removed without deleting
  }
  {
    CFTPActionQueue queue;
    queue.AddTail(make(1));
    // The queue accepts a null entry, and CancelAll must cope with it: of the three entries it
    // drops the null one and marks the other two as cancelled, without removing them.
    queue.AddTail(nullptr);
    queue.AddTail(make(2));
    EXPECT_TRUE(queue.CancelAll());
    ASSERT_EQ(queue.GetCount(), 2u) << "the null entry is removed";
    EXPECT_TRUE(queue.GetHead()->m_bCancelled);
    queue.RemoveHead(true);
    EXPECT_TRUE(queue.GetHead()->m_bCancelled);
  }
  {
    // The queue's end deletes what is left (seen through a download to view).
    const CFTPFile local = Item("/nonexistent/brisendal/x.txt");
    // Declared after the items, so it is destroyed first, at the end of the block. The copy has
    // never run, yet its end still lists the path, which proves that the queue deleted it.
    CFTPActionQueue queue;
    auto* pCopy = new CFTPActionCopy(1, std::make_shared<const CFTPActionCallerDataOpen>(), &dir, &local,
                                     C::DIR_REMOTE_TO_LOCAL);
    pCopy->m_pConfig = &m_config;  // as the manager makes it
    queue.AddTail(pCopy);
  }
  EXPECT_EQ(m_config.TakeOpenedDownloads(), std::vector<std::string>{"/nonexistent/brisendal/x.txt"});
}
