// RunLocalCopy, RunLocalDelete and CFTPOverwriteQuestion: see FTPLocalOperations.h.
#include "localfs/ui/FTPLocalOperations.h"

#include <wx/window.h>

#include "app/ui/shared/FTPWindowCall.h"
#include "localfs/LFSConfirm.h"
#include "localfs/LFSSystem.h"
#include "localfs/ui/FTPLFSDlg.h"
#include "localfs/ui/FTPReplaceDlgs.h"

std::unique_ptr<CLFSFile> MakeLocalItem(const std::string& strPath) {
  CLFSFileStatus status;
  const bool bKnown = GetLocalFileStatus(strPath, status);
  const bool bFolder = lfs::IsRealFolder(strPath);
  return std::make_unique<CLFSFile>(!bFolder, strPath, bKnown ? status.m_mtime : 0,
                                    bKnown ? static_cast<uint64_t>(status.m_size) : 0);
}

namespace {

CLFSFileArray MakeItems(const std::vector<std::string>& arrPaths) {
  CLFSFileArray items;
  for (const std::string& strPath : arrPaths) items.Add(MakeLocalItem(strPath));
  return items;
}

void MoveItems(CLFSFileArray& from, CLFSFileArray& to) {
  for (auto& pItem : from.TakeAll()) to.Add(std::move(pItem));
}

}  // namespace

int RunLocalCopy(IFTPEngineEvents& events, wxWindow* pParent, const std::vector<std::string>& arrItems,
                 const std::string& strSourceFolder, const std::string& strDestFolder, bool bMove) {
  return RunLocalCopy(events, pParent, MakeItems(arrItems), strSourceFolder, strDestFolder, bMove);
}

int RunLocalCopy(IFTPEngineEvents& events, wxWindow* pParent, CLFSFileArray items,
                 const std::string& strSourceFolder, const std::string& strDestFolder, bool bMove) {
  if (items.IsEmpty()) return plat::IDOK;
  CFTPCopyDlg dlg(events, pParent);
  dlg.m_data.m_sourceFolder.m_strPath =
      strSourceFolder.empty() ? items.GetFront()->GetParentPath() : strSourceFolder;
  dlg.m_data.m_destFolder.m_strPath = strDestFolder;
  dlg.m_bMove = bMove ? 1 : 0;
  MoveItems(items, dlg.m_data.m_items);
  return dlg.DoModal();
}

int RunLocalDelete(IFTPEngineEvents& events, wxWindow* pParent, const std::vector<std::string>& arrItems) {
  return RunLocalDelete(events, pParent, MakeItems(arrItems));
}

int RunLocalDelete(IFTPEngineEvents& events, wxWindow* pParent, CLFSFileArray items) {
  if (items.IsEmpty()) return plat::IDOK;
  CFTPDeleteDlg dlg(events, pParent);
  MoveItems(items, dlg.m_data.m_items);
  return dlg.DoModal();
}

// --- CFTPOverwriteQuestion ---

// Shared with the installed question: a session thread that has taken the
// question keeps this alive until it returns, and finds the call closed
// when the owner has gone meanwhile.
struct CFTPOverwriteQuestion::CState {
  explicit CState(wxWindow* pParent) : m_pParent(pParent) {}
  // Used only by calls that run, which happens only while the owner (which
  // the parent outlives) exists.
  wxWindow* m_pParent;
  CFTPWindowCall m_call;
};

CFTPOverwriteQuestion::CFTPOverwriteQuestion(wxWindow* pParent)
    : m_pState(std::make_shared<CState>(pParent)) {
  std::weak_ptr<CState> pWeak = m_pState;
  SetOverwriteQuestion([pWeak](const std::string& strExisting, const std::string& strNew, bool bResume) {
    const std::shared_ptr<CState> pState = pWeak.lock();
    if (!pState) return TL_CANCEL;
    int nAnswer = TL_CANCEL;
    // Call runs the dialog on the window thread while this thread waits,
    // and does nothing once the owner is gone or the program is closing.
    pState->m_call.Call([&] {
      CReplaceConfirmationTLDlg dlg(bResume, pState->m_pParent);
      dlg.SetTexts(strExisting, strNew);
      nAnswer = dlg.Ask();
    });
    return nAnswer;
  });
}

CFTPOverwriteQuestion::~CFTPOverwriteQuestion() {
  SetOverwriteQuestion(nullptr);
  m_pState->m_call.Close();
}
