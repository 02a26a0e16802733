// The yes/no questions asked before exiting, stopping by disconnecting,
// deleting, and moving or copying. Each dialog only asks; the caller acts.
// "&Yes" ends with wxID_YES, "&No" with wxID_NO; Esc and the close box end
// with wxID_CANCEL, which every caller takes as No. The exit and stop
// questions have No as default button (Enter), the others Yes.
#pragma once
#include <wx/dialog.h>

#include <string>

class wxButton;
class wxTextCtrl;
class wxStaticText;

// The common part: the question above, the two buttons below.
class CFTPConfirmDlg : public wxDialog {
 public:
  wxButton* GetYesButton() const { return m_pYes; }
  wxButton* GetNoButton() const { return m_pNo; }
  // The button that Enter presses when the dialog opens.
  wxButton* GetDefaultButton() const { return m_bDefaultYes ? m_pYes : m_pNo; }

 protected:
  CFTPConfirmDlg(wxWindow* pParent, const wxString& strCaption, bool bDefaultYes);
  // Called by the derived dialog once its controls are in pBody.
  void FinishLayout(wxSizer* pBody);

 private:
  void OnInit(wxInitDialogEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

  wxButton* m_pYes = nullptr;
  wxButton* m_pNo = nullptr;
  bool m_bDefaultYes;
};

// Dialog 162, asked by the main frame's close while work is in progress.
class CFTPExitDlg : public CFTPConfirmDlg {
 public:
  explicit CFTPExitDlg(wxWindow* pParent);
  static constexpr const char* kCaption = "Exit Confirmation";
  static constexpr const char* kText = "\nThere is job in progress.\n\nAre you sure you want to exit Brisendal?";
};

// Dialog 161, asked by Stop By Breaking Connections and by a second Stop.
class CFTPStopByDisconnectDlg : public CFTPConfirmDlg {
 public:
  explicit CFTPStopByDisconnectDlg(wxWindow* pParent);
  static constexpr const char* kCaption = "Brisendal";
  static constexpr const char* kText = "Stop current action by disconnect from server?";
};

// Dialog 180; the caller sets m_strItems (the text naming the items).
class CDeleteConfirmationDlg : public CFTPConfirmDlg {
 public:
  explicit CDeleteConfirmationDlg(wxWindow* pParent);
  bool TransferDataToWindow() override;

  static constexpr int IDC_ITEMS = 1087;
  static constexpr const char* kCaption = "Confirm Delete";
  static constexpr const char* kText = "Are you sure you want to delete";

  std::string m_strItems;

 private:
  wxTextCtrl* m_pItems = nullptr;
};

// Dialog 179, for a move (bMove) or a copy; the caller sets m_strItems and
// m_strFolder.
class CMoveConfirmationDlg : public CFTPConfirmDlg {
 public:
  CMoveConfirmationDlg(wxWindow* pParent, bool bMove);
  bool TransferDataToWindow() override;

  static constexpr int IDC_QUESTION = 1084;
  static constexpr int IDC_ITEMS = 1085;
  static constexpr int IDC_FOLDER = 1086;

  std::string m_strItems;
  std::string m_strFolder;
  bool m_bMove;

 private:
  wxTextCtrl* m_pItems = nullptr;
  wxTextCtrl* m_pFolder = nullptr;
};

// The questions as the callers ask them: true only for Yes.
bool ConfirmExit(wxWindow* pParent);
bool ConfirmStopByDisconnect(wxWindow* pParent);
bool ConfirmDelete(wxWindow* pParent, const std::string& strItems);
bool ConfirmMoveCopy(wxWindow* pParent, const std::string& strItems, const std::string& strFolder, bool bMove);
