// The program: its wxApp and main. Everything else of the windows lives in
// the brisendal_ui library (the application object in FTPAppObject.h).
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/FTPAppObject.h"
#include "platform/wx/WxBackend.h"
#include "profile/ui/LoginProxyDlg.h"
#include "session/ui/FTPCertificateDlg.h"

namespace {

class CFTPWxApp : public wxApp {
 public:
  bool OnInit() override {
    // The command line is the application object's (a profile path and
    // --no-splash); wx's own parser would refuse a path.
    auto pBackend = std::make_shared<plat::CWxBackend>();
    // The certificate question of secure connections is a dialog of ours.
    RegisterCertificateDialog(*pBackend);
    // So is the proxy login that the settings ask for at connect time.
    RegisterLoginProxyDialog(*pBackend);
    plat::SetUiBackend(pBackend);
    std::vector<std::string> arrArgs;
    for (int i = 1; i < argc; ++i) arrArgs.push_back(argv[i].utf8_string());
    m_pApp = std::make_unique<CFTPApp>();
    return m_pApp->InitInstance(arrArgs);
  }

  int OnExit() override {
    int nCode = 0;
    if (m_pApp) nCode = m_pApp->ExitInstance();
    m_pApp.reset();
    return wxApp::OnExit() != 0 ? 1 : nCode;
  }

 private:
  std::unique_ptr<CFTPApp> m_pApp;
};

}  // namespace

wxIMPLEMENT_APP(CFTPWxApp);
