// The splash window: our own picture in a borderless window, centred on
// the screen, shown while the program starts and taken down by the
// application when start-up is complete (neither a timer nor user input
// hides it).
#pragma once
#include <wx/frame.h>

class CSplashWnd : public wxFrame {
 public:
  // The application enables or disables the splash before the main window
  // exists (--no-splash disables it). Enabled unless told otherwise.
  static void EnableSplashScreen(bool bEnable);
  // Called by the main frame while it is created. Nothing happens when the
  // splash is disabled or already shown; otherwise the window appears over
  // pParent and is painted before this returns. A picture or window that
  // cannot be made is given up on silently: start-up goes on.
  static void ShowSplashScreen(wxWindow* pParent);
  // Called by the application at the end of start-up.
  static void HideSplashScreen();

  static bool IsSplashEnabled() { return c_bShowSplashWnd; }
  // The splash window that is shown, or null.
  static CSplashWnd* GetSplash() { return c_pSplashWnd; }

  const wxBitmap& GetBitmap() const { return m_bitmap; }
  bool IsPainted() const { return m_bPainted; }

 private:
  explicit CSplashWnd(const wxBitmap& bitmap);
  ~CSplashWnd() override;
  bool Create(wxWindow* pParent);
  void OnPaint(wxPaintEvent& event);
  void OnOwnerShown(wxShowEvent& event);
  void PaintNow();

  wxBitmap m_bitmap;
  wxWindow* m_pOwner = nullptr;
  bool m_bPainted = false;

  static bool c_bShowSplashWnd;
  static CSplashWnd* c_pSplashWnd;
};
