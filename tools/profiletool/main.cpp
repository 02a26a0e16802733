// profiletool: looks into and rewrites profile files without a window.
//
//   profiletool dump FILE       the whole profile as text
//   profiletool resave IN OUT   loads IN as the program does and saves OUT
//   profiletool new OUT         writes the default profile
//
// Exit status 0 on success, 2 when a file is not a usable profile, 1 when a
// file cannot be written, 64 for a wrong command line.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/Headless.h"
#include "profile/FTPProfile.h"
#include "ProfileDump.h"

namespace {

constexpr int kExitOK = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitUnusable = 2;
constexpr int kExitUsage = 64;

void Usage() {
  std::cerr << "usage: profiletool dump FILE\n"
               "       profiletool resave IN OUT\n"
               "       profiletool new OUT\n";
}

// Reads the file as the program does, but tells when it was not usable
// instead of quietly taking the defaults.
bool LoadUsable(CFTPProfile& profile) {
  profile.Load();
  if (profile.m_nLoadOutcome == CFTPProfile::ELoadOutcome::Read) return true;
  std::cerr << "profiletool: " << profile.m_strProfilePath
            << " is not a usable profile: " << profile.m_strLoadError << "\n";
  return false;
}

int SaveTo(CFTPProfile& profile, const std::string& strPath) {
  profile.m_strProfilePath = strPath;
  if (profile.Save() == CFTPProfile::SAVE_DONE) return kExitOK;
  std::cerr << "profiletool: cannot save " << strPath << ": " << profile.m_strSaveError << "\n";
  return kExitWriteFailed;
}

}  // namespace

int main(int argc, char** argv) {
  auto backend = std::make_shared<plat::CHeadlessBackend>();
  // A failed save asks Retry or Cancel; a tool does not retry.
  backend->SetMessageBoxHandler([](const std::string&, unsigned) { return plat::IDCANCEL; });
  plat::SetUiBackend(backend);

  const std::string strCommand = argc > 1 ? argv[1] : "";
  if (strCommand == "dump" && argc == 3) {
    CFTPProfile profile(argv[2]);
    if (!LoadUsable(profile)) return kExitUnusable;
    DumpProfile(profile, std::cout);
    std::cout.flush();
    return std::cout ? kExitOK : kExitWriteFailed;
  }
  if (strCommand == "resave" && argc == 4) {
    CFTPProfile profile(argv[2]);
    if (!LoadUsable(profile)) return kExitUnusable;
    return SaveTo(profile, argv[3]);
  }
  if (strCommand == "new" && argc == 3) {
    CFTPProfile profile;
    profile.SetDefaults();
    return SaveTo(profile, argv[2]);
  }
  Usage();
  return kExitUsage;
}
