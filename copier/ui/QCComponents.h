// The copier's own small set of window components on wx: the application
// component (title, single instance, hints), a drawn gauge, a button with a
// glyph, a label with a 3D effect, a bevelled panel and a memo with lines.
//
// GTK 3 cannot colour wx tooltips, so hints are our own: a borderless yellow
// popup shown when the mouse has rested on a control for the hint pause. The
// hint follows the mouse position, not mouse events, so a disabled control
// shows its hint too.
#pragma once

#include <wx/popupwin.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qc::ui {

class CHintWindow;

// Shows the hints of the controls it knows.
class CHintManager : public wxEvtHandler {
 public:
  CHintManager();
  ~CHintManager() override;

  void SetHint(wxWindow* pControl, const std::string& strHint);
  std::string HintOf(const wxWindow* pControl) const;

  void SetColor(const wxColour& colour) { m_colour = colour; }
  const wxColour& Color() const { return m_colour; }
  void SetPause(int nMilliseconds) { m_nPauseMs = nMilliseconds; }
  int Pause() const { return m_nPauseMs; }

  // The control whose hint is on screen, or nullptr.
  wxWindow* ShownFor() const;
  // The popup (for checking its colour and text); nullptr when none was shown yet.
  const CHintWindow* Popup() const { return m_pPopup; }

 private:
  void OnPoll(wxTimerEvent&);
  void OnClick(wxMouseEvent& event);
  wxWindow* ControlAt(const wxPoint& ptScreen);
  void Show(wxWindow* pControl, const wxPoint& ptScreen);
  void Hide();

  struct CHint {
    wxWeakRef<wxWindow> pControl;  // a control may go before the manager does
    std::string strText;
  };
  std::map<const wxWindow*, CHint> m_mapHints;
  wxColour m_colour{255, 255, 0};
  int m_nPauseMs = 900;
  wxTimer m_timerPoll;
  wxWeakRef<wxWindow> m_pUnder;  // control under the mouse at the last poll
  wxLongLong m_tArrived = 0;     // when the mouse came onto m_pUnder
  bool m_bClicked = false;       // a click hides the hint until the mouse leaves
  wxWeakRef<wxWindow> m_pShownFor;
  wxWeakRef<CHintWindow> m_pPopup;  // a child of the control's top-level window
};

// The popup of one hint: yellow background, black text, thin black border.
class CHintWindow : public wxPopupWindow {
 public:
  CHintWindow(wxWindow* pParent, const wxColour& colour);
  void SetText(const std::string& strText);
  const std::string& Text() const { return m_strText; }

 private:
  void OnPaint(wxPaintEvent&);
  std::string m_strText;
};

// The application component: title, single instance, hint colour and pause.
class TzShowApp {
 public:
  TzShowApp();
  ~TzShowApp();
  TzShowApp(const TzShowApp&) = delete;
  TzShowApp& operator=(const TzShowApp&) = delete;

  void SetTitle(const std::string& strTitle);
  const std::string& Title() const { return m_strTitle; }

  // Takes the instance lock of the program file strProgramPath. False when
  // another running program holds it. The kernel drops the lock when the
  // process ends, however it ends.
  bool AcquireSingleInstance(const std::string& strProgramPath);
  // Where the lock of a program file lives ($XDG_RUNTIME_DIR, else $TMPDIR
  // or /tmp with the user id in the name).
  static std::string LockFileFor(const std::string& strProgramPath);

  // The hints of the program's controls (made on first use, which needs
  // the window library running); EndHints drops them before it stops.
  CHintManager& Hints();
  void EndHints() { m_pHints.reset(); }

  // The component of the running program (the last one made), or nullptr.
  static TzShowApp* Instance();

 private:
  std::string m_strTitle;
  int m_fdLock = -1;
  std::unique_ptr<CHintManager> m_pHints;
};

// Sets a control's hint through the running application component.
void SetHint(wxWindow* pControl, const std::string& strHint);

// Draws a 1-pixel bevel inside rc: raised (light top-left) or lowered.
void DrawBevel(wxDC& dc, const wxRect& rc, bool bRaised);

// A gauge drawn by us: the bar in the button shadow colour on white, inside a
// lowered bevel, the percentage in yellow "Arial" in the middle.
class TzGauge : public wxWindow {
 public:
  TzGauge(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // The maximum is kept at least one above the minimum, the minimum at
  // least one below the maximum, and the value inside both.
  void SetMaxValue(int64_t nMax);
  void SetMinValue(int64_t nMin);
  void SetProgress(int64_t nValue);
  void AddProgress(int64_t nDelta) { SetProgress(m_nValue + nDelta); }
  int64_t MaxValue() const { return m_nMax; }
  int64_t MinValue() const { return m_nMin; }
  int64_t Progress() const { return m_nValue; }
  int PercentDone() const;
  const wxColour& ForeColor() const { return m_colourBar; }

  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&);
  int64_t m_nMin = 0;
  int64_t m_nMax = 100;
  int64_t m_nValue = 0;
  wxColour m_colourBar;
};

// A button with a glyph left of its caption. Pixels of the transparent
// colour are masked out of both images (normal and disabled).
class TzBitColBtn : public wxButton {
 public:
  TzBitColBtn(wxWindow* pParent, wxWindowID id, const std::string& strCaption, const wxPoint& pos,
              const wxSize& size);

  void SetGlyphs(const wxImage& imgNormal, const wxImage& imgDisabled, const wxColour& colourTransparent);
  const wxBitmap& Glyph() const { return m_bmpNormal; }
  const wxBitmap& GlyphDisabled() const { return m_bmpDisabled; }
  const wxColour& TransparentColor() const { return m_colourTransparent; }

 private:
  wxBitmap Masked(const wxImage& img) const;
  wxBitmap m_bmpNormal;
  wxBitmap m_bmpDisabled;
  wxColour m_colourTransparent;
};

// A label drawn with a 3D effect: its text once in the highlight colour one
// pixel down and right, once in the shadow colour one pixel up and left, and
// in its own colour between. It grows to hold its text.
class Tz3DLabel : public wxWindow {
 public:
  Tz3DLabel(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  void SetLabel(const wxString& strLabel) override;
  wxString GetLabel() const override { return m_strLabel; }
  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&);
  wxString m_strLabel;
};

// A panel with an outer raised and an inner lowered bevel.
class CBevelPanel : public wxPanel {
 public:
  CBevelPanel(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size);

 private:
  void OnPaint(wxPaintEvent&);
};

// A read-only memo with a vertical scroll bar, out of the tab order, black
// "Times New Roman" text, used as a list of lines.
class CMemo : public wxTextCtrl {
 public:
  CMemo(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  void Add(const std::string& strLine);
  void Clear() override;
  std::vector<std::string> Lines() const;

  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  size_t m_nLines = 0;
};

}  // namespace qc::ui
