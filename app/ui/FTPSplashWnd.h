// The splash window shown while the program starts.
//
// Stand-in: the splash, About box, confirmations, settings sheet and images
// are built apart (same files, same names); this plain version keeps the
// program's start-up order until they land and is replaced by them.
#pragma once
#include <wx/frame.h>

class CSplashWnd : public wxFrame {
 public:
  // Enabled unless told otherwise (--no-splash disables it).
  static void EnableSplashScreen(bool bEnable);
  // Called by the main frame while it is created: nothing happens when the
  // splash is disabled or already shown.
  static void ShowSplashScreen(wxWindow* pParent);
  // Called by the application at the end of start-up.
  static void HideSplashScreen();

  static bool IsSplashEnabled() { return c_bShowSplashWnd; }
  static CSplashWnd* GetSplash() { return c_pSplashWnd; }

 private:
  explicit CSplashWnd(wxWindow* pParent);
  ~CSplashWnd() override;
  void OnPaint(wxPaintEvent& event);

  static bool c_bShowSplashWnd;
  static CSplashWnd* c_pSplashWnd;
};
