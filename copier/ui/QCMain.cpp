// quorracopy: copies the folder it was started from to C:.
//
// The single-instance check comes before the window library starts, so a
// second start of the same program file ends at once, with status 0 and
// without touching the display.
#include <wx/wx.h>

#include "copier/QCDrives.h"
#include "copier/ui/QCComponents.h"
#include "copier/ui/QCForm.h"

namespace {

class CQuorraCopyApp : public wxApp {
 public:
  bool OnInit() override {
    qc::ui::TzShowApp* pShowApp = qc::ui::TzShowApp::Instance();
    pShowApp->SetTitle("Quorra Copy");
    pShowApp->Hints().SetColor(wxColour(255, 255, 0));
    pShowApp->Hints().SetPause(900);
    auto* pForm = new qc::ui::TForm1();  // a top-level window: wx owns and destroys it
    SetTopWindow(pForm);
    pForm->Show();
    return true;
  }

  int OnExit() override {
    qc::ui::TzShowApp::Instance()->EndHints();
    return wxApp::OnExit();
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CQuorraCopyApp);

int main(int argc, char** argv) {
  qc::ui::TzShowApp showApp;
  if (!showApp.AcquireSingleInstance(qc::ProgramSystemPath())) return 0;
  return wxEntry(argc, argv);
}
