// The overwrite question of downloads in the running program, against
// vsftpd on loopback (anonymous; it takes REST in text mode too, so the
// resume answers are offered): two files are downloaded over existing local ones,
// and each answer of the "Overwrite Confirmation" dialog (clicked, or Esc)
// decides that file and, for the answers that end in All, the next one too.
// The question is asked by the session thread and shown over the main
// window on the window thread.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/FTPManager.h"
#include "app/shared/FTPFile.h"
#include "app/ui/shared/FTPAppState.h"
#include "explorer/ui/FTPFolderView.h"
#include "localfs/ui/FTPReplaceDlgs.h"
#include "profile/FTPProfile.h"
#include "tests/ui/support/AppRun.h"
#include "tests/ui/support/RealFtpServer.h"
#include "tests/ui/support/ShellTest.h"
#include "tests/ui/support/UiTest.h"

namespace fs = std::filesystem;
using treetest::CRealFtpServer;
using uitest::CUser;

namespace {

constexpr const char* kSite = "Loopback Vs";
const std::string kRemoteA = "remote-a-content";
const std::string kRemoteB = "remote-b-content";
const std::string kLocal = "OLD";  // what a resume keeps: the first bytes

struct CAnswerCase {
  const char* pszName;
  const char* pszButton;  // null: Esc
  int nQuestions;         // the second question (for b.txt) is answered Cancel
  std::string strA, strB;
};

std::string Resumed(const std::string& strRemote) { return kLocal + strRemote.substr(kLocal.size()); }

std::vector<CAnswerCase> Cases() {
  return {
      {"Overwrite", "&Overwrite", 2, kRemoteA, kLocal},
      {"Resume", "&Resume", 2, Resumed(kRemoteA), kLocal},
      {"Cancel", "Ca&ncel", 2, kLocal, kLocal},
      {"OverwriteAll", "Overwrite &All", 1, kRemoteA, kRemoteB},
      {"ResumeAll", "Resume A&ll", 1, Resumed(kRemoteA), Resumed(kRemoteB)},
      {"CancelAll", "&Cancel All", 1, kLocal, kLocal},
      {"Esc", nullptr, 2, kLocal, kLocal},
  };
}

std::string FieldOf(wxWindow* pDlg, int nId) {
  auto* pEdit = dynamic_cast<wxTextCtrl*>(pDlg->FindWindow(nId));
  return pEdit ? pEdit->GetValue().utf8_string() : std::string();
}

bool IsQuestionFor(const std::string& strLocal) {
  auto* pDlg = uitest::TopModalOf<CReplaceConfirmationTLDlg>();
  return pDlg && pDlg->IsShown() && FieldOf(pDlg, CReplaceConfirmationTLDlg::IDC_EXISTING) == strLocal;
}

// The program on a profile with one loopback site, connected to it.
class COverwriteRun {
 public:
  bool Start(CRealFtpServer::EKind nKind, const std::string& strName) {
    m_strDir = shelltest::TempFolder(strName);
    const fs::path root = fs::path(m_strDir) / "root";
    fs::create_directories(root);
    shelltest::WriteFile((root / "a.txt").string(), kRemoteA);
    shelltest::WriteFile((root / "b.txt").string(), kRemoteB);
    m_pServer = std::make_unique<CRealFtpServer>(nKind, root.string(), m_strDir + "/server");
    if (!m_pServer->Start()) return false;
    const std::string strProfile = m_strDir + "/Brisendal.dat";
    const bool bAnonymous = nKind == CRealFtpServer::EKind::Vsftpd;
    shelltest::WriteProfile(strProfile, [&](CFTPProfile& profile) {
      profile.m_bAutoExplore = false;
      if (bAnonymous) profile.AddSite(std::make_unique<CFTPSite>(kSite, "127.0.0.1", false, "", m_pServer->Port(), ""));
      else
        profile.AddSite(
            std::make_unique<CFTPSite>(kSite, "127.0.0.1", false, "user", "secret", "", m_pServer->Port(), ""));
    });
    if (!m_run.Start(strProfile)) return false;
    CFTPFolderView* pTree = m_run.Frame()->GetFolderView();
    if (!pTree->SelectPath(kSite) || !shelltest::FocusWindow(pTree->GetTree())) return false;
    shelltest::Press(WXK_RETURN);
    if (!uitest::WaitUntil([&] { return Idle() && pTree->GetSiteHandle(pTree->FindNodeByPath(kSite)); }, 15000))
      return false;
    m_hSite = pTree->GetSiteHandle(pTree->FindNodeByPath(kSite));
    return bool(m_hSite);
  }
  ~COverwriteRun() {
    if (m_run.HasFrame()) EXPECT_TRUE(m_run.CloseAndExit());
  }
  static bool Idle() { return TheAppState().m_busy.IsIdle(); }
  // Downloads the remote files into strLocal (a drive-letter folder) and
  // waits for the request to end.
  void Download(const std::vector<std::string>& arrNames, const std::string& strLocal) {
    std::vector<std::unique_ptr<CFTPFile>> files;
    std::vector<const CFTPFile*> sources;
    for (const std::string& strName : arrNames) {
      files.push_back(std::make_unique<CFTPFile>(strName, m_hSite, true));
      sources.push_back(files.back().get());
    }
    const CFTPFile folder(strLocal, CFTPSiteHandle(), false);
    ASSERT_NE(m_run.App().m_pManager->CopyItems(sources, &folder, MakeCallerData(CFTPConstants::OP_COPY), false), 0u);
    EXPECT_TRUE(uitest::WaitUntil(Idle, 15000)) << "the download request ends";
  }
  shelltest::CAppRun m_run;

