// The program's own clipboard of tree items, independent of the system
// clipboard: item paths (tree paths such as "C:/Temp/a.txt" or
// "Company Sites/Archive/pub/readme.txt") grouped by kind. The application
// keeps two: the edit clipboard of Cut, Copy and Paste, and the drag
// clipboard of drag and drop and of Delete's basket of items.
//
// A paste walks the clipboard item by item against its target: each Next
// operation hands out the next entry that can go to the target, and asks the
// host about an entry that cannot (OK skips it, Cancel ends the walk). What
// needs the tree or a window (resolving a remote entry to its site, the
// node of a site entry, the questions) is asked of the host, so that the
// walk itself is plain engine code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "app/shared/FTPSiteHandle.h"
#include "explorer/FTPPathsByKind.h"

class CFTPFile;
class CLFSFile;

// What a clipboard asks of the panes while it is walked.
class IFTPClipboardHost {
 public:
  virtual ~IFTPClipboardHost() = default;
  // A remote entry: its site and the remote path of its parent folder's
  // node; false when the site is not connected or the parent node no
  // longer exists.
  virtual bool ResolveRemoteParent(const std::string& strParentPath, CFTPSiteHandle& hSite,
                                   std::string& strParentRemote) = 0;
  // The tree node of a site folder or site path when it exists and is of
  // that kind; 0 otherwise.
  virtual intptr_t FindSiteNode(const std::string& strPath, uint16_t nKind) = 0;
  // The cannot-paste question (OK and Cancel): true for OK.
  virtual bool AskCannotPaste(const std::string& strText) = 0;
  // The move or copy confirmation; true for Yes.
  virtual bool ConfirmMoveCopy(const std::string& strItems, const std::string& strFolder, bool bMove) = 0;
  // The delete confirmation; true for Yes.
  virtual bool ConfirmDelete(const std::string& strItems) = 0;
  // The confirmation switches of the settings.
  virtual bool IsMoveConfirmed() const = 0;
  virtual bool IsCopyConfirmed() const = 0;
  virtual bool IsDeleteConfirmed() const = 0;
  // The length in bytes that the listing gave for the remote file strName
  // of the folder node strParentPath; false when there is none to go by.
  virtual bool FindListedFileSize(const std::string& strParentPath, const std::string& strName,
                                  uint64_t& nSize) {
    (void)strParentPath;
    (void)strName;
    (void)nSize;
    return false;
  }
};

class CFTPClipboard : public CFTPConstants, private CFTPPathsByKind {
 public:
  static constexpr const char* kUnknownItem = "Unknown Item";
  static constexpr const char* kItemsIn = "%d items in %s";
  static constexpr const char* kCannotPaste = "Cannot paste\n";
  static constexpr const char* kToFolder = "\nto folder\n";

  // The messages of the paste dispatcher.
  static constexpr const char* kTargetDisconnected = "Target is disconnected.\nPlease connect target first!";
  static constexpr const char* kCannotPasteLocal = "Cannot paste local file/folder to target!";
  static constexpr const char* kCannotPasteRemote = "Cannot paste remote file/folder to target!";
  static constexpr const char* kCannotPasteSites = "Cannot paste site/site folder to target!";

  // How the dispatcher pastes the clipboard onto a target.
  enum class EPaste { None, Local, Transfer, Sites };
  struct CPasteRoute {
    EPaste nRoute = EPaste::None;
    const char* pszMessage = nullptr;  // the refusal's message, or none
  };

  CFTPClipboard() = default;
  virtual ~CFTPClipboard();
  CFTPClipboard(const CFTPClipboard&) = delete;
  CFTPClipboard& operator=(const CFTPClipboard&) = delete;

  void SetHost(IFTPClipboardHost* pHost) { m_pHost = pHost; }

  void Clear();
  // False (nothing kept) for a kind other than the six that can be added.
  bool Add(uint16_t nKind, const std::string& strItemPath);
  bool IsEmpty() const;
  bool HasOnlyLocal() const;
  bool HasOnlyRemote() const;
  bool HasOnlySites() const;
  // The text naming the items; false (and "Unknown Item") when empty.
  bool Describe(std::string& strText) const;

  // The combination check of a paste onto a target of that kind; a Site
  // target counts as explored only when it is.
  CPasteRoute RoutePaste(uint16_t nTargetKind, bool bTargetExplored, bool bTargetLocalContainer) const;

