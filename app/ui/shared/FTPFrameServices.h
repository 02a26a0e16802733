// What the panes ask of the main frame: whether one of its own commands
// (the View, Sort and New commands that the panes' context menus offer
// beside their own, or About) is enabled now, and carrying one out. The
// frame implements it and hands it to the panes when it makes them; the
// panes keep the reference for their whole life.
#pragma once

class IFTPFrameServices {
 public:
  // The command ids are those of FTPCommandIds.h.
  virtual bool IsFrameCommandEnabled(int nID) = 0;
  // Carries the command out if it is enabled now; false when it was not.
  virtual bool RunFrameCommand(int nID) = 0;

 protected:
  ~IFTPFrameServices() = default;
};