 private:
  std::string m_strDir;
  std::unique_ptr<CRealFtpServer> m_pServer;
  CFTPSiteHandle m_hSite;
};

TEST(OverwriteQuestionTest, EachAnswerDecidesTheDownloadsOverExistingFiles) {
  COverwriteRun run;
  ASSERT_TRUE(run.Start(CRealFtpServer::EKind::Vsftpd, "OverwriteQuestion"));
  const fs::path local = fs::path(shelltest::DriveC()) / "overwrite-question";
  for (const CAnswerCase& c : Cases()) {
    SCOPED_TRACE(c.pszName);
    fs::remove_all(local);
    fs::create_directories(local);
    shelltest::WriteFile((local / "a.txt").string(), kLocal);
    shelltest::WriteFile((local / "b.txt").string(), kLocal);
    int nAsked = 0;
    CUser user;
    user.WaitForModal<CReplaceConfirmationTLDlg>("the question for a.txt")
        .Pause(150)
        .Do("look", [&] {
          ++nAsked;
          wxDialog* pDlg = uitest::TopModal();
          EXPECT_EQ(pDlg->GetTitle(), "Overwrite Confirmation");
          EXPECT_EQ(pDlg->GetParent(), run.m_run.Frame()) << "shown over the main window";
          EXPECT_EQ(FieldOf(pDlg, CReplaceConfirmationTLDlg::IDC_EXISTING), "C:/overwrite-question/a.txt");
          const std::string strNew = FieldOf(pDlg, CReplaceConfirmationTLDlg::IDC_NEW);
          EXPECT_EQ(strNew, "127.0.0.1 : a.txt");
          for (int nId : {CReplaceConfirmationTLDlg::IDC_RESUME, CReplaceConfirmationTLDlg::IDC_RESUME_ALL})
            EXPECT_TRUE(pDlg->FindWindow(nId)->IsEnabled()) << "vsftpd resumes: " << nId;
          if (std::string(c.pszName) == "Overwrite") uitest::Screenshot(pDlg, "overwrite-confirmation", false);
        })
        .Do(c.pszButton ? std::string("click ") + c.pszButton : "press Esc", [&] {
          if (c.pszButton) uitest::Click(uitest::FindByLabel(uitest::TopModal(), c.pszButton));
          else uitest::PressKey(WXK_ESCAPE);
        });
    if (c.nQuestions == 2) {
      user.WaitFor("the question for b.txt", [] { return IsQuestionFor("C:/overwrite-question/b.txt"); })
          .Do("raise it", [] { uitest::StartFocus(uitest::TopModal()); })
          .WaitFor("it has the keyboard", [] { return uitest::HasFocus(uitest::TopModal()); })
          .Do("click Cancel", [&] {
            ++nAsked;
            uitest::Click(uitest::FindByLabel(uitest::TopModal(), "Ca&ncel"));
          });
    }
    EXPECT_TRUE(user.Play([&] { run.Download({"a.txt", "b.txt"}, "C:/overwrite-question"); }));
    EXPECT_EQ(nAsked, c.nQuestions);
    EXPECT_EQ(shelltest::ReadFile((local / "a.txt").string()), c.strA);
    EXPECT_EQ(shelltest::ReadFile((local / "b.txt").string()), c.strB);
  }
}

// pyftpdlib refuses the login's REST probe (it takes no REST in text
// mode) but lists REST STREAM: the resume answers are offered, and Resume
// goes on from the end of the local file.
TEST(OverwriteQuestionTest, AServerListingRestStreamResumesThoughItRefusesTheTextModeProbe) {
  COverwriteRun run;
  ASSERT_TRUE(run.Start(CRealFtpServer::EKind::Pyftpdlib, "OverwriteRestStream"));
  const fs::path local = fs::path(shelltest::DriveC()) / "overwrite-rest-stream";
  fs::remove_all(local);
  fs::create_directories(local);
  shelltest::WriteFile((local / "a.txt").string(), kLocal);
  CUser user;
  user.WaitForModal<CReplaceConfirmationTLDlg>("the question for a.txt")
      .Do("look and click Resume", [] {
        wxDialog* pDlg = uitest::TopModal();
        for (int nId : {CReplaceConfirmationTLDlg::IDC_RESUME, CReplaceConfirmationTLDlg::IDC_RESUME_ALL})
          EXPECT_TRUE(pDlg->FindWindow(nId)->IsEnabled()) << nId;
        uitest::Click(uitest::FindByLabel(pDlg, "&Resume"));
      });
  EXPECT_TRUE(user.Play([&] { run.Download({"a.txt"}, "C:/overwrite-rest-stream"); }));
  EXPECT_EQ(shelltest::ReadFile((local / "a.txt").string()), Resumed(kRemoteA));
}

}  // namespace
