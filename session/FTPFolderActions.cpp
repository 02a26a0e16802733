// Folder actions: explore (CWD through a child, TYPE A, PORT or PASV,
// LIST, or MLSD where the server offers it), change working folder, create folder, and the two ensure-folder
// machines, which try the folder directly and otherwise build it level by
// level through a chain of ensure actions for its ancestors.
#include <memory>

#include "actions/FTPAction.h"
#include "app/shared/FTPEngineEvents.h"
#include "session/FTPDataSocket.h"
#include "session/FTPListingBuffer.h"
#include "session/FTPRemoteManager.h"

namespace {

// The state names, for the helpers here as for the session's own members.
using enum res::EState;

bool ChildSucceeded(const CFTPAction* pAction) {
  return pAction->m_pChild && pAction->m_pChild->Succeeded();
}

bool ChildIsKind(const CFTPAction* pAction, uint16_t nKind) {
  return pAction->m_pChild && pAction->m_pChild->m_nKind == nKind;
}

// Children are kept by their parent and report nothing themselves.
template <class TAction>
CFTPAction* MakeChild(const CFTPAction* pParent, const CFTPFile* pFolder) {
  return new TAction(pParent->m_nID, pParent->m_pCallerData, pFolder, true, false);
}

}  // namespace

// --- explore ---

void CFTPRemoteManager::StartDir(CFTPActionDir* pAction) {
  switch (pAction->m_nState) {
    case STATE_DIR: {
      const CFTPFile* pFolder = pAction->m_pSource ? pAction->m_pSource.get() : m_pWorkFolder.get();
      StartChild(pAction, MakeChild<CFTPActionCd>(pAction, pFolder), STATE_DIR_CD);
      return;
    }
    case STATE_DIR_CD:
      if (!ChildSucceeded(pAction)) {
        FailAction(RESULT_FAILED);
        return;
      }
      // A child that succeeded must not lend its result to a later failure.
      pAction->DeleteChild();
      SendTypeStep(pAction, "A", STATE_DIR_TYPE, STATE_DIR_DATA);
      return;
    default:
      FailAction(RESULT_FAILED);
      return;
  }
}

