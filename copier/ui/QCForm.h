// The copier's window: it shows the accompanying text, counts the folder it
// was started from, checks the room on C: and copies the folder there.
//
// S is the program file's folder as a drive path with a trailing backslash
// (E:\INSTALL\), D the folder of the same name on C: (C:\INSTALL\). While it
// counts and while it copies, the window processes its messages; a close
// asked meanwhile stops the work at the next entry (what is copied stays)
// and the window closes once the work has returned.
#pragma once

#include <wx/wx.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "copier/QCDrives.h"
#include "copier/QCTreeWalker.h"
#include "copier/ui/QCComponents.h"

namespace qc::ui {

// Where the form starts from; every member left empty takes the real one.
struct CFormOptions {
  std::string strProgramPath;                             // system path; ProgramSystemPath()
  std::optional<CDriveMap> drives;                        // CDriveMap::FromEnvironment()
  std::function<int64_t()> fnFreeOnC;                     // drives.DiskFree("C:")
  std::function<void(const std::string&)> fnMessageBox;   // wxMessageBox, caption "Quorra Copy"
};

class TForm1 : public wxFrame {
 public:
  explicit TForm1(CFormOptions options = {});
  ~TForm1() override;

  // The controls, by their names in the design.
  CBevelPanel* Panel2 = nullptr;
  TzBitColBtn* btnCopia = nullptr;
  TzGauge* Gauge = nullptr;
  TzBitColBtn* btnTermina = nullptr;
  CMemo* Memo1 = nullptr;
  wxStaticText* Label1 = nullptr;
  Tz3DLabel* lblDest = nullptr;
  CMemo* Memo2 = nullptr;

  void FormShow();
  void btnCopiaClick(wxCommandEvent& event);
  void btnTerminaClick(wxCommandEvent& event);
  void FormClose(wxCloseEvent& event);

  bool FormShowDone() const { return m_bShowDone; }
  bool IsBusy() const { return m_bBusy; }
  const std::string& Source() const { return m_strSource; }
  const std::string& Destination() const { return m_strDest; }
  wxPanel* ClientPanel() const { return m_pClient; }

 private:
  class CBusy;
  struct CCloseAbort {};

  void CreateControls();
  void OnFirstShow(wxShowEvent& event);
  void RunGuarded(void (TForm1::*pfnWork)());
  void RunFormShow();
  void RunCopy();
  void CopyEntry(const std::string& strEntry);
  void LocateSource();
  void LoadAccompanyingText();
  void ProcessMessages(bool bForce = false);
  void CloseIfAsked();
  void ReportError(const std::string& strText);
  void Log(const std::string& strLine);
  std::string Shown(const std::string& strPath) const;

  CDriveMap m_drives;
  std::string m_strProgramPath;
  std::function<int64_t()> m_fnFreeOnC;
  std::function<void(const std::string&)> m_fnMessageBox;
  std::unique_ptr<CTreeWalker> m_pWalker;

  wxPanel* m_pClient = nullptr;
  std::string m_strSource;       // S
  std::string m_strDest;         // D
  std::string m_strProgramName;  // the program file's name
  bool m_bShowStarted = false;
  bool m_bShowDone = false;
  bool m_bBusy = false;
  bool m_bCloseRequested = false;
  bool m_bInYield = false;
  std::chrono::steady_clock::time_point m_tLastYield{};
};

}  // namespace qc::ui
