// Delete and rename. A file goes with DELE; a folder is first listed by a
// child explore, every entry gets its own delete action queued before the
// folder, and the folder itself goes with RMD (after CDUP when the session
// stands in it). A rename is RNFR then RNTO.
//
// A symbolic link is removed with DELE, as the link itself: following it
// would list and delete whatever it points to, which lies outside the tree
// being deleted. Only LIST tells links apart: the folder's own listing is
// always a LIST, and a folder known only from an MLSD listing (which may
// show a link as the folder it points to) is looked up in its parent's
// LIST before anything in it is deleted.
#include <memory>

#include "actions/FTPAction.h"
#include "app/shared/FTPCallerData.h"
#include "app/shared/FTPEngineEvents.h"
#include "session/FTPRemoteManager.h"

namespace {

// Entries that must not become delete actions: the folder itself, its
// parent, and names that would address something outside the folder.
bool IsDeletableEntryName(const std::string& strName) {
  return !strName.empty() && strName != "." && strName != ".." &&
         strName.find('/') == std::string::npos;
}

bool IsRemovedWithDele(const CFTPFile& item) {
  return item.m_bIsFile || !item.m_strLinkTarget.empty();
}

// Queues one independent delete action per entry at the head: subfolders
// first, then files, so the files run first, last listed first.
void QueueEntryDeletes(CFTPRemoteManager& session, const CFTPActionDel* pAction,
                       const CFTPFolderContent& content) {
  for (const CFTPFileArray* pList : {&content.GetFolders(), &content.GetFiles()}) {
    for (const auto& pEntry : *pList) {
      if (!IsDeletableEntryName(pEntry->m_strName)) continue;
      auto pDelete = std::make_unique<CFTPActionDel>(pAction->m_nID, pAction->m_pCallerData,
                                                     pEntry.get(), false, true, false);
      pDelete->m_bKindChecked = true;  // from a LIST
      if (session.QueueAtHead(pDelete.get())) pDelete.release();
    }
  }
}

// A LIST of the folder, or of its parent, run as the delete's child.
CFTPActionDir* PlainListing(const CFTPActionDel* pAction, const CFTPFile* pFolder) {
  auto* pDir = new CFTPActionDir(pAction->m_nID, pAction->m_pCallerData, pFolder, true, false);
  pDir->m_bPlainListing = true;
  return pDir;
}

std::string LastName(const std::string& strPath) {
  const size_t nSlash = strPath.rfind('/');
  return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// The entry of the parent's LIST that names the item, or null.
const CFTPFile* FindEntry(const CFTPFolderContent& content, const std::string& strName) {
  for (const CFTPFileArray* pList : {&content.GetFiles(), &content.GetFolders()})
    for (const auto& pEntry : *pList)
      if (pEntry->m_strName == strName) return pEntry.get();
  return nullptr;
}

}  // namespace

void CFTPRemoteManager::StartDel(CFTPActionDel* pAction) {
  const CFTPFile* pItem = pAction->m_pSource.get();
  if (!pItem) {
    FailAction(RESULT_FAILED);
    return;
  }
  switch (pAction->m_nState) {
    case STATE_DEL:
      if (IsRemovedWithDele(*pItem)) {
        if (SendCommand(CMD_DELE, pItem->GetPath())) Enter(*this, pAction, STATE_DEL_SENT);
        return;
      }
      if (!pAction->m_bContentDone && !pAction->m_bKindChecked && UsesMlsd()) {
        pAction->m_bKindChecked = true;
        // An item's name may hold a relative path ("pub/G"): the parent is
        // whatever its whole path leaves before the last name.
        const std::string strPath = pItem->GetPath();
        const size_t nSlash = strPath.rfind('/');
        const CFTPFile parent(nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash), m_hSite, false);
        StartChild(pAction, PlainListing(pAction, &parent), STATE_DEL_CHECK);
        return;
      }
      if (!pAction->m_bContentDone) {
        StartChild(pAction, PlainListing(pAction, pItem), STATE_DEL_LIST);
        return;
      }
      break;  // the content is gone already: remove the folder itself
    case STATE_DEL_CHECK: {
      const CFTPFolderContent* pContent = pAction->GetFolderContent();
      const CFTPFile* pEntry = pContent && pAction->m_pChild && pAction->m_pChild->Succeeded()
                                   ? FindEntry(*pContent, LastName(pItem->GetPath()))
                                   : nullptr;
      if (!pEntry) {
        FailAction(RESULT_FAILED);
        return;
      }
      // A link (or, oddly, a file): DELE, the link itself.
      const bool bDele = pEntry->m_bIsFile || !pEntry->m_strLinkTarget.empty();
      pAction->m_pSource->m_strLinkTarget = pEntry->m_strLinkTarget;
      pAction->DeleteChild();
      if (bDele) {
        if (SendCommand(CMD_DELE, pItem->GetPath())) Enter(*this, pAction, STATE_DEL_SENT);
        return;
      }
      StartChild(pAction, PlainListing(pAction, pItem), STATE_DEL_LIST);
      return;
    }
    case STATE_DEL_LIST: {
      // A listing whose explore failed (a final reply such as 451 after the
      // data came) may be cut short or wrong: nothing of the folder is
      // removed on its word, and the report carries the explore's reason.
      const CFTPFolderContent* pContent = pAction->GetFolderContent();
      if (!pContent || !pAction->m_pChild || !pAction->m_pChild->Succeeded()) {
        FailAction(RESULT_FAILED);
        return;
      }
      QueueEntryDeletes(*this, pAction, *pContent);
      pAction->DeleteChild();
      Enter(*this, pAction, STATE_DEL_CONTENT);
      m_pCurAction = nullptr;
      return;
    }
    case STATE_DEL_CONTENT:
      break;
    default:
      FailAction(RESULT_FAILED);
      return;
  }
  // The content done (the initial state) or deleted: the folder itself.
  if (m_pWorkFolder && m_pWorkFolder->IsSame(*pItem)) {
    if (SendCommand(CMD_CDUP, std::string())) Enter(*this, pAction, STATE_DEL_CDUP);
  } else if (SendCommand(CMD_RMD, pItem->GetPath())) {
    Enter(*this, pAction, STATE_DEL_SENT);
  }
}

