// File copies in the four directions: download (remote to local), upload
// (local to remote), a copy within one site and a copy between two sites
// (both through a temporary file: the source is received first, then sent
// to the destination), and the dispatch that sends a folder to the folder
// machine (FTPFolderCopy.cpp). A move is the copy followed by the deletion
// of its source.
//
// Every transfer sends TYPE with the letter the settings give the remote
// file's name. Text transfers convert line ends on the local side (see
// FTPTransferFile.h), so a text download is never resumed: offsets on the
// wire and on disk differ.
//
// A file counts as copied only when its data arrived or went out whole: a
// data connection that was reset, a download shorter than the size its
// reply to RETR announced, an active download whose server never
// connected, a send that failed and a local read or write that failed (a
// full disk) fail the file, whatever the server's final reply says, and a
// move then keeps its source. A download goes into a new file beside its
// destination that takes the destination's place only when it is whole, so
// a failed overwrite leaves the destination as it was; a resumed download
// appends to the destination itself. What arrived of a download that
// stopped short is kept for the next download to resume (see
// SettleIncompleteDownload). Nothing in the
// local destination is followed through a link: a link where a file goes
// is replaced by the file, a link where a folder goes is refused.
#include <filesystem>
#include <memory>

#include "actions/FTPAction.h"
#include "actions/FTPEngineConfig.h"
#include "app/shared/FTPEngineEvents.h"
#include "localfs/LFSConfirm.h"
#include "localfs/LFSHelpers.h"
#include "localfs/LFSSystem.h"
#include "platform/Drives.h"
#include "profile/FTPSettings.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPTransferFile.h"

namespace {

using enum res::EState;  // the copy machines name their states

// Replace choices of a copy (m_nReplaceChoice) and of a request
// (the host's replace-all choice).
constexpr uint8_t kChoiceAsk = 0;
constexpr uint8_t kChoiceOverwrite = 1;
constexpr uint8_t kChoiceResume = 2;
constexpr uint8_t kChoiceSkip = 3;

bool ChildSucceeded(const CFTPAction* pAction) {
  return pAction->m_pChild && pAction->m_pChild->Succeeded();
}

bool IsMove(const CFTPActionCopy* pAction) { return (pAction->m_nDirection & CFTPConstants::DIR_MOVE) != 0; }

// "A" or "I" for the remote file of a transfer, by the settings of the
// session's configuration and the request's operation (a download to view
// is text).
std::string TransferType(const CFTPRemoteManager& session, const CFTPAction& action, const CFTPFile& remote) {
  const CFTPSettings* pSettings = session.Config().GetSettings();
  return pSettings ? pSettings->GetTransferType(remote.GetName(), action.GetOperation()) : std::string("I");
}

bool IsTextType(const std::string& strType) { return strType == "A"; }

std::string SystemPath(const CFTPFile& local) {
  std::string strSystem;
  if (!plat::ToSystemPath(local.GetPath(), strSystem)) return std::string();
  return strSystem;
}

// A local file of the transfer could not be opened or made: the reason
// for the failure report. A regular file is asked for where a pipe or a
// device would hold the session (EINVAL then).
void NoteOpenFault(CFTPActionCopy* pAction, const char* pszDoing, int nErrno, const char* pszFile = "local file") {
  pAction->m_bLocalFault = true;
  if (!pAction->m_strLocalFault.empty()) return;
  pAction->m_strLocalFault = nErrno == EINVAL ? std::string("The local item is not a regular file.")
                                              : CFTPTransferFile::FaultText(pszFile, pszDoing, nErrno);
}

// The report of a failure that has a local reason: that reason first.
std::vector<std::string> LocalReason(const CFTPActionCopy* pAction) {
  if (pAction->m_strLocalFault.empty()) return {};
  return {pAction->m_strLocalFault};
}

// Opens a local file of a transfer; false when it cannot be opened.
bool OpenLocal(std::unique_ptr<plat::CFile>& pFile, CFTPActionCopy* pAction, const CFTPFile& item,
               bool bText, unsigned nFlags) {
  const std::string strSystem = SystemPath(item);
  if (strSystem.empty()) return false;
  auto pTransfer = std::make_unique<CFTPTransferFile>(bText, &pAction->m_bLocalFault, &pAction->m_strLocalFault);
  if (!pTransfer->Open(strSystem, nFlags)) {
    NoteOpenFault(pAction, "opened", errno);
    return false;
  }
  pFile = std::move(pTransfer);
  return true;
}

// Closes the temporary file of a remote-to-remote copy and removes it.
void RemoveTempFile(CFTPActionCopy* pAction) {
  if (!pAction->m_pTempFile) return;
  const std::string strPath = pAction->m_pTempFile->GetFilePath();
  pAction->m_pTempFile->Close();
  pAction->m_pTempFile.reset();
  std::error_code ec;
  if (!strPath.empty()) std::filesystem::remove(strPath, ec);
}

// The name a copy gives its destination: for an entry of a listing the
// name the listing holds, otherwise the last part of the item's path.
std::string CopiedName(const CFTPFile& source) {
  return source.m_pParent ? source.m_strName : source.GetName();
}

// A name is used as one path component of the destination only when it
// cannot lead out of the destination folder: not empty, ".", "..", and
// holding neither "/" nor a backslash.
bool HasSafeNames(const CFTPActionCopy* pAction) {
  if (!pAction->m_pSource || !pAction->m_pDestination) return false;
  if (!lfs::IsUsableName(CopiedName(*pAction->m_pSource))) return false;
  // A local destination's own last component is checked too: it is the
  // name the file gets on disk.
  if (!pAction->m_pDestination->m_hSite && !lfs::IsUsableName(pAction->m_pDestination->GetName()))
    return false;
  return true;
}

// Where a copy within one site would put an item with respect to the
// item itself. Onto its own path the file would be read and written back
// in place, and a move would then delete the only copy; into itself a
// folder copy would find its own new folder among the entries and grow
// level after level.
enum class CSelfPlace { Elsewhere, Onto, Into };

CSelfPlace SelfPlaceOf(const CFTPActionCopy* pAction) {
  if ((pAction->m_nDirection & ~CFTPConstants::DIR_MOVE) != CFTPConstants::DIR_SAME_SITE)
    return CSelfPlace::Elsewhere;
  const std::string strSource = pAction->m_pSource->GetPath();
  const std::string strDest = pAction->m_pDestination->GetPath();
  if (strDest == strSource) return CSelfPlace::Onto;
  if (pAction->m_pSource->m_bIsFile) return CSelfPlace::Elsewhere;
  const size_t nLength = strSource.size();
  const bool bInside = nLength == 0 || (strDest.size() > nLength && strDest[nLength] == '/' &&
                                        strDest.compare(0, nLength, strSource) == 0);
  return bInside ? CSelfPlace::Into : CSelfPlace::Elsewhere;
}

}  // namespace

