#include "tools/ftpprobe/LocalKind.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/Drives.h"

bool NormaliseLocalPath(const std::string& strIn, std::string& strOut, std::string& strError) {
  std::string strPath = strIn;
  std::replace(strPath.begin(), strPath.end(), '\\', '/');
  while (strPath.size() > 3 && strPath.back() == '/') strPath.pop_back();
  std::string strSystem;
  if (strPath.size() < 2 || strPath[1] != ':' || !plat::ToSystemPath(strPath, strSystem)) {
    strError = "not a path on a known drive: " + strIn;
    return false;
  }
  if (strPath.size() == 3 && strPath[2] == '/') strPath.pop_back();  // "c:/" is the drive
  size_t nStart = 2;
  while (nStart < strPath.size()) {
    if (strPath[nStart] != '/') {
      strError = "not a drive-letter path: " + strIn;
      return false;
    }
    const size_t nNext = std::min(strPath.find('/', nStart + 1), strPath.size());
    const std::string strPart = strPath.substr(nStart + 1, nNext - nStart - 1);
    if (strPart.empty() || strPart == "." || strPart == "..") {
      strError = "a local path must name its folders plainly (c:/dir/file, no \".\", \"..\" or \"//\"): " + strIn;
      return false;
    }
    nStart = nNext;
  }
  strOut = strPath;
  return true;
}

int LocalKind(const std::string& strPath) {
  std::string strSystem;
  struct stat st {};
  if (!plat::ToSystemPath(strPath, strSystem) || lstat(strSystem.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}
