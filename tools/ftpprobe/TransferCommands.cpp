/*
 * Adds the transfer commands and their options to the command table and carries them out. Option
 * callbacks store their values in the setup's extra map, and each command applies them before it
 * starts. A command has a check that looks only at the form of its arguments and a run function
 * that parses them again without looking at the errors, so the run relies on the check having
 * passed. The run turns the paths into file items, with a session for remote ones and null for
 * local ones, and hands all sources to the manager as one request.
 */
#include "tools/ftpprobe/TransferCommands.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/FTPManager.h"
#include "localfs/LFSConfirm.h"
#include "app/shared/FTPFile.h"
#include "session/FTPRemoteManager.h"
#include "tools/ftpprobe/LocalKind.h"
#include "tools/ftpprobe/ProbeArgs.h"
#include "tools/ftpprobe/ProbeRun.h"

namespace {

// --answer values for the overwrite question and the button each presses;
// "yes" (the default) overwrites and "no" skips.
const std::map<std::string, int>& OverwriteAnswers() {
  // The keys are yes, no and the words passed to AddAnswers below. Keep the two lists in step: a
  // word missing here falls back to overwriting in PrepareRun.
  static const std::map<std::string, int> answers = {
      {"yes", TL_OVERWRITE},           {"no", TL_CANCEL},
      {"overwrite", TL_OVERWRITE},     {"resume", TL_RESUME},
      {"skip", TL_CANCEL},             {"overwrite-all", TL_OVERWRITE_ALL},
      {"resume-all", TL_RESUME_ALL},   {"skip-all", TL_CANCEL_ALL}};
  return answers;
}

std::string Extra(const CProbeRun& run, const std::string& strName) {
  const auto& extra = run.GetSetup().m_mapExtra;
  const auto it = extra.find(strName);
  // An option that was not given reads as empty, so an option callback must store a non-empty
  // value to be noticed.
  return it == extra.end() ? std::string() : it->second;
}

std::string CheckRemote(const std::string& strArg, bool bAllowEmpty) {
  std::string strPath, strError;
  bool bSlash = false;
  if (!NormaliseRemotePath(strArg, strPath, bSlash, strError)) return strError;
  // An empty normalised path is the login folder itself, which is accepted as a destination but
  // not as a source.
  if (!bAllowEmpty && strPath.empty()) return "needs a path below the login folder: \"" + strArg + "\"";
  return "";
}

std::string CheckLocal(const std::string& strArg) {
  std::string strPath, strError;
  NormaliseLocalPath(strArg, strPath, strError);
  // The error text alone decides: it stays empty when the path is acceptable.
  return strError;
}

std::string CheckUrl(const std::string& strArg) {
  CProbeUrl url;
  std::string strError;
  if (!ParseProbeUrl(strArg, url, strError)) return "bad address: " + strError;
  return "";
}

// Sources first, then the destination folder.
using Checker = std::string (*)(const std::string&);
std::function<std::string(const std::vector<std::string>&)> CheckSourcesAndFolder(
    Checker fnSource, Checker fnFolder, size_t nSkip = 0) {
  // The captures are by value because the returned function outlives this call. nSkip leaves out
  // leading arguments that are not paths: with nSkip 1 and the arguments URL2, a, b, dest,
  // fnSource sees a and b, and fnFolder sees dest.
  return [=](const std::vector<std::string>& args) {
    // Writing i + 1 < size instead of i < size - 1 avoids an unsigned wrap on an empty list.
    for (size_t i = nSkip; i + 1 < args.size(); ++i) {
      std::string strError = fnSource(args[i]);
      if (!strError.empty()) return strError;
    }
    // back() needs at least one argument; the commands are registered with a minimum of two or
    // three.
    return fnFolder(args.back());
  };
}

std::string CheckRemoteSource(const std::string& s) { return CheckRemote(s, false); }
std::string CheckRemoteFolder(const std::string& s) { return CheckRemote(s, true); }

// Applies --type, --ext and the overwrite answer for this run.
void PrepareRun(CProbeRun& run) {
  // These are the run's own settings, so a change stays in force for later commands. Without
  // --type none of the three tests matches and the mode is left as it was.
  CFTPSettings& settings = run.GetSettings();
  const std::string strType = Extra(run, "type");
  if (strType == "text") settings.m_nTransferMode = 0;
  if (strType == "binary") settings.m_nTransferMode = 1;
  if (strType == "auto") settings.m_nTransferMode = 2;
  const std::string strExt = Extra(run, "ext");
  if (!strExt.empty()) {
    // A given --ext replaces the present extensions instead of adding to them.
    settings.m_arrTextExtensions.clear();
    size_t nStart = 0;
    while (nStart <= strExt.size()) {
      // The min turns "no more commas" into the text's length, so that the next start lies past
      // the end and the loop stops; npos + 1 would wrap to 0 and start over. For "BAT,,TXT" the
      // starts are 0, 4 and 5, then 9 ends the loop, and the empty piece at 4 is dropped.
      const size_t nComma = std::min(strExt.find(',', nStart), strExt.size());
      const std::string strOne = strExt.substr(nStart, nComma - nStart);
      if (!strOne.empty()) settings.m_arrTextExtensions.push_back(strOne);
      nStart = nComma + 1;
    }
  }
  const auto it = OverwriteAnswers().find(run.GetSetup().m_strAnswer);
  // The number is captured by value below, since the handler is called long after this function
  // has returned.
  const int nAnswer = it == OverwriteAnswers().end() ? TL_OVERWRITE : it->second;
  run.SetDialogAnswer(TL_OVERWRITE_DIALOG, [nAnswer](plat::CDialogRequest&) { return nAnswer; });
}

// Remote items for the paths: a path ending in "/" is a folder, any other
// is looked up in a listing of its parent (each parent listed once), and
// carries the size the listing gave, as an item of the content pane does.
// The sources are always on the run's own session, which lists them.
bool ResolveRemote(CProbeRun& run, const std::vector<std::string>& paths,
                   std::vector<std::unique_ptr<CFTPFile>>& items) {
  CFTPRemoteManager* pSession = run.GetSession();
  // Listings are kept by parent path for this call only, so several sources from one folder cost a
  // single request.
  std::map<std::string, CProbeListing> parents;
  for (const std::string& strArg : paths) {
    std::string strPath, strError;
    bool bFolder = false;
    // The result is not tested because CheckRemote has already accepted the argument; bFolder is
    // set by a trailing slash.
    NormaliseRemotePath(strArg, strPath, bFolder, strError);
    if (!bFolder) {
      const size_t nSlash = strPath.rfind('/');
      // For "pub/docs/a.txt" the parent is "pub/docs" and the name "a.txt"; a bare "a.txt" has the
      // empty parent, which stands for the login folder.
      const std::string strParent = nSlash == std::string::npos ? "" : strPath.substr(0, nSlash);
      const std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
      auto it = parents.find(strParent);
      if (it == parents.end()) {
        CProbeListing listing;
        if (!run.Explore(strParent, listing)) return false;
        it = parents.emplace(strParent, std::move(listing)).first;
      }
      // The entry points into the listing held by the map, which is not changed again while the
      // entry is in use.
      const CProbeEntry* entry = it->second.Find(strName);
      if (!entry) {
        ProbeOut().Error("no such file or folder on the server: " + strArg);
        return false;
      }
      // The listing decides the kind, so a folder named without its trailing slash still becomes a
      // folder item.
      bFolder = !entry->m_bIsFile;
      auto pItem = std::make_unique<CFTPFile>(strPath, pSession, !bFolder);
      // The size and its unit flag belong together and must both be copied.
      pItem->m_nSize = entry->m_nSize;
      pItem->m_bSizeInBytes = entry->m_bSizeInBytes;
      items.push_back(std::move(pItem));
      continue;
    }
    // Reached only for paths with a trailing slash. They are not looked up, so a folder that does
    // not exist is not noticed here, and the item has no size from a listing.
    items.push_back(std::make_unique<CFTPFile>(strPath, pSession, !bFolder));
  }
  return true;
}

bool Transfer(CProbeRun& run, const std::string& strWhat,
              const std::vector<std::unique_ptr<CFTPFile>>& sources, const CFTPFile& folder) {
  // Listing the sources or connecting a second session may have ended the run's usefulness, so
  // this is asked again just before the request.
  if (!run.IsUsable()) return false;
  const bool bMove = !Extra(run, "move").empty();
  // The manager's call takes plain pointers; the items stay owned by the caller's list, which has
  // to live until RunRequest returns.
  std::vector<const CFTPFile*> arrSources;
  for (const auto& pItem : sources) arrSources.push_back(pItem.get());
  return run.RunRequest(bMove ? CFTPConstants::OP_MOVE : CFTPConstants::OP_COPY, strWhat,
                        [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
                          return manager.CopyItems(arrSources, &folder, pData, bMove);
                        });
}

bool RunGet(CProbeRun& run, const std::vector<std::string>& args) {
  PrepareRun(run);
  std::string strFolder, strError;
  NormaliseLocalPath(args.back(), strFolder, strError);
  // LocalKind gives 2 for a folder and 0 for nothing there. Testing before ResolveRemote means
  // that a wrong destination costs no listing on the server.
  if (LocalKind(strFolder) != 2) {
    ProbeOut().Error("get: the local folder does not exist: " + args.back());
    return false;
  }
  std::vector<std::unique_ptr<CFTPFile>> sources;
  if (!ResolveRemote(run, {args.begin(), args.end() - 1}, sources)) return false;
  // The null session marks the destination as local. The temporary item lives until Transfer has
  // returned, so passing it by reference is fine.
  return Transfer(run, "get", sources, CFTPFile(strFolder, nullptr, false));
}

bool RunPut(CProbeRun& run, const std::vector<std::string>& args) {
  PrepareRun(run);
  std::vector<std::unique_ptr<CFTPFile>> sources;
  // Every source is looked at before the request is issued, so one missing path stops the whole
  // command with nothing uploaded.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    std::string strPath, strError;
    NormaliseLocalPath(args[i], strPath, strError);
    const int nKind = LocalKind(strPath);
    if (nKind == 0) {
      ProbeOut().Error("put: no such local file or folder: " + args[i]);
      return false;
    }
    // The last argument says whether the item is a file, so any kind but 2 is passed as a file.
    sources.push_back(std::make_unique<CFTPFile>(strPath, nullptr, nKind != 2));
  }
  std::string strFolder, strError;
  bool bSlash = false;
  NormaliseRemotePath(args.back(), strFolder, bSlash, strError);
  return Transfer(run, "put", sources, CFTPFile(strFolder, run.GetSession(), false));
}

