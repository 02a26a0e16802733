// The folder machine: copies or moves one folder in any of the four
// directions. It makes sure the destination folder exists, reads the
// source folder's content and queues one copy action per entry with the
// same direction; entries that are folders run this machine again, so a
// tree is copied level by level. A move waits until every entry has been
// moved and then removes the source folder, unless an entry failed.
//
// Between two sites the destination folder is created on the destination's
// session; everything else runs on the source's session.
//
// Symbolic links are listed as folders and followed. A link that names the
// folder it is listed in or one of that folder's ancestors ("loop -> ..")
// would copy the tree into itself level after level until the server
// refuses the path, so such an entry fails with the copy message instead. A link
// whose target the listing cannot show as such (named through another
// link, or by a disk path the server's clients never see) still makes an
// endless tree: no folder is copied more than kMaxFolderLevels levels
// below the item of the request.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "actions/FTPAction.h"
#include "localfs/LFSHelpers.h"
#include "localfs/LFSSystem.h"
#include "platform/Sync.h"
#include "session/FTPDataSocket.h"
#include "session/FTPRemoteManager.h"

namespace {

// The state names, for the helpers here as for the session's own members.
using enum res::EState;

// Folder levels a copy descends below the folder of the request.
constexpr uint32_t kMaxFolderLevels = 64;

bool ChildSucceeded(const CFTPAction* pAction) {
  return pAction->m_pChild && pAction->m_pChild->Succeeded();
}

uint32_t BaseDirection(const CFTPActionCopy* pAction) {
  return pAction->m_nDirection & ~CFTPConstants::DIR_MOVE;
}

bool IsMove(const CFTPActionCopy* pAction) {
  return (pAction->m_nDirection & CFTPConstants::DIR_MOVE) != 0;
}

// The folder itself and its parent are listing entries, not content.
bool IsSelfOrParent(const std::string& strName) { return strName == "." || strName == ".."; }

void StartEnsureDestination(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  session.StartChild(pAction,
                     new CFTPActionMdCd(pAction->m_nID, pAction->m_pCallerData,
                                        pAction->m_pDestination.get(), true, false),
                     STATE_COPY_MAKE_DEST);
}

// The source folder is listed with LIST, which shows links as links (an
// MLSD listing may show them as the folders they point to, and a link back
// up the tree would then be copied for ever).
void StartExploreSource(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  pAction->DeleteChild();
  auto* pDir = new CFTPActionDir(pAction->m_nID, pAction->m_pCallerData, pAction->m_pSource.get(), true, false);
  pDir->m_bPlainListing = true;
  session.StartChild(pAction, pDir, STATE_COPY_LIST);
}

// The segments of a server path after "." and ".." are resolved (".." of
// the root is the root).
std::vector<std::string> PathSegments(const std::string& strPath) {
  std::vector<std::string> segments;
  size_t nStart = 0;
  while (nStart <= strPath.size()) {
    const size_t nSlash = std::min(strPath.find('/', nStart), strPath.size());
    const std::string strPart = strPath.substr(nStart, nSlash - nStart);
    if (strPart == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!strPart.empty() && strPart != ".") {
      segments.push_back(strPart);
    }
    nStart = nSlash + 1;
  }
  return segments;
}

// True when the remote item is a link whose target is the folder it is
// listed in or an ancestor of that folder. The listed folder's server path
// is the login folder, "/" and the item's path up to its name, as the
// commands name it; a relative target is taken from there.
bool IsLinkToAncestor(const CFTPFile& item, const std::string& strLoginPath) {
  const std::string& strTarget = item.m_strLinkTarget;
  if (strTarget.empty()) return false;
  std::string strListed = item.GetPath();
  const size_t nSlash = strListed.rfind('/');
  strListed.erase(nSlash == std::string::npos ? 0 : nSlash);
  strListed = strLoginPath + "/" + strListed;
  const std::vector<std::string> listed = PathSegments(strListed);
  const std::vector<std::string> target =
      PathSegments(strTarget.front() == '/' ? strTarget : strListed + "/" + strTarget);
  return target.size() <= listed.size() && std::equal(target.begin(), target.end(), listed.begin());
}

// The local source folder of an upload as a folder content. Every entry is
// kept, also one whose name a path cannot hold: its copy fails with the
// copy message instead of vanishing without a word.
bool ReadLocalContent(const CFTPFile& folder, std::unique_ptr<CFTPFolderContent>& pContent) {
  std::vector<lfs::CLocalEntry> entries;
  if (!lfs::ListFolder(folder.GetPath(), entries)) return false;
  pContent = std::make_unique<CFTPFolderContent>(folder);
  for (const lfs::CLocalEntry& entry : entries)
    pContent->Add(entry.strName, !entry.bIsFolder, entry.nTime, entry.nSize, std::string());
  return true;
}

}  // namespace

