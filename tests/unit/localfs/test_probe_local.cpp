// ftpprobe's local mode, run as the program: its command line reaches the
// real workers, and paths that would leave the folders named are refused
// before anything is touched.
#include <filesystem>

#include "tests/support/CommandRun.h"
#include "tests/support/LFSTestDrive.h"

namespace {

using CRunResult = testrun::CCommandRun;

// The arguments are pasted into one shell command line, so blanks separate them. Error output is
// merged into strOut, which lets a case look for its text without caring which stream carried it.
// Standard input is /dev/null, so a read from it meets end of file instead of waiting for a
// person.
CRunResult RunProbe(const std::string& strArgs) {
  return testrun::RunCommandLine(std::string(BRISENDAL_BINARY_DIR) + "/ftpprobe local " + strArgs +
                                 " 2>&1 </dev/null");
}

}  // namespace

TEST_F(LFSTest, ProbeLocalCommands) {
  struct Case {
    const char* pszName;
    const char* pszArgs;
    int nExit;
    const char* pszOutput;  // a line the output must hold
    // An empty string stands for absence, so this table cannot ask for a file that exists and is
    // empty.
    std::vector<std::pair<const char*, const char*>> after;  // path, content ("" = absent)
  };
  // Exit codes by outcome: 0 finished, 1 a copy failed, 2 the command was refused, 3 cancelled.
  // Answering no still ends in 0: d:/dest/a.txt stays "old" while the tree beside it is copied.
  const Case cases[] = {
      {"copy with no", "copy c:/src/a.txt c:/src/tree d:/dest --answer no", 0,
       "replace: d:/dest/a.txt with c:/src/a.txt",
       {{"d:/dest/a.txt", "old"}, {"d:/dest/tree/sub/x", "x"}, {"c:/src/a.txt", "new"}}},
      {"move with yes-all", "move c:/src/a.txt c:/src/tree d:/dest --answer yes-all", 0, "done",
       {{"d:/dest/a.txt", "new"}, {"d:/dest/tree/sub/x", "x"}, {"c:/src/a.txt", ""}}},
      {"cancel", "copy c:/src/a.txt d:/dest --answer cancel", 3, "cancelled",
       {{"d:/dest/a.txt", "old"}}},
      {"delete", "delete c:/src/tree c:/src/a.txt", 0, "done",
       {{"c:/src/a.txt", ""}, {"c:/src/tree/sub/x", ""}}},
      {"a failure", "copy c:/src/dangling d:/dest", 1,
       "failed: Failed to copy file c:/src/dangling to folder d:/dest", {}},
      {"climbing path", "copy c:/src/../outside.txt d:/dest", 2, "no \".\", \"..\"",
       {{"d:/dest/outside.txt", ""}}},
      {"climbing destination", "copy c:/src/a.txt d:/dest/..", 2, "no \".\", \"..\"",
       {{"d:/a.txt", ""}}},
      {"folder into itself", "copy c:/src/tree c:/src/tree/sub", 2,
       "a folder cannot go into itself", {{"c:/src/tree/sub/tree", ""}}},
      {"sources in two folders", "copy c:/src/a.txt c:/outside.txt d:/dest", 2,
       "the sources must be in one folder", {{"d:/dest/a.txt", "old"}}},
      {"missing source", "copy c:/src/none d:/dest", 2, "no such file or folder", {}},
      {"unknown drive", "copy q:/x d:/dest", 2, "not a path on a known drive", {}},
      {"bad answer", "copy c:/src/a.txt d:/dest --answer maybe", 2, "--answer takes", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    // Each case needs the same starting tree. The move and delete cases use up their sources, and
    // a link left behind would make the symlink call fail.
    std::filesystem::remove_all(Sys("c:/"));
    std::filesystem::remove_all(Sys("d:/"));
    WriteFile("c:/src/a.txt", "new");
    WriteFile("c:/src/tree/sub/x", "x");
    WriteFile("c:/outside.txt", "outside");
    // The link itself exists but its target does not. The source is therefore accepted and fails
    // only in the copy, which is exit code 1, unlike c:/src/none with 2.
    ASSERT_EQ(symlink("/nonexistent/brisendal", Sys("c:/src/dangling").c_str()), 0);
    WriteFile("d:/dest/a.txt", "old");

    const CRunResult result = RunProbe(c.pszArgs);
    EXPECT_EQ(result.nExit, c.nExit) << result.strOut;
    EXPECT_NE(result.strOut.find(c.pszOutput), std::string::npos) << result.strOut;
    for (const auto& [pszPath, pszContent] : c.after) {
      if (*pszContent)
        EXPECT_EQ(ReadFile(pszPath), pszContent) << pszPath;
      else
        EXPECT_FALSE(Exists(pszPath)) << pszPath;
    }
    // Two cases name this file, one by climbing out of c:/src and one as a source in a second
    // folder. Checking it after each case shows that it was neither moved nor changed.
    EXPECT_EQ(ReadFile("c:/outside.txt"), "outside");
  }
}
