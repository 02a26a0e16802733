/*
 * Lets an operation run to its end with no user: questions get preset answers at once, after being
 * recorded.
 */
#include "localfs/LFSHeadless.h"

#include <chrono>

void CLFSHeadlessDialog::RunUntilEnded() {
  // The loop checks again after each pump, so the one-second limit does not cut short a longer
  // operation.
  while (!HasEnded())
    m_backend.PumpUntil([this] { return HasEnded(); }, std::chrono::seconds(1));
}

int CLFSHeadlessDialog::ShowQuestion(const std::string& strText, unsigned nStyle) {
  m_questions.push_back(strText);
  switch (nStyle & plat::MB_TYPEMASK) {
    case plat::MB_OK:
      return plat::IDOK;
    case plat::MB_OKCANCEL:
      // A preset other than IDOK counts as IDCANCEL, which makes the delete worker stop.
      return m_nFailureAnswer == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
    default:
      return plat::IDCANCEL;  // the worker asks nothing else
  }
}

int CLFSHeadlessDialog::ShowReplaceConfirmation(const CLFSFileStatus& existing,
                                                const CLFSFileStatus& with) {
  m_replaces.push_back({existing.m_strFullName, with.m_strFullName});
  return m_nReplaceAnswer;
}

void CLFSHeadlessDialog::SetControlText(plat::HWND hControl, const std::string& strText) {
  m_texts.emplace_back(hControl, strText);
}

void CLFSHeadlessDialog::SetProgressPos(plat::HWND hControl, int nPercent) {
  (void)hControl;
  m_percents.push_back(nPercent);
}
