// Benchmark (run on demand): Load and Save of a profile of 10,000 sites in
// 1,000 folders (100 top folders of 9 subfolders each, 10 sites per
// folder), through real files in a temporary folder. Prints both times and
// the file size; the goal is under 50 ms each.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Headless.h"
#include "profile/FTPProfile.h"

namespace {

using Clock = std::chrono::steady_clock;

// The tree is built in one profile object, saved, and then read back into a second object on the
// same path, so the counts describe what Load produced and not what was built. One running site
// number passes by reference through the filling helpers, which keeps every site's name, host and
// login distinct. The exit status depends on the save, the load outcome and the counts, while the
// times are only printed.
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void AddSites(CFTPSiteFolder& folder, int& nSites, int nCount) {
  for (int i = 0; i < nCount; ++i, ++nSites) {
    const std::string n = std::to_string(nSites);
    folder.AddSite(std::make_unique<CFTPSite>("Site " + n, "ftp" + n + ".example.net", false,
                                              "user" + n, "password" + n, "/pub/incoming", 21,
                                              "Comment of site " + n));
  }
}

// Each top folder holds 10 + 9 * 10 = 100 sites, so 100 of them give 10,000; folders come to 100 *
// (1 + 9) = 1,000.
void BuildTree(CFTPProfile& profile) {
  int nSites = 0;
  for (int t = 0; t < 100; ++t) {
    auto top = std::make_unique<CFTPSiteFolder>("Folder " + std::to_string(t), "top folder");
    AddSites(*top, nSites, 10);
    for (int s = 0; s < 9; ++s) {
      auto sub = std::make_unique<CFTPSiteFolder>("Subfolder " + std::to_string(s), "");
      AddSites(*sub, nSites, 10);
      top->AddFolder(std::move(sub));
    }
    profile.AddFolder(std::move(top));
  }
}

// f itself is not counted, only the folders below it. nFolders is added to and never reset, so the
// caller starts it at zero.
int CountSites(const CFTPSiteFolder& f, int& nFolders) {
  int n = static_cast<int>(f.GetSites().size());
  for (const auto& p : f.GetFolders()) {
    ++nFolders;
    n += CountSites(*p, nFolders);
  }
  return n;
}

}  // namespace

int main() {
  plat::SetUiBackend(std::make_shared<plat::CHeadlessBackend>());
  char tmpl[] = "/tmp/brisendal-bench-profile-XXXXXX";
  // mkdtemp writes the final name into tmpl, which is why it is an array and not a pointer to a
  // literal.
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string strPath = std::string(tmpl) + "/Brisendal.dat";

  CFTPProfile profile(strPath);
  profile.SetDefaults();
  profile.RemoveAll();
  BuildTree(profile);

  const auto t0 = Clock::now();
  const int nSave = profile.Save();
  const auto t1 = Clock::now();
  if (nSave != CFTPProfile::SAVE_DONE) {
    std::fprintf(stderr, "save failed: %s\n", profile.m_strSaveError.c_str());
    return 1;
  }
  // Taken between the two timed spans, so this extra serialization counts in neither.
  const long long nSize = static_cast<long long>(profile.StoreToBuffer().size());

  CFTPProfile loaded(strPath);
  const auto t2 = Clock::now();
  loaded.Load();
  const auto t3 = Clock::now();
  int nFolders = 0;
  const int nSites = CountSites(loaded, nFolders);
  const bool bRead = loaded.m_nLoadOutcome == CFTPProfile::ELoadOutcome::Read;

  std::printf("profile: %d sites in %d folders, file size %lld bytes\n", nSites, nFolders, nSize);
  std::printf("save: %.2f ms (goal < 50 ms)\n", Millis(t1 - t0));
  std::printf("load: %.2f ms (goal < 50 ms)\n", Millis(t3 - t2));
  // The file goes first because rmdir removes only an empty folder.
  unlink(strPath.c_str());
  rmdir(tmpl);
  return bRead && nSites == 10000 && nFolders == 1000 ? 0 : 1;
}