// --- dispatch ---

void CFTPRemoteManager::StartCopy(CFTPActionCopy* pAction) {
  if (!pAction->m_pSource || !pAction->m_pDestination) {
    FailAction(RESULT_FAILED);
    return;
  }
  if (pAction->m_nState == STATE_COPY && !HasSafeNames(pAction)) {
    FailAction(RESULT_FAILED);
    return;
  }
  if (pAction->m_nState == STATE_COPY) {
    switch (SelfPlaceOf(pAction)) {
      case CSelfPlace::Onto:
        // The item is there already: nothing is done, and the source of a
        // move stays (and with it the folder of a folder move).
        if (IsMove(pAction)) pAction->KeepParentSource();
        FinishAction();
        return;
      case CSelfPlace::Into:
        FailAction(RESULT_FAILED);
        return;
      case CSelfPlace::Elsewhere:
        break;
    }
  }
  if (!pAction->m_pSource->m_bIsFile) {
    StartFolderCopy(pAction);
    return;
  }
  switch (pAction->m_nDirection & ~DIR_MOVE) {
    case DIR_REMOTE_TO_LOCAL:
      StartDownload(pAction);
      break;
    case DIR_LOCAL_TO_REMOTE:
      StartUpload(pAction);
      break;
    case DIR_SAME_SITE:
    case DIR_BETWEEN_SITES:
      StartRemoteCopy(pAction);
      break;
    default:
      FailAction(RESULT_FAILED);
      break;
  }
}

void CFTPRemoteManager::ReplyCopy(CFTPActionCopy* pAction, const std::vector<std::string>& lines,
                                  uint16_t nCode) {
  switch (pAction->m_nDirection & ~DIR_MOVE) {
    case DIR_REMOTE_TO_LOCAL:
      ReplyDownload(pAction, lines, nCode);
      break;
    case DIR_LOCAL_TO_REMOTE:
      ReplyUpload(pAction, lines, nCode);
      break;
    case DIR_SAME_SITE:
    case DIR_BETWEEN_SITES:
      ReplyRemoteCopy(pAction, lines, nCode);
      break;
    default:
      FailAction(RESULT_FAILED, nCode, lines);
      break;
  }
}

// --- pieces shared by the machines ---

