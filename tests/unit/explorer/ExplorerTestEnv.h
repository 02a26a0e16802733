// Helpers of the explorer model tests: a headless window thread that
// answers and records message boxes, and a drive table of temporary folders.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Drives.h"
#include "platform/Headless.h"

inline std::shared_ptr<plat::CHeadlessBackend> ExplorerBackend() {
  static std::shared_ptr<plat::CHeadlessBackend> s_pBackend = [] {
    auto p = std::make_shared<plat::CHeadlessBackend>();
    plat::SetUiBackend(p);
    return p;
  }();
  return s_pBackend;
}

// A temporary folder with drive folders below it; BRISENDAL_DRIVES names
// them for the test's lifetime ("C=<root>/C;..." from the letters given).
class ExplorerDriveTest : public ::testing::Test {
 protected:
  void UseDrives(const std::string& strSpec) {  // e.g. "C=C;D=gone" (folders below the root)
    std::string strValue;
    size_t nStart = 0;
    while (nStart < strSpec.size()) {
      size_t nEnd = strSpec.find(';', nStart);
      if (nEnd == std::string::npos) nEnd = strSpec.size();
      const std::string strEntry = strSpec.substr(nStart, nEnd - nStart);
      if (!strValue.empty()) strValue += ";";
      strValue += strEntry.substr(0, 2) + m_strRoot + "/" + strEntry.substr(2);
      nStart = nEnd + 1;
    }
    ::setenv("BRISENDAL_DRIVES", strValue.c_str(), 1);
    plat::ReloadDrives();
  }
  void SetUp() override {
    char szTemplate[] = "/tmp/explorer-test-XXXXXX";
    ASSERT_NE(::mkdtemp(szTemplate), nullptr);
    m_strRoot = szTemplate;
    if (const char* pOld = ::getenv("BRISENDAL_DRIVES")) m_strOldDrives = pOld, m_bHadDrives = true;
  }
  void TearDown() override {
    if (m_bHadDrives)
      ::setenv("BRISENDAL_DRIVES", m_strOldDrives.c_str(), 1);
    else
      ::unsetenv("BRISENDAL_DRIVES");
    plat::ReloadDrives();
    std::error_code ec;
    std::filesystem::remove_all(m_strRoot, ec);
  }
  std::string Folder(const std::string& strRel) {
    const std::string strPath = m_strRoot + "/" + strRel;
    std::filesystem::create_directories(strPath);
    return strPath;
  }
  void WriteFile(const std::string& strRel, const std::string& strContent) {
    std::ofstream out(m_strRoot + "/" + strRel, std::ios::binary);
    out << strContent;
    ASSERT_TRUE(out.good()) << strRel;
  }
  std::string m_strRoot;
  std::string m_strOldDrives;
  bool m_bHadDrives = false;
};
