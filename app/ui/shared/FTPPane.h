// What the main frame needs from each of its two upper panes (the folder
// tree and the folder content): the window that takes the keyboard focus
// when the pane is activated, and the commands of the selection that the
// frame routes to the active pane (delete, rename, properties, cut, copy,
// paste, connect/explore, disconnect, view remote text), with their enabled
// state. The panes decide both from the operation code and their selection.
#pragma once

class wxWindow;

class CFTPPane {
 public:
  virtual ~CFTPPane() = default;

  virtual wxWindow* GetFocusWindow() = 0;
  virtual bool IsPaneCommandEnabled(int nID) = 0;
  virtual void OnPaneCommand(int nID) = 0;
  // The pane became the active one, or stopped being it.
  virtual void OnActivatePane(bool bActive) { (void)bActive; }
};
