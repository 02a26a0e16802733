// The activity log pane (the bottom pane).
//
// Stand-in until the owner-drawn log pane lands in this file: a plain list
// of the lines posted to the log window, with Clear Log, Save Log As and
// SelectLastLine, so that the main frame and the program run as they will.
#pragma once
#include <wx/listbox.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FTPConstants.h"

class CFTPWindowLink;

class CFTPLogView : public wxPanel, public CFTPConstants {
 public:
  explicit CFTPLogView(wxWindow* pParent);
  ~CFTPLogView() override;

  void ClearLog();
  void SaveLogAs();
  void SelectLastLine();

  std::vector<std::string> GetLines() const;
  wxListBox* GetListBox() { return m_pList; }

 private:
  void AddLine(const std::string& strText);

  wxListBox* m_pList = nullptr;
  std::unique_ptr<CFTPWindowLink> m_pLink;
};
