// The two "replace an existing file?" questions as dialogs.
//
// CReplaceConfirmationLFSDlg ("Replace Confirmation"): a local copy or move
// meets an existing file. It shows the existing file and the one that would
// replace it (path, "Size : 1,234 Bytes", "Modified : <locale date and
// time>") and answers IDYES (6), LFS_YES_TO_ALL (5), IDNO (7) or IDCANCEL
// (2); Esc and the close box give IDCANCEL, and so does a dialog shown
// before Fill.
//
// CReplaceConfirmationTLDlg ("Overwrite Confirmation"): a download meets an
// existing local file. It shows the two items as texts and answers with the
// TL_* codes of localfs/LFSConfirm.h: Overwrite 3, Resume 4, Cancel 2,
// Overwrite All 6, Resume All 7, Cancel All 5; Esc and the close box give 2.
// The two resume buttons are enabled only when resume is possible.
//
// Both are modal on the window thread: Ask() shows the dialog and returns
// the answer.
#pragma once
#include <wx/dialog.h>

#include <string>

#include "localfs/LFSConfirm.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

class CReplaceConfirmationLFSDlg : public wxDialog {
 public:
  explicit CReplaceConfirmationLFSDlg(wxWindow* pParent);

  // Fills the fields: the existing file first, then the replacing one.
  void Fill(const CLFSFileStatus& existing, const CLFSFileStatus& with);
  int Ask();

  // "Size : 1,234 Bytes" and "Modified : <locale date and time>".
  static std::string SizeText(const CLFSFileStatus& status);
  static std::string TimeText(const CLFSFileStatus& status);

  static constexpr const char* kCaption = "Replace Confirmation";
  static constexpr const char* kText = "Would you like to replace";
  static constexpr int IDC_EXISTING_PATH = 1043;
  static constexpr int IDC_EXISTING_SIZE = 1044;
  static constexpr int IDC_EXISTING_TIME = 1045;
  static constexpr int IDC_WITH_PATH = 1046;
  static constexpr int IDC_WITH_SIZE = 1047;
  static constexpr int IDC_WITH_TIME = 1048;
  static constexpr int IDC_YES_TO_ALL = 1049;

 private:
  bool m_bFilled = false;
};

class CReplaceConfirmationTLDlg : public wxDialog {
 public:
  CReplaceConfirmationTLDlg(bool bResumePossible, wxWindow* pParent);

  void SetTexts(const std::string& strExisting, const std::string& strNew);
  int Ask();

  static constexpr const char* kCaption = "Overwrite Confirmation";
  static constexpr const char* kText = "Would you like to overwrite";
  static constexpr int IDC_EXISTING = 1043;
  static constexpr int IDC_NEW = 1046;
  static constexpr int IDC_OVERWRITE = 1111;
  static constexpr int IDC_RESUME = 1112;
  static constexpr int IDC_CANCEL = 1113;
  static constexpr int IDC_OVERWRITE_ALL = 1114;
  static constexpr int IDC_RESUME_ALL = 1115;
  static constexpr int IDC_CANCEL_ALL = 1116;

  // The answer of a button (TL_CANCEL for anything else).
  static int AnswerOf(int nButtonId);

 private:
  bool m_bResumePossible;
};
