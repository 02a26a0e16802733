// ParseListing: turns the listing that the data connection received for the
// running explore action into that action's folder content. The parsing
// itself is CFTPListingParser (LIST) or CFTPMlsdParser (MLSD); this is the session's side of it: the checks
// for unsupported servers and stop requests, thread priority, status bar
// and progress.
#include <memory>

#include "actions/FTPAction.h"
#include "app/shared/FTPEngineEvents.h"
#include "platform/Window.h"
#include "session/FTPListingBuffer.h"
#include "session/FTPListingParser.h"
#include "session/FTPMlsdParser.h"
#include "session/FTPRemoteManager.h"

namespace {

// The percent is cleared straight on the status bar: ReportPercent stays
// silent while the session is stopping, and a stopped parse must not leave
// its last percentage on show.
void ClearPercent(IFTPEngineEvents& events, uint32_t nPane) {
  events.SetSlotPercent(static_cast<int>(nPane), -1, true);
}

const CFTPListingBuffer* ListingOf(const CFTPAction* pAction) {
  const auto* pDir = dynamic_cast<const CFTPActionDir*>(pAction);
  return pDir ? dynamic_cast<const CFTPListingBuffer*>(pDir->m_pFile.get()) : nullptr;
}

}  // namespace

bool CFTPRemoteManager::ListingOverflowed() const {
  const CFTPListingBuffer* pListing = ListingOf(m_pCurAction);
  return pListing && pListing->IsTooLarge();
}

bool CFTPRemoteManager::ParseListing() {
  if (const CFTPListingBuffer* pListing = ListingOf(m_pCurAction); pListing && pListing->IsTooLarge()) {
    // The explore fails; it finishes once the server has acknowledged the
    // ABOR that broke the transfer off.
    CFTPAction* pAction = m_pCurAction;
    pAction->SetResult(RESULT_FAILED,
                       {"The folder listing is larger than " + std::to_string(pListing->Limit() >> 20) + " MB"},
                       this);
    if (pAction->WantsFailureReport() && !IsStopping())
      plat::MessageBox(pAction->GetReport(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  // A machine listing is read the same way whatever the server type.
  if (!m_bListingWithMlsd && !CFTPListingParser::IsSupported(m_nServerType)) {
    plat::MessageBox(CFTPListingParser::UnsupportedMessage(m_nServerType),
                     plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  CFTPAction* pAction = m_pCurAction;
  if (IsStopping() || !pAction || pAction->m_nKind != ACTION_DIR || pAction->m_bCancelled) {
    return false;
  }
  auto* pDir = static_cast<CFTPActionDir*>(pAction);
  if (!pDir->m_pFile) return false;

  SetThreadPriority(plat::ThreadPriority::Highest);
  const int nPane = static_cast<int>(m_nPane);
  Events().SetSlotBytes(nPane, 0, true);
  Events().SetSlotText(nPane, "Parse folder content", true);

  // The listed folder: the action's own, else the working folder (none
  // means the login folder, whose path is empty).
  if (pDir->m_pSource) {
    pDir->m_pDestination = std::make_unique<CFTPFolderContent>(*pDir->m_pSource);
  } else if (m_pWorkFolder) {
    pDir->m_pDestination = std::make_unique<CFTPFolderContent>(*m_pWorkFolder);
  } else {
    pDir->m_pDestination = std::make_unique<CFTPFolderContent>(CFTPFile("", m_hSite, false));
  }

  const std::string strLogin = m_pLoginFolder ? m_pLoginFolder->GetPath() : "";
  const std::string strWork = m_pWorkFolder ? m_pWorkFolder->GetPath() : "";
  const CFTPListingParser::AfterLine afterLine = [&](int64_t nRead, int64_t nLength) {
    if (IsStopping() || pAction->m_bCancelled) return false;
    if (nLength > 0) ReportPercent(static_cast<int>(nRead * 100 / nLength));
    return true;
  };
  bool bCompleted;
  if (m_bListingWithMlsd) {
    const CFTPMlsdParser parser(strLogin, strWork);
    bCompleted = parser.ParseListingFile(*pDir->m_pFile, *pDir->m_pDestination, afterLine);
  } else {
    const CFTPListingParser parser(m_nServerType, strLogin, strWork, plat::BreakTime(plat::GetCurrentTime()));
    bCompleted = parser.ParseListingFile(*pDir->m_pFile, *pDir->m_pDestination, afterLine);
  }

  ClearPercent(Events(), m_nPane);
  SetThreadPriority(plat::ThreadPriority::Normal);
  return bCompleted;
}
