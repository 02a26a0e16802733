// The status bar window at the bottom of the main window.
//
// Stand-in until the status bar window lands in this file: the slot texts
// of the status bar model in one or two fields, "Ready" when idle.
#pragma once
#include <wx/statusbr.h>

#include <memory>

#include "app/FTPStatusBar.h"

class CFTPWindowLink;

class CFTPStatusBarWnd : public wxStatusBar, public CFTPStatusBar {
 public:
  explicit CFTPStatusBarWnd(wxWindow* pParent);
  ~CFTPStatusBarWnd() override;

 protected:
  void SetPaneTexts(int nSlots, const std::string& strPane0, const std::string& strPane1) override;
  void LayoutPanes(int nSlots) override;

 private:
  std::unique_ptr<CFTPWindowLink> m_pLink;
};