  // Confirmation (when the settings ask for it), then the target is
  // recorded and the cursors start again. The target is not owned.
  bool BeginPaste(const CFTPFile* pTarget, uint16_t nTargetKind, const std::string& strTargetPath, bool bMove);
  bool BeginSitePaste(const std::string& strTargetPath, uint16_t nTargetKind, bool bMove);
  bool BeginDelete();
  void EndPaste();

  // The walk. Each gives the next entry that passes (null when the array is
  // used up or the walk ended); bContinue is cleared when the user cancels.
  std::unique_ptr<CFTPFile> NextLocalFile(bool& bContinue);
  std::unique_ptr<CFTPFile> NextLocalFolder(bool& bContinue);
  std::unique_ptr<CFTPFile> NextRemoteFile(bool& bContinue);
  std::unique_ptr<CFTPFile> NextRemoteFolder(bool& bContinue);
  std::unique_ptr<CFTPFile> NextTransferItem(bool& bContinue);
  std::unique_ptr<CLFSFile> NextLocalItem(bool& bContinue);
  intptr_t NextSiteFolder(bool& bContinue);
  intptr_t NextSite(bool& bContinue);

  bool IsCut() const { return m_bCut != 0; }
  void SetCut(bool bCut) { m_bCut = bCut ? 1 : 0; }
  bool IsDeleteMode() const { return m_bDeleteMode != 0; }
  intptr_t GetCutNode() const { return m_hCutNode; }
  void SetCutNode(intptr_t hNode) { m_hCutNode = hNode; }
  const CFTPFile* GetTarget() const { return m_pTarget; }
  uint16_t GetTargetKind() const { return m_nTargetKind; }
  const std::string& GetTargetPath() const { return m_strTargetPath; }

  const std::vector<std::string>& GetLocalFiles() const { return m_arrLocalFiles; }
  const std::vector<std::string>& GetLocalFolders() const { return m_arrLocalFolders; }
  const std::vector<std::string>& GetRemoteFolders() const { return m_arrRemoteFolders; }
  const std::vector<std::string>& GetRemoteFiles() const { return m_arrRemoteFiles; }
  const std::vector<std::string>& GetSiteFolders() const { return m_arrSiteFolders; }
  const std::vector<std::string>& GetSites() const { return m_arrSites; }

  // The folder part of an item path (before its last "/"), empty when none.
  static std::string FolderOf(const std::string& strPath);
  // strInner is strOuter or lies below it.
  static bool IsSameOrBelow(const std::string& strInner, const std::string& strOuter);

 private:
  // One entry's test against the target; false asks the cannot-paste
  // question.
  bool CanPasteLocal(const std::string& strPath, bool bFolder) const;
  bool ResolveRemote(const std::string& strPath, CFTPSiteHandle& hSite, std::string& strRemote,
                     std::string& strParentRemote) const;
  bool CanPasteRemote(const std::string& strPath, bool bFolder, CFTPSiteHandle hSite,
                      const std::string& strRemote, const std::string& strParentRemote) const;
  // Asks about an entry that cannot be pasted: true goes on (OK).
  bool SkipEntry(const std::string& strPath, bool& bContinue) const;
  std::unique_ptr<CFTPFile> NextLocal(const std::vector<std::string>& arr, int32_t& nCursor, bool bFolder,
                                      bool& bContinue);
  std::unique_ptr<CFTPFile> NextRemote(const std::vector<std::string>& arr, int32_t& nCursor, bool bFolder,
                                       bool& bContinue);
  intptr_t NextSiteEntry(const std::vector<std::string>& arr, int32_t& nCursor, uint16_t nKind, bool& bContinue);
  void ResetCursors();
  std::string TargetPathText() const;

  int32_t m_nLocalFileCursor = 0;
  int32_t m_nLocalFolderCursor = 0;
  int32_t m_nRemoteFileCursor = 0;
  int32_t m_nRemoteFolderCursor = 0;
  int32_t m_nSiteFolderCursor = 0;
  int32_t m_nSiteCursor = 0;
  int32_t m_bCut = 0;
  int32_t m_bDeleteMode = 0;
  const CFTPFile* m_pTarget = nullptr;
  uint16_t m_nTargetKind = 0;
  std::string m_strTargetPath;
  intptr_t m_hCutNode = 0;

  IFTPClipboardHost* m_pHost = nullptr;  // not owned
};
