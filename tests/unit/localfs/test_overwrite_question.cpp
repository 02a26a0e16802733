// The overwrite question of transfers: the window that is installed answers
// it (with the fields the platform's dialog would get), a resume answer
// counts only where resume is possible, and once the window is removed the
// platform's dialog by name answers again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "localfs/LFSConfirm.h"
#include "platform/Headless.h"

namespace {

struct CAnswerCase {
  int nGiven;
  bool bResumePossible;
  int nResult;
};

class OverwriteQuestionTest : public ::testing::Test {
 protected:
  // The backend in use stays (other tests of this program keep theirs).
  void SetUp() override {
    m_pBackend = dynamic_cast<plat::CHeadlessBackend*>(&plat::Ui());
    if (!m_pBackend) {
      auto pBackend = std::make_shared<plat::CHeadlessBackend>();
      m_pBackend = pBackend.get();
      plat::SetUiBackend(pBackend);
    }
  }
  void TearDown() override {
    SetOverwriteQuestion(nullptr);
    m_pBackend->SetDialogHandler(nullptr);
  }
  plat::CHeadlessBackend* m_pBackend = nullptr;
};

TEST_F(OverwriteQuestionTest, TheInstalledWindowAnswersAndResumeCountsOnlyWhereItIsPossible) {
  const std::vector<CAnswerCase> cases = {
      {TL_OVERWRITE, true, TL_OVERWRITE},       {TL_OVERWRITE_ALL, false, TL_OVERWRITE_ALL},
      {TL_RESUME, true, TL_RESUME},             {TL_RESUME, false, TL_CANCEL},
      {TL_RESUME_ALL, true, TL_RESUME_ALL},     {TL_RESUME_ALL, false, TL_CANCEL},
      {TL_CANCEL_ALL, false, TL_CANCEL_ALL},    {TL_CANCEL, true, TL_CANCEL},
      {-1, true, TL_CANCEL},  // anything else: the box was closed
  };
  int nPlatformAsked = 0;
  m_pBackend->SetDialogHandler([&](plat::CDialogRequest&) {
    ++nPlatformAsked;
    return TL_OVERWRITE;
  });
  for (const CAnswerCase& c : cases) {
    std::string strExisting, strNew;
    bool bResume = !c.bResumePossible;
    SetOverwriteQuestion([&](const std::string& e, const std::string& n, bool r) {
      strExisting = e;
      strNew = n;
      bResume = r;
      return c.nGiven;
    });
    EXPECT_EQ(AskOverwriteConfirmation("C:/dl/a.txt", "host : a.txt", c.bResumePossible), c.nResult)
        << c.nGiven << " resume " << c.bResumePossible;
    EXPECT_EQ(strExisting, "C:/dl/a.txt");
    EXPECT_EQ(strNew, "host : a.txt");
    EXPECT_EQ(bResume, c.bResumePossible);
  }
  EXPECT_EQ(nPlatformAsked, 0) << "the installed window asks instead of the platform's dialog";
}

TEST_F(OverwriteQuestionTest, WithoutAWindowThePlatformDialogByNameIsAsked) {
  std::vector<plat::CDialogRequest> asked;
  m_pBackend->SetDialogHandler([&](plat::CDialogRequest& request) {
    asked.push_back(request);
    return TL_RESUME;
  });
  SetOverwriteQuestion([](const std::string&, const std::string&, bool) { return TL_OVERWRITE; });
  SetOverwriteQuestion(nullptr);
  EXPECT_EQ(AskOverwriteConfirmation("C:/dl/a.txt", "host : a.txt", true), TL_RESUME);
  EXPECT_EQ(AskOverwriteConfirmation("C:/dl/a.txt", "host : a.txt", false), TL_CANCEL);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].strDialog, TL_OVERWRITE_DIALOG);
  EXPECT_EQ(asked[0].fields["existing"], "C:/dl/a.txt");
  EXPECT_EQ(asked[0].fields["new"], "host : a.txt");
  EXPECT_EQ(asked[0].fields["resume"], "1");
  EXPECT_EQ(asked[1].fields["resume"], "0");
}

}  // namespace
