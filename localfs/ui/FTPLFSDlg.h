// The local progress dialogs as windows: "Copying..." / "Moving..." (the
// "From :" and "To :" texts of the file being copied and a progress bar) and
// "Deleting..." (the file or folder being deleted), each with Cancel.
//
// The operation itself is CLFSDialogCore's (localfs/LFSDialog.h): the caller
// fills m_data.m_items (and for a copy m_data.m_sourceFolder,
// m_data.m_destFolder and m_bMove) and calls DoModal, which returns IDOK or
// IDCANCEL. The window appears only when the operation takes longer than a
// second. Cancel, Esc and the close box ask the worker to stop at the next
// file (a file being copied is dropped whole, never left cut off); the
// window closes when the worker is done. The worker's questions come as the
// program's message boxes, and an existing destination as the "Replace
// Confirmation" dialog, both over this window.
//
// Most callers want RunLocalCopy / RunLocalDelete (FTPLocalOperations.h).
#pragma once
#include <memory>
#include <string>

#include "localfs/LFSDialog.h"

class wxButton;
class wxDialog;
class wxGauge;
class wxStaticText;
class wxWindow;

class CFTPLFSDlg : public CLFSDialogCore {
 public:
  ~CFTPLFSDlg() override;

  // The dialog window (also while it is not shown).
  wxDialog* GetWindow() const { return m_pWnd.get(); }
  wxButton* GetCancelButton() const { return m_pCancel; }
  // The text or progress bar of a control id (IDC_LFS_*); null when this
  // dialog has none.
  wxStaticText* GetText(plat::HWND hControl) const;
  wxGauge* GetProgressBar() const { return m_pProgress; }

 protected:
  // pParent: the window the dialog is centred on and modal for (the
  // program's top window when null); events: where the operation
  // announces what it changed on disk.
  CFTPLFSDlg(Kind nKind, IFTPEngineEvents& events, wxWindow* pParent);

  void ShowProgressWindow() override;
  void ShowProgressBar() override;
  void RunUntilEnded() override;
  void EndDialog(int nResult) override;
  int ShowReplaceConfirmation(const CLFSFileStatus& existing, const CLFSFileStatus& with) override;
  void SetControlText(plat::HWND hControl, const std::string& strText) override;
  void SetProgressPos(plat::HWND hControl, int nPercent) override;

 private:
  void Build();
  void OnCancelPressed();

  std::unique_ptr<wxDialog> m_pWnd;
  wxStaticText* m_pFile = nullptr;
  wxStaticText* m_pSource = nullptr;
  wxStaticText* m_pDest = nullptr;
  wxGauge* m_pProgress = nullptr;
  wxButton* m_pCancel = nullptr;
};

// Dialog 145: copy or move (m_bMove, set before DoModal).
class CFTPCopyDlg : public CFTPLFSDlg {
 public:
  explicit CFTPCopyDlg(IFTPEngineEvents& events, wxWindow* pParent = nullptr)
      : CFTPLFSDlg(Kind::Copy, events, pParent) {}
};

// Dialog 144: delete.
class CFTPDeleteDlg : public CFTPLFSDlg {
 public:
  explicit CFTPDeleteDlg(IFTPEngineEvents& events, wxWindow* pParent = nullptr)
      : CFTPLFSDlg(Kind::Delete, events, pParent) {}
};
