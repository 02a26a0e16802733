// The folder tree pane (top left) as the main frame sees it.
//
// Stand-in until the explorer's folder tree lands: a plain tree of the top
// node "Brisendal", the drives (their folders read from the disk when a node
// is opened) and the profile's site folders and sites. It lists the selected
// node in the content pane, goes to a typed path, and answers the frame's
// calls by the names the real tree keeps; the commands that change sites or
// talk to servers are only recorded (GetReceivedCommands), not carried out.
#pragma once
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "app/FTPConstants.h"
#include "app/ui/FTPPane.h"

class CFTPProfile;
class CFTPSiteFolder;
class CFTPFolderContentView;

class CFTPFolderView : public wxPanel, public CFTPPane, public CFTPConstants {
 public:
  // View item kinds that the stand-in uses.
  static constexpr int KIND_ROOT = 1;
  static constexpr int KIND_FIXED_DRIVE = 5;
  static constexpr int KIND_SITE_FOLDER = 9;
  static constexpr int KIND_SITE = 10;
  static constexpr int KIND_LOCAL_FOLDER = 11;

  CFTPFolderView(wxWindow* pParent, CFTPProfile& profile, wxImageList* pSmallImages);
  void SetContentView(CFTPFolderContentView* pContent) { m_pContent = pContent; }

  // CFTPPane.
  wxWindow* GetFocusWindow() override { return m_pTree; }
  bool IsPaneCommandEnabled(int nID) override;
  void OnPaneCommand(int nID) override;

  // Calls of the main frame.
  bool IsTreeCommandEnabled(int nID);  // new site folder, site, file folder; Ctrl+F5
  void NewSiteFolder();
  void NewSite();
  void NewFileFolder();
  void RefreshAllLocal();
  void RefreshSelectedRemote();
  // Enabled when idle and the selected node is not the top node.
  bool CanGoUpOneLevel();
  void GoUpOneLevel();
  // Selects the node of a path such as "C:/dir" or "Company Sites/Archive";
  // true when it was found.
  bool SelectPath(const std::string& strPath);
  // Start-up: selects the selected node again, or the first visible one.
  void SelectCurrentOrFirst();

  // The item path of the selected node ("" for the top node or none).
  std::string GetSelectedPath();
  int GetSelectedKind();
  wxTreeCtrl* GetTree() { return m_pTree; }
  const std::vector<int>& GetReceivedCommands() const { return m_arrReceived; }
  size_t GetSiteNodeCount() const { return m_nSiteNodes; }

 private:
  class CNode;
  CNode* NodeOf(const wxTreeItemId& id) const;
  void Build();
  void AddSiteFolder(const wxTreeItemId& parent, const CFTPSiteFolder& folder);
  wxTreeItemId AddNode(const wxTreeItemId& parent, int nKind, const std::string& strName,
                       const std::string& strSystemPath, int nImage);
  void ReadLocalChildren(const wxTreeItemId& id);
  std::string PathOf(const wxTreeItemId& id);
  void ListSelected();
  void OnExpanding(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnSelChanging(wxTreeEvent& event);

  CFTPProfile& m_profile;
  CFTPFolderContentView* m_pContent = nullptr;
  wxTreeCtrl* m_pTree = nullptr;
  wxTreeItemId m_root;
  std::vector<int> m_arrReceived;
  size_t m_nSiteNodes = 0;
};
