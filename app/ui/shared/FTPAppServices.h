// What the panes take from the application: the windows' state (what the
// program is busy with, where each pane registers its handle, the closing
// and refresh flags, and the engine's events), the manager that carries out
// their requests, the settings the engine reads, the images that follow a
// drag, and the view of a link
// target that waits for the current request to end. The application
// object implements it and hands it to the panes when the main frame makes
// them; the panes keep the reference for their whole life.
#pragma once
#include <string>

#include "app/shared/FTPSiteHandle.h"

class CFTPAppState;
class CFTPManager;
class CFTPSettings;
class wxImageList;

class IFTPAppServices {
 public:
  // The windows' state the panes share with the main frame and the engine;
  // it lives as long as the services.
  virtual CFTPAppState& GetState() = 0;
  // The manager; null before start-up has made it and after shutdown.
  virtual CFTPManager* GetManager() = 0;
  // The settings (the profile) the engine is configured with; null before
  // start-up has loaded them and after shutdown.
  virtual const CFTPSettings* GetSettings() = 0;
  // The images of a drag: 32 the large ones (the image of several items),
  // else the small ones (the cursors); null when there are none.
  virtual wxImageList* GetDragImages(int nSize) = 0;

  // The link target whose explore is under way: when the explore fails
  // (the link names a file), the target is downloaded and viewed once the
  // request has ended. An explore that succeeds, or a stop, forgets it.
  virtual void SetPendingView(const std::string& strTarget, CFTPSiteHandle hSite) = 0;
  virtual void ClearPendingView() = 0;
  // Takes the pending view (it is forgotten); false when none waits.
  virtual bool TakePendingView(std::string& strTarget, CFTPSiteHandle& hSite) = 0;

 protected:
  ~IFTPAppServices() = default;
};
