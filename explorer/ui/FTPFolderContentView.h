// The folder content pane (top right) as the main frame sees it.
//
// Stand-in until the explorer's content list lands: a list of the rows the
// folder tree hands it (the selected node's children, with size and time
// for local entries), in the four view modes, sorted with the profile's sort
// word, with Select All and Invert Selection. The commands of the selection
// are only recorded (GetReceivedCommands), not carried out.
#pragma once
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/FTPConstants.h"
#include "app/ui/FTPPane.h"

class CFTPProfile;

class CFTPFolderContentView : public wxPanel, public CFTPPane, public CFTPConstants {
 public:
  struct CRow {
    std::string m_strName;
    bool m_bFolder = false;
    uint64_t m_nSize = 0;
    int64_t m_timeModified = 0;
    int m_nImage = 0;
  };

  CFTPFolderContentView(wxWindow* pParent, CFTPProfile& profile, wxImageList* pSmallImages,
                        wxImageList* pLargeImages);

  // CFTPPane.
  wxWindow* GetFocusWindow() override { return m_pList; }
  bool IsPaneCommandEnabled(int nID) override;
  void OnPaneCommand(int nID) override;

  // Calls of the main frame and the tree.
  void SetRows(std::vector<CRow> arrRows);
  // 0 large icons, 1 details, 2 small icons, 3 list; stored in the profile.
  void SetViewMode(int nMode);
  // Sorts with the profile's sort word (key in the low two bits: 0 name,
  // 1 modified time, 2 size; bit 15 descending). Folders come first.
  void SortRows();
  void SelectAll();
  void InvertSelection();

  std::vector<std::string> GetRowNames() const;
  std::vector<bool> GetSelection() const;
  wxListCtrl* GetList() { return m_pList; }
  const std::vector<int>& GetReceivedCommands() const { return m_arrReceived; }

 private:
  void Fill();
  static long ListStyle(int nMode);

  CFTPProfile& m_profile;
  wxListCtrl* m_pList = nullptr;
  std::vector<CRow> m_arrRows;
  std::vector<int> m_arrReceived;
};
