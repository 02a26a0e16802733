// The content list's remote requests against pyftpdlib on loopback. Rename
// in place: F2 and a new name send the manager's rename request; where the
// server allows it the file is renamed on the server, where the server
// refuses it the failure is shown and the row keeps its old name. View
// Remote Text and the pending view: the file is downloaded into the user's
// private temporary folder, opened with the desktop's program (a recording
// xdg-open here), and deleted at exit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "actions/FTPManager.h"
#include "app/ui/shared/FTPAppState.h"
#include "explorer/FTPVI.h"
#include "explorer/ui/FTPFolderContentView.h"
#include "explorer/ui/FTPFolderView.h"
#include "platform/File.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/ShellTest.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

bool CanBind(int nPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(nPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bOk = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return bOk;
}

bool CanConnect(int nPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(nPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bOk = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return bOk;
}

// The project's pyftpdlib server on free loopback ports: anonymous reads
// everywhere and may change things only in pub/.
class CPyFtpd {
 public:
  bool Start(const std::string& strRoot) {
    // A control port and ten passive ports, all free now.
    // Below the system's ephemeral range (32768 and up).
    for (int nBase = 10000 + static_cast<int>(::getpid() % 700) * 30; nBase < 32000 && !m_nPort; nBase += 29) {
      bool bFree = true;
      for (int i = 0; i <= 10 && bFree; ++i) bFree = CanBind(nBase + i);
      if (bFree) m_nPort = nBase;
    }
    if (!m_nPort) return false;
    const std::string strScript = std::string(BRISENDAL_SOURCE_DIR) + "/tests/servers/run_pyftpdlib.py";
    const std::string strPort = std::to_string(m_nPort), strMin = std::to_string(m_nPort + 1),
                      strMax = std::to_string(m_nPort + 10);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::execl("/usr/bin/python3", "python3", strScript.c_str(), "--root", strRoot.c_str(), "--port", strPort.c_str(),
              "--pasv-min", strMin.c_str(), "--pasv-max", strMax.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (m_pid < 0) return false;
    for (int i = 0; i < 100; ++i) {  // at most 5 s
      if (CanConnect(m_nPort)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  ~CPyFtpd() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  int GetPort() const { return m_nPort; }

 private:
  pid_t m_pid = -1;
  int m_nPort = 0;
};

class RemoteRenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = shelltest::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_strRoot = m_strDir + "/ftproot";
    fs::create_directories(m_strRoot + "/pub");
    shelltest::WriteFile(m_strRoot + "/locked.txt", "root file");
    shelltest::WriteFile(m_strRoot + "/pub/open.txt", "pub file");
    ASSERT_TRUE(m_server.Start(m_strRoot)) << "pyftpdlib did not start";
    m_strProfile = m_strDir + "/Brisendal.dat";
    m_pFrame = shelltest::StartOnDefaultProfile(m_run, m_strProfile);
    ASSERT_NE(m_pFrame, nullptr);
    m_pContent = m_pFrame->GetContentView();
  }
  void TearDown() override {
    TheAppState().m_busy.Reset();
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }

  // Connects anonymously and waits for the request to end.
  CFTPSiteHandle Connect() {
    CFTPSiteHandle hSite;
    const uint32_t nID = m_run.App().m_pManager->Connect("127.0.0.1", "anonymous", "test@example.org", "",
                                                         static_cast<uint32_t>(m_server.GetPort()),
                                                         MakeCallerData(CFTPConstants::OP_CONNECT), &hSite,
                                                         false, 0, "", 0, "", "");
    EXPECT_NE(nID, 0u);
    EXPECT_TRUE(uitest::WaitUntil(
        [] { return TheAppState().m_busy.IsIdle(); }, 10000));
    // The end of the request lists the tree's node again: let that pass.
    uitest::Settle(300);
    return hSite;
  }

  // Lists a remote folder as the tree hands it over: the node's item with
  // its file items, the site and the node's remote path.
  void ShowRemoteFolder(CFTPSiteHandle hSite, const std::string& strRemote, const Names& files) {
    m_pNode = std::make_unique<CFTPVI>(strRemote.empty() ? CFTPVI::Site : CFTPVI::RemoteFolder,
                                       strRemote.empty() ? "Loopback" : strRemote, plat::CTime(0), 0);
    m_pNode->SetExplored(true);
    for (const std::string& strName : files)
      m_pNode->AddChild(std::make_unique<CFTPVI>(CFTPVI::RemoteFile, strName, plat::CTime(kTime), 8), false);
    CFTPFolderContentView::CListedNode node;
    node.m_hNode = reinterpret_cast<intptr_t>(m_pNode.get());
    node.m_strPath = strRemote.empty() ? "Loopback" : "Loopback/" + strRemote;
    node.m_pItem = m_pNode.get();
    node.m_hSite = hSite;
    node.m_strRemotePath = strRemote;
    m_pContent->ListTreeItems(node, {});
  }

  // F2 on the only row, the new name, Enter; the message boxes of the
  // request are answered and collected until the request has ended.
  Names RenameOnlyRow(const std::string& strNew) {
    Names arrMessages;
    wxListCtrl* pList = m_pContent->GetList();
    EXPECT_TRUE(uitest::ClickListRows(pList, {0}));
    shelltest::Press(WXK_F2);
    EXPECT_TRUE(uitest::WaitUntil([&] { return pList->GetEditControl() != nullptr; }));
    if (!pList->GetEditControl()) return arrMessages;
    shelltest::Press('A', wxMOD_CONTROL);
    shelltest::TypeText(strNew);
    shelltest::CModalWatch watch([&](wxDialog* pDialog) {
      arrMessages.push_back(shelltest::MessageOf(pDialog));
      pDialog->EndModal(wxID_OK);
    });
    shelltest::Press(WXK_RETURN);
    EXPECT_TRUE(uitest::WaitUntil(
        [] { return TheAppState().m_busy.IsIdle() && !shelltest::FindModalDialog(); },
        10000));
    uitest::Settle(200);
    return arrMessages;
  }

  static constexpr int64_t kTime = 1700000000;
  std::string m_strDir, m_strRoot, m_strProfile;
  CPyFtpd m_server;
  shelltest::CAppRun m_run;
  CMainFrame* m_pFrame = nullptr;
  CFTPFolderContentView* m_pContent = nullptr;
  std::unique_ptr<CFTPVI> m_pNode;
};

TEST_F(RemoteRenameTest, TheServerRenamesWhereItMayAndARefusedRenameKeepsTheOldName) {
  const CFTPSiteHandle hSite = Connect();
  ASSERT_TRUE(hSite);

  // In pub/ anonymous may rename: the request goes out and the file moves.
  ShowRemoteFolder(hSite, "pub", {"open.txt"});
  EXPECT_EQ(m_pContent->GetRowNames(), (Names{"open.txt"}));
  Names arrMessages = RenameOnlyRow("moved.txt");
  EXPECT_TRUE(arrMessages.empty()) << arrMessages.front();
  EXPECT_TRUE(fs::exists(m_strRoot + "/pub/moved.txt"));
  EXPECT_FALSE(fs::exists(m_strRoot + "/pub/open.txt"));

  // In the login folder the server refuses: its failure is shown, the row
  // and the server keep the old name.
  ShowRemoteFolder(hSite, "", {"locked.txt"});
  arrMessages = RenameOnlyRow("stolen.txt");
  ASSERT_EQ(arrMessages.size(), 1u);
  EXPECT_NE(arrMessages[0].find("Failed to rename"), std::string::npos) << arrMessages[0];
  EXPECT_EQ(m_pContent->GetRowNames(), (Names{"locked.txt"}));
  EXPECT_TRUE(fs::exists(m_strRoot + "/locked.txt"));
  EXPECT_FALSE(fs::exists(m_strRoot + "/stolen.txt"));
  m_pContent->ClearRows(true);
}

TEST_F(RemoteRenameTest, ViewRemoteTextDownloadsToAPrivateFileOpensItAndExitDeletesIt) {
  // The private temporary folder lies on drive C: of the tests, and the
  // desktop's opener records what it was asked to open.
  const std::string strRuntime = shelltest::DriveC() + "/runtime-view";
  fs::remove_all(strRuntime);
  fs::create_directories(strRuntime);
  ::chmod(strRuntime.c_str(), 0700);
  const std::string strBin = m_strDir + "/bin", strRecord = m_strDir + "/opened.txt";
  fs::create_directories(strBin);
  shelltest::WriteFile(strBin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + strRecord + "'\n");
  ::chmod((strBin + "/xdg-open").c_str(), 0755);
  const std::string strOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* pszOldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string strOldRuntime = pszOldRuntime ? pszOldRuntime : "";
  ::setenv("PATH", (strBin + ":" + strOldPath).c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1);

  const CFTPSiteHandle hSite = Connect();
  ASSERT_TRUE(hSite);
  ShowRemoteFolder(hSite, "pub", {"open.txt"});
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {0}));
  shelltest::Press('V', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(uitest::WaitUntil(
      [] { return TheAppState().m_busy.IsIdle(); }, 10000));
  EXPECT_TRUE(uitest::WaitUntil([&] { return fs::exists(strRecord); }, 5000));
  const std::string strFolder = plat::GetTempFolder();
  const std::string strFirst = strFolder + "/Brisendal000.txt";
  EXPECT_EQ(shelltest::ReadFile(strRecord), strFirst + "\n");
  EXPECT_EQ(shelltest::ReadFile(strFirst), "pub file");
  // Nobody but the user reaches the file: its folder is the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(strFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(strFolder).parent_path().string(), strRuntime);

  // The pending view of an explore that failed: when the request ends, the
  // link target is downloaded as a file and opened, under the next name.
  m_run.App().m_strPendingView = "pub/open.txt";
  m_run.App().m_hPendingViewSite = hSite;
  ASSERT_TRUE(TheAppState().PostRequestFinished());
  EXPECT_TRUE(uitest::WaitUntil([&] { return shelltest::ReadFile(strRecord).size() > strFirst.size() + 1; }, 10000));
  const std::string strSecond = strFolder + "/Brisendal001.txt";
  EXPECT_EQ(shelltest::ReadFile(strRecord), strFirst + "\n" + strSecond + "\n");
  EXPECT_TRUE(m_run.App().m_strPendingView.empty());
  EXPECT_FALSE(m_run.App().m_hPendingViewSite);
  EXPECT_TRUE(uitest::WaitUntil(
      [] { return TheAppState().m_busy.IsIdle(); }, 10000));

  m_pContent->ClearRows(true);
  EXPECT_TRUE(m_run.CloseAndExit());
  EXPECT_FALSE(fs::exists(strFirst)) << "viewed files are deleted at exit";
  EXPECT_FALSE(fs::exists(strSecond));
  ::setenv("PATH", strOldPath.c_str(), 1);
  if (pszOldRuntime) ::setenv("XDG_RUNTIME_DIR", strOldRuntime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