namespace {

// 125 or 150 to RETR: the size the server announces, and the data that may
// already be there.
void OnReceiveStarts(CFTPRemoteManager& session, const std::vector<std::string>& lines) {
  session.GetListenSocket()->AcceptPending();
  CFTPDataSocket& data = *session.GetDataSocket();
  // An announced size that is the data socket's own "no transfer" mark
  // stands for no known size, or what follows would be dropped. It is kept
  // also when the data has ended already: the final reply checks it.
  uint64_t nSize = CFTPRemoteManager::ParseExpectedSize(lines);
  if (nSize == CFTPDataSocket::kNoTransfer) nSize = 0;
  data.m_nAnnounced = nSize;
  if (!data.IsPrepared()) return;
  // The size counts also when an active server connects only after this
  // reply: the accept starts the receive then.
  data.m_nTotal = nSize;
  if (data.IsOpen()) data.ReceiveData();
}

// What the data of a receive that the server calls complete came to.
struct CReceiveCheck {
  std::string strFault;   // why it is not whole, or "" when it is
  std::string strLonger;  // more came than the server said the file holds: how much
};

// The bytes that came are held against the size that the reply to RETR
// announced, else against the size in the folder listing the file came
// from. A resumed download announces either the whole file or what is
// left of it: both pass when everything came. Binary data must match
// exactly. A text transfer changes line ends on the way, so its count says
// nothing against the listing, and against the announced size it counts
// only from below (the wire carries at least the file's bytes).
CReceiveCheck CheckReceive(const CFTPRemoteManager& session, const CFTPDataSocket& data,
                           const CFTPActionCopy* pAction, bool bNeverConnected) {
  if (bNeverConnected) return {"No data connection was made"};
  // An encrypted connection that did not end its TLS session may have been
  // cut by anyone on the way: the size announced proves nothing then.
  if (data.m_nTlsFault != 0) return {data.TlsFaultText()};
  const bool bBinary = session.GetWireType() == "I";
  const uint64_t nOffset = pAction->m_nResumeOffset;
  const uint64_t nMoved = data.m_nMoved;
  const uint64_t nHave = nOffset + nMoved;
  const CFTPFile& source = *pAction->m_pSource;
  const bool bAnnounced = data.m_nAnnounced != 0;
  const bool bListed = !bAnnounced && bBinary && source.m_bSizeInBytes;
  if (!bAnnounced && !bListed) {
    if (data.m_bBroken) return {"Data connection broken after " + std::to_string(nMoved) + " bytes"};
    return {};
  }
  const uint64_t nExpected = bAnnounced ? data.m_nAnnounced : source.m_nSize;
  const bool bWhole = bBinary ? nHave == nExpected || (nOffset != 0 && bAnnounced && nMoved == nExpected)
                              : nHave >= nExpected;
  if (bWhole) return {};
  if (data.m_bBroken) return {"Data connection broken after " + std::to_string(nMoved) + " bytes"};
  const std::string strOf = bAnnounced ? " bytes" : " bytes of the size in the folder listing";
  if (nHave < nExpected)
    return {"Only " + std::to_string(nHave) + " of " + std::to_string(nExpected) + strOf + " received"};
  return {std::string(), "Received " + std::to_string(nHave) + " bytes, more than the " +
                            std::to_string(nExpected) + (bAnnounced ? " announced" : " of the folder listing")};
}

// 226 or 250 to RETR: takes what is left and closes the data connection,
// which completes the file. Says whether the data is whole; a local fault
// is in the action's flag.
CReceiveCheck OnReceiveEnds(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  // In active mode the final reply can be read before the accept
  // notification of a connection the server already made and closed.
  session.GetListenSocket()->AcceptPending();
  // Still listening: the server never connected, so nothing came at all.
  const bool bNeverConnected = session.GetListenSocket()->m_bListening;
  CFTPDataSocket& data = *session.GetDataSocket();
  if (data.IsOpen()) data.ReceiveData();
  if (data.IsOpen() || data.IsPrepared()) data.Close();
  if (data.m_bWriteFailed) pAction->m_bLocalFault = true;
  // Closing the data connection closed a download's file; a temporary file
  // stays open for the upload, and what it still holds back goes to the
  // disk now, so that a full disk shows before anything is sent.
  if (pAction->m_pTempFile && !pAction->m_pTempFile->Seek(0)) pAction->m_bLocalFault = true;
  return CheckReceive(session, data, pAction, bNeverConnected);
}

// A move whose download brought more than the server said the file holds
// does not count on it, but what came may well be the file as it is now:
// it is kept, where the destination is free, else beside it
// ("<name>.received", ".received.1" ...; an existing file stays as it
// was). A resumed download wrote into its destination already. Returns
// where it is, or "" (nothing kept: a move between remote folders keeps
// its source instead).
std::string KeepLongerDownload(IFTPEngineEvents& events, CFTPActionCopy* pAction) {
  if (!CFTPRemoteManager::IsFileDownload(pAction) || pAction->m_bLocalFault) return std::string();
  const std::string strDestination = pAction->m_pDestination->GetPath();
  if (pAction->m_pFile2) {
    pAction->m_pFile2->Close();
    pAction->m_pFile2.reset();
  }
  if (!pAction->m_pPartFile) return strDestination;
  std::string strKept;
  if (pAction->m_pPartFile->Place(false)) {
    strKept = strDestination;
  } else {
    constexpr int kMaxNames = 100;  // a bound on the names tried
    for (int n = 0; n < kMaxNames && strKept.empty(); ++n) {
      const std::string strSuffix = ".received" + (n == 0 ? std::string() : "." + std::to_string(n));
      if (pAction->m_pPartFile->PlaceAt(pAction->m_pPartFile->GetTarget() + strSuffix))
        strKept = strDestination + strSuffix;
    }
  }
  if (strKept.empty()) return std::string();
  pAction->m_pPartFile.reset();
  events.LocalFileAdded(strKept);
  return strKept;
}

// 125 or 150 to STOR: the remote file is being stored; the data goes out
// now when the connection exists, else when the server connects. A send
// that fails is kept in the data socket for the final reply.
void OnSendStarts(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  session.Events().RemoteFileAdded(*pAction->m_pDestination);
  CFTPDataSocket& data = *session.GetDataSocket();
  data.m_bSendPending = true;
  // A connection the server made already is accepted here; the accept
  // sends and closes at once.
  session.GetListenSocket()->AcceptPending();
  if (data.m_bConnected) {
    data.SendData();
    data.Close();
    Enter(session, pAction, STATE_PUT_SENT);
  }
}

// What a step of a transfer came to.
enum class CTransferStep {
  Running,  // the reply was taken: the transfer, or its abort, goes on
  Whole,    // the file arrived or went out whole: the machine goes on
  Failed,   // the action has failed (and may be gone)
};

// Fails a transfer (what a download received is settled as the action
// fails); the report gives the reason the data is not whole (if that is
// why), then the server's reply.
CTransferStep FailTransfer(CFTPRemoteManager& session, CFTPActionCopy* pAction,
                           const std::string& strFault, uint16_t nCode,
                           const std::vector<std::string>& lines) {
  // A remote-to-remote copy's temporary file goes with the failed receive.
  if (pAction->m_nState == STATE_GET_RETR) RemoveTempFile(pAction);
  std::vector<std::string> report;
  if (!strFault.empty()) report.push_back(strFault);
  report.insert(report.end(), lines.begin(), lines.end());
  session.FailAction(CFTPConstants::RESULT_FAILED, nCode, report);
  return CTransferStep::Failed;
}

// The replies of a running transfer, alike in every machine: a receive
// waits in state 60, a send in 66 (for 125 or 150) and 67 (for the final
// reply). 125 or 150 starts the data; 226 or 250 ends it, and the file
// counts only when the data arrived or went out whole and nothing failed
// on the local side. After ABOR every reply that is not the start of the
// data leads to nAbortState, whose next reply finishes the action.
CTransferStep OnTransferReply(CFTPRemoteManager& session, CFTPActionCopy* pAction,
                              const std::vector<std::string>& lines, uint16_t nCode,
                              uint16_t nAbortState) {
  const bool bStarts = nCode == 125 || nCode == 150;
  const bool bEnds = nCode == 226 || nCode == 250;
  const uint16_t nState = pAction->m_nState;
  if (nState == STATE_GET_RETR && bStarts) {
    OnReceiveStarts(session, lines);
    return CTransferStep::Running;
  }
  if (nState == STATE_PUT_STOR && bStarts) {
    OnSendStarts(session, pAction);
    return CTransferStep::Running;
  }
  CReceiveCheck check;
  if (nState == STATE_GET_RETR && bEnds) check = OnReceiveEnds(session, pAction);
  std::string& strFault = check.strFault;
  if (pAction->m_bAbortSent) {
    Enter(session, pAction, nAbortState);
    return CTransferStep::Running;
  }
  const bool bSendEnds = nState == STATE_PUT_SENT && bEnds;
  // Any other reply is a refusal.
  if (!bSendEnds && !(nState == STATE_GET_RETR && bEnds)) return FailTransfer(session, pAction, "", nCode, lines);
  const CFTPDataSocket& data = *session.GetDataSocket();
  if (bSendEnds && data.m_bBroken)
    strFault = data.m_nTlsFault != 0 ? data.TlsFaultText()
                                     : "Data connection broken after " + std::to_string(data.m_nMoved) + " bytes";
  if (strFault.empty() && pAction->m_bLocalFault) strFault = pAction->m_strLocalFault;
  // More than the server said: a copy keeps all of it as the file and says
  // so; a move, which deletes its source only after a copy known to be
  // whole, fails and keeps what came.
  if (!check.strLonger.empty() && strFault.empty() && !pAction->m_bLocalFault) {
    if (!IsMove(pAction)) {
      session.LogText(check.strLonger + ": the file is kept as it came.");
    } else {
      strFault = check.strLonger;
      if (const std::string strKept = KeepLongerDownload(session.Events(), pAction); !strKept.empty()) {
        strFault += "; what arrived is kept in " + strKept;
        session.LogText("Kept the " + std::to_string(pAction->m_nResumeOffset + data.m_nMoved) +
                        " bytes that arrived in " + strKept + ": more than the server said the file holds.");
      }
    }
  }
  if (!strFault.empty() || pAction->m_bLocalFault)
    return FailTransfer(session, pAction, strFault, nCode, lines);
  return CTransferStep::Whole;
}

// A download that arrived whole takes the place of its destination (a
// resumed one is already there). False when it cannot be put there.
bool PlaceDownload(IFTPEngineEvents& events, CFTPActionCopy* pAction) {
  if (pAction->m_pFile2) {
    pAction->m_pFile2->Close();
    pAction->m_pFile2.reset();
  }
  if (pAction->m_bLocalFault) return false;
  if (!pAction->m_pPartFile) return true;
  if (!pAction->m_pPartFile->Place(true)) return false;
  pAction->m_pPartFile.reset();
  events.LocalFileAdded(pAction->m_pDestination->GetPath());
  return true;
}

}  // namespace

