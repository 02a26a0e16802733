// The settings' decisions (transfer type, proxy values of a connect), the
// default profile with its site tree, and the Go To history.
#include <gtest/gtest.h>

#include "ProfileFixtures.h"
#include "profile/FTPProfile.h"

namespace {

// Feeds fixed inputs to CFTPSettings and CFTPProfile and compares what they decide with expected
// values. The larger tests are tables: a local Case array pairs inputs with results, one loop
// applies the rows, and a failure prints the row it came from. The proxy and site string loops
// build a new object for each row, so a login remembered or a tree built in one row can't reach
// the next. Dialogs go to a headless backend, whose handler records the request and plays the
// user's answer.
TEST(TransferType, DecisionTable) {
  // The two view operations give "A" whatever the mode or extension. kIdle and kCopy leave the
  // choice to the mode.
  constexpr uint16_t kIdle = CFTPConstants::OP_IDLE;
  constexpr uint16_t kCopy = CFTPConstants::OP_COPY;
  constexpr uint16_t kView = CFTPConstants::OP_VIEW_TEXT;
  constexpr uint16_t kViewPath = CFTPConstants::OP_VIEW_TEXT_FULLPATH;
  struct Case {
    // Mode 0 is always "A" and 1 is "I" unless the file is viewed as text. Mode 2 looks at the
    // extension, and an unknown value such as 7 acts like 1.
    uint16_t nMode;
    uint16_t nOperation;
    const char* name;
    const char* expected;
  } cases[] = {
      {0, kIdle, "image.png", "A"},
      {0, kCopy, "noext", "A"},
      {1, kCopy, "readme.txt", "I"},
      {1, kView, "archive.zip", "A"},  // viewing as text overrides the mode
      {1, kViewPath, "archive.zip", "A"},
      {7, kIdle, "readme.txt", "I"},  // an unknown mode is binary
      {2, kIdle, "notes.TxT", "A"},
      {2, kIdle, "notes.", "I"},
      {2, kIdle, "notes..TxT", "A"},
      {2, kIdle, "source.tar.gz", "I"},
      {2, kIdle, "html.tar", "I"},  // only the last extension counts
      {2, kIdle, "page.html", "A"},
      {2, kIdle, "Makefile", "I"},
      {2, kIdle, ".cpp", "A"},
      {2, kView, "photo.jpg", "A"},
  };
  // The table runs on the extension list a new settings object starts with. "notes.TxT" must match
  // it whatever the case, and "source.tar.gz" is judged by "gz" alone.
  CFTPSettings s;
  for (const auto& c : cases) {
    s.m_nTransferMode = c.nMode;
    EXPECT_EQ(s.GetTransferType(c.name, c.nOperation), c.expected)
        << "mode " << c.nMode << ", operation " << c.nOperation << ", " << c.name;
  }
  // The extension list is the setting's, whatever it holds.
  s.m_nTransferMode = 2;
  // Assigning the list replaces the earlier one and nothing is added back, so "readme.txt" now
  // turns binary. "README.MD" matching "md" shows that case is ignored here too.
  s.m_arrTextExtensions = {"md"};
  EXPECT_EQ(s.GetTransferType("README.MD", kCopy), "A");
  EXPECT_EQ(s.GetTransferType("readme.txt", kCopy), "I");
}

// The rows fix an order of decisions. Type 5 succeeds at once with nothing returned, even when a
// run login exists. Next comes a login remembered for the run, then the stored values if they are
// enough for the type, and the dialog last. Types 3 and 4 are content with an address, while a
// missing user (type 1) or password (type 2) brings up the dialog.
TEST(ProxyLogin, DecisionTable) {
  struct Case {
    const char* name;
    uint16_t nType;
    bool bRunLoginValid;
    const char* address;
    const char* user;
    const char* password;
    // Rows that expect no dialog carry IDOK as a filler, as the handler should not be called for
    // them.
    int nDialogAnswer;  // what the dialog answers if it is shown
    bool bResult;
    bool bDialogShown;
    const char* returnedAddress;  // "" when nothing is returned
    const char* returnedUser;
  } cases[] = {
      {"PASV mode needs nothing", 5, false, "", "", "", plat::IDOK, true, false, "", ""},
      {"PASV mode ignores a run login", 5, true, "p", "u", "w", plat::IDOK, true, false, "", ""},
      {"run login wins", 1, true, "p", "u", "w", plat::IDOK, true, false, "run.proxy", "run-user"},
      {"type 1 with everything", 1, false, "p", "u", "w", plat::IDOK, true, false, "p", "u"},
      {"type 2 without password asks", 2, false, "p", "u", "", plat::IDOK, true, true, "typed.proxy", "typed-user"},
      {"type 2 without password, cancelled", 2, false, "p", "u", "", plat::IDCANCEL, false, true, "", ""},
      {"type 1 without user asks", 1, false, "p", "", "w", plat::IDOK, true, true, "typed.proxy", "typed-user"},
      {"type 3 needs only the address", 3, false, "p", "", "", plat::IDOK, true, false, "p", ""},
      {"type 4 needs only the address", 4, false, "p", "", "", plat::IDOK, true, false, "p", ""},
      {"type 4 without address asks", 4, false, "", "", "", plat::IDOK, true, true, "typed.proxy", "typed-user"},
      {"type 3 without address, cancelled", 3, false, "", "u", "w", plat::IDCANCEL, false, true, "", ""},
  };
  for (const auto& c : cases) {
    auto backend = fixture::UseHeadless();
    std::vector<plat::CDialogRequest> shown;
    // The handler holds references to shown and c, so it may only run during this pass of the
    // loop. The next row installs its own backend and handler.
    backend->SetDialogHandler([&](plat::CDialogRequest& req) {
      // The request is copied before the fields are filled in, so shown[0] keeps what
      // GetProxyLogin put there, such as the type, and not the typed values.
      shown.push_back(req);
      req.fields["address"] = "typed.proxy";
      req.fields["port"] = "3128";
      req.fields["userid"] = "typed-user";
      req.fields["password"] = "typed-pass";
      // The fields are filled in even when the answer is IDCANCEL, so the cancelled rows show that
      // the answer decides the result, not the presence of values.
      return c.nDialogAnswer;
    });
    CFTPSettings s;
    s.m_nFirewallType = c.nType;
    s.m_strProxyAddress = c.address;
    // Each source has its own port: 8021 stored, 1080 remembered for the run and 3128 typed. The
    // port returned therefore tells which source was used.
    s.m_nProxyPort = 8021;
    s.m_strProxyUserID = c.user;
    s.m_strProxyPassword = c.password;
    if (c.bRunLoginValid) s.RememberProxyLogin("run.proxy", 1080, "run-user", "run-pass");

    std::string strAddress, strUser, strPassword;
    uint32_t nPort = 0;
    // Starts at 0, a value no row uses, so the check on nType proves the call wrote it. That is
    // expected even when the dialog is cancelled.
    uint16_t nType = 0;
    EXPECT_EQ(s.GetProxyLogin(strAddress, nPort, strUser, strPassword, nType), c.bResult) << c.name;
    EXPECT_EQ(nType, c.nType) << c.name;
    EXPECT_EQ(shown.size(), c.bDialogShown ? 1u : 0u) << c.name;
    if (c.bDialogShown) {
      EXPECT_EQ(shown[0].strDialog, "Login Proxy Server") << c.name;
      EXPECT_EQ(shown[0].fields["type"], std::to_string(c.nType)) << c.name;
    }
    // After a cancel the address, user, port and password are left unchecked; callers can't count
    // on them.
    if (!c.bResult) continue;
    EXPECT_EQ(strAddress, c.returnedAddress) << c.name;
    EXPECT_EQ(strUser, c.returnedUser) << c.name;
    // Held as a std::string so that the comparisons below look at the text and not at pointers.
    // The type 5 rows return an empty address and match no branch, so their port and password go
    // unchecked.
    const std::string strWhat = c.returnedAddress;
    if (strWhat == "typed.proxy") {
      EXPECT_EQ(nPort, 3128u) << c.name;
      EXPECT_EQ(strPassword, "typed-pass") << c.name;
      // What was typed is not stored in the settings.
      EXPECT_EQ(s.m_strProxyAddress, c.address) << c.name;
      // A typed login serves this one call. It becomes the run login only through
      // RememberProxyLogin, which the test doesn't call here.
      EXPECT_FALSE(s.m_bProxyLoginValid) << c.name;
    } else if (strWhat == "run.proxy") {
      EXPECT_EQ(nPort, 1080u) << c.name;
      EXPECT_EQ(strPassword, "run-pass") << c.name;
    } else if (strWhat == "p") {
      EXPECT_EQ(nPort, 8021u) << c.name;
      EXPECT_EQ(strPassword, c.password) << c.name;
    }
  }
}

TEST(DefaultProfile, SettingsAndSiteTree) {
  fixture::UseHeadless();
  CFTPProfile p;
  // Construction alone gives a profile that is not loaded; SetDefaults sets both m_bLoaded and
  // m_bNewProfile.
  EXPECT_FALSE(p.m_bLoaded);
  EXPECT_EQ(p.GetLabel(), "Brisendal");
  p.SetDefaults();
  EXPECT_TRUE(p.m_bLoaded);
  EXPECT_TRUE(p.m_bNewProfile);
  EXPECT_EQ(p.m_strHeader, "Brisendal By Kelvorrandasquint; Profile Version 2");
  EXPECT_EQ(p.m_nContentStyle, 1u);
  EXPECT_EQ(p.m_nSortOrder, 0);
  EXPECT_EQ(p.m_nTransferMode, 1);
  EXPECT_TRUE(p.m_arrGotoHistory.empty());
  EXPECT_FALSE(p.m_strEmail.empty());
  EXPECT_TRUE(p.m_bLogCommand && p.m_bLogResponse && p.m_bLogHostAddress);
  EXPECT_FALSE(p.m_bAutoExplore);
  EXPECT_TRUE(p.m_strProxyAddress.empty() && p.m_strProxyUserID.empty() && p.m_strProxyPassword.empty());
  EXPECT_EQ(p.m_nProxyPort, 21u);
  EXPECT_EQ(p.m_nFirewallType, 1);
  EXPECT_FALSE(p.m_bEnableFirewall);
  // Vector equality compares the order too, so the default extensions must stay in this sequence.
  EXPECT_EQ(p.m_arrTextExtensions,
            (std::vector<std::string>{"BAT", "C", "CGI", "CPP", "H", "HTM", "HTML", "JAVA", "TXT"}));
  EXPECT_TRUE(p.m_bConfirmDelete);
  EXPECT_TRUE(p.m_bConfirmMove);
  EXPECT_FALSE(p.m_bConfirmCopy);
  EXPECT_EQ(p.m_nReservedA, 0u);
  EXPECT_TRUE(p.m_bConfirmDisconnect);
  EXPECT_FALSE(p.m_bConfirmStop);
  EXPECT_EQ(p.m_nReservedB, 1u);
  EXPECT_FALSE(p.m_layout.m_bLayoutValid);

  // The tree: two root folders, no root sites.
  ASSERT_EQ(p.GetFolders().size(), 2u);
  EXPECT_TRUE(p.GetSites().empty());
  const CFTPSiteFolder* pArchives = p.FindFolder("Software Archives");
  // Pointers are checked with ASSERT_NE, which leaves the test, because the next lines dereference
  // them.
  ASSERT_NE(pArchives, nullptr);
  EXPECT_TRUE(pArchives->GetFolders().empty());
  ASSERT_EQ(pArchives->GetSites().size(), 4u);
  int nCommented = 0;
  // The negated empty() adds 1 for each site with a comment and 0 for the others.
  for (const auto& s : pArchives->GetSites()) nCommented += !s->m_strComments.empty();
  EXPECT_EQ(nCommented, 2);
  const CFTPSiteFolder* pCompany = p.FindFolder("Company Sites");
  ASSERT_NE(pCompany, nullptr);
  EXPECT_TRUE(pCompany->GetSites().empty());
  ASSERT_EQ(pCompany->GetFolders().size(), 2u);
  const CFTPSiteFolder* pSoftware = p.FindFolder("Company Sites/Software Company");
  const CFTPSiteFolder* pHardware = p.FindFolder("Company Sites/Hardware Company");
  ASSERT_NE(pSoftware, nullptr);
  ASSERT_NE(pHardware, nullptr);
  EXPECT_EQ(pSoftware->GetSites().size(), 7u);
  EXPECT_EQ(pHardware->GetSites().size(), 17u);

  // These three folders hold all the default sites: 4 + 7 + 17 = 28.
  for (const CFTPSiteFolder* f : {pArchives, pSoftware, pHardware}) {
    for (const auto& s : f->GetSites()) {
      EXPECT_TRUE(s->m_bAnonymous) << s->m_strLabel;
      EXPECT_EQ(s->m_nPort, 21u) << s->m_strLabel;
      EXPECT_TRUE(s->m_strLoginFolder.empty()) << s->m_strLabel;
      EXPECT_FALSE(s->m_bInsideFirewall) << s->m_strLabel;
      EXPECT_FALSE(s->m_strHostAddress.empty()) << s->m_strLabel;
      // A "/" in a label would break lookups, as paths are split at it. One in the host would mean
      // that a default site string had more than two slashes, since the split takes the first and
      // the last.
      EXPECT_EQ(s->m_strLabel.find_first_of("/:"), std::string::npos) << s->m_strLabel;
      EXPECT_EQ(s->m_strHostAddress.find('/'), std::string::npos) << s->m_strLabel;
    }
  }

  // Defaults on a profile that held something replace it.
  p.m_nTransferMode = 0;
  p.RemoveAll();
  ASSERT_TRUE(p.AddSite(std::make_unique<CFTPSite>("Extra", "h", false, "", 21, "")));
  p.SetDefaults();
  EXPECT_EQ(p.m_nTransferMode, 1);
  EXPECT_EQ(p.FindSite("Extra"), nullptr);
  EXPECT_EQ(p.GetFolders().size(), 2u);
}

// The tree below a folder as lines: "F path" for a folder, "S path|host|comments"
// for a site, folders first, each in insertion order.
void TreeLines(const CFTPSiteFolder& f, const std::string& strPrefix, std::vector<std::string>& out) {
  for (const auto& p : f.GetFolders()) {
    out.push_back("F " + strPrefix + p->GetLabel());
    // Recursing straight after the folder's own line puts everything below it ahead of its next
    // sibling and of the parent's sites, so "F A/B" comes before "S A/S|hs|".
    TreeLines(*p, strPrefix + p->GetLabel() + "/", out);
  }
  for (const auto& p : f.GetSites()) {
    out.push_back("S " + strPrefix + p->GetLabel() + "|" + p->m_strHostAddress + "|" +
                  p->m_strComments);
    EXPECT_TRUE(p->m_bAnonymous) << p->GetLabel();
  }
}

// A string without a slash opens a folder, a lone "/" closes one, and the rest are sites. With
// "A", "B", "/", "S/hs", "/", "R/hr", the first "/" closes B, S lands in A, the second closes A,
// and R lands in the root. In the last row the second F is refused and X goes with it, then site F
// is refused because folder F has the label, and the second Y because the first has it.
TEST(DefaultProfile, SiteStringRules) {
  struct Case {
    const char* name;
    std::vector<const char*> strings;  // ids 500, 501, ...
    std::vector<std::string> tree;
  } cases[] = {
      {"a site split at the first and the last slash",
       {"One/h1", "Two/h2/some comment", "Three/h/3/with/slashes"},
       {"S One|h1|", "S Two|h2|some comment", "S Three|h/3/with|slashes"}},
      {"a slash closes the folder opened last",
       {"A", "B", "/", "S/hs", "/", "R/hr"},
       {"F A", "F A/B", "S A/S|hs|", "S R|hr|"}},
      {"a slash with no folder open ends the building", {"A/h", "/", "B/h"}, {"S A|h|"}},
      {"four levels hold sites", {"1", "2", "3", "4", "S/h"}, {"F 1", "F 1/2", "F 1/2/3", "F 1/2/3/4", "S 1/2/3/4/S|h|"}},
      {"a fifth level ends the building",
       {"1", "2", "3", "4", "5", "S/h", "/", "T/h"},
       {"F 1", "F 1/2", "F 1/2/3", "F 1/2/3/4"}},
      // A refused folder is dropped with what it holds; its "/" still closes it.
      {"labels in use are dropped",
       {"F", "/", "F", "X/h", "/", "F/h", "Y/h", "Y/other"},
       {"F F", "S Y|h|"}},
  };
  for (const auto& c : cases) {
    CFTPProfile p;
    // Null marks the end of the strings. A row with three strings answers ids 500 to 502 and gives
    // null from 503 on.
    p.BuildDefaultSites([&](unsigned nId) -> const char* {
      if (nId < 500 || nId - 500 >= c.strings.size()) return nullptr;
      return c.strings[nId - 500];
    });
    std::vector<std::string> lines;
    // The profile is itself the root folder. The empty prefix keeps its own label out of the
    // paths.
    TreeLines(p, "", lines);
    EXPECT_EQ(lines, c.tree) << c.name;
  }
}

TEST(GotoHistory, AddKeepsTwentyNewestWithoutDuplicates) {
  CFTPProfile p;
  // Fills the history exactly to its limit of twenty, with the oldest entry at the front and the
  // newest at the back.
  for (int i = 1; i <= 20; ++i) p.AddGotoHistory("d" + std::to_string(i));
  ASSERT_EQ(p.m_arrGotoHistory.size(), 20u);
  EXPECT_EQ(p.m_arrGotoHistory.front(), "d1");

  p.AddGotoHistory("d21");  // a twenty-first destination drops the oldest
  ASSERT_EQ(p.m_arrGotoHistory.size(), 20u);
  EXPECT_EQ(p.m_arrGotoHistory.front(), "d2");
  EXPECT_EQ(p.m_arrGotoHistory.back(), "d21");

  // The old d5 goes before the new one is added, so the count stays at twenty and d2 is not pushed
  // out.
  p.AddGotoHistory("d5");  // one already there moves to the newest place
  ASSERT_EQ(p.m_arrGotoHistory.size(), 20u);
  EXPECT_EQ(p.m_arrGotoHistory.front(), "d2");
  EXPECT_EQ(p.m_arrGotoHistory.back(), "d5");
  EXPECT_EQ(std::count(p.m_arrGotoHistory.begin(), p.m_arrGotoHistory.end(), "d5"), 1);

  // "D5" counts as a new destination beside "d5", so the limit applies again and d2 drops off.
  p.AddGotoHistory("D5");  // compared exactly
  EXPECT_EQ(p.m_arrGotoHistory.back(), "D5");
  EXPECT_EQ(p.m_arrGotoHistory.front(), "d3");

  // Every equal entry goes, as a file may hold repeats.
  p.m_arrGotoHistory = {"a", "b", "a", "c", "a"};
  p.AddGotoHistory("a");
  EXPECT_EQ(p.m_arrGotoHistory, (std::vector<std::string>{"b", "c", "a"}));
  // The stored order is oldest first; this call returns it reversed.
  EXPECT_EQ(p.GetGotoHistoryNewestFirst(), (std::vector<std::string>{"a", "c", "b"}));
}

}  // namespace