void CFTPRemoteManager::StartFolderCopy(CFTPActionCopy* pAction) {
  const uint32_t nDirection = BaseDirection(pAction);
  switch (pAction->m_nState) {
    case STATE_COPY:
      // A folder that would go on below the level limit, or a link back up
      // the tree, is not copied (see the file comment).
      if (pAction->m_nFolderLevel > kMaxFolderLevels) break;
      // (VMS paths are no "/" paths, and its listings show no links.)
      if (nDirection != DIR_LOCAL_TO_REMOTE && m_nServerType != SERVER_VMS &&
          IsLinkToAncestor(*pAction->m_pSource, m_pLoginFolder ? m_pLoginFolder->GetPath() : ""))
        break;
      switch (nDirection) {
        case DIR_LOCAL_TO_REMOTE:
        case DIR_SAME_SITE:
          StartEnsureDestination(*this, pAction);
          return;
        case DIR_REMOTE_TO_LOCAL: {
          // Whatever is already there in the folder's place must be a real
          // folder: a link would take the content somewhere else.
          const std::string strFolder = pAction->m_pDestination->GetPath();
          if (lfs::EntryExists(strFolder) && !lfs::IsRealFolder(strFolder)) break;
          if (!EnsureLocalFolder(strFolder, Events())) {
            FailAction(RESULT_FAILED);
            return;
          }
          // Runs again at once: it stays at the head of the queue.
          Enter(*this, pAction, STATE_COPY_AT_SOURCE);
          m_pCurAction = nullptr;
          return;
        }
        case DIR_BETWEEN_SITES:
          if (!pAction->m_pDestination->m_hSite) break;
          Enter(*this, pAction, STATE_COPY_AT_DEST);
          HandOver(pAction->m_pDestination->m_hSite, false);
          return;
        default:
          break;
      }
      break;
    case STATE_COPY_AT_DEST:
      if (nDirection != DIR_BETWEEN_SITES || pAction->m_pDestination->m_hSite != m_hSite) break;
      StartEnsureDestination(*this, pAction);
      return;
    case STATE_COPY_MAKE_DEST:
      if (!ChildSucceeded(pAction)) break;
      pAction->DeleteChild();
      switch (nDirection) {
        case DIR_LOCAL_TO_REMOTE: {
          Enter(*this, pAction, STATE_COPY_LIST);
          std::unique_ptr<CFTPFolderContent> pContent;
          if (!ReadLocalContent(*pAction->m_pSource, pContent)) break;
          QueueFolderEntries(pAction, *pContent);
          return;
        }
        case DIR_SAME_SITE:
          StartExploreSource(*this, pAction);
          return;
        case DIR_BETWEEN_SITES:
          if (!pAction->m_pSource->m_hSite) break;
          Enter(*this, pAction, STATE_COPY_AT_SOURCE);
          HandOver(pAction->m_pSource->m_hSite, false);
          return;
        default:
          break;
      }
      break;
    case STATE_COPY_AT_SOURCE:
      if (nDirection != DIR_REMOTE_TO_LOCAL && nDirection != DIR_BETWEEN_SITES) break;
      StartExploreSource(*this, pAction);
      return;
    case STATE_COPY_LIST: {
      const CFTPFolderContent* pContent = pAction->GetFolderContent();
      if (!ChildSucceeded(pAction) || !pContent) break;
      QueueFolderEntries(pAction, *pContent);
      return;
    }
    case STATE_COPY_WAIT_MOVED:
      WaitForMovedEntries(pAction);
      return;
    case STATE_COPY_DEL_FOLDER:
      if (!ChildSucceeded(pAction)) break;
      pAction->DeleteChild();
      FinishAction();
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED);
}