bool CFTPRemoteManager::IsFileDownload(const CFTPActionCopy* pAction) {
  return (pAction->m_nDirection & ~CFTPConstants::DIR_MOVE) == CFTPConstants::DIR_REMOTE_TO_LOCAL &&
         pAction->m_pSource && pAction->m_pSource->m_bIsFile && pAction->m_pDestination;
}

void CFTPRemoteManager::SettleIncompleteDownload(CFTPActionCopy* pAction) {
  if (!IsFileDownload(pAction)) return;
  // Closing the data connection writes what it still holds into the file
  // and closes it.
  if (m_pDataSocket && m_pDataSocket->IsPrepared()) m_pDataSocket->Close();
  if (pAction->m_pFile2) {
    pAction->m_pFile2->Close();
    pAction->m_pFile2.reset();
  }
  // A resumed download wrote into its destination: what arrived stays
  // there, for the next resume to go on from.
  if (!pAction->m_pPartFile) return;
  std::unique_ptr<plat::CPartFile> pPart = std::move(pAction->m_pPartFile);
  // Binary data arrives in order, so what came is the file's true
  // beginning, and where the server can resume it is worth keeping. A
  // text transfer's offsets are not the file's, a local fault may have
  // cut a write short, and a file that was already there (an overwrite)
  // stays as it was.
  plat::CFileStatus status;
  if (!m_bResumeSupported || IsTextType(TransferType(*this, *pAction, *pAction->m_pSource)) || pAction->m_bLocalFault ||
      !plat::GetFileStatus(pPart->GetPath(), status) || status.m_size <= 0 || !pPart->Place(false))
    return;
  const std::string strPath = pAction->m_pDestination->GetPath();
  LogText("Kept the " + std::to_string(status.m_size) + " bytes that arrived in " + strPath +
          ": downloading the file again can resume it.");
  Events().LocalFileAdded(strPath);
}