bool RunCp(CProbeRun& run, const std::vector<std::string>& args) {
  PrepareRun(run);
  std::vector<std::unique_ptr<CFTPFile>> sources;
  if (!ResolveRemote(run, {args.begin(), args.end() - 1}, sources)) return false;
  std::string strFolder, strError;
  bool bSlash = false;
  NormaliseRemotePath(args.back(), strFolder, bSlash, strError);
  // Sources and destination carry the same session, which makes this a copy within one site.
  return Transfer(run, "cp", sources, CFTPFile(strFolder, run.GetSession(), false));
}

// Connects a second session to the address, as the first one was (same
// data connection mode, no proxy).
CFTPRemoteManager* ConnectSecond(CProbeRun& run, const std::string& strUrl) {
  CProbeUrl url;
  std::string strError;
  // The outcome is ignored since CheckUrl has parsed the same text; strError is needed only for
  // the call.
  ParseProbeUrl(strUrl, url, strError);
  const std::string strUser = url.m_bUserGiven ? url.m_strUser : "anonymous";
  // An empty password in the address counts as none, and the e-mail setting is sent instead, also
  // when a user name was given.
  const std::string strPassword = url.m_bPasswordGiven && !url.m_strPassword.empty()
                                      ? url.m_strPassword
                                      : run.GetSettings().m_strEmail;
  const bool bPassive = run.GetSetup().m_bPassive;
  // Connect fills this in through its address; starting from null lets the test below recognise a
  // request that produced no session.
  CFTPRemoteManager* pSession = nullptr;
  const bool bOk = run.RunRequest(CFTPConstants::OP_CONNECT, "connect " + url.m_strHost, [&](CFTPManager& m, const CFTPCallerDataPtr& pData) {
    return m.Connect(SiteHostAddress(url, run.GetSetup().m_bTryTls), strUser, strPassword, url.m_strFolder,
                     url.m_nPort, pData, &pSession,
                     bPassive, bPassive ? CFTPConstants::FIREWALL_PASV : 0, "", 0, "", "");
  });
  // Success of the request is not enough: the session may have ended since, so the manager is
  // asked whether it still holds the pointer before anyone uses it.
  if (!bOk || !pSession || !run.GetManager().HasSession(pSession)) {
    ProbeOut().Error("xcp: could not connect to " + url.m_strHost + ":" + std::to_string(url.m_nPort));
    return nullptr;
  }
  return pSession;
}

