// The system's own account of what an inotify descriptor watches, for the
// tests of the folder watch: the inodes of /proc/self/fdinfo/<fd>, as the
// kernel writes them (hexadecimal), and the inode of a path in that form.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> WatchedInodes(int fd) {
  std::vector<std::string> arr;
  if (fd < 0) return arr;
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd));
  std::string strLine;
  while (std::getline(in, strLine)) {
    const size_t nAt = strLine.find(" ino:");
    if (strLine.rfind("inotify", 0) != 0 || nAt == std::string::npos) continue;
    std::istringstream fields(strLine.substr(nAt + 5));
    std::string strIno;
    fields >> strIno;
    arr.push_back(strIno);
  }
  return arr;
}

inline std::string InodeHex(const std::string& strPath) {
  struct stat st {};
  if (::stat(strPath.c_str(), &st) != 0) return "?";
  std::ostringstream out;
  out << std::hex << st.st_ino;
  return out.str();
}

}  // namespace testsupport