namespace {

// The remote source of a move is deleted by a child delete action.
void StartSourceDelete(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  pAction->DeleteChild();
  session.StartChild(pAction,
                     new CFTPActionDel(pAction->m_nID, pAction->m_pCallerData,
                                       pAction->m_pSource.get(), true, false, false),
                     STATE_DEL_MOVED);
  // Called from reply handlers too: the child runs on the next message.
  session.PostThreadMessage(CFTPConstants::WM_SESSION_RUN);
}

// Start in state 71: the child delete of the moved source has run.
void FinishSourceDelete(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  if (ChildSucceeded(pAction)) {
    pAction->DeleteChild();
    session.FinishAction();
  } else {
    session.FailAction(CFTPConstants::RESULT_FAILED);
  }
}

// A move deletes its source only once the server is known to hold all of
// it: a server can answer 226 for a file it kept only part of. Where the
// server has SIZE (its FEAT lists it), the size of the stored file is asked
// after a binary upload (a text upload changes line ends on the way, so
// its size says nothing). True when SIZE went out: its reply goes on in
// state 79; false when there is nothing to ask.
bool AskStoredSize(CFTPRemoteManager& session, CFTPActionCopy* pAction) {
  if (!IsMove(pAction) || !session.GetFeatures().m_bSize || session.GetWireType() != "I") return false;
  pAction->m_nStoredBytes = session.GetDataSocket()->m_nMoved;
  if (session.SendCommand(CFTPRemoteManager::CMD_SIZE, pAction->m_pDestination->GetPath()))
    Enter(session, pAction, STATE_PUT_SIZE);
  return true;
}

// The reply to that SIZE ("213 100000"): true when the server holds every
// byte sent; otherwise the move fails and keeps its source.
bool OnStoredSizeReply(CFTPRemoteManager& session, CFTPActionCopy* pAction,
                       const std::vector<std::string>& lines, uint16_t nCode) {
  uint64_t nHeld = 0;
  std::string strFault;
  if (nCode != 213 || !CFTPRemoteManager::ParseSizeReply(lines, nHeld))
    strFault = "The server did not confirm the size of the stored file: the source is kept";
  else if (nHeld != pAction->m_nStoredBytes)
    strFault = "The server holds " + std::to_string(nHeld) + " of the " + std::to_string(pAction->m_nStoredBytes) +
               " bytes sent: the source is kept";
  if (strFault.empty()) return true;
  FailTransfer(session, pAction, strFault, nCode, lines);
  return false;
}

}  // namespace

// --- download (direction 2) ---

// The overwrite question for a download over an existing local file. The
// answers that end in All are remembered for the rest of the request.
uint8_t CFTPRemoteManager::ChooseReplace(const CFTPActionCopy* pAction) {
  uint8_t nChoice = m_pHost->GetReplaceAllChoice();
  if (nChoice != kChoiceAsk) return nChoice;
  const std::string strExisting = pAction->m_pDestination->GetPath();
  const std::string strNew = GetHostLabel() + " : " + pAction->m_pSource->GetPath();
  switch (AskOverwriteConfirmation(strExisting, strNew, m_bResumeSupported)) {
    case TL_OVERWRITE:
      return kChoiceOverwrite;
    case TL_RESUME:
      return kChoiceResume;
    case TL_OVERWRITE_ALL:
      nChoice = kChoiceOverwrite;
      break;
    case TL_RESUME_ALL:
      nChoice = kChoiceResume;
      break;
    case TL_CANCEL_ALL:
      nChoice = kChoiceSkip;
      break;
    default:  // Cancel, or the box was closed
      return kChoiceSkip;
  }
  m_pHost->SetReplaceAllChoice(nChoice);
  return nChoice;
}

