// The certificate question as a session thread asks it (through the wx
// backend's modal dialogs, while the thread waits): the fields it shows,
// Cancel as the default button, and each answer with real input.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/Window.h"
#include "platform/wx/WxBackend.h"
#include "session/FTPSecurity.h"
#include "session/ui/FTPCertificateDlg.h"
#include "tests/ui/support/UiTest.h"

using uitest::CUser;

namespace {

// Serves as both the request's content and the expected text of the boxes, so a field changed here
// changes on both sides.
const std::map<std::string, std::string> kFields = {
    {"server", "ftp.example.org:21"},
    {"subject", "O=Example, CN=ftp.example.org"},
    {"issuer", "O=Example, CN=ftp.example.org"},
    {"validFrom", "2026-01-01 00:00:00 UTC"},
    {"validTo", "2027-01-01 00:00:00 UTC"},
    {"fingerprint", "3A:0F:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:C2"},
    {"reason", "self-signed certificate"},
};

// Asks on a thread of its own, as a session does, and runs the window's
// events until the answer is back.
int AskFromThread() {
  // -1 stands for "no answer yet" and must differ from every real answer. Atomic, because the
  // asking thread writes it while this one polls it.
  std::atomic<int> nAnswer{-1};
  std::thread asker([&] {
    plat::CDialogRequest request{CERT_DIALOG, kFields};
    nAnswer = plat::Ui().RunDialog(request);
  });
  // Must come before join: the dialog needs this thread's events, so joining first would leave
  // each thread waiting for the other.
  uitest::WaitUntil([&] { return nAnswer != -1; }, 20000);
  // The thread writes to nAnswer by reference, so it has to end before this function returns.
  asker.join();
  return nAnswer;
}

// Registers the dialog once, before the first test of the suite; the requests name it only by
// CERT_DIALOG, so the backend must know it by then.
class CertificateDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The cast gives null if the running backend is not the wx one; the assertion then stops
    // before the pointer is used.
    auto* pBackend = dynamic_cast<plat::CWxBackend*>(&plat::Ui());
    ASSERT_NE(pBackend, nullptr);
    RegisterCertificateDialog(*pBackend);
  }
};

TEST_F(CertificateDlgTest, ShowsTheCertificateAndEnterCancels) {
  int nAnswer = 0;
  CUser user;
  user.WaitForModal<CFTPCertificateDlg>("the certificate question")
      .Pause(200)
      .Do("look", [] {
        auto* pDlg = uitest::TopModalOf<CFTPCertificateDlg>();
        EXPECT_EQ(pDlg->GetTitle().utf8_string(), CFTPCertificateDlg::kCaption);
        const std::pair<int, const char*> boxes[] = {
            {CFTPCertificateDlg::IDC_SERVER, "server"},       {CFTPCertificateDlg::IDC_SUBJECT, "subject"},
            {CFTPCertificateDlg::IDC_ISSUER, "issuer"},       {CFTPCertificateDlg::IDC_VALID_FROM, "validFrom"},
            {CFTPCertificateDlg::IDC_VALID_TO, "validTo"},    {CFTPCertificateDlg::IDC_FINGERPRINT, "fingerprint"},
            {CFTPCertificateDlg::IDC_REASON, "reason"},
        };
        // Pairs each box with its key in kFields. The null check comes first because a missing
        // control, or one that is no text box, would otherwise be dereferenced; the field name in
        // the message tells which one failed.
        for (const auto& [nId, pszField] : boxes) {
          auto* pBox = dynamic_cast<wxTextCtrl*>(pDlg->FindWindow(nId));
          ASSERT_NE(pBox, nullptr) << pszField;
          EXPECT_EQ(pBox->GetValue().utf8_string(), kFields.at(pszField)) << pszField;
          EXPECT_FALSE(pBox->IsEditable()) << pszField;
          EXPECT_TRUE(pBox->IsShownOnScreen()) << pszField;
        }
        // The "&" marks the shortcut letter: "&Always Trust" answers to Alt+A, which the next test
        // presses.
        EXPECT_EQ(pDlg->GetTrustOnceButton()->GetLabel(), "Trust &Once");
        EXPECT_EQ(pDlg->GetAlwaysTrustButton()->GetLabel(), "&Always Trust");
        EXPECT_EQ(pDlg->GetCancelButton()->GetLabel(), "Cancel");
        // Both are needed for Enter to mean Cancel: a focused button takes the key itself, and the
        // default item takes it when the focus is elsewhere. A hasty Enter must not accept a
        // certificate.
        EXPECT_EQ(pDlg->GetDefaultItem(), pDlg->GetCancelButton());
        EXPECT_EQ(wxWindow::FindFocus(), pDlg->GetCancelButton());
        uitest::Screenshot(pDlg, "certificate-question", false);
      })
      .Do("press Enter", [] { uitest::PressKey(WXK_RETURN); });
  // Here Play drives AskFromThread instead of a DoModal; the dialog opens from the request while
  // that function runs the events.
  EXPECT_TRUE(user.Play([&] { nAnswer = AskFromThread(); }));
  EXPECT_EQ(nAnswer, plat::IDCANCEL);
}

// Each way out of the dialog and the answer the session gets.
TEST_F(CertificateDlgTest, EachAnswerWithRealInput) {
  struct CCase {
    const char* pszName;
    // Looks up its button only when called, because no dialog exists yet when the table is built.
    std::function<void()> fnAct;
    int nAnswer;
  };
  const CCase cases[] = {
      {"click Trust Once", [] { uitest::Click(uitest::TopModalOf<CFTPCertificateDlg>()->GetTrustOnceButton()); },
       CERT_TRUST_ONCE},
      {"click Always Trust",
       [] { uitest::Click(uitest::TopModalOf<CFTPCertificateDlg>()->GetAlwaysTrustButton()); }, CERT_TRUST_ALWAYS},
      {"click Cancel", [] { uitest::Click(uitest::TopModalOf<CFTPCertificateDlg>()->GetCancelButton()); },
       plat::IDCANCEL},
      {"press Esc", [] { uitest::PressKey(WXK_ESCAPE); }, plat::IDCANCEL},
      {"press Alt+A", [] { uitest::PressKey('A', wxMOD_ALT); }, CERT_TRUST_ALWAYS},
  };
  // Every case asks again on a new thread with a new dialog, so an earlier "Always Trust" must not
  // answer a later question by itself.
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    int nAnswer = 0;
    CUser user;
    user.WaitForModal<CFTPCertificateDlg>("the certificate question").Pause(150).Do(c.pszName, c.fnAct);
    EXPECT_TRUE(user.Play([&] { nAnswer = AskFromThread(); }));
    EXPECT_EQ(nAnswer, c.nAnswer);
  }
}

}  // namespace
