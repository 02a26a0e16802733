// The dialogs of the folder tree's commands: see FTPTreeDialogs.h.
#include "explorer/ui/FTPTreeDialogs.h"

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "localfs/LFSDialog.h"
#include "localfs/LFSFile.h"

namespace treedlg {

namespace {

// The local delete run without a window of its own: the worker's messages
// and questions are handled by a nested event loop of the window thread
// (an operation shorter than a second shows nothing anyway).
class CLocalDeleteRun : public CLFSDialogCore {
 public:
  CLocalDeleteRun() : CLFSDialogCore(Kind::Delete) {}

 protected:
  void RunUntilEnded() override {
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (HasEnded()) loop.Exit();
    });
    timer.Start(20);
    if (!HasEnded()) loop.Run();
    timer.Stop();
  }
};

}  // namespace

bool RunLocalDelete(wxWindow* pParent, CLFSFileArray& items) {
  (void)pParent;
  CLocalDeleteRun run;
  for (auto& pItem : items.TakeAll()) run.m_data.m_items.Add(std::move(pItem));
  return run.DoModal() == plat::IDOK;
}

// PENDING-DIALOGS: the site, site folder, local and remote dialogs.
bool AskNewSiteFolder(wxWindow*, std::string&, std::string&) { return false; }
bool AskNewSite(wxWindow*, std::unique_ptr<CFTPSite>&) { return false; }
bool EditSiteFolder(wxWindow*, CFTPSiteFolder&) { return false; }
bool EditSite(wxWindow*, CFTPSite&) { return false; }
bool CreateLocalFolder(wxWindow*, const std::string&, std::string&) { return false; }
bool AskNewRemoteFolder(wxWindow*, const std::string&, const CFTPVI&, std::string&) { return false; }
bool ShowLocalDrive(wxWindow*, CFTPVILocalDrive&, std::string&) { return false; }
void ShowLocalFolder(wxWindow*, const std::string&, const std::string&) {}
void ShowLocalFile(wxWindow*, const std::string&, const std::string&) {}
void ShowRemoteFolder(wxWindow*, const std::string&, const CFTPVI&) {}
void ShowRemoteFile(wxWindow*, const std::string&, const CFTPVI&) {}

}  // namespace treedlg
