// The activity log pane: the bottom pane of the main frame, holding the log
// list (control 1000) over its whole client area. It adds the start banner,
// receives the log lines that the secretary posts (WM_LOG_COMMAND,
// WM_LOG_RESPONSE, WM_LOG_TEXT) on its handle, and carries out Clear Log
// and Save Log As. The frame routes those two commands (and the log list's
// context menu, which the frame owns) to ClearLog and SaveLogAs, and calls
// OnActivateView when the pane gains or loses the active state.
#pragma once
#include <wx/panel.h>

#include <functional>
#include <string>

#include "app/shared/FTPConstants.h"
#include "app/ui/shared/FTPWindowCall.h"
#include "log/ui/FTPLogListBox.h"

class CFTPAppState;

class CFTPLogView : public wxPanel, public CFTPConstants {
 public:
  // Builds the pane and runs its initial update: the list in the log font,
  // the kinds' colours, the banner, and the handle registered in state as
  // the log window. state (the windows' state: the log handle, the closing
  // flag, what the program is busy with) outlives the pane.
  CFTPLogView(wxWindow* pParent, CFTPAppState& state, wxWindowID id = wxID_ANY);
  // Unregisters the handle first, so that nothing more is posted to it.
  ~CFTPLogView() override;
  bool Destroy() override;

  void ClearLog();
  void SaveLogAs();
  // Takes the log's setting, the time before each line (the application's
  // connection settings hold it): at the start (until then no time is
  // shown), and after the settings sheet.
  void TakeSettings(bool bLogTimes);
  // The Edit commands that act on the log while it is the active pane:
  // Copy (the selected lines) and Select All. False for any other.
  static bool IsLogCommand(int nID);
  bool IsLogCommandEnabled(int nID) const;
  void RunLogCommand(int nID);
  // Makes the newest line the selection (none in an empty log).
  void SelectLastLine();
  void OnActivateView(bool bActivate);

  CFTPLogListBox& GetListBox() { return *m_pList; }
  plat::HWND GetSafeHwnd() const { return m_call.GetHandle(); }

  // Asks for the file to save to, proposing strProposed; false when the
  // user cancels. By default the Save As dialog; tests may replace it.
  std::function<bool(const std::string& strProposed, std::string& strChosen)> m_fnChooseSaveFile;

 private:
  void OnInitialUpdate();
  void OnMessage(plat::UINT nMsg, std::unique_ptr<plat::CMsgPayload> payload);
  void OnSize(wxSizeEvent& event);
  bool ChooseWithDialog(const std::string& strProposed, std::string& strChosen);
  void Unregister();

  CFTPAppState& m_state;
  CFTPWindowCall m_call;
  CFTPLogListBox* m_pList = nullptr;  // owned by the window tree
  bool m_bInitialized = false;
  bool m_bActive = false;
};
