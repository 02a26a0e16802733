/*
 * Takes in what the engine reports and either forwards it or keeps it until the run asks for it.
 * Log lines, request ends and session ends are queued to the main thread as closures, while
 * connect and explore results are copied on the calling thread into snapshots behind a mutex. The
 * secretary's counts per request id tell afterwards how a request went. A captured listing packs
 * its names into one string with offsets, so an entry can be read only through the listing it
 * belongs to.
 */
#include "tools/ftpprobe/ProbeWindows.h"

#include <cstdio>

#include "actions/FTPAction.h"
#include "app/shared/FTPFile.h"

#include "tools/ftpprobe/ParseCommand.h"

void CProbeOutput::Line(const std::string& strText) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::fwrite(strText.data(), 1, strText.size(), stdout);
  // The empty test must come first, since back() on an empty string is undefined; an empty text
  // prints a blank line.
  if (strText.empty() || strText.back() != '\n') std::fputc('\n', stdout);
}

void CProbeOutput::Error(const std::string& strText) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Without this flush, results still buffered would appear after the complaint when both streams
  // go to the same terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "ftpprobe: %s\n", strText.c_str());
  std::fflush(stderr);
}

void CProbeOutput::Flush() {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::fflush(stdout);
}

CProbeOutput& ProbeOut() {
  // A function-local static is initialised once even when several threads arrive together, so any
  // thread may make the first call.
  static CProbeOutput output;
  return output;
}

CProbeWindow::CProbeWindow(Handler handler) : m_handler(std::move(handler)) {
  m_hWnd = plat::RegisterWindow(this);
}

CProbeWindow::~CProbeWindow() {
  if (m_hWnd) plat::UnregisterWindow(m_hWnd);
}

void CProbeWindow::OnPostedMessage(plat::UINT nMsg, plat::WPARAM wParam, plat::LPARAM lParam,
                                   std::unique_ptr<plat::CMsgPayload> pPayload) {
  // The handler becomes the owner of the payload; with no handler set, the payload is destroyed on
  // return.
  if (m_handler) m_handler(nMsg, wParam, lParam, std::move(pPayload));
}

void CProbeStatusBar::SetPaneTexts(int nSlots, const std::string& strPane0,
                                   const std::string& strPane1) {
  // Pane 0 shows slot 1 (or "Ready" when idle); pane 1 shows slot 2 only
  // while two slots are up. A slot that disappears is forgotten, so the
  // same text showing up again later is reported again.
  const std::string* texts[2] = {&strPane0, nSlots == 2 ? &strPane1 : nullptr};
  for (int i = 0; i < 2; ++i) {
    if (!texts[i]) {
      m_bShown[i] = false;
      m_strShown[i].clear();
      continue;
    }
    // The flag is needed beside the text: a slot whose first text is empty equals the cleared
    // string and would otherwise go unreported.
    if (m_bShown[i] && m_strShown[i] == *texts[i]) continue;
    m_bShown[i] = true;
    m_strShown[i] = *texts[i];
    if (m_fnChanged) m_fnChanged(i + 1, *texts[i]);
  }
}

// Only the stored texts are guarded by this mutex; the shown texts that SetPaneTexts compares are
// used without a lock.
void CProbeStatusBar::OnSlotTextStored(int nSlot, const std::string& strText) {
  std::lock_guard<std::mutex> guard(m_storedMutex);
  m_arrStored.emplace_back(nSlot, strText);
}

std::vector<std::pair<int, std::string>> CProbeStatusBar::TakeStoredTexts() {
  std::lock_guard<std::mutex> guard(m_storedMutex);
  // The exchange leaves an empty list behind, so each stored text is handed out once.
  return std::exchange(m_arrStored, {});
}

void CProbeFolderPane::OnConnectDone(CFTPAction* pAction) {
  // The copy is made before the lock is taken, so a large folder does not hold up a reader of the
  // connect result.
  CProbeListing listing = Capture(pAction);
  std::lock_guard<std::mutex> guard(m_mutex);
  m_connect.m_bDone = true;
  m_connect.m_bSucceeded = pAction->Succeeded();
  m_connect.m_nResult = pAction->m_nResult;
  m_connect.m_strReport = pAction->GetReport();
  m_listing = std::move(listing);
}

void CProbeFolderPane::OnExploreDone(CFTPAction* pAction) {
  CProbeListing listing = Capture(pAction);
  std::lock_guard<std::mutex> guard(m_mutex);
  // An action without content stores an invalid listing here, so an older one cannot pass for the
  // new result.
  m_listing = std::move(listing);
}

CProbeFolderPane::ConnectResult CProbeFolderPane::GetConnectResult() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_connect;
}

CProbeListing CProbeFolderPane::TakeListing() {
  std::lock_guard<std::mutex> guard(m_mutex);
  CProbeListing listing = std::move(m_listing);
  // Moving copies the valid flag but does not clear it, so without this reset a second call would
  // return an empty listing marked valid.
  m_listing = CProbeListing();
  return listing;
}

