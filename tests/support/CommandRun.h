// Runs a command line through the shell and collects what it prints, for the
// tests that drive a program of this build (ftpprobe, profiletool) the way a
// user would.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testrun {

struct CCommandRun {
  bool bStarted = false;  // false: the shell could not be started
  int nExit = -1;         // the exit status; -1 when the program did not exit normally
  std::string strOut;     // its standard output (with stderr when the line redirects it)
};

// Runs strCommandLine with /bin/sh and reads its standard output to the end.
inline CCommandRun RunCommandLine(const std::string& strCommandLine) {
  CCommandRun run;
  FILE* pPipe = ::popen(strCommandLine.c_str(), "r");
  if (!pPipe) return run;
  run.bStarted = true;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pPipe)) > 0) run.strOut.append(buf, n);
  const int nStatus = ::pclose(pPipe);
  run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  return run;
}

}  // namespace testrun
