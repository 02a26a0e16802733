#include "tools/ftpprobe/LocalKind.h"

#include <sys/stat.h>

#include "platform/Drives.h"

int LocalKind(const std::string& strPath) {
  std::string strSystem;
  struct stat st {};
  if (!plat::ToSystemPath(strPath, strSystem) || lstat(strSystem.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}
