/*
 * Gives each local file test its own drive table over a fresh temporary folder, and runs copies
 * and deletes through headless dialogs against it. Setup points the drives at that folder and
 * makes a recorder window the target of the engine events. Helpers turn drive paths into system
 * paths, so a test can prepare the disk, run an operation, then compare the disk and the recorded
 * notifications. Teardown relies on the recorder and the folder still being there when it starts.
 */
#include "tests/support/LFSTestDrive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Drives.h"

std::shared_ptr<plat::CHeadlessBackend> LFSTest::s_pBackend;
std::string LFSTest::s_strRoot;

void LFSTest::SetUpTestSuite() {
  // The backend is static and shared by every suite built on this fixture, so only the first suite
  // creates it.
  if (!s_pBackend) {
    s_pBackend = std::make_shared<plat::CHeadlessBackend>();
    plat::SetUiBackend(s_pBackend);
  }
}

void LFSTest::SetUp() {
  char szTemplate[] = "/tmp/lfs-test-XXXXXX";
  ASSERT_NE(mkdtemp(szTemplate), nullptr);
  s_strRoot = szTemplate;
  for (const char* pszDrive : {"/C", "/D"})
    ASSERT_EQ(mkdir((s_strRoot + pszDrive).c_str(), 0755), 0);
  // C and E share one folder, so C:/a.txt and E:/a.txt are the same file under two names, while D
  // is a separate folder.
  const std::string strDrives =
      "C=" + s_strRoot + "/C;D=" + s_strRoot + "/D;E=" + s_strRoot + "/C;Z=/";
  setenv("BRISENDAL_DRIVES", strDrives.c_str(), 1);
  plat::ReloadDrives();
  m_pPane = std::make_unique<plat::CRecorderWindow>();
  m_events.m_hFolderPane = m_pPane->GetHandle();
}

void LFSTest::TearDown() {
  // Order matters: the handle is cleared, then queued messages are pumped while the recorder still
  // exists, and only then is it destroyed.
  m_events.m_hFolderPane = 0;
  s_pBackend->Pump();
  m_pPane.reset();
  // Folders a test left without write permission are opened up first.
  std::error_code ec;
  // Each folder is opened up in the loop body, before the increment descends into it. Symlinks are
  // passed over because chmod follows them and would change a target outside the tree.
  for (auto it = std::filesystem::recursive_directory_iterator(s_strRoot, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  // The iterator visits only what lies below the root, so the root gets its mode separately.
  chmod(s_strRoot.c_str(), 0755);
  std::filesystem::remove_all(s_strRoot, ec);
}

std::string LFSTest::Sys(const std::string& strDrivePath) {
  std::string strSys;
  EXPECT_TRUE(plat::ToSystemPath(strDrivePath, strSys)) << strDrivePath;
  return strSys;
}

void LFSTest::WriteFile(const std::string& strDrivePath, const std::string& strContent) {
  std::filesystem::create_directories(std::filesystem::path(Sys(strDrivePath)).parent_path());
  std::ofstream out(Sys(strDrivePath), std::ios::binary | std::ios::trunc);
  out << strContent;
  ASSERT_TRUE(out.good()) << strDrivePath;
}

// A missing file reads as an empty string, just like an empty one; Exists tells them apart.
std::string LFSTest::ReadFile(const std::string& strDrivePath) {
  std::ifstream in(Sys(strDrivePath), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A symlink counts as existing even when its target is gone.
bool LFSTest::Exists(const std::string& strDrivePath) {
  struct stat st {};
  return lstat(Sys(strDrivePath).c_str(), &st) == 0;
}

struct stat LFSTest::StatOf(const std::string& strDrivePath) {
  struct stat st {};
  EXPECT_EQ(lstat(Sys(strDrivePath).c_str(), &st), 0) << strDrivePath;
  return st;
}

void LFSTest::MakeFolder(const std::string& strDrivePath) {
  std::filesystem::create_directories(Sys(strDrivePath));
}

std::vector<std::string> LFSTest::Names(const std::string& strDrivePath) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Sys(strDrivePath), ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<CLFSHeadlessDialog> LFSTest::MakeCopy(const std::vector<std::string>& sources,
                                                      const std::string& strDest,
                                                      const COptions& options) {
  auto pDialog = std::make_unique<CLFSHeadlessDialog>(CLFSDialogCore::Kind::Copy, *s_pBackend, m_events);
  for (const std::string& strSource : sources) {
    struct stat st {};
    // With lstat, a symlink to a folder is added as a file, and so is a path that doesn't exist.
    const bool bFolder = lstat(Sys(strSource).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    pDialog->m_data.m_items.Add(std::make_unique<CLFSFile>(!bFolder, strSource));
  }
  // Needs at least one source, since front() on an empty list is undefined.
  pDialog->m_data.m_sourceFolder.m_strPath = CLFSFile(true, sources.front()).GetParentPath();
  pDialog->m_data.m_destFolder.m_strPath = strDest;
  pDialog->m_bMove = options.bMove ? 1 : 0;
  pDialog->m_nReplaceAnswer = options.nReplaceAnswer;
  pDialog->m_nFailureAnswer = options.nFailureAnswer;
  return pDialog;
}

int LFSTest::RunCopy(const std::vector<std::string>& sources, const std::string& strDest,
                     const COptions& options, std::unique_ptr<CLFSHeadlessDialog>* ppDialog) {
  std::unique_ptr<CLFSHeadlessDialog> pDialog = MakeCopy(sources, strDest, options);
  const int nResult = pDialog->DoModal();
  if (ppDialog) *ppDialog = std::move(pDialog);
  return nResult;
}

int LFSTest::RunDelete(const std::vector<std::string>& items, int nFailureAnswer,
                       std::unique_ptr<CLFSHeadlessDialog>* ppDialog) {
  auto pDialog = std::make_unique<CLFSHeadlessDialog>(CLFSDialogCore::Kind::Delete, *s_pBackend, m_events);
  for (const std::string& strItem : items) {
    struct stat st {};
    const bool bFolder = lstat(Sys(strItem).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    pDialog->m_data.m_items.Add(std::make_unique<CLFSFile>(!bFolder, strItem));
  }
  pDialog->m_nFailureAnswer = nFailureAnswer;
  const int nResult = pDialog->DoModal();
  if (ppDialog) *ppDialog = std::move(pDialog);
  return nResult;
}

std::vector<std::pair<plat::UINT, std::string>> LFSTest::TakeNotifications() {
  s_pBackend->Pump();
  std::vector<std::pair<plat::UINT, std::string>> result;
  const auto entries = m_pPane->Entries();
  // With 3 entries already seen and 5 recorded, this returns entries 3 and 4, then m_nSeen becomes
  // 5.
  for (size_t i = m_nSeen; i < entries.size(); ++i) {
    // An entry without a string payload yields an empty text.
    const auto* pText = dynamic_cast<const CStringPayload*>(entries[i].payload.get());
    result.emplace_back(entries[i].message, pText ? pText->Get() : std::string());
  }
  m_nSeen = entries.size();
  return result;
}
