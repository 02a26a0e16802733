// The Go To dialog (143): a path typed or chosen from the history, newest
// first. After OK, m_strPath holds the text without leading and trailing
// blanks; OK is enabled only while the text holds more than blanks. Esc
// and Cancel end it with nothing taken.
#pragma once
#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxComboBox;

class CFTPGotoDlg : public wxDialog {
 public:
  static constexpr int IDC_PATH = 1005;
  static constexpr const char* kCaption = "Go To";
  static constexpr const char* kPrompt = "&Type the name and path of destination :";

  // arrHistory: the destinations, newest first.
  CFTPGotoDlg(wxWindow* pParent, const std::vector<std::string>& arrHistory);

  // Shows it modally: plat::IDOK or plat::IDCANCEL.
  int DoModal();

  wxComboBox* GetCombo() const { return m_pCombo; }
  wxButton* GetOK() const { return m_pOK; }

  std::string m_strPath;

 private:
  void OnTextChanged();
  void OnOK(wxCommandEvent& event);

  wxComboBox* m_pCombo = nullptr;
  wxButton* m_pOK = nullptr;
};
