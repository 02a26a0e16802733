// Where the user guide that Help > "Brisendal Web Page..." opens lies.
#pragma once

#include <string>

// The guide's address (a file:// URL) for the program in strProgramFolder:
// the copy installed with it (PREFIX/share/doc/brisendal/user-guide.html
// beside PREFIX/bin/), else strBuildGuide, the build tree's copy, when that
// file exists. Empty when neither exists.
std::string FindUserGuide(const std::string& strProgramFolder, const std::string& strBuildGuide);

// The guide's path below an installation prefix.
inline constexpr const char* kInstalledGuide = "share/doc/brisendal/user-guide.html";
