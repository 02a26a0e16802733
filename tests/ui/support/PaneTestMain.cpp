// main() of the window tests: GoogleTest inside a wxApp, and the screen
// grab (Xlib: wxScreenDC on GTK 3 keeps returning its first picture).
#include "../WxTestMain.h"

#include <wx/log.h>

// Xlib last: its macros (None, Status, Bool) would clash with the above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uitest {

namespace {

Display* TheDisplay() {
  static Display* s_pDisplay = XOpenDisplay(nullptr);
  return s_pDisplay;
}

// Bit position and width of a colour mask, to read any TrueColor depth.
int MaskShift(unsigned long nMask) {
  int n = 0;
  while (nMask && !(nMask & 1)) {
    nMask >>= 1;
    ++n;
  }
  return n;
}

class CTestApp : public wxApp {
 public:
  bool OnInit() override {
    // wx's log messages go to stderr, not into dialogs; a failed wx
    // assertion fails the running test instead of opening a dialog that
    // nobody answers.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                    << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
    });
    wxInitAllImageHandlers();
    m_pBackend = std::make_shared<plat::CWxBackend>();
    // wx's own message dialogs can be found and answered by the tests.
    m_pBackend->SetGenericMessageDialogs(true);
    plat::SetUiBackend(m_pBackend);
    CallAfter([this] {
      m_nResult = RUN_ALL_TESTS();
      ExitMainLoop();
    });
    return true;
  }
  int OnRun() override {
    wxApp::OnRun();
    return m_nResult;
  }
  int OnExit() override {
    m_pBackend->SetClosing(true);
    return wxApp::OnExit();
  }

 private:
  std::shared_ptr<plat::CWxBackend> m_pBackend;
  int m_nResult = 1;
};

}  // namespace

wxImage GrabScreen(const wxRect& rcWanted) {
  Display* pDisplay = TheDisplay();
  if (!pDisplay) {
    ADD_FAILURE() << "no X display to grab";
    return wxImage(1, 1);
  }
  const int nScreen = DefaultScreen(pDisplay);
  const wxRect rc = rcWanted.Intersect(wxRect(0, 0, DisplayWidth(pDisplay, nScreen), DisplayHeight(pDisplay, nScreen)));
  if (rc.IsEmpty()) return wxImage(1, 1);
  XImage* pImage = XGetImage(pDisplay, RootWindow(pDisplay, nScreen), rc.x, rc.y, static_cast<unsigned>(rc.width),
                             static_cast<unsigned>(rc.height), AllPlanes, ZPixmap);
  if (!pImage) {
    ADD_FAILURE() << "XGetImage failed";
    return wxImage(1, 1);
  }
  const int nR = MaskShift(pImage->red_mask), nG = MaskShift(pImage->green_mask), nB = MaskShift(pImage->blue_mask);
  wxImage img(rc.width, rc.height);
  for (int y = 0; y < rc.height; ++y)
    for (int x = 0; x < rc.width; ++x) {
      const unsigned long p = XGetPixel(pImage, x, y);
      img.SetRGB(x, y, static_cast<unsigned char>((p & pImage->red_mask) >> nR),
                 static_cast<unsigned char>((p & pImage->green_mask) >> nG),
                 static_cast<unsigned char>((p & pImage->blue_mask) >> nB));
    }
  XDestroyImage(pImage);
  return img;
}

}  // namespace uitest

wxIMPLEMENT_APP_NO_MAIN(uitest::CTestApp);

int main(int argc, char** argv) {
  // GTK's settings (the file chooser's among them) stay in memory: there is
  // no session bus to store them.
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
  ::testing::InitGoogleTest(&argc, argv);
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(100));
    std::fprintf(stderr, "FAILED: watchdog, the window test did not end within 100 s\n");
    std::_Exit(3);
  }).detach();
  return wxEntry(argc, argv);
}