void CFTPRemoteManager::ReplyDir(CFTPActionDir* pAction, const std::vector<std::string>& lines,
                                 uint16_t nCode) {
  switch (pAction->m_nState) {
    case STATE_DIR_TYPE:
      NoteTypeReply(nCode);
      if (nCode != 200) break;
      if (SendDataConnectionCommand()) Enter(*this, pAction, STATE_DIR_DATA);
      return;
    case STATE_DIR_DATA:
      if (!AcceptDataConnectionReply(lines, nCode, true)) return;
      pAction->m_pFile = std::make_unique<CFTPListingBuffer>(m_nMaxListingBytes);
      m_pDataSocket->PrepareTransfer(pAction->m_pFile.get(), false, 0);
      m_bListingWithMlsd = UsesMlsd() && !pAction->m_bPlainListing;
      if (!SendCommand(m_bListingWithMlsd ? CMD_MLSD : CMD_LIST, std::string())) return;
      ReportBytes(0);
      Enter(*this, pAction, STATE_DIR_LIST);
      return;
    case STATE_DIR_LIST:
      if (nCode == 125 || nCode == 150) {
        m_pListenSocket->AcceptPending();
        if (m_pDataSocket->IsOpen() && m_pDataSocket->IsPrepared()) {
          m_pDataSocket->m_nTotal = 0;  // a listing's size is never known
          m_pDataSocket->ReceiveData();
        }
        return;
      }
      if (nCode == 226 || nCode == 250) {
        // In active mode the final reply can be read before the accept
        // notification of a connection the server already made and closed.
        m_pListenSocket->AcceptPending();
        if (m_pDataSocket->IsOpen()) {
          m_pDataSocket->ReceiveData();
          m_pDataSocket->Close();
        }
        // A listing whose secure session did not end, or whose connection
        // was reset, may be cut short anywhere (a reset also throws away
        // what had not been read yet): it is not taken as the folder's
        // content, whatever the server's reply says.
        const CFTPDataSocket& data = *m_pDataSocket;
        if (!pAction->m_bAbortSent && (data.m_nTlsFault != 0 || data.m_bBroken)) {
          pAction->m_pDestination.reset();
          std::vector<std::string> report{
              data.m_nTlsFault != 0 ? data.TlsFaultText()
                                    : "Data connection broken after " + std::to_string(data.m_nMoved) + " bytes"};
          report.insert(report.end(), lines.begin(), lines.end());
          FailAction(RESULT_FAILED, nCode, report);
          return;
        }
        if (pAction->m_bAbortSent) {
          Enter(*this, pAction, STATE_DIR_ABORT);
        } else {
          FinishAction();
        }
        return;
      }
      if (!pAction->m_bAbortSent) break;
      if (nCode == 550) {
        FinishAction();
      } else {
        Enter(*this, pAction, STATE_DIR_ABORT);
      }
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

// --- change working folder ---

void CFTPRemoteManager::StartCd(CFTPActionFolder* pAction) {
  if (pAction->m_nState != STATE_CD || !pAction->m_pSource) {
    FailAction(RESULT_FAILED);
    return;
  }
  if (m_pWorkFolder && m_pWorkFolder->IsSame(*pAction->m_pSource)) {
    FinishAction();
    return;
  }
  if (SendCommand(CMD_CWD, pAction->m_pSource->GetPath())) Enter(*this, pAction, STATE_CD_SENT);
}

void CFTPRemoteManager::ReplyCd(CFTPActionFolder* pAction, const std::vector<std::string>& lines,
                                uint16_t nCode) {
  if (pAction->m_nState == STATE_CD_SENT && nCode == 250 && pAction->m_pSource) {
    m_pWorkFolder = std::make_unique<CFTPFile>(*pAction->m_pSource);
    FinishAction();
    return;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

// --- create folder ---

void CFTPRemoteManager::StartMd(CFTPActionFolder* pAction) {
  if (pAction->m_nState != STATE_MD || !pAction->m_pSource) {
    FailAction(RESULT_FAILED);
    return;
  }
  if (SendCommand(CMD_MKD, pAction->m_pSource->GetPath())) Enter(*this, pAction, STATE_MD_SENT);
}

void CFTPRemoteManager::ReplyMd(CFTPActionFolder* pAction, const std::vector<std::string>& lines,
                                uint16_t nCode) {
  if (pAction->m_nState == STATE_MD_SENT && nCode == 257 && pAction->m_pSource) {
    Events().RemoteFolderAdded(*pAction->m_pSource);
    FinishAction();
    return;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

// --- ensure folder existence ---
//
// Both kinds run one machine; they differ in which attempt comes first and
// in their state numbers.

namespace {

struct EnsureStates {
  uint16_t nStart;       // start: first attempt
  uint16_t nFirstDone;   // first attempt done: second attempt
  uint16_t nSecondDone;  // second attempt done: the chain
  uint16_t nStep;        // a chain step (or the action after its chain)
  uint16_t nStepFirst;   // the step's first attempt done
  uint16_t nStepSecond;  // the step's second attempt done
  uint16_t nNoAncestor;  // shown while failing a target without a parent folder
  bool bCreateFirst;
};

constexpr EnsureStates kChangeFirst{STATE_CDMD,         STATE_CDMD_CD,      STATE_CDMD_MD,
                                    STATE_CDMD_STEPS,   STATE_CDMD_STEP_CD, STATE_CDMD_STEP_MD,
                                    STATE_CDMD_STEP_MD, false};
constexpr EnsureStates kCreateFirst{STATE_MDCD,         STATE_MDCD_MD,      STATE_MDCD_CD,
                                    STATE_MDCD_STEPS,   STATE_MDCD_STEP_MD, STATE_MDCD_STEP_CD,
                                    STATE_MDCD_STEP_MD, true};

CFTPAction* MakeAttempt(const CFTPAction* pParent, const CFTPFile* pFolder, bool bCreate) {
  if (bCreate) return MakeChild<CFTPActionMd>(pParent, pFolder);
  return MakeChild<CFTPActionCd>(pParent, pFolder);
}

CFTPAction* MakeEnsureStep(const EnsureStates& states, const CFTPAction* pParent,
                           const CFTPFile* pFolder) {
  if (states.bCreateFirst) return MakeChild<CFTPActionMdCd>(pParent, pFolder);
  return MakeChild<CFTPActionCdMd>(pParent, pFolder);
}

uint16_t AttemptKind(bool bCreate) {
  return bCreate ? CFTPConstants::ACTION_MD : CFTPConstants::ACTION_CD;
}

// Queues one ensure step per ancestor of the target, the shortest path at
// the head, each step the child of the step for the next longer path and
// the first the child of pAction. False when the path has no ancestor.
bool QueueEnsureChain(CFTPRemoteManager& session, const EnsureStates& states,
                      CFTPActionFolder* pAction) {
  std::string strPath = pAction->m_pSource->GetPath();
  if (strPath.find('/') == std::string::npos) return false;
  pAction->DeleteChild();  // the refused second attempt
  Enter(session, pAction, states.nStep);
  CFTPAction* pPrevious = pAction;
  while (strPath.find('/') != std::string::npos) {
    strPath.resize(strPath.rfind('/'));
    const CFTPFile folder(strPath, pAction->m_pSource->m_hSite, false);
    CFTPAction* pStep = MakeEnsureStep(states, pAction, &folder);
    pStep->SetState(session.Events(), 0, states.nStep);
    pPrevious->m_pChild = pStep;  // owned by the step before it from now on
    // A step that could not be queued never succeeds, so its parent step
    // (or the action) fails when it runs.
    session.QueueAtHead(pStep);
    pPrevious = pStep;
  }
  session.StepAside();
  return true;
}

void RunEnsure(CFTPRemoteManager& session, const EnsureStates& states, CFTPActionFolder* pAction) {
  const uint16_t nState = pAction->m_nState;
  const bool bFirstCreates = states.bCreateFirst;
  if (!pAction->m_pSource) {
    session.FailAction(CFTPConstants::RESULT_FAILED);
    return;
  }
  const CFTPFile* pTarget = pAction->m_pSource.get();

  if (nState == states.nStart) {
    session.StartChild(pAction, MakeAttempt(pAction, pTarget, bFirstCreates), states.nFirstDone);
    return;
  }
  if (nState == states.nFirstDone || nState == states.nSecondDone) {
    const bool bFirst = nState == states.nFirstDone;
    const bool bCreated = bFirst ? bFirstCreates : !bFirstCreates;
    if (!ChildIsKind(pAction, AttemptKind(bCreated))) {
      session.FailAction(CFTPConstants::RESULT_FAILED);
      return;
    }
    if (ChildSucceeded(pAction)) {
      session.FinishAction();
      return;
    }
    if (bFirst) {
      pAction->DeleteChild();
      session.StartChild(pAction, MakeAttempt(pAction, pTarget, !bFirstCreates),
                         states.nSecondDone);
      return;
    }
    // Without a parent folder to build, the refused second attempt stays the
    // action's child, so that the report carries the server's reason.
    if (!QueueEnsureChain(session, states, pAction)) {
      Enter(session, pAction, states.nNoAncestor);
      session.FailAction(CFTPConstants::RESULT_FAILED);
    }
    return;
  }
  if (nState == states.nStep) {
    // The child is the step for the parent folder, when there is one.
    if (pAction->m_pChild && !pAction->m_pChild->Succeeded()) {
      session.FailAction(CFTPConstants::RESULT_FAILED);
      return;
    }
    pAction->DeleteChild();
    session.StartChild(pAction, MakeAttempt(pAction, pTarget, bFirstCreates), states.nStepFirst);
    return;
  }
  if (nState == states.nStepFirst) {
    if (ChildSucceeded(pAction)) {
      session.FinishAction();
      return;
    }
    pAction->DeleteChild();
    session.StartChild(pAction, MakeAttempt(pAction, pTarget, !bFirstCreates), states.nStepSecond);
    return;
  }
  if (nState == states.nStepSecond && ChildSucceeded(pAction)) {
    session.FinishAction();
    return;
  }
  session.FailAction(CFTPConstants::RESULT_FAILED);
}

}  // namespace

void CFTPRemoteManager::StartCdMd(CFTPActionFolder* pAction) {
  RunEnsure(*this, kChangeFirst, pAction);
}

void CFTPRemoteManager::StartMdCd(CFTPActionFolder* pAction) {
  RunEnsure(*this, kCreateFirst, pAction);
}
