// Test support: a temporary drive table (C:, D: and E: as real folders,
// E: naming the same folder as C:, and Z: as "/"), the headless backend as window thread,
// the engine events of the local operations posted to a recorder as the
// folder pane, and small file helpers.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FTPPostedEvents.h"
#include "localfs/LFSHeadless.h"

class LFSTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // System path of a drive-letter path.
  static std::string Sys(const std::string& strDrivePath);
  static void WriteFile(const std::string& strDrivePath, const std::string& strContent);
  static std::string ReadFile(const std::string& strDrivePath);
  static bool Exists(const std::string& strDrivePath);  // lstat
  static struct stat StatOf(const std::string& strDrivePath);
  static void MakeFolder(const std::string& strDrivePath);
  // The names in a folder (sorted), hidden ones included.
  static std::vector<std::string> Names(const std::string& strDrivePath);

  struct COptions {
    bool bMove = false;
    int nReplaceAnswer = plat::IDYES;
    int nFailureAnswer = plat::IDOK;
  };
  // Runs a copy or move of the chosen items (file or folder decided by the
  // disk) into strDest, the source folder being the parent of the first.
  std::unique_ptr<CLFSHeadlessDialog> MakeCopy(const std::vector<std::string>& sources,
                                               const std::string& strDest, const COptions& options);
  int RunCopy(const std::vector<std::string>& sources, const std::string& strDest,
              const COptions& options, std::unique_ptr<CLFSHeadlessDialog>* ppDialog = nullptr);
  int RunDelete(const std::vector<std::string>& items, int nFailureAnswer = plat::IDOK,
                std::unique_ptr<CLFSHeadlessDialog>* ppDialog = nullptr);

  // Notifications the folder pane received since the last call.
  std::vector<std::pair<plat::UINT, std::string>> TakeNotifications();

  static std::shared_ptr<plat::CHeadlessBackend> s_pBackend;
  static std::string s_strRoot;
  std::unique_ptr<plat::CRecorderWindow> m_pPane;
  CFTPPostedEvents m_events;
  size_t m_nSeen = 0;
};