void CFTPRemoteManager::StartDownload(CFTPActionCopy* pAction) {
  switch (pAction->m_nState) {
    case STATE_COPY: {
      const std::string strType = TransferType(*this, *pAction, *pAction->m_pSource);
      const std::string strSystem = SystemPath(*pAction->m_pDestination);
      if (strSystem.empty()) {
        FailAction(RESULT_FAILED);
        return;
      }
      plat::CFileStatus status;
      pAction->m_nReplaceChoice = kChoiceAsk;
      pAction->m_nResumeOffset = 0;
      if (lfs::EntryExists(pAction->m_pDestination->GetPath())) {
        pAction->m_nReplaceChoice = ChooseReplace(pAction);
        if (pAction->m_nReplaceChoice == kChoiceSkip) {
          // Skipped without a message; the file was not moved, so the
          // folder of a folder move stays where it is.
          if (IsMove(pAction)) pAction->KeepParentSource();
          FinishAction();
          return;
        }
        if (pAction->m_nReplaceChoice == kChoiceResume) {
          // The wire's offsets of a text transfer are not the file's: it
          // starts from the beginning instead. So does a download onto a
          // link, which replaces the link and leaves the file it names alone.
          if (IsTextType(strType) || !plat::GetFileStatus(strSystem, status) || status.m_bIsFolder ||
              status.m_bIsLink) {
            pAction->m_nReplaceChoice = kChoiceOverwrite;
          } else {
            pAction->m_nResumeOffset = static_cast<uint64_t>(status.m_size);
          }
        }
      }
      SendTypeStep(pAction, strType, STATE_GET_TYPE, STATE_GET_DATA);
      return;
    }
    case STATE_DEL_MOVED:
      FinishSourceDelete(*this, pAction);
      return;
    default:
      FailAction(RESULT_FAILED);
      return;
  }
}

namespace {

// Reply to the TYPE of a transfer: after 200, PORT or PASV, then state
// nNext; false for any other reply.
bool OnTypeReply(CFTPRemoteManager& session, CFTPActionCopy* pAction, uint16_t nCode, uint16_t nNext) {
  session.NoteTypeReply(nCode);
  if (nCode != 200) return false;
  if (session.SendDataConnectionCommand()) Enter(session, pAction, nNext);
  return true;
}

// Opens the download's local file: a new file beside the destination, or
// the destination itself to resume it (never through a link).
bool OpenDownloadFile(CFTPActionCopy* pAction, bool bText, bool bResume) {
  const std::string strSystem = SystemPath(*pAction->m_pDestination);
  if (strSystem.empty()) return false;
  auto pFile = std::make_unique<CFTPTransferFile>(bText, &pAction->m_bLocalFault, &pAction->m_strLocalFault);
  if (bResume) {
    if (!pFile->Open(strSystem, plat::CFile::modeReadWrite | plat::CFile::modeNoFollow)) {
      NoteOpenFault(pAction, "opened", errno);
      return false;
    }
  } else {
    auto pPart = std::make_unique<plat::CPartFile>();
    if (!pPart->Create(strSystem, *pFile)) {
      NoteOpenFault(pAction, "created", errno);
      return false;
    }
    pAction->m_pPartFile = std::move(pPart);
  }
  pAction->m_pFile2 = std::move(pFile);
  return true;
}

// Opens the download's local file, prepares the receive and sends RETR. A
// resumed file is there already and is announced now; a new one when it
// takes its place.
void BeginRetrieve(CFTPRemoteManager& session, CFTPActionCopy* pAction, bool bResume) {
  const bool bText = IsTextType(TransferType(session, *pAction, *pAction->m_pSource));
  if (!bResume) pAction->m_nResumeOffset = 0;
  if (!OpenDownloadFile(pAction, bText, bResume)) {
    session.FailAction(CFTPConstants::RESULT_FAILED, 0, LocalReason(pAction));
    return;
  }
  if (bResume) session.Events().LocalFileAdded(pAction->m_pDestination->GetPath());
  session.GetDataSocket()->PrepareTransfer(pAction->m_pFile2.get(), false,
                                         bResume ? pAction->m_nResumeOffset : 0);
  if (session.SendCommand(CFTPRemoteManager::CMD_RETR, pAction->m_pSource->GetPath()))
    Enter(session, pAction, STATE_GET_RETR);
}

}  // namespace