void CFTPRemoteManager::QueueFolderEntries(CFTPActionCopy* pAction,
                                           const CFTPFolderContent& content) {
  Enter(*this, pAction, STATE_COPY_QUEUE);
  const bool bMove = IsMove(pAction);
  const std::string strFolder = pAction->m_pDestination->GetPath();
  const CFTPSiteHandle hDestSite = pAction->m_pDestination->m_hSite;
  for (const CFTPFileArray* pList : {&content.GetFiles(), &content.GetFolders()}) {
    for (const auto& pEntry : *pList) {
      if (IsSelfOrParent(pEntry->m_strName)) continue;
      // An entry whose name would lead out of the destination folder is
      // still queued: its copy refuses the name when it starts and reports
      // the failure, and a move then keeps its source folder.
      const std::string strPath =
          strFolder.empty() ? pEntry->m_strName : strFolder + "/" + pEntry->m_strName;
      const CFTPFile destination(strPath, hDestSite, pEntry->m_bIsFile);
      auto pCopy = std::make_unique<CFTPActionCopy>(pAction->m_nID, pAction->m_pCallerData,
                                                    pEntry.get(), &destination,
                                                    pAction->m_nDirection);
      pCopy->m_nFolderLevel = pAction->m_nFolderLevel + 1;
      pCopy->m_pConfig = pAction->m_pConfig;
      if (bMove) {
        pAction->AttachChild(pCopy.get());
        // Not queued: the entry is destroyed here, uncopied, and its
        // failure keeps the source folder.
        if (m_pHost->AddHead(*this, pCopy.get())) pCopy.release();
      } else if (m_pHost->InsertAfterHead(*this, pCopy.get())) {
        pCopy.release();
      }
    }
  }
  if (!bMove) {
    FinishAction();
    return;
  }
  Enter(*this, pAction, STATE_COPY_WAIT_MOVED);
  // Every entry that ends (on either session) has this session look again.
  pAction->m_pChildTally->SetWaker([this] { PostThreadMessage(WM_SESSION_RUN); });
  m_pCurAction = nullptr;
}

void CFTPRemoteManager::WaitForMovedEntries(CFTPActionCopy* pAction) {
  int nPending = 0;
  bool bChildrenOk = true;
  {
    // Entries that run on the other session end there, in its thread.
    plat::CSingleLock lock(m_pHost->GetQueueLock());
    nPending = pAction->ChildrenPending();
    bChildrenOk = pAction->ChildrenOk();
    if (nPending != 0) {
      // Behind everything else, in one hold of the lock, so that the queue
      // is never seen empty meanwhile.
      m_pHost->RemoveHead(*this, false);
      m_pHost->AddTail(*this, pAction);
      m_pCurAction = nullptr;
    }
  }
  if (nPending != 0) {
    // Alone in the queue: the session rests until an entry ends (the
    // tally's waker) or an action is queued, instead of looking again.
    if (m_pHost->GetHead(*this) == pAction) m_bWaitsForEntries = true;
    return;
  }
  pAction->m_pChildTally->SetWaker(nullptr);
  if (!bChildrenOk) {
    // An entry failed (and reported it) or was skipped: the source folder
    // stays, and so does every folder above it in the move.
    pAction->KeepParentSource();
    FinishAction();
    return;
  }
  Enter(*this, pAction, STATE_COPY_DEL_FOLDER);
  if (BaseDirection(pAction) == DIR_LOCAL_TO_REMOTE) {
    if (ForceRemoveFolder(pAction->m_pSource->GetPath(), Events())) {
      FinishAction();
    } else {
      FailAction(RESULT_FAILED);
    }
    return;
  }
  // The content is gone already: only the folder itself is removed.
  StartChild(pAction,
             new CFTPActionDel(pAction->m_nID, pAction->m_pCallerData, pAction->m_pSource.get(),
                               true, false, true),
             STATE_COPY_DEL_FOLDER);
}