CProbeListing CProbeFolderPane::Capture(CFTPAction* pAction) {
  CProbeListing listing;
  const CFTPFolderContent* pContent = pAction ? pAction->GetFolderContent() : nullptr;
  // Invalid means that there was no content at all; an empty folder gives a valid listing with no
  // entries.
  if (!pContent) return listing;
  listing.m_bValid = true;
  size_t nText = 0;
  // This first pass only adds up the text lengths, so that the second fills storage reserved once.
  for (const CFTPFileArray* pList : {&pContent->GetFiles(), &pContent->GetFolders()})
    for (const auto& pItem : *pList) nText += pItem->m_strName.size() + pItem->m_strLinkTarget.size();
  listing.Reserve(pContent->GetFiles().GetSize() + pContent->GetFolders().GetSize(), nText);
  for (const CFTPFileArray* pList : {&pContent->GetFiles(), &pContent->GetFolders()})
    for (const auto& pItem : *pList) listing.Add(*pItem);
  return listing;
}

void CProbeListing::Add(const CFTPFile& item) {
  CProbeEntry entry;
  // Offsets stay right when the text reallocates, where pointers would not. The start must be read
  // before the appends below: after "a.txt", a link "b" to "c" gets start 5 and lengths 1 and 1,
  // and the text becomes "a.txtbc".
  entry.m_nNameStart = m_strText.size();
  entry.m_nNameLength = static_cast<uint32_t>(item.m_strName.size());
  entry.m_nTargetLength = static_cast<uint32_t>(item.m_strLinkTarget.size());
  entry.m_nSize = item.m_nSize;
  entry.m_bSizeInBytes = item.m_bSizeInBytes;
  entry.m_time = item.m_timeModified;
  entry.m_bIsFile = item.m_bIsFile;
  entry.m_bIsLink = !item.m_strLinkTarget.empty();
  m_strText += item.m_strName;
  m_strText += item.m_strLinkTarget;
  m_arrEntries.push_back(entry);
}

std::string_view CProbeListing::Name(const CProbeEntry& entry) const {
  // The view points into the listing's text, so it must not be used after another Add or after the
  // listing is moved or destroyed.
  return std::string_view(m_strText).substr(entry.m_nNameStart, entry.m_nNameLength);
}

std::string CProbeListing::Line(const CProbeEntry& entry) const {
  CFTPFile item(std::string(Name(entry)), CFTPSiteHandle(), entry.m_bIsFile);
  item.m_nSize = entry.m_nSize;
  item.m_timeModified = entry.m_time;
  item.m_strLinkTarget =
      std::string(m_strText, entry.m_nNameStart + entry.m_nNameLength, entry.m_nTargetLength);
  return FormatEntryLine(item);
}

const CProbeEntry* CProbeListing::Find(std::string_view strName) const {
  // Entries are compared in order with exact case, so a file wins over a folder of the same name.
  // The pointer returned lasts until the next Add or the end of the listing.
  for (const CProbeEntry& entry : m_arrEntries)
    if (Name(entry) == strName) return &entry;
  return nullptr;
}

void CProbeSecretary::ActionDone(CFTPAction* pAction) {
  // The result is read before the action goes to the base class, and the lock is released by then.
  if (pAction && !m_bClosed && !pAction->m_bOwnedByParent) {
    std::lock_guard<std::mutex> guard(m_mutex);
    Outcome& outcome = m_mapOutcomes[pAction->m_nID];
    ++outcome.m_nDone;
    if (!pAction->Succeeded()) ++outcome.m_nFailed;
  }
  CFTPSecretary::ActionDone(pAction);
}

CProbeSecretary::Outcome CProbeSecretary::GetOutcome(uint32_t nID) {
  std::lock_guard<std::mutex> guard(m_mutex);
  const auto it = m_mapOutcomes.find(nID);
  // An unknown id gives zero done and zero failed, so a failure count of zero alone does not prove
  // success.
  return it == m_mapOutcomes.end() ? Outcome() : it->second;
}

void CProbeEvents::OnMainThread(std::function<void()> fn) {
  // This is tested when the closure is queued, not when it runs. The closures capture this object,
  // so it must outlive them.
  if (m_bClosing || plat::Ui().IsClosing()) return;
  plat::Ui().Post(std::move(fn));
}

void CProbeEvents::SessionEnded(CFTPSiteHandle hSite) {
  OnMainThread([this, hSite] {
    if (m_fnSessionEnded) m_fnSessionEnded(hSite);
  });
}

void CProbeEvents::SessionSecured(CFTPSiteHandle hSite) {
  // Marked on the session's thread, in order with the slots' reset at the
  // request's end (as the program's status bar is).
  if (m_pStatusBar) m_pStatusBar->MarkSecured(hSite);
}

void CProbeEvents::RequestFinished() {
  OnMainThread([this] {
    if (m_fnRequestFinished) m_fnRequestFinished();
  });
}

void CProbeEvents::LogLine(const char* pszMark, const std::string& strLine) {
  // The line is copied but the mark is kept as a bare pointer, so callers must pass a string
  // literal or other lasting text.
  OnMainThread([this, pszMark, strLine] {
    if (m_fnLogLine) m_fnLogLine(pszMark, strLine);
  });
}

void CProbeEvents::OnConnectDone(CFTPAction* pAction) {
  if (m_pFolderPane) m_pFolderPane->OnConnectDone(pAction);
}

void CProbeEvents::OnExploreDone(CFTPAction* pAction) {
  if (m_pFolderPane) m_pFolderPane->OnExploreDone(pAction);
}