void CFTPRemoteManager::ReplyDownload(CFTPActionCopy* pAction, const std::vector<std::string>& lines,
                                      uint16_t nCode) {
  switch (pAction->m_nState) {
    case STATE_GET_TYPE:
      // A resume asks for the file's size first where the server has SIZE
      // (after TYPE I: some servers refuse SIZE in ASCII mode).
      if (nCode == 200 && pAction->m_nReplaceChoice == kChoiceResume && m_features.m_bSize) {
        if (SendCommand(CMD_SIZE, pAction->m_pSource->GetPath())) Enter(*this, pAction, STATE_GET_SIZE);
        return;
      }
      if (OnTypeReply(*this, pAction, nCode, STATE_GET_DATA)) return;
      break;
    case STATE_GET_SIZE: {
      // "213 1048576". A local file larger than the server's is no part
      // of it: resumed it would keep its wrong end, so it is downloaded
      // whole. A refused SIZE leaves the resume as it was.
      uint64_t nRemote = 0;
      if (nCode == 213 && ParseSizeReply(lines, nRemote) && nRemote < pAction->m_nResumeOffset) {
        LogText("The local file is larger than the server's (" + std::to_string(nRemote) +
                " bytes): it is downloaded whole instead of resumed.");
        pAction->m_nReplaceChoice = kChoiceOverwrite;
        pAction->m_nResumeOffset = 0;
      }
      if (SendDataConnectionCommand()) Enter(*this, pAction, STATE_GET_DATA);
      return;
    }
    case STATE_GET_DATA:
      if (pAction->m_nReplaceChoice == kChoiceResume) {
        // The passive address is kept for the connect after REST.
        if (!AcceptDataConnectionReply(lines, nCode, false)) return;
        if (SendCommandValue(CMD_REST, pAction->m_nResumeOffset)) Enter(*this, pAction, STATE_GET_REST);
        return;
      }
      if (!AcceptDataConnectionReply(lines, nCode, true)) return;
      BeginRetrieve(*this, pAction, false);
      return;
    case STATE_GET_REST: {
      // A server that refuses REST gets the whole file again, rewritten.
      const bool bResume = nCode == 350;
      if (IsPassive() && !OpenPassiveTo(m_strPassiveHost, m_nPassivePort)) break;
      BeginRetrieve(*this, pAction, bResume);
      return;
    }
    case STATE_GET_RETR:
      if (OnTransferReply(*this, pAction, lines, nCode, STATE_GET_ABORT) != CTransferStep::Whole) return;
      if (!PlaceDownload(Events(), pAction)) {
        FailAction(RESULT_FAILED);
      } else if (IsMove(pAction)) {
        StartSourceDelete(*this, pAction);
      } else {
        FinishAction();
      }
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

// --- upload (direction 1) ---

void CFTPRemoteManager::StartUpload(CFTPActionCopy* pAction) {
  if (pAction->m_nState != STATE_COPY) {
    FailAction(RESULT_FAILED);
    return;
  }
  SendTypeStep(pAction, TransferType(*this, *pAction, *pAction->m_pDestination), STATE_PUT_TYPE, STATE_PUT_DATA);
}

namespace {

// Reply to PORT or PASV before a STOR: the connection (passive), the
// prepared send from pFile and STOR.
void BeginStore(CFTPRemoteManager& session, CFTPActionCopy* pAction, plat::CFile* pFile,
                const std::vector<std::string>& lines, uint16_t nCode) {
  if (!session.AcceptDataConnectionReply(lines, nCode, true)) return;
  if (session.IsPassive()) session.GetDataSocket()->m_bConnected = true;
  if (!pFile) {
    session.FailAction(CFTPConstants::RESULT_FAILED);
    return;
  }
  session.GetDataSocket()->PrepareTransfer(pFile, true, 0);
  if (session.SendCommand(CFTPRemoteManager::CMD_STOR, pAction->m_pDestination->GetPath()))
    Enter(session, pAction, STATE_PUT_STOR);
}

}  // namespace

void CFTPRemoteManager::ReplyUpload(CFTPActionCopy* pAction, const std::vector<std::string>& lines,
                                    uint16_t nCode) {
  switch (pAction->m_nState) {
    case STATE_PUT_TYPE:
      if (OnTypeReply(*this, pAction, nCode, STATE_PUT_DATA)) return;
      break;
    case STATE_PUT_DATA: {
      const bool bText = IsTextType(TransferType(*this, *pAction, *pAction->m_pDestination));
      if (!pAction->m_pFile1 &&
          !OpenLocal(pAction->m_pFile1, pAction, *pAction->m_pSource, bText,
                     plat::CFile::modeRead | plat::CFile::modeRegular)) {
        // Checked before the data connection is set up, so that nothing is
        // stored for a source that cannot be read; a pipe or a device is
        // not even opened (a pipe would hold the session).
        FailAction(RESULT_FAILED, 0, LocalReason(pAction));
        return;
      }
      BeginStore(*this, pAction, pAction->m_pFile1.get(), lines, nCode);
      return;
    }
    case STATE_PUT_STOR:
    case STATE_PUT_SENT:
      // The source is deleted only after it went out whole, and the server
      // holds all of it where it can tell.
      if (OnTransferReply(*this, pAction, lines, nCode, STATE_PUT_ABORT) != CTransferStep::Whole) return;
      if (!IsMove(pAction)) {
        FinishAction();
        return;
      }
      if (AskStoredSize(*this, pAction)) return;
      DeleteMovedLocalSource(pAction);
      return;
    case STATE_PUT_SIZE:
      if (OnStoredSizeReply(*this, pAction, lines, nCode)) DeleteMovedLocalSource(pAction);
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}

void CFTPRemoteManager::DeleteMovedLocalSource(CFTPActionCopy* pAction) {
  Enter(*this, pAction, STATE_DEL_MOVED);
  if (ForceDeleteFile(pAction->m_pSource->GetPath(), Events())) {
    FinishAction();
  } else {
    FailAction(RESULT_FAILED);
  }
}

// --- within one site (direction 4) and between two sites (direction 8) ---
//
// The source is received into a temporary file on the source's session and
// then sent from it, on the same session (4) or on the destination's (8).
// The temporary file keeps the bytes as they came over the wire, so a text
// transfer is sent back exactly as it was received.

void CFTPRemoteManager::StartRemoteCopy(CFTPActionCopy* pAction) {
  const bool bBetweenSites = (pAction->m_nDirection & ~DIR_MOVE) == DIR_BETWEEN_SITES;
  if (bBetweenSites && pAction->m_pDestination->m_hSite == m_hSite) {
    // The destination's side: the upload of the temporary file.
    if (pAction->m_nState != STATE_PUT_WAIT) {
      FailAction(RESULT_FAILED);
      return;
    }
    SendTypeStep(pAction, TransferType(*this, *pAction, *pAction->m_pDestination), STATE_PUT_TYPE, STATE_PUT_DATA);
    return;
  }
  switch (pAction->m_nState) {
    case STATE_COPY:
      SendTypeStep(pAction, TransferType(*this, *pAction, *pAction->m_pSource), STATE_GET_TYPE, STATE_GET_DATA);
      return;
    case STATE_PUT_DONE:
      if (!bBetweenSites) break;
      StartSourceDelete(*this, pAction);
      return;
    case STATE_DEL_MOVED:
      FinishSourceDelete(*this, pAction);
      return;
    default:
      break;
  }
  FailAction(RESULT_FAILED);
}

bool CFTPRemoteManager::DeleteMovedRemoteSource(CFTPActionCopy* pAction) {
  if ((pAction->m_nDirection & ~DIR_MOVE) != DIR_BETWEEN_SITES) {
    StartSourceDelete(*this, pAction);
    return true;
  }
  // The source lies on the other site: its session deletes it.
  const CFTPSiteHandle hBack = pAction->m_pSource->m_hSite;
  if (!hBack) return false;
  Enter(*this, pAction, STATE_PUT_DONE);
  HandOver(hBack, true);
  return true;
}

void CFTPRemoteManager::ReplyRemoteCopy(CFTPActionCopy* pAction,
                                        const std::vector<std::string>& lines, uint16_t nCode) {
  const bool bBetweenSites = (pAction->m_nDirection & ~DIR_MOVE) == DIR_BETWEEN_SITES;
  switch (pAction->m_nState) {
    case STATE_GET_TYPE:
      if (OnTypeReply(*this, pAction, nCode, STATE_GET_DATA)) return;
      break;
    case STATE_GET_DATA: {
      if (!AcceptDataConnectionReply(lines, nCode, true)) return;
      Enter(*this, pAction, STATE_GET_RETR);
      RemoveTempFile(pAction);
      auto pTemp = std::make_unique<CFTPTransferFile>(false, &pAction->m_bLocalFault, &pAction->m_strLocalFault,
                                                      "temporary file");
      if (!plat::CreateTempFile("ftp", "", *pTemp)) {
        NoteOpenFault(pAction, "created", errno, "temporary file");
        FailAction(RESULT_FAILED, 0, LocalReason(pAction));
        return;
      }
      pAction->m_pTempFile = std::move(pTemp);
      m_pDataSocket->PrepareTransfer(pAction->m_pTempFile.get(), false, 0);
      SendCommand(CMD_RETR, pAction->m_pSource->GetPath());
      return;
    }
    case STATE_GET_RETR: {
      // Between two sites the source's side waits for the abort in 68.
      const uint16_t nAbortState = bBetweenSites ? STATE_PUT_ABORT : STATE_GET_ABORT;
      if (OnTransferReply(*this, pAction, lines, nCode, nAbortState) != CTransferStep::Whole) return;
      if (!bBetweenSites) {
        SendTypeStep(pAction, TransferType(*this, *pAction, *pAction->m_pDestination), STATE_PUT_TYPE, STATE_PUT_DATA);
        return;
      }
      const CFTPSiteHandle hTo = pAction->m_pDestination->m_hSite;
      if (!hTo) break;
      Enter(*this, pAction, STATE_PUT_WAIT);
      HandOver(hTo, true);
      return;
    }
    case STATE_PUT_TYPE:
      if (OnTypeReply(*this, pAction, nCode, STATE_PUT_DATA)) return;
      break;
    case STATE_PUT_DATA:
      BeginStore(*this, pAction, pAction->m_pTempFile.get(), lines, nCode);
      return;
    case STATE_PUT_STOR:
    case STATE_PUT_SENT: {
      if (OnTransferReply(*this, pAction, lines, nCode, STATE_PUT_ABORT) != CTransferStep::Whole) return;
      RemoveTempFile(pAction);
      pAction->DeleteChild();
      if (!IsMove(pAction)) {
        FinishAction();
        return;
      }
      if (AskStoredSize(*this, pAction)) return;
      if (DeleteMovedRemoteSource(pAction)) return;
      break;
    }
    case STATE_PUT_SIZE:
      if (!OnStoredSizeReply(*this, pAction, lines, nCode)) return;
      if (DeleteMovedRemoteSource(pAction)) return;
      break;
    default:
      break;
  }
  FailAction(RESULT_FAILED, nCode, lines);
}
