// profiletool: looks into and rewrites profile files without a window.
//
//   profiletool dump FILE       the whole profile as text
//   profiletool resave IN OUT   loads IN as the program does and saves OUT
//   profiletool new OUT         writes the default profile
//   profiletool site FILE LABEL HOST PORT [USER PASSWORD] [--comment TEXT]
//                               sets the top-level site LABEL of FILE (an
//                               anonymous one without USER), after the
//                               default sites when FILE is missing or unusable
//
// Exit status 0 on success, 2 when a file is not a usable profile, 1 when a
// file cannot be written, 64 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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
               "       profiletool new OUT\n"
               "       profiletool site FILE LABEL HOST PORT [USER PASSWORD] [--comment TEXT]\n";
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

// Sets one site at the top of the profile FILE: arguments after "site".
int SetSite(const std::vector<std::string>& arrArgs) {
  std::vector<std::string> arrPlain;
  std::string strComment;
  for (size_t i = 0; i < arrArgs.size(); ++i) {
    if (arrArgs[i] == "--comment" && i + 1 < arrArgs.size()) strComment = arrArgs[++i];
    else arrPlain.push_back(arrArgs[i]);
  }
  if (arrPlain.size() != 4 && arrPlain.size() != 6) {
    Usage();
    return kExitUsage;
  }
  char* pEnd = nullptr;
  const unsigned long nPort = std::strtoul(arrPlain[3].c_str(), &pEnd, 10);
  if (arrPlain[3].empty() || *pEnd != '\0' || nPort == 0 || nPort > 65535) {
    std::cerr << "profiletool: not a port: " << arrPlain[3] << "\n";
    return kExitUsage;
  }
  const std::string& strLabel = arrPlain[1];
  // The label rule of the site tree: not empty, neither "/" nor ":".
  if (strLabel.empty() || strLabel.find_first_of("/:") != std::string::npos) {
    std::cerr << "profiletool: a site label holds neither \"/\" nor \":\": " << strLabel << "\n";
    return kExitUsage;
  }
  CFTPProfile profile(arrPlain[0]);
  profile.Load();  // a missing or unusable file gives the default profile
  std::unique_ptr<CFTPSite> pSite;
  if (arrPlain.size() == 6)
    pSite = std::make_unique<CFTPSite>(strLabel, arrPlain[2], false, arrPlain[4], arrPlain[5], "",
                                       static_cast<uint32_t>(nPort), strComment);
  else
    pSite = std::make_unique<CFTPSite>(strLabel, arrPlain[2], false, "", static_cast<uint32_t>(nPort), strComment);
  profile.RemoveSite(strLabel);
  if (!profile.AddSite(std::move(pSite))) {
    std::cerr << "profiletool: the label is not usable here: " << strLabel << "\n";
    return kExitUsage;
  }
  return SaveTo(profile, arrPlain[0]);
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
  if (strCommand == "site" && argc >= 3) return SetSite(std::vector<std::string>(argv + 2, argv + argc));
  Usage();
  return kExitUsage;
}
