// Cut, Copy and Paste of the explorer panes, and the paste dispatcher of
// the folder tree that drag and drop uses too.
//
// The clipboards (the application's edit and drag clipboards) hold item
// paths; a paste walks them against a target node and then runs the one
// operation that the pair calls for: the local copy or move (a local
// worker behind its progress dialog), a transfer handed to the manager
// (upload, download, a copy within one site or between two sites), or a
// copy or move of site folders and sites inside the profile's site tree.
//
// A CFTPPaster is made for one command on the two panes; everything that
// lasts (the items, the cut flag, the cut node) is in the clipboards, and
// the cut rows are the content pane's.
#pragma once
#include <wx/treebase.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer/FTPClipboard.h"

class CFTPFolderView;
class CFTPFolderContentView;
class CFTPSettings;
class CFTPVI;

// The application's two clipboards (emptied at start-up).
CFTPClipboard& TheEditClipboard();
CFTPClipboard& TheDragClipboard();

class CFTPPaster : public IFTPClipboardHost {
 public:
  static constexpr const char* kNoTargetFolder = "Failed to find target FTP Site Folder!";
  static constexpr const char* kNoSourceFolder = "Failed to find source FTP Site Folder\n%s";
  static constexpr const char* kNoSourceSite = "Failed to find source FTP Site\n%s";
  static constexpr const char* kFolderLabelTaken =
      "Cannot paste FTP Site Folder \"%s\" to\n%s\nAn item with the same label already exists.";
  static constexpr const char* kSiteLabelTaken =
      "Cannot paste FTP Site \"%s\" to\n%s\nAn item with the same label already exists.";

  CFTPPaster(CFTPFolderView& tree, CFTPFolderContentView* pContent);

  // The dispatcher: true when a paste was started.
  bool Paste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove);

  // The panes' clipboard operations.
  void PutNodeInClipboard(CFTPClipboard& clip, const wxTreeItemId& node, bool bCut);
  void AddSelectionToClipboard(CFTPClipboard& clip, bool bCut);
  void WithdrawCut(bool bClear);

  // The commands. The tree's act on its command node (the selected node
  // when none is given); the content view's Paste goes to the listed node.
  void TreeCut(wxTreeItemId node = wxTreeItemId());
  void TreeCopy(wxTreeItemId node = wxTreeItemId());
  bool TreePaste(wxTreeItemId node = wxTreeItemId());
  void ContentCut();
  void ContentCopy();
  bool ContentPaste();
  // Paste of the edit clipboard onto a node, with the cut handling of the
  // Paste command.
  bool PasteEditClipboard(const wxTreeItemId& target);
  // Enabled rules of Paste.
  bool CanTreePaste(const wxTreeItemId& node) const;
  bool CanContentPaste() const;

  // The node that a content row stands for (its child node of the same
  // name below the listed node); invalid for a file row.
  wxTreeItemId NodeOfRow(long nRow) const;
  wxTreeItemId ListedNode() const;

  // IFTPClipboardHost.
  bool ResolveRemoteParent(const std::string& strParentPath, CFTPSiteHandle& hSite,
                           std::string& strParentRemote) override;
  intptr_t FindSiteNode(const std::string& strPath, uint16_t nKind) override;
  bool AskCannotPaste(const std::string& strText) override;
  bool ConfirmMoveCopy(const std::string& strItems, const std::string& strFolder, bool bMove) override;
  bool ConfirmDelete(const std::string& strItems) override;
  bool IsMoveConfirmed() const override;
  bool IsCopyConfirmed() const override;
  bool IsDeleteConfirmed() const override;
  bool FindListedFileSize(const std::string& strParentPath, const std::string& strName,
                          uint64_t& nSize) override;

 private:
  // Nothing runs: neither a request nor an edit in place.
  bool IsIdle() const;
  // The application's settings (the confirmations), or null.
  const CFTPSettings* Settings() const;
  bool LocalPaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove);
  bool TransferPaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove);
  bool SitePaste(CFTPClipboard& clip, const wxTreeItemId& target, bool bMove);
  // One site folder or site of a site paste; false ends the paste (Cancel).
  // bAdded is set when the entry was added to the target.
  bool PasteSiteEntry(const wxTreeItemId& node, const wxTreeItemId& target, bool bMove, bool& bTouchedSelection,
                      bool& bAdded);
  void DrawNodeCut(const wxTreeItemId& node, bool bCut);

  CFTPFolderView& m_tree;
  CFTPFolderContentView* m_pContent;
};
