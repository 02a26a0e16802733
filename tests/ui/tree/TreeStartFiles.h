// The local files the folder tree tests start from, shared by their fixtures.
#pragma once
#include <filesystem>
#include <string>

#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace treetest {

// A file of nSize bytes, its folders made as needed.
inline void MakeFile(const std::filesystem::path& path, size_t nSize) {
  std::filesystem::create_directories(path.parent_path());
  shelltest::WriteFile(path.string(), std::string(nSize, 'x'));
}

// A fresh temporary folder for the test (into strDir) holding root/ with
// alpha/beta/gamma/, stay/, readme.txt (1234 bytes) and
// alpha/beta/deep.txt (7 bytes); returns root.
inline std::filesystem::path MakeStartTree(const std::string& strTestName, std::string& strDir) {
  strDir = shelltest::TempFolder(strTestName);
  const std::filesystem::path root = std::filesystem::path(strDir) / "root";
  std::filesystem::create_directories(root / "alpha" / "beta" / "gamma");
  std::filesystem::create_directories(root / "stay");
  MakeFile(root / "readme.txt", 1234);
  MakeFile(root / "alpha" / "beta" / "deep.txt", 7);
  return root;
}

}  // namespace treetest
