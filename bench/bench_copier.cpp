// quorracopy's copy of a whole tree against cp -r, on demand (not a test).
//
//   build/bench_copier [FILES]      (default 5,000 files in 250 folders, ~330 MB)
//
// Builds a source tree of many small files and a few large ones in a
// temporary folder, then, alternating for three rounds, copies it with the
// copier's own steps (list, total size, file count, make folders, copy every
// file) and with `cp -r`, each into a fresh destination on the same file
// system. Prints the best time of each, the ratio (goal: at most 1.5, since
// the copier walks the tree three times: it lists, sizes and counts before it
// copies) and the copier's peak memory. Exit status 1 when the goal is missed.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "copier/QCFileOps.h"
#include "copier/QCTreeWalker.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

constexpr double kGoal = 1.5;

void MakeTree(const fs::path& root, int nFiles) {
  std::mt19937_64 rng(42);
  std::vector<char> block(8 << 20);
  for (auto& ch : block) ch = static_cast<char>(rng());
  for (int i = 0; i < nFiles; ++i) {
    const fs::path folder = root / ("dir" + std::to_string(i % 250)) / ("sub" + std::to_string(i % 3));
    fs::create_directories(folder);
    // mostly small files, every 500th a large one
    const size_t nSize = i % 500 == 0 ? block.size() : 1024 + rng() % (96 * 1024);
    std::ofstream(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary)
        .write(block.data() + (i % 4096), static_cast<std::streamsize>(std::min(nSize, block.size() - 4096)));
  }
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CopierCopy(const fs::path& root, const std::string& strDest) {
  const qc::CDriveMap drives(root.string());
  const auto start = std::chrono::steady_clock::now();
  qc::CTreeWalker walker(drives, {});
  walker.BuildEntryList("C:\\src\\");
  const int64_t nTotal = walker.TotalListedSize();
  const int64_t nFiles = walker.CountFilesIn("C:\\src\\");
  const std::string strD = "C:\\" + strDest + "\\";
  qc::ForceDirectories(drives, strD);
  for (std::string strEntry = walker.NextEntry(); !strEntry.empty(); strEntry = walker.NextEntry()) {
    const std::string strTarget = qc::MakeTargetPath(strD, "C:\\src\\", strEntry);
    if (strEntry.back() == '\\') qc::ForceDirectories(drives, strTarget);
    else qc::CopyFileTo(drives, strEntry, strTarget);
  }
  const double dSeconds = Seconds(start);
  if (nTotal <= 0 || nFiles <= 0) std::exit(2);
  return dSeconds;
}

double CpCopy(const fs::path& root, const std::string& strDest) {
  const std::string strFrom = (root / "src").string(), strTo = (root / strDest).string();
  const char* argv[] = {"cp", "-r", strFrom.c_str(), strTo.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::exit(2);
  int nStatus = 0;
  waitpid(pid, &nStatus, 0);
  if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) std::exit(2);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int nFiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
  std::string strTemplate = (fs::temp_directory_path() / "qc-bench-XXXXXX").string();
  const fs::path root = ::mkdtemp(strTemplate.data());
  MakeTree(root / "src", nFiles);
  uintmax_t nBytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(root / "src"))
    if (e.is_regular_file()) nBytes += e.file_size();

  double dCopier = 1e9, dCp = 1e9;
  CopierCopy(root, "warm");  // one warm-up so both read from the page cache
  fs::remove_all(root / "warm");
  for (int nRound = 0; nRound < 3; ++nRound) {
    dCopier = std::min(dCopier, CopierCopy(root, "a"));
    dCp = std::min(dCp, CpCopy(root, "b"));
    fs::remove_all(root / "a");
    fs::remove_all(root / "b");
  }
  fs::remove_all(root);

  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  const double dRatio = dCopier / dCp;
  std::printf("tree: %d files, %.1f MB\n", nFiles, nBytes / 1e6);
  std::printf("quorracopy steps: %.3f s   cp -r: %.3f s   ratio %.2f (goal %.1f)\n", dCopier, dCp, dRatio, kGoal);
  std::printf("peak memory: %.1f MB\n", ru.ru_maxrss / 1024.0);
  return dRatio <= kGoal ? 0 : 1;
}
