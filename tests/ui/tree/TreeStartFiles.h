// The local files the folder tree tests start from, and the start of the
// program on a profile of their own, shared by their fixtures.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/ui/FTPMainFrame.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "profile/FTPProfile.h"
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

// Starts the program on the profile strDir/Brisendal.dat, which fnSites
// fills, and focuses the tree; the two panes into pTree and pContent.
inline void StartProgramOn(shelltest::CAppRun& run, const std::string& strDir,
                           const std::function<void(CFTPProfile&)>& fnSites, CFTPFolderView*& pTree,
                           CFTPFolderContentView*& pContent) {
  const std::string strProfile = strDir + "/Brisendal.dat";
  shelltest::WriteProfile(strProfile, fnSites);
  ASSERT_TRUE(run.Start(strProfile));
  pTree = run.Frame()->GetFolderView();
  pContent = run.Frame()->GetContentView();
  ASSERT_TRUE(shelltest::FocusWindow(pTree->GetTree()));
}

}  // namespace treetest
