// The panes' one way to copy, move or delete local files and folders with
// the progress windows (FTPLFSDlg.h), and the window side of the overwrite
// question of downloads.
//
//   int RunLocalCopy(events, pParent, arrItems, strSourceFolder, strDestFolder, bMove);
//   int RunLocalDelete(events, pParent, arrItems);
//
// events: where the workers report each change on disk (the windows' state
// of the pane that starts the operation, which posts it to the panes).
// arrItems: full local paths ("C:/dir/name", "/" as separator), each a file
// or a folder; whether it is a folder is read from the disk (a link counts
// as a file: it is copied, moved or deleted itself, never what it points
// to). The items are handled in the worker's order: for a copy or move all
// chosen files first, then each chosen folder with its whole tree; for a
// delete in the order given.
// strSourceFolder: the folder that holds the items (their common parent);
// empty means the parent of the first item. strDestFolder: the folder they
// go into. bMove: move instead of copy (the source of each file goes only
// once its copy is whole; within one drive a move is a rename).
// pParent: the window the dialogs are modal for (null: the program's top
// window).
// Both run modally on the window thread and return IDOK when the operation
// ended without a cancel (at once, when there are no items) and IDCANCEL
// when it was cancelled. The window shows only when the work takes longer
// than a second; existing targets are asked about ("Replace Confirmation"),
// failures reported by the program's message boxes, and every change on
// disk reaches the folder tree through the local-change notifications of
// events.
//
// Overloads take ready CLFSFile items (kind, path, time, size) instead.
//
// CFTPOverwriteQuestion: while one exists (the main frame owns it), the
// overwrite question of a download (localfs/LFSConfirm.h) is the "Overwrite
// Confirmation" dialog, shown over its parent on the window thread through
// a CFTPWindowCall; a session thread that asks waits for the answer. Once it
// is gone (or the program is closing) the question answers Cancel: the file
// is skipped, never overwritten unasked.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "localfs/LFSFile.h"

class IFTPEngineEvents;
class wxWindow;

int RunLocalCopy(IFTPEngineEvents& events, wxWindow* pParent, const std::vector<std::string>& arrItems,
                 const std::string& strSourceFolder, const std::string& strDestFolder, bool bMove);
int RunLocalCopy(IFTPEngineEvents& events, wxWindow* pParent, CLFSFileArray items,
                 const std::string& strSourceFolder, const std::string& strDestFolder, bool bMove);
int RunLocalDelete(IFTPEngineEvents& events, wxWindow* pParent, const std::vector<std::string>& arrItems);
int RunLocalDelete(IFTPEngineEvents& events, wxWindow* pParent, CLFSFileArray items);

// The local item for a path, its kind, time and size read from the disk.
std::unique_ptr<CLFSFile> MakeLocalItem(const std::string& strPath);

class CFTPOverwriteQuestion {
 public:
  explicit CFTPOverwriteQuestion(wxWindow* pParent);
  ~CFTPOverwriteQuestion();
  CFTPOverwriteQuestion(const CFTPOverwriteQuestion&) = delete;
  CFTPOverwriteQuestion& operator=(const CFTPOverwriteQuestion&) = delete;

 private:
  struct CState;
  std::shared_ptr<CState> m_pState;
};
