/*
 * Fills the command table with the operations a session can perform on the server, plus two that
 * only wait. Each row pairs a check, which sees nothing but the argument text, with a run function
 * that works on the connected session. The run functions normalise the paths again instead of
 * receiving the check's result, so both sides must agree on what is valid. Server work goes
 * through the run object's blocking calls, whose bool result becomes the command's. Deleting takes
 * the longest path: it may first list parent folders to learn what each item is, and only then
 * issues its single request.
 */
#include "tools/ftpprobe/ProbeCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "app/shared/FTPCallerData.h"
#include "actions/FTPManager.h"
#include "app/shared/FTPFile.h"
#include "platform/File.h"
#include "tools/ftpprobe/ProbeArgs.h"
#include "tools/ftpprobe/ProbeRun.h"

namespace {

// A remote path argument after normalisation.
struct CRemoteArg {
  // Has no trailing "/"; empty stands for the login folder.
  std::string m_strPath;
  // Remembers the stripped "/", the caller's only way to say that the path is a folder.
  bool m_bTrailingSlash = false;
};

// Returns an error text, or "" when the path is fine. pOut is written only on success, so after an
// error the caller's value is unchanged.
std::string CheckPath(const std::string& strArg, bool bAllowEmpty, CRemoteArg* pOut = nullptr) {
  CRemoteArg arg;
  std::string strError;
  if (!NormaliseRemotePath(strArg, arg.m_strPath, arg.m_bTrailingSlash, strError)) return strError;
  if (!bAllowEmpty && arg.m_strPath.empty()) return "needs a path below the login folder";
  if (pOut) *pOut = arg;
  return "";
}

// rm works on whole trees, so a path must name exactly the item meant:
// no empty, "." or ".." segment that the server would resolve elsewhere.
std::string CheckDeletePath(const std::string& strArg) {
  CRemoteArg arg;
  std::string strError = CheckPath(strArg, false, &arg);
  if (!strError.empty()) return strError;
  size_t nStart = 0;
  // For "a//b" the first round takes "a" and moves nStart to 2; the next "/" is also at 2, so the
  // segment is empty and the path is refused. For the last segment find returns npos, which min
  // turns into the path's length, and nStart then passes the end and stops the loop.
  while (nStart <= arg.m_strPath.size()) {
    const size_t nEnd = std::min(arg.m_strPath.find('/', nStart), arg.m_strPath.size());
    const std::string strSegment = arg.m_strPath.substr(nStart, nEnd - nStart);
    if (strSegment.empty() || strSegment == "." || strSegment == "..")
      return "\"" + strArg + "\" has an empty, \".\" or \"..\" segment";
    nStart = nEnd + 1;
  }
  return "";
}

// Drops the error text: a path that fails here would come back as "", the login folder. Call it
// only with arguments that the command's check has accepted.
CRemoteArg ToRemote(const std::string& strArg) {
  CRemoteArg arg;
  CheckPath(strArg, true, &arg);  // checked when the command line was read
  return arg;
}

// Cuts at the last "/": "a/b/c" gives "a/b" and "c", while "c" alone gives "" (the login folder)
// and "c".
void SplitParent(const std::string& strPath, std::string& strParent, std::string& strName) {
  const auto slash = strPath.rfind('/');
  strParent = slash == std::string::npos ? "" : strPath.substr(0, slash);
  strName = slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

bool RunLs(CProbeRun& run, const std::vector<std::string>& args) {
  const CRemoteArg arg = ToRemote(args.empty() ? "" : args[0]);
  CProbeListing listing;
  const bool bOk = run.Explore(arg.m_strPath, listing);
  // Entries are printed even when the request failed, as Explore hands over whatever listing it
  // took; the result still reports the failure.
  for (const CProbeEntry& entry : listing.Entries()) ProbeOut().Line(listing.Line(entry));
  return bOk;
}

bool RunMkdir(CProbeRun& run, const std::vector<std::string>& args) {
  // The last argument tells file (true) from folder (false).
  const CFTPFile folder(ToRemote(args[0]).m_strPath, run.GetSession(), false);
  return run.RunRequest(CFTPConstants::OP_CREATE_FOLDER, "mkdir " + folder.m_strName,
                        [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
                          return manager.CreateFolder(&folder, pData);
                        });
}

bool RunEnsure(CProbeRun& run, const std::vector<std::string>& args) {
  const CFTPFile folder(ToRemote(args[0]).m_strPath, run.GetSession(), false);
  return run.RunRequest(CFTPConstants::OP_CREATE_FOLDER, "ensure " + folder.m_strName, [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
    return manager.EnsureFolder(&folder, pData, true);
  });
}

// Whether each path is a folder: DELE and RMD are different commands, so
// a path without a trailing "/" is looked up in its parent's listing
// (each parent listed once). A symbolic link is removed as a file, so a
// delete never walks into the folder a link points to.
bool ResolveDeleteItems(CProbeRun& run, const std::vector<std::string>& args,
                        std::vector<std::unique_ptr<CFTPFile>>& items) {
  // Lives for one rm only, so a later rm sees the folder afresh. "rm a/x a/y b/" lists "a" once
  // and "b" not at all.
  std::map<std::string, CProbeListing> parents;
  for (const std::string& strArg : args) {
    const CRemoteArg arg = ToRemote(strArg);
    bool bFolder = arg.m_bTrailingSlash;
    if (!bFolder) {
      std::string strParent, strName;
      SplitParent(arg.m_strPath, strParent, strName);
      auto it = parents.find(strParent);
      if (it == parents.end()) {
        CProbeListing listing;
        // Items are only collected in this loop, so giving up here leaves the server untouched
        // even when earlier paths were resolved.
        if (!run.Explore(strParent, listing)) {
          ProbeOut().Error("rm: the folder \"" + strParent +
                           "\" could not be listed to tell whether \"" + arg.m_strPath +
                           "\" is a file or a folder (end a folder with \"/\"); nothing deleted");
          return false;
        }
        it = parents.emplace(strParent, std::move(listing)).first;
      }
      // A name missing from the listing keeps bFolder false and is sent as a file.
      if (const CProbeEntry* pEntry = it->second.Find(strName))
        bFolder = !pEntry->m_bIsFile && !pEntry->m_bIsLink;
    }
    items.push_back(std::make_unique<CFTPFile>(arg.m_strPath, run.GetSession(), !bFolder));
  }
  return true;
}

bool RunRm(CProbeRun& run, const std::vector<std::string>& args) {
  std::vector<std::unique_ptr<CFTPFile>> items;
  if (!ResolveDeleteItems(run, args, items)) return false;
  // The listings above take time and the session may have ended since, so it is looked at again
  // before the delete is issued.
  if (!run.IsUsable()) return false;
  std::vector<const CFTPFile*> arrItems;
  // The plain pointers borrow from items, which must stay alive until RunRequest returns.
  for (const auto& pItem : items) arrItems.push_back(pItem.get());
  return run.RunRequest(CFTPConstants::OP_DELETE, "rm",
                        [&](CFTPManager& manager, const CFTPCallerDataPtr& pData) {
                          return manager.Delete(arrItems, pData);
                        });
}

bool RunRename(CProbeRun& run, const std::vector<std::string>& args) {
  // Unlike rm, nothing is looked up: the trailing "/" alone decides whether the item is sent as a
  // file or a folder.
  const CRemoteArg arg = ToRemote(args[0]);
  const std::string& strNewName = args[1];
  const CFTPFile item(arg.m_strPath, run.GetSession(), !arg.m_bTrailingSlash);
  // The rename's own caller data names its operation, and the old and new
  // names that the folder pane is told of.
  return run.RunRequest(CFTPConstants::OP_RENAME, "rename " + arg.m_strPath, [&](CFTPManager& manager,
                                                                                 const CFTPCallerDataPtr&) {
    return manager.Rename(&item, strNewName, std::make_shared<const CFTPActionCallerDataRen>(item.GetName(), strNewName, 0));
  });
}

bool RunIdle(CProbeRun& run, const std::vector<std::string>& args) {
  // stoul cannot throw here, because the row's check lets through only one to three digits.
  const std::chrono::seconds time(std::stoul(args[0]));
  // Wakes only when the session ends (or the time is up).
  const bool bEnded = run.GetBackend().PumpUntil([&run] { return !run.IsUsable(); }, time);
  // PumpUntil returns true when its condition came true, which here means the session ended;
  // running out of time is the success.
  return !bEnded;
}

bool RunIdleUntil(CProbeRun& run, const std::vector<std::string>& args) {
  const std::string strFile = args[0];
  // Looked at every round of the pump (20 ms); the session may end meanwhile.
  const bool bThere = run.GetBackend().PumpUntil(
      [&] { return !run.IsUsable() || plat::FileExists(strFile); }, std::chrono::seconds(600));
  if (!bThere) ProbeOut().Error("idle-until: " + strFile + " did not appear within 600 s");
  // The wait also ends when the session does, so bThere alone does not prove that the file
  // appeared. In that case the command fails without the message above.
  return bThere && run.IsUsable();
}

}  // namespace

// The checks and run functions index args[0] and args[1] without testing the size, so a row's
// minimum count must cover each index they use. The ls row has a minimum of 0 and therefore tests
// for an empty list first.
void RegisterRemoteCommands(CProbeTable& table) {
  table.AddCommand({"ls", "[PATH]", 0, 1,
                    "list the folder PATH (default: the login folder): files, then folders",
                    [](const std::vector<std::string>& a) { return a.empty() ? "" : CheckPath(a[0], true); },
                    RunLs});
  table.AddCommand({"mkdir", "PATH", 1, 1, "create the folder PATH (MKD)",
                    [](const std::vector<std::string>& a) { return CheckPath(a[0], false); }, RunMkdir});
  table.AddCommand({"ensure", "PATH", 1, 1,
                    "make sure the folder PATH exists, creating missing levels one by one "
                    "(MKD tried first, then CWD)",
                    [](const std::vector<std::string>& a) { return CheckPath(a[0], false); }, RunEnsure});
  table.AddCommand({"rm", "PATH...", 1, SIZE_MAX,
                    "delete files and whole folder trees, all in one request. A PATH ending in "
                    "\"/\" is a folder; any other PATH is looked up in a listing of its parent "
                    "folder first (DELE for a file, the tree and RMD for a folder). A symbolic "
                    "link is deleted as a file: the link itself, never what it points to",
                    [](const std::vector<std::string>& a) {
                      // One bad path refuses the whole command: "rm a ../b" deletes nothing, not
                      // even "a".
                      for (const auto& s : a) {
                        std::string strError = CheckDeletePath(s);
                        if (!strError.empty()) return strError;
                      }
                      // Spelled as std::string because all returns of a lambda without a declared
                      // return type must have the same type; a plain "" would not compile beside
                      // strError.
                      return std::string();
                    },
                    RunRm});
  table.AddCommand({"idle", "SECONDS", 1, 1,
                    "leave the connected session idle for SECONDS (1 to 600; a keep-alive may "
                    "send NOOP meanwhile); fails when the session ends before",
                    [](const std::vector<std::string>& a) {
                      const std::string& s = a[0];
                      // The length limit keeps the number small enough for stoul. "600" and "007"
                      // pass, while "0600" is refused for its four characters.
                      const bool bDigits = !s.empty() && s.size() <= 3 &&
                                           s.find_first_not_of("0123456789") == std::string::npos;
                      // bDigits is tested first, so stoul never sees text it would throw on.
                      if (!bDigits || std::stoul(s) < 1 || std::stoul(s) > 600)
                        return "idle takes seconds from 1 to 600, not \"" + s + "\"";
                      return std::string();
                    },
                    RunIdle});
  table.AddCommand({"idle-until", "FILE", 1, 1,
                    "leave the connected session idle until the local FILE exists (at most 600 s), "
                    "so that a script can act on the server between two commands; fails when the "
                    "session ends before",
                    [](const std::vector<std::string>& a) {
                      return a[0].empty() ? std::string("FILE is empty") : std::string();
                    },
                    RunIdleUntil});
  table.AddCommand({"rename", "PATH NEWNAME", 2, 2,
                    "rename PATH to NEWNAME in the same folder (a PATH ending in \"/\" is sent as "
                    "a folder)",
                    [](const std::vector<std::string>& a) {
                      std::string strError = CheckPath(a[0], false);
                      if (!strError.empty()) return strError;
                      if (a[1].empty()) return std::string("NEWNAME is empty");
                      // The new name replaces only the last part of the path, so a "/" is refused
                      // and rename cannot be used to move an item.
                      if (a[1].find('/') != std::string::npos)
                        return std::string("NEWNAME is a name, not a path: ") + a[1];
                      return std::string();
                    },
                    RunRename});
}
