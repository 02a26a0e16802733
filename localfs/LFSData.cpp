/*
 * Links a worker that copies or moves files with the dialog that shows its progress and answers
 * its questions. The worker posts a message to the dialog and, for a question, blocks on an event
 * until an answer or a cancel sets it. Progress goes the other way round: the worker stores the
 * current texts and percentage under a lock and posts a message, and the view later fetches what
 * has changed. Cancelling sets a flag and wakes the waiting worker, so a wake-up alone does not
 * mean that there is an answer.
 */
#include "localfs/LFSData.h"

#include <chrono>

#include "localfs/LFSSystem.h"

namespace {

// How often a waiting worker looks whether the program is closing.
constexpr std::chrono::milliseconds kAnswerPoll{100};

}  // namespace

// True only says that the event was set, which a Cancel does as well, so callers test IsCancelled
// before they use m_nAnswer. False means the program is closing, noticed at the next 100 ms poll.
bool CLFSData::WaitForAnswer() {
  while (!m_answerEvent.Wait(kAnswerPoll)) {
    if (plat::Ui().IsClosing()) return false;
  }
  return true;
}

void CLFSData::CancelFromWorker() {
  m_bCancel = 1;
  m_answerEvent.SetEvent();
}

int CLFSData::AskQuestion(const std::string& strText, unsigned nType) {
  m_strQuestion = strText;
  m_nQuestionType = nType;
  // The default answer and the reset must come before the post: the dialog may answer at once, and
  // a later reset would wipe that answer out and leave the worker waiting.
  m_nAnswer = plat::IDCANCEL;
  m_answerEvent.ResetEvent();
  // Without a dialog the answer is IDCANCEL but the job is not marked cancelled; AskReplace does
  // mark it in that case.
  if (m_hDialog == 0 || !plat::PostMessage(m_hDialog, WM_LFS_QUESTION)) return plat::IDCANCEL;
  if (!WaitForAnswer()) {
    CancelFromWorker();
    return plat::IDCANCEL;
  }
  return IsCancelled() ? plat::IDCANCEL : m_nAnswer;
}

int CLFSData::AskReplace(const std::string& strSource, const std::string& strDest) {
  if (m_bYesToAll) return plat::IDYES;
  // If either status cannot be read, as when the destination does not exist yet, there is nothing
  // to compare and the copy goes ahead unasked.
  if (!GetLocalFileStatus(strSource, m_withStatus) ||
      !GetLocalFileStatus(strDest, m_existingStatus))
    return plat::IDYES;
  m_nAnswer = plat::IDCANCEL;
  m_answerEvent.ResetEvent();
  const bool bAsked = m_hDialog != 0 && plat::PostMessage(m_hDialog, WM_LFS_ASK_REPLACE);
  if (!bAsked || !WaitForAnswer()) {
    CancelFromWorker();
    return plat::IDCANCEL;
  }
  if (IsCancelled()) return plat::IDCANCEL;
  switch (m_nAnswer) {
    case LFS_YES_TO_ALL:
      // Remembered for the job: later files return IDYES at the top without reading any status.
      m_bYesToAll = 1;
      return plat::IDYES;
    case plat::IDYES:
      return plat::IDYES;
    case plat::IDNO:
      return plat::IDNO;
    case plat::IDCANCEL:
    default:
      // Cancel here ends the whole job, while IDNO skips just this file.
      CancelFromWorker();
      return plat::IDCANCEL;
  }
}

