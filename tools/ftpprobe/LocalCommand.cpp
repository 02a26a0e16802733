#include "tools/ftpprobe/LocalCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "localfs/LFSConfirm.h"
#include "localfs/LFSHeadless.h"
#include "platform/Drives.h"
#include "platform/Headless.h"
#include "tools/ftpprobe/LocalKind.h"
#include "tools/ftpprobe/ProbeWindows.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 3;

const char kUsage[] =
    "usage: ftpprobe local copy|move SRC... DESTFOLDER [--answer yes|no|yes-all|cancel] "
    "[--on-failure ok|cancel]\n"
    "       ftpprobe local delete ITEM... [--on-failure ok|cancel]\n"
    "Paths are drive-letter paths (c:/dir/file); BRISENDAL_DRIVES=\"C=/dir;D=/other\" maps "
    "the letters.";

struct CLocalArgs {
  std::string strVerb;
  std::vector<std::string> paths;
  int nReplaceAnswer = plat::IDYES;
  int nFailureAnswer = plat::IDOK;
};

int Usage(const std::string& strError) {
  ProbeOut().Error(strError + "\n" + kUsage);
  return kExitUsage;
}

std::string ParentOf(const std::string& strPath) { return CLFSFile(true, strPath).GetParentPath(); }

bool ParseArgs(int argc, char** argv, CLocalArgs& args, std::string& strError) {
  std::vector<std::string> words(argv + 1, argv + argc);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--answer" || w == "--on-failure") {
      if (i + 1 >= words.size()) {
        strError = w + " needs a value";
        return false;
      }
      const std::string& v = words[++i];
      if (w == "--answer") {
        if (v == "yes") args.nReplaceAnswer = plat::IDYES;
        else if (v == "no") args.nReplaceAnswer = plat::IDNO;
        else if (v == "yes-all") args.nReplaceAnswer = LFS_YES_TO_ALL;
        else if (v == "cancel") args.nReplaceAnswer = plat::IDCANCEL;
        else {
          strError = "--answer takes yes, no, yes-all or cancel, not " + v;
          return false;
        }
      } else if (v == "ok" || v == "cancel") {
        args.nFailureAnswer = v == "ok" ? plat::IDOK : plat::IDCANCEL;
      } else {
        strError = "--on-failure takes ok or cancel, not " + v;
        return false;
      }
    } else if (args.strVerb.empty()) {
      args.strVerb = w;
    } else {
      std::string strPath;
      if (!NormaliseLocalPath(w, strPath, strError)) return false;
      args.paths.push_back(strPath);
    }
  }
  if (args.strVerb != "copy" && args.strVerb != "move" && args.strVerb != "delete") {
    strError = args.strVerb.empty() ? "local needs copy, move or delete"
                                    : "unknown local command: " + args.strVerb;
    return false;
  }
  const size_t nNeeded = args.strVerb == "delete" ? 1 : 2;
  if (args.paths.size() < nNeeded) {
    strError = "local " + args.strVerb + " needs " +
               (nNeeded == 1 ? "at least one ITEM" : "at least one SRC and a DESTFOLDER");
    return false;
  }
  return true;
}

// The checks the explorer makes before a paste, and that the chosen items
// exist: sources in one folder, a destination folder that exists, and no
// folder copied into itself or into a folder inside it.
bool CheckItems(const CLocalArgs& args, std::string& strError) {
  const bool bDelete = args.strVerb == "delete";
  const size_t nSources = bDelete ? args.paths.size() : args.paths.size() - 1;
  const std::string strParent = ParentOf(args.paths[0]);
  for (size_t i = 0; i < nSources; ++i) {
    const std::string& strSource = args.paths[i];
    if (strSource.size() <= 2) {
      strError = "a whole drive cannot be " + std::string(bDelete ? "deleted" : "copied") + ": " +
                 strSource;
      return false;
    }
    if (LocalKind(strSource) == 0) {
      strError = "no such file or folder: " + strSource;
      return false;
    }
    if (!bDelete && ParentOf(strSource) != strParent) {
      strError = "the sources must be in one folder: " + strSource;
      return false;
    }
  }
  if (bDelete) return true;
  const std::string& strDest = args.paths.back();
  std::string strSystem;
  struct stat st {};
  if (!plat::ToSystemPath(strDest, strSystem) || stat(strSystem.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    strError = "the destination is not a folder: " + strDest;
    return false;
  }
  for (size_t i = 0; i < nSources; ++i) {
    const std::string& strSource = args.paths[i];
    if (LocalKind(strSource) == 2 &&
        (strDest == strSource || strDest.compare(0, strSource.size() + 1, strSource + "/") == 0)) {
      strError = "a folder cannot go into itself: " + strSource + " -> " + strDest;
      return false;
    }
  }
  return true;
}

std::string OneLine(std::string strText) {
  std::replace(strText.begin(), strText.end(), '\n', ' ');
  return strText;
}

}  // namespace

int RunLocalCommand(int argc, char** argv) {
  CLocalArgs args;
  std::string strError;
  if (!ParseArgs(argc, argv, args, strError)) return Usage(strError);
  if (!CheckItems(args, strError)) {
    ProbeOut().Error(strError);
    return kExitUsage;
  }

  auto pBackend = std::make_shared<plat::CHeadlessBackend>();
  plat::SetUiBackend(pBackend);
  const bool bDelete = args.strVerb == "delete";
  // No window of this tool shows the local files: the changes are told to
  // an events object that passes them on to nobody.
  CProbeEvents events;
  CLFSHeadlessDialog dialog(bDelete ? CLFSDialogCore::Kind::Delete : CLFSDialogCore::Kind::Copy,
                            *pBackend, events);
  const size_t nSources = bDelete ? args.paths.size() : args.paths.size() - 1;
  for (size_t i = 0; i < nSources; ++i)
    dialog.m_data.m_items.Add(std::make_unique<CLFSFile>(LocalKind(args.paths[i]) != 2, args.paths[i]));
  if (!bDelete) {
    dialog.m_data.m_sourceFolder.m_strPath = ParentOf(args.paths[0]);
    dialog.m_data.m_destFolder.m_strPath = args.paths.back();
    dialog.m_bMove = args.strVerb == "move" ? 1 : 0;
  }
  dialog.m_nReplaceAnswer = args.nReplaceAnswer;
  dialog.m_nFailureAnswer = args.nFailureAnswer;

  const int nResult = dialog.DoModal();
  for (const CLFSHeadlessDialog::CReplaceAsked& asked : dialog.m_replaces)
    ProbeOut().Line("replace: " + asked.strExisting + " with " + asked.strWith);
  for (const std::string& strQuestion : dialog.m_questions)
    ProbeOut().Line("failed: " + OneLine(strQuestion));
  ProbeOut().Line(nResult == plat::IDCANCEL ? "cancelled" : "done");
  ProbeOut().Flush();
  if (nResult == plat::IDCANCEL) return kExitCancelled;
  return dialog.m_questions.empty() ? kExitDone : kExitFailures;
}
