// Listing parse benchmark: a generated 100,000-line UNIX listing parsed
// through CFTPListingParser::ParseListingFile over a memory file, the path a
// session takes, against a plain split of the same bytes into lines.
// Run on demand: build/bench_parse [lines]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Time.h"
#include "app/shared/FTPFile.h"
#include "session/FTPListingParser.h"

namespace {

// Builds a synthetic UNIX listing in memory, then times the listing parser and a bare line
// splitter on the same bytes, several runs each, keeping the fastest time of each. The generated
// line count serves twice: as the basis for lines per second and as the number of entries the
// parser has to deliver. Only that count decides the exit status once the runs are done; a missed
// time target is just printed.
constexpr int kRuns = 5;

std::string MakeListing(int nLines) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kOwners[] = {"ftp", "root", "www-data", "alice", "build"};
  static const char* const kStems[] = {"report", "backup", "IMG_", "release notes", "data",
                                       "index", "linux-6.1", "photo album", "invoice"};
  static const char* const kExts[] = {".txt", ".tar.gz", ".jpg", ".html", ".iso", "", ".c"};
  // The seed is fixed so that repeated runs of one build parse identical bytes and their times can
  // be compared.
  std::mt19937 rng(1234567);
  std::string listing = "total " + std::to_string(nLines * 4) + "\r\n";
  char line[512];
  for (int i = 0; i < nLines; ++i) {
    // Of the 20 values, 0 to 14 give a file (75%), 15 to 18 a folder (20%) and 19 a link (5%).
    const unsigned nKind = rng() % 20;  // mostly files, some folders and links
    const char* pPerm = nKind < 15 ? "-rw-r--r--" : nKind < 19 ? "drwxr-xr-x" : "lrwxrwxrwx";
    const char* pOwner = kOwners[rng() % 5];
    // About a quarter of the files get a size from 4 GiB up to just under 8 GiB, which does not
    // fit in 32 bits.
    const unsigned long long nSize =
        nKind >= 15 ? 4096 : (rng() % 4 == 0 ? (1ULL << 32) + rng() : rng() % 2000000);
    std::string strDate;
    // Half the lines carry a time of day, half a year from 1995 to 2024. Minutes start at 10, so
    // they have two digits without padding, while the hour may have one, as in "7:42".
    if (rng() % 2) {
      strDate = std::to_string(1 + rng() % 28) + " " + std::to_string(rng() % 24) + ":" +
                std::to_string(10 + rng() % 50);
    } else {
      strDate = std::to_string(1 + rng() % 28) + "  " + std::to_string(1995 + rng() % 30);
    }
    // The index keeps names distinct, and some stems hold spaces, so a name can span several
    // blank-separated words.
    std::string strName = std::string(kStems[rng() % 9]) + std::to_string(i) + kExts[rng() % 7];
    if (nKind == 19) strName += rng() % 2 ? " -> ../shared/target" : " -> target";
    std::snprintf(line, sizeof line, "%s %3u %-8s %-8s %12llu %s %s %s\r\n", pPerm,
                  1 + static_cast<unsigned>(rng() % 9), pOwner, pOwner, nSize,
                  kMonths[rng() % 12], strDate.c_str(), strName.c_str());
    listing += line;
  }
  return listing;
}

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int nLines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const std::string listing = MakeListing(nLines);
  plat::CMemFile file;
  if (!file.Write(listing.data(), listing.size())) {
    std::fprintf(stderr, "bench_parse: cannot fill the memory file\n");
    return 1;
  }
  const CFTPListingParser parser(CFTPConstants::SERVER_UNIX, "/home/user", "pub",
                                 plat::BreakTime(plat::GetCurrentTime()));
  const CFTPFile folder("pub", CFTPSiteHandle(), false);

  double msParse = 1e30, msSplit = 1e30;
  size_t nEntries = 0, nSplitLines = 0;
  for (int run = 0; run < kRuns; ++run) {
    // A fresh container for each run keeps entries from adding up across runs, and building it
    // stays outside the timing.
    CFTPFolderContent content(folder);
    auto t0 = std::chrono::steady_clock::now();
    parser.ParseListingFile(file, content, [](int64_t, int64_t) { return true; });
    msParse = std::min(msParse, Millis(std::chrono::steady_clock::now() - t0));
    nEntries = content.GetFiles().GetSize() + content.GetFolders().GetSize();

    // Peer: cut the same bytes into lines, nothing more.
    t0 = std::chrono::steady_clock::now();
    const std::string_view all(file.Data().data(), file.Data().size());
    size_t nCount = 0, nStart = 0, nTotal = 0;
    while (nStart < all.size()) {
      size_t nEnd = all.find('\n', nStart);
      // Without a final newline the rest counts as the last line; nStart then becomes size + 1 and
      // ends the loop.
      if (nEnd == std::string_view::npos) nEnd = all.size();
      std::string_view one = all.substr(nStart, nEnd - nStart);
      if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
      if (!one.empty()) {
        ++nCount;
        nTotal += one.size();
      }
      nStart = nEnd + 1;
    }
    msSplit = std::min(msSplit, Millis(std::chrono::steady_clock::now() - t0));
    // Using nTotal in a printed result gives the length sum a purpose. With the "total" header
    // counted, 100,000 entries show as 100,001 split lines.
    nSplitLines = nCount + (nTotal == 0 ? 1 : 0);  // keeps the loop from being dropped
  }

  std::printf("listing: %d entry lines, %zu bytes; %zu entries parsed, %zu lines split\n",
              nLines, listing.size(), nEntries, nSplitLines);
  // For example, 100,000 lines in 50 ms print as 2,000,000 lines/s.
  std::printf("parse (best of %d): %.1f ms, %.0f lines/s\n", kRuns, msParse,
              nLines / (msParse / 1000.0));
  std::printf("plain line split:  %.2f ms; parse/split ratio %.1f\n", msSplit,
              msSplit > 0 ? msParse / msSplit : 0.0);
  std::printf("target: under 150 ms -> %s\n", msParse < 150.0 ? "met" : "NOT met");
  return nEntries == static_cast<size_t>(nLines) ? 0 : 1;
}
