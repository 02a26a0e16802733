#include "localfs/LFSConfirm.h"

#include <memory>
#include <mutex>

#include "app/shared/FTPHelpers.h"
#include "platform/Drives.h"
#include "platform/Time.h"
#include "platform/Window.h"

bool GetLocalFileStatus(const std::string& strPath, CLFSFileStatus& status) {
  std::string strSystem;
  if (!plat::ToSystemPath(strPath, strSystem)) return false;
  if (!plat::GetFileStatus(strSystem, status)) return false;
  // The status is read through the system path, but the drive-letter path is kept for display.
  // After a false return the name is not set.
  status.m_strFullName = strPath;
  return true;
}

std::string FormatGroupedSize(uint64_t nValue) { return GroupThousands(nValue); }

namespace {

// The prefix makes the keys: "existing" gives existingPath, existingSize and existingTime, so both
// files fit in one request.
void FillStatusFields(plat::CDialogRequest& request, const std::string& strPrefix,
                      const CLFSFileStatus& status) {
  request.fields[strPrefix + "Path"] = status.m_strFullName;
  request.fields[strPrefix + "Size"] =
      "Size : " + FormatGroupedSize(static_cast<uint64_t>(status.m_size)) + " Bytes";
  request.fields[strPrefix + "Time"] = "Modified : " + plat::FormatTimeLocale(status.m_mtime);
}

}  // namespace

int AskReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with) {
  plat::CDialogRequest request;
  request.strDialog = LFS_REPLACE_DIALOG;
  FillStatusFields(request, "existing", existing);
  FillStatusFields(request, "with", with);
  return plat::Ui().RunDialog(request);
}

namespace {

// The installed question: sessions copy it under the lock and call the copy,
// so removing it never pulls it away from under a question being asked.
std::mutex s_questionMutex;
std::shared_ptr<const OverwriteQuestionFn> s_pQuestion;

// Only the pointer is copied under the lock, so a question that stays open blocks neither other
// askers nor SetOverwriteQuestion.
std::shared_ptr<const OverwriteQuestionFn> InstalledQuestion() {
  std::lock_guard<std::mutex> lock(s_questionMutex);
  return s_pQuestion;
}

}  // namespace

void SetOverwriteQuestion(OverwriteQuestionFn fnAsk) {
  std::shared_ptr<const OverwriteQuestionFn> pQuestion;
  // An empty function leaves the pointer null, which is what sends AskOverwriteConfirmation to the
  // platform's dialog.
  if (fnAsk) pQuestion = std::make_shared<const OverwriteQuestionFn>(std::move(fnAsk));
  std::lock_guard<std::mutex> lock(s_questionMutex);
  s_pQuestion = std::move(pQuestion);
}

int AskOverwriteConfirmation(const std::string& strExisting, const std::string& strNew,
                             bool bResumePossible) {
  int nResult = TL_CANCEL;
  if (const auto pQuestion = InstalledQuestion()) {
    nResult = (*pQuestion)(strExisting, strNew, bResumePossible);
  } else {
    plat::CDialogRequest request;
    request.strDialog = TL_OVERWRITE_DIALOG;
    request.fields["existing"] = strExisting;
    request.fields["new"] = strNew;
    request.fields["resume"] = bResumePossible ? "1" : "0";
    nResult = plat::Ui().RunDialog(request);
  }
  return OverwriteAnswer(nResult, bResumePossible);
}

// With resume not possible, TL_RESUME_ALL (7) becomes TL_CANCEL (2). These codes must not be mixed
// with those of the replace question, where 5 is Yes To All while here it is TL_CANCEL_ALL.
int OverwriteAnswer(int nButton, bool bResumePossible) {
  switch (nButton) {
    case TL_OVERWRITE:
    case TL_CANCEL:
    case TL_OVERWRITE_ALL:
    case TL_CANCEL_ALL:
      return nButton;
    case TL_RESUME:
    case TL_RESUME_ALL:
      // The resume buttons are disabled when resume is not possible.
      return bResumePossible ? nButton : TL_CANCEL;
    default:
      return TL_CANCEL;  // the box was closed
  }
}
