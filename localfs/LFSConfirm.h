// The two confirmation questions of local work, asked through the platform's
// modal dialogs (plat::Ui().RunDialog) by name, with their fields:
//
//   "Replace Confirmation" (a local copy or move meets an existing file)
//     in:  existingPath, existingSize, existingTime, withPath, withSize,
//          withTime (texts ready to show: "Size : 1,024 Bytes",
//          "Modified : <locale date and time>")
//     result: IDYES 6, LFS_YES_TO_ALL 5, IDNO 7, IDCANCEL 2
//
//   "Overwrite Confirmation" (a transfer meets an existing file)
//     in:  existing, new (the two items as texts), resume ("1" when resume
//          is possible, else "0")
//     result: the TL_* codes below; closing the box gives TL_CANCEL.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/File.h"

inline constexpr const char* LFS_REPLACE_DIALOG = "Replace Confirmation";
inline constexpr const char* TL_OVERWRITE_DIALOG = "Overwrite Confirmation";

// The Yes To All button of the replace question.
inline constexpr int LFS_YES_TO_ALL = 5;

// Results of the overwrite question.
inline constexpr int TL_OVERWRITE = 3;
inline constexpr int TL_RESUME = 4;
inline constexpr int TL_CANCEL = 2;
inline constexpr int TL_OVERWRITE_ALL = 6;
inline constexpr int TL_RESUME_ALL = 7;
inline constexpr int TL_CANCEL_ALL = 5;

// A file status with the full (drive-letter) path it was read from.
struct CLFSFileStatus : public plat::CFileStatus {
  std::string m_strFullName;
};

// Reads the status of a drive-letter path; false when it does not exist.
bool GetLocalFileStatus(const std::string& strPath, CLFSFileStatus& status);

// "1234567" -> "1,234,567".
std::string FormatGroupedSize(uint64_t nValue);

// Asks the replace question on the calling thread (the window thread):
// existing item first, then the one that would replace it.
int AskReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with);

// Asks the overwrite question of a transfer; any thread may call it. The
// answer is one of the TL_* codes (a resume answer only when resume is
// possible).
int AskOverwriteConfirmation(const std::string& strExisting, const std::string& strNew,
                             bool bResumePossible);
// What a button of the overwrite question answers: a TL_* code as it is, a
// resume answer only when resume is possible (TL_CANCEL otherwise, as its
// buttons are disabled then), and TL_CANCEL for anything else (the box was
// closed).
int OverwriteAnswer(int nButton, bool bResumePossible);

// The window that asks the overwrite question, installed by the program's
// main window (and removed, with an empty function, before it goes). It is
// called on the asking thread and answers with a TL_* code. Without one the
// question goes to the platform's dialog by name (TL_OVERWRITE_DIALOG),
// which the headless tools and tests answer.
using OverwriteQuestionFn = std::function<int(const std::string& strExisting,
                                              const std::string& strNew, bool bResumePossible)>;
void SetOverwriteQuestion(OverwriteQuestionFn fnAsk);