bool RunXcp(CProbeRun& run, const std::vector<std::string>& args) {
  PrepareRun(run);
  std::vector<std::unique_ptr<CFTPFile>> sources;
  // The first argument is the address and the last the destination, so the sources are what lies
  // between: a and b of URL2, a, b, dest. They are resolved before connecting, so a mistyped
  // source opens no second session.
  if (!ResolveRemote(run, {args.begin() + 1, args.end() - 1}, sources)) return false;
  CFTPRemoteManager* pSecond = ConnectSecond(run, args[0]);
  if (!pSecond) return false;
  std::string strFolder, strError;
  bool bSlash = false;
  NormaliseRemotePath(args.back(), strFolder, bSlash, strError);
  const bool bOk = Transfer(run, "xcp", sources, CFTPFile(strFolder, pSecond, false));
  // The session is removed after a failed transfer as well, and pSecond must not be used from here
  // on. The result was saved first because the removal has to come before the return.
  run.GetManager().RemoveSession(pSecond);
  return bOk;
}

}  // namespace

void RegisterTransferCommands(CProbeTable& table) {
  table.AddAnswers({"overwrite", "resume", "skip", "overwrite-all", "resume-all", "skip-all"});
  table.AddOption({"--move", "", "get, put, cp, xcp: move instead of copy (the sources are deleted)",
                   [](CProbeSetup& s, const std::string&) {
                     // The stored text itself has no meaning; Transfer only tests that it is not
                     // empty.
                     s.m_mapExtra["move"] = "1";
                     return std::string();
                   }});
  table.AddOption({"--type", "text|binary|auto",
                   "transfer type of get, put, cp and xcp (default binary; auto: text for the "
                   "extensions of --ext)",
                   [](CProbeSetup& s, const std::string& v) {
                     // The text returned by an option callback is its complaint, and an empty one
                     // accepts the value. Refusing other words here matters because PrepareRun
                     // would silently ignore them.
                     if (v != "text" && v != "binary" && v != "auto")
                       return "--type takes text, binary or auto, not \"" + v + "\"";
                     s.m_mapExtra["type"] = v;
                     return std::string();
                   }});
  table.AddOption({"--ext", "BAT,TXT,...",
                   "the text extensions of --type auto (default BAT,C,CGI,CPP,H,HTM,HTML,JAVA,TXT)",
                   [](CProbeSetup& s, const std::string& v) {
                     // A value of only commas and blanks is refused, since "," for example would
                     // clear the extension list and put nothing in its place.
                     if (v.find_first_not_of(", ") == std::string::npos)
                       return std::string("--ext needs at least one extension");
                     s.m_mapExtra["ext"] = v;
                     return std::string();
                   }});
  table.AddNote(
      "Transfers: the overwrite question of a download over an existing file is answered\n"
      "by --answer overwrite|resume|skip|overwrite-all|resume-all|skip-all (yes overwrites,\n"
      "no skips). LOCAL paths are drive-letter paths; REMOTE paths ending in \"/\" are\n"
      "folders, other REMOTE paths are looked up in their parent's listing first.");
  const auto fnRemote = CheckSourcesAndFolder(CheckRemoteSource, CheckRemoteFolder);
  // SIZE_MAX leaves the number of sources open; the minimum of 2 is one source and the
  // destination.
  table.AddCommand({"get", "REMOTE... LOCALFOLDER", 2, SIZE_MAX,
                    "download files and folder trees into LOCALFOLDER, one request",
                    CheckSourcesAndFolder(CheckRemoteSource, CheckLocal), RunGet});
  table.AddCommand({"put", "LOCAL... REMOTEFOLDER", 2, SIZE_MAX,
                    "upload files and folder trees into REMOTEFOLDER, one request",
                    CheckSourcesAndFolder(CheckLocal, CheckRemoteFolder), RunPut});
  table.AddCommand({"cp", "REMOTE... REMOTEFOLDER", 2, SIZE_MAX,
                    "copy files and folder trees into REMOTEFOLDER of the same site", fnRemote,
                    RunCp});
  table.AddCommand({"xcp", "URL2 REMOTE... REMOTEFOLDER2", 3, SIZE_MAX,
                    "copy files and folder trees into REMOTEFOLDER2 of a second site, reached "
                    "through its own session connected to URL2 (status slot 2)",
                    [](const std::vector<std::string>& args) {
                      // The address is checked on its own, then the path check starts at the
                      // second argument. The minimum of 3 covers the address, one source and the
                      // destination.
                      std::string strError = CheckUrl(args[0]);
                      if (!strError.empty()) return strError;
                      return CheckSourcesAndFolder(CheckRemoteSource, CheckRemoteFolder, 1)(args);
                    },
                    RunXcp});
}
