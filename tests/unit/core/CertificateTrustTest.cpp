// The session's decision on a server certificate: trusted by the system,
// trusted before for this host and port, or asked (with the certificate's
// fields and the reason) and answered Trust Once, Always Trust or Cancel;
// a certificate that differs from the one trusted before is asked again,
// never taken silently.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "actions/FTPManager.h"
#include "session/FTPRemoteManager.h"
#include "session/FTPSecurity.h"
#include "session/FTPTrustStore.h"
#include "tests/support/CoreTestEnv.h"

namespace {

// Drives the certificate decision of a real CFTPRemoteManager with hand-made peers, so no server
// or TLS handshake takes part. The fixture points the configuration at a store file in a temporary
// folder and replaces the dialog with a handler that records each request in m_asked and returns
// m_nAnswer. A test therefore sets m_nAnswer first, calls Accept, then looks at the verdict, the
// recorded questions and the store file. The store key is host and port together, taken from what
// SetServerForTest was last given.
constexpr const char* kFpA = "AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA:AA";
constexpr const char* kFpB = "BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB:BB";

class CertificateTrustTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The process id keeps test programs running side by side out of each other's store. Tests
    // within one process share the name, so TearDown has to remove the folder.
    m_dir = std::filesystem::temp_directory_path() / ("certtrust-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_strStore = (m_dir / "Brisendal.trust").string();
    m_config.SetTrustStorePath(m_strStore);
    m_pManager = new CFTPManager(&CFTPRemoteManager::Create, m_events, m_config);
    ASSERT_TRUE(m_pManager->CreateThread());
    m_pSession = std::make_unique<CFTPRemoteManager>(m_pManager, CFTPManager::NewSiteHandle());
    m_pSession->SetServerForTest("ftp.example.org", 990);
    // The handler reads m_nAnswer when a question is asked, not when it is installed, so a test
    // can change the answer between two Accept calls.
    m_ui->SetDialogHandler([this](plat::CDialogRequest& request) {
      m_asked.push_back(request);
      return m_nAnswer;
    });
  }
  void TearDown() override {
    // The session was built on the manager's pointer, so it is ended, waited for and destroyed
    // before the manager shuts down.
    m_pSession->EndSession();
    EXPECT_TRUE(m_pSession->WaitForEnd(std::chrono::seconds(10)));
    m_pSession.reset();
    m_pManager->Shutdown();
    m_config.SetTrustStorePath("");
    std::filesystem::remove_all(m_dir);
    CoreTest::TearDown();
  }
  // An untrusted peer carries a problem text, which the tests expect to come back as the dialog's
  // "reason" field.
  static plat::CTlsPeer Peer(const char* pszFingerprint, bool bTrusted = false) {
    plat::CTlsPeer peer;
    peer.m_strSubject = "CN=ftp.example.org";
    peer.m_strIssuer = "CN=ftp.example.org";
    peer.m_strValidFrom = "2026-01-01 00:00:00 UTC";
    peer.m_strValidTo = "2027-01-01 00:00:00 UTC";
    peer.m_strFingerprint = pszFingerprint;
    peer.m_bTrusted = bTrusted;
    peer.m_strProblem = bTrusted ? "" : "self-signed certificate";
    return peer;
  }
  bool Accept(const plat::CTlsPeer& peer) {
    std::string strWhy;
    return m_pSession->AcceptCertificate(peer, strWhy);
  }

  std::filesystem::path m_dir;
  std::string m_strStore;
  CFTPManager* m_pManager = nullptr;
  std::unique_ptr<CFTPRemoteManager> m_pSession;
  std::vector<plat::CDialogRequest> m_asked;
  // Cancel is the default, so a test that sets no answer gets a refusal whenever a question is
  // asked.
  int m_nAnswer = plat::IDCANCEL;
};

TEST_F(CertificateTrustTest, ASystemTrustedCertificatePassesWithoutAQuestion) {
  EXPECT_TRUE(Accept(Peer(kFpA, true)));
  EXPECT_TRUE(m_asked.empty());
  EXPECT_FALSE(std::filesystem::exists(m_strStore));
}

TEST_F(CertificateTrustTest, TheQuestionShowsTheCertificateAndEachAnswerCounts) {
  EXPECT_FALSE(Accept(Peer(kFpA))) << "Cancel refuses";
  ASSERT_EQ(m_asked.size(), 1u);
  // This refers to an element of m_asked, and the next question may reallocate that vector, so
  // every field is checked before Accept is called again.
  const plat::CDialogRequest& request = m_asked.front();
  EXPECT_EQ(request.strDialog, CERT_DIALOG);
  EXPECT_EQ(request.fields.at("server"), "ftp.example.org:990");
  EXPECT_EQ(request.fields.at("fingerprint"), kFpA);
  EXPECT_EQ(request.fields.at("subject"), "CN=ftp.example.org");
  EXPECT_EQ(request.fields.at("validTo"), "2027-01-01 00:00:00 UTC");
  EXPECT_EQ(request.fields.at("reason"), "self-signed certificate");

  m_nAnswer = CERT_TRUST_ONCE;
  EXPECT_TRUE(Accept(Peer(kFpA)));
  EXPECT_FALSE(std::filesystem::exists(m_strStore)) << "Trust Once keeps nothing";
  m_nAnswer = plat::IDCANCEL;
  EXPECT_FALSE(Accept(Peer(kFpA))) << "and asks again next time";
  // One question for each of the three calls: Cancel, Trust Once, Cancel.
  EXPECT_EQ(m_asked.size(), 3u);
}

TEST_F(CertificateTrustTest, AlwaysTrustIsKeptAndAChangeIsAskedAgain) {
  m_nAnswer = CERT_TRUST_ALWAYS;
  EXPECT_TRUE(Accept(Peer(kFpA)));
  struct stat st;
  ASSERT_EQ(::stat(m_strStore.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  m_asked.clear();
  // With Cancel as the answer, the next acceptance can only come from the stored fingerprint.
  m_nAnswer = plat::IDCANCEL;
  EXPECT_TRUE(Accept(Peer(kFpA))) << "trusted before: no question";
  EXPECT_TRUE(m_asked.empty());

  // Another port of the same host is another server.
  m_pSession->SetServerForTest("ftp.example.org", 21);
  EXPECT_FALSE(Accept(Peer(kFpA)));
  EXPECT_EQ(m_asked.size(), 1u);
  m_pSession->SetServerForTest("ftp.example.org", 990);

  m_asked.clear();
  EXPECT_FALSE(Accept(Peer(kFpB))) << "a changed certificate is never taken silently";
  ASSERT_EQ(m_asked.size(), 1u);
  const std::string& strReason = m_asked.front().fields.at("reason");
  EXPECT_NE(strReason.find("has changed since you trusted it"), std::string::npos) << strReason;
  EXPECT_NE(strReason.find(kFpA), std::string::npos) << strReason;
  // A separate store object loads the file, so the check is on what was written to disk and not on
  // what the session holds in memory.
  CFTPTrustStore store;
  std::string strError;
  ASSERT_TRUE(store.Load(m_strStore, strError));
  EXPECT_EQ(*store.Find("ftp.example.org:990"), kFpA) << "a refusal keeps the trusted one";

  m_nAnswer = CERT_TRUST_ALWAYS;
  EXPECT_TRUE(Accept(Peer(kFpB)));
  // Loading again picks up the new file contents; the same key must now give the second
  // fingerprint in place of the first.
  ASSERT_TRUE(store.Load(m_strStore, strError));
  EXPECT_EQ(*store.Find("ftp.example.org:990"), kFpB);
}

}  // namespace