// With source folder C:/a and destination D:/x, the source C:/a/b/c.txt gives the folder D:/x/b
// and the name c.txt.
bool CLFSData::ComputeDestination(const std::string& strSourcePath, std::string& strFolder,
                                  std::string& strName, bool* pbUnusableName) const {
  if (pbUnusableName) *pbUnusableName = false;
  // Matching the prefix is not enough: C:/ab/f starts with C:/a, but the character after it is no
  // slash, so it is refused.
  const std::string& strBase = m_sourceFolder.m_strPath;
  // The source must lie inside the source folder; its relative part becomes
  // the part below the destination folder.
  if (strBase.empty() || strSourcePath.size() <= strBase.size() + 1 ||
      strSourcePath.compare(0, strBase.size(), strBase) != 0 ||
      strSourcePath[strBase.size()] != '/')
    return false;
  const std::string strRelative = strSourcePath.substr(strBase.size() + 1);
  const std::string strTarget = m_destFolder.m_strPath + "/" + strRelative;
  const size_t nLast = strTarget.rfind('/');
  // Both results are set before the names are checked, because CopyOneFile shows the folder in its
  // message when a name is unusable.
  strFolder = strTarget.substr(0, nLast);
  strName = strTarget.substr(nLast + 1);
  // Every part below the destination folder must be a plain name, so that
  // the target cannot lie outside it.
  size_t nStart = 0;
  while (true) {
    const size_t nSlash = strRelative.find('/', nStart);
    const std::string strPart = strRelative.substr(
        nStart, nSlash == std::string::npos ? std::string::npos : nSlash - nStart);
    if (!lfs::IsUsableName(strPart)) {
      if (pbUnusableName) *pbUnusableName = true;
      return false;
    }
    if (nSlash == std::string::npos) break;
    nStart = nSlash + 1;
  }
  return true;
}

// Equal drive letters only make a rename worth trying; CopyOneFile still copies when it fails with
// EXDEV.
bool CLFSData::IsSameDriveMove() const {
  return m_bMove && !m_sourceFolder.m_strPath.empty() && !m_destFolder.m_strPath.empty() &&
         m_sourceFolder.m_strPath[0] == m_destFolder.m_strPath[0];
}

void CLFSData::UpdateProgressTexts(CLFSProgressView& view) {
  plat::CSingleLock lock(m_lock);
  struct Field {
    plat::HWND hControl;
    const std::string& strCur;
    std::string& strShown;
  };
  const Field fields[] = {{m_hFileText, m_strCurFile, m_strShownFile},
                          {m_hSourceText, m_strCurSource, m_strShownSource},
                          {m_hDestText, m_strCurDest, m_strShownDest}};
  // Comparing with the text last shown lets several queued progress messages cost one update; the
  // later ones find nothing changed.
  for (const Field& field : fields) {
    if (field.hControl == 0 || field.strCur == field.strShown) continue;
    field.strShown = field.strCur;
    view.SetControlText(field.hControl, field.strShown);
  }
  if (m_hProgress != 0 && m_nCurPercent != m_nShownPercent) {
    m_nShownPercent = m_nCurPercent;
    view.SetProgressPos(m_hProgress, m_nShownPercent);
  }
}

void CLFSData::Cancel() {
  // The flag is set before the event, so a worker woken by it already sees the cancel.
  m_bCancel = 1;
  m_answerEvent.SetEvent();
}

void CLFSData::PostProgress() {
  if (m_hDialog != 0 && m_bShowProgress) plat::PostMessage(m_hDialog, WM_LFS_PROGRESS);
}

void CLFSData::PostDone() {
  if (m_hDialog != 0) plat::PostMessage(m_hDialog, WM_LFS_DONE);
}

// The inner block releases the lock before the message is posted and the callback runs, so neither
// happens with m_lock held.
void CLFSData::SetCurrentFile(const std::string& strPath) {
  {
    plat::CSingleLock lock(m_lock);
    if (m_strCurFile == strPath) return;
    m_strCurFile = strPath;
  }
  PostProgress();
  if (m_fnOnCurrentFile) m_fnOnCurrentFile(strPath);
}

void CLFSData::SetCurrentSourceDest(const std::string& strSource, const std::string& strDest,
                                    bool bResetPercent) {
  {
    plat::CSingleLock lock(m_lock);
    m_strCurSource = strSource;
    m_strCurDest = strDest;
    if (bResetPercent) m_nCurPercent = 0;
  }
  PostProgress();
}

void CLFSData::SetCurrentPercent(int nPercent) {
  {
    plat::CSingleLock lock(m_lock);
    // Many steps give the same whole number: 8 MB chunks of an 8000 MB file advance 0.1 percent
    // each, so about ten calls lead to one message.
    if (m_nCurPercent == nPercent) return;
    m_nCurPercent = nPercent;
  }
  if (m_fnOnPercent) m_fnOnPercent(nPercent);
  PostProgress();
}