void CFTPRemoteManager::ReplyDel(CFTPActionDel* pAction, const std::vector<std::string>& lines,
                                 uint16_t nCode) {
  const CFTPFile* pItem = pAction->m_pSource.get();
  switch (pAction->m_nState) {
    case STATE_DEL_CDUP:
      if (nCode != 250 || !pItem) break;
      if (m_pWorkFolder) m_pWorkFolder->GoToParent();
      if (SendCommand(CMD_RMD, pItem->GetPath())) Enter(*this, pAction, STATE_DEL_SENT);
      return;
    case STATE_DEL_SENT:
      if ((nCode != 200 && nCode != 250) || !pItem) break;
      if (pItem->m_bIsFile) {
        Events().RemoteFileRemoved(*pItem);
      } else {
        Events().RemoteFolderRemoved(*pItem);
      }
      FinishAction();
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

void CFTPRemoteManager::StartRen(CFTPActionRen* pAction) {
  if (pAction->m_nState != STATE_REN || !pAction->m_pSource || !pAction->m_pDestination) {
    FailAction(RESULT_FAILED);
    return;
  }
  if (SendCommand(CMD_RNFR, pAction->m_pSource->GetPath(), pAction->m_pSource->m_bIsFile))
    Enter(*this, pAction, STATE_RNFR);
}

// The server has renamed a folder. When the session stands in it (or below
// it), the path it keeps for its working folder names nothing any more, or
// a new folder made under the old name; forget it, so that the next change
// of folder sends CWD instead of trusting a stale path.
void CFTPRemoteManager::ForgetRenamedWorkFolder(const CFTPActionRen& action) {
  // The item's kind is not consulted: callers may name a folder as a file
  // (the flag only matters for VMS paths), and a file is never the working folder.
  if (!m_pWorkFolder || !action.m_pSource) return;
  const std::string strOld = action.m_pSource->GetPath();
  const std::string strWork = m_pWorkFolder->GetPath();
  if (strWork == strOld || strWork.rfind(strOld + "/", 0) == 0) m_pWorkFolder.reset();
}

void CFTPRemoteManager::ReplyRen(CFTPActionRen* pAction, const std::vector<std::string>& lines,
                                 uint16_t nCode) {
  switch (pAction->m_nState) {
    case STATE_RNFR:
      if (nCode != 350 || !pAction->m_pDestination) break;
      // The new name always takes the file form on VMS.
      if (SendCommand(CMD_RNTO, pAction->m_pDestination->GetPath(), true)) Enter(*this, pAction, STATE_RNTO);
      return;
    case STATE_RNTO:
      if (nCode != 250) break;
      ForgetRenamedWorkFolder(*pAction);
      if (const auto* pData = pAction->CallerData<CFTPActionCallerDataRen>())
        Events().RemoteRenamed(*pData);
      FinishAction();
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}
