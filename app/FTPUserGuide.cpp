// FindUserGuide: see FTPUserGuide.h.
#include "app/FTPUserGuide.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

// The absolute path of an existing regular file, without "..", or empty.
std::string ExistingFile(const std::string& strPath) {
  if (strPath.empty()) return std::string();
  char buf[PATH_MAX];
  // realpath fails for a path that does not exist, so a missing file ends here; it also resolves
  // symbolic links.
  if (!::realpath(strPath.c_str(), buf)) return std::string();
  struct stat st {};
  if (::stat(buf, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return buf;
}

}  // namespace

std::string FindUserGuide(const std::string& strProgramFolder, const std::string& strBuildGuide) {
  std::string strFound;
  if (!strProgramFolder.empty())
    strFound = ExistingFile(strProgramFolder + "/../" + kInstalledGuide);
  if (strFound.empty()) strFound = ExistingFile(strBuildGuide);
  return strFound.empty() ? std::string() : "file://" + strFound;
}
