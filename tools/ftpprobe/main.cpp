// ftpprobe: the command-line front end of the session engine, for scripts,
// diagnosis and the integration tests. It drives the real manager,
// sessions, secretary and headless backend; see Usage() for what it does.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/ftpprobe/ProbeArgs.h"
#include "tools/ftpprobe/ProbeCommands.h"
#include "tools/ftpprobe/ProbeRun.h"
#include "tools/ftpprobe/ProbeWindows.h"

#if __has_include("tools/ftpprobe/ParseCommand.h")
#include "tools/ftpprobe/ParseCommand.h"
#define PROBE_HAVE_PARSE 1
#endif
#if __has_include("tools/ftpprobe/LocalCommand.h")
#include "tools/ftpprobe/LocalCommand.h"
#define PROBE_HAVE_LOCAL 1
#endif
// Command sets in file pairs of their own register their rows in the
// table: TransferCommands.h declares void RegisterTransferCommands(CProbeTable&).
#if __has_include("tools/ftpprobe/TransferCommands.h")
#include "tools/ftpprobe/TransferCommands.h"
#define PROBE_HAVE_TRANSFER 1
#endif

namespace {

constexpr int kExitUsage = 2;

void BuildTable(CProbeTable& table) {
  RegisterRemoteCommands(table);
#ifdef PROBE_HAVE_TRANSFER
  RegisterTransferCommands(table);
#endif
#ifdef PROBE_HAVE_LOCAL
  table.AddNote(
      "Local mode (the local copy, move and delete workers on drive-letter paths):\n"
      "  ftpprobe local copy|move SRC... DESTFOLDER [--answer yes|no|yes-all|cancel]"
      " [--on-failure ok|cancel]\n"
      "  ftpprobe local delete ITEM... [--on-failure ok|cancel]\n"
      "  Exit status: 0 done, 1 done with failures, 2 bad command line, 3 cancelled.");
#endif
}

int UsageError(const std::string& strError) {
  ProbeOut().Error(strError + "\n(ftpprobe --help shows the usage)");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no arguments");

  if (args[0] == "parse") {
#ifdef PROBE_HAVE_PARSE
    return RunParseCommand(argc - 1, argv + 1);
#else
    return UsageError("parse is not part of this build");
#endif
  }
#ifdef PROBE_HAVE_LOCAL
  if (args[0] == "local") return RunLocalCommand(argc - 1, argv + 1);
#endif

  CProbeTable table;
  BuildTable(table);
  // --help before the first command, or as the only argument.
  const auto firstCommand = std::find_if(args.begin(), args.end(), [&](const std::string& s) {
    return table.FindCommand(s) != nullptr || s == "--";
  });
  if (args[0] == "help" || args[0] == "-h" ||
      std::find(args.begin(), firstCommand, "--help") != firstCommand) {
    ProbeOut().Line(table.Usage());
    ProbeOut().Flush();
    return 0;
  }

  CProbeSetup setup;
  std::string strError;
  if (!table.Parse(args, setup, strError)) return UsageError(strError);

  CProbeRun run(setup, table);
  const int nExit = run.Execute();
  ProbeOut().Flush();
  return nExit;
}
