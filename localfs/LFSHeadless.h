// A local progress "dialog" without a screen, for tests and command-line
// tools: the worker's questions are answered from a fixed policy, and what
// the dialog would have shown (questions, replace pairs, texts, percents) is
// recorded. The thread that calls DoModal plays the window thread and pumps
// the headless backend until the worker is done.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "localfs/LFSDialog.h"
#include "platform/Headless.h"

class CLFSHeadlessDialog : public CLFSDialogCore {
 public:
  CLFSHeadlessDialog(Kind nKind, plat::CHeadlessBackend& backend, IFTPEngineEvents& events)
      : CLFSDialogCore(nKind, events), m_backend(backend) {}

  // Answers: to the replace question (IDYES, LFS_YES_TO_ALL, IDNO or
  // IDCANCEL) and to the OK/Cancel failure questions (IDOK or IDCANCEL).
  int m_nReplaceAnswer = plat::IDYES;
  int m_nFailureAnswer = plat::IDOK;

  struct CReplaceAsked {
    std::string strExisting;
    std::string strWith;
  };
  std::vector<std::string> m_questions;  // texts of the failure questions
  std::vector<CReplaceAsked> m_replaces;
  std::vector<std::pair<plat::HWND, std::string>> m_texts;  // control texts as set
  std::vector<int> m_percents;                              // progress bar positions

 protected:
  void RunUntilEnded() override;
  int ShowQuestion(const std::string& strText, unsigned nStyle) override;
  int ShowReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with) override;
  void SetControlText(plat::HWND hControl, const std::string& strText) override;
  void SetProgressPos(plat::HWND hControl, int nPercent) override;

 private:
  plat::CHeadlessBackend& m_backend;
};
