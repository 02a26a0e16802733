// Runs a program and writes its own peak resident memory (KiB) to a file:
//
//   bench_peakrss OUTFILE PROGRAM [ARGS]...
//
// The benchmarks start their programs from Python, and the peak that the
// kernel reports for a child counts the child's time as a fork of the
// Python process before its exec (some 18 MB). Started from this small
// process instead, the figure is the program's. The exit status is the
// program's (128 + the signal when a signal ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_peakrss OUTFILE PROGRAM [ARGS]...\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (FILE* pOut = std::fopen(argv[1], "w")) {
    std::fprintf(pOut, "%ld\n", usage.ru_maxrss);
    std::fclose(pOut);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
