// The secretary's log lines: password masking, host prefix, TABs, the log
// switches, the closed state, and the folder pane calls of finished actions
// and requests.
#include <gtest/gtest.h>

#include "tests/support/CoreTestEnv.h"
#include "actions/FTPAction.h"
#include "app/shared/FTPCallerData.h"
#include "actions/FTPSecretary.h"

namespace {

using C = CFTPConstants;

class SecretaryTest : public CoreTest {
 protected:
  CFTPSecretary m_secretary{m_events, m_config};
};

}  // namespace

TEST_F(SecretaryTest, CommandLineComposition) {
  struct Row {
    const char* pName;
    bool bWithHost;
    std::string strCommand;
    std::string strExpected;
  };
  // Masking replaces each character from the sixth on with an X, blanks included, so the length
  // stays visible: "PASS a b c" has five characters there and gives five X. In "PASSxyz" the x is
  // the fifth character and is kept. With a host prefix the position still counts from the start
  // of the command and not of the whole line.
  const Row rows[] = {
      {"three-letter password", false, "PASS abc", "PASS XXX"},
      {"six-letter password", false, "PASS secret", "PASS XXXXXX"},
      {"password with blanks", false, "PASS a b c", "PASS XXXXX"},
      {"PASS alone", false, "PASS", "PASS"},
      {"PASS and one blank", false, "PASS ", "PASS "},
      {"lower case is not masked", false, "pass abc", "pass abc"},
      {"PASSx is masked from the sixth character", false, "PASSxyz", "PASSxXX"},
      {"other commands unchanged", false, "USER ann", "USER ann"},
      {"host prefix", true, "CWD /pub", "ftp.example.org : CWD /pub"},
      {"host prefix with masking", true, "PASS abc", "ftp.example.org : PASS XXX"},
      {"long command kept whole", false, "CWD /" + std::string(800, 'd'), "CWD /" + std::string(800, 'd')},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CFTPSecretary::ComposeCommandLine("ftp.example.org", row.bWithHost, row.strCommand),
              row.strExpected)
        << row.pName;
}

TEST_F(SecretaryTest, ResponseLineComposition) {
  struct Row {
    bool bWithHost;
    std::string strLine;
    std::string strExpected;
  };
  // A TAB becomes four blanks wherever it stands and is not aligned to a column: two TABs give
  // eight blanks, and "226\tdone" gets four as well.
  const Row rows[] = {
      {false, "226\tdone", "226    done"},
      {false, "\t\t", "        "},
      {true, "226 ok", "h : 226 ok"},
      {true, "a\tb", "h : a    b"},
      {false, "", ""},
  };
  // A host is passed even when no prefix is wanted, which shows that the flag alone decides.
  for (const Row& row : rows)
    EXPECT_EQ(CFTPSecretary::ComposeResponseLine(row.bWithHost ? "h" : "ignored", row.bWithHost,
                                                 row.strLine),
              row.strExpected);
}

TEST_F(SecretaryTest, LogTextIsPostedUnfilteredAndNullSessionsFail) {
  // With both switches off, the banner must still arrive, since plain text does not depend on
  // them.
  m_settings.m_bLogCommand = false;
  m_settings.m_bLogResponse = false;
  EXPECT_TRUE(m_secretary.LogText("=== banner ==="));
  EXPECT_FALSE(m_secretary.LogCommand(nullptr, "USER x"));
  EXPECT_FALSE(m_secretary.LogResponse(nullptr, {"220 hi"}));
  // Log lines are posted to the pane, so nothing can be read there before the messages have been
  // pumped.
  Pump();
  EXPECT_EQ(Strings(*m_logPane, C::WM_LOG_TEXT), std::vector<std::string>{"=== banner ==="});
  EXPECT_TRUE(Strings(*m_logPane, C::WM_LOG_COMMAND).empty());
  EXPECT_TRUE(Strings(*m_logPane, C::WM_LOG_RESPONSE).empty());
}

TEST_F(SecretaryTest, ActionDoneCallsThePaneForConnectsAndTopLevelExplores) {
  const CFTPFile dir("pub", CFTPSiteHandle(), false);
  CFTPActionConnect connect(1, nullptr, "h", "u", "p", "", 21);
  CFTPActionDir explore(2, nullptr, &dir, false, true);
  CFTPActionDir childExplore(3, nullptr, &dir, true, false);
  CFTPActionMd md(4, nullptr, &dir, false, true);
  for (CFTPAction* pAction : std::initializer_list<CFTPAction*>{&connect, &explore, &childExplore, &md})
    m_secretary.ActionDone(pAction);
  EXPECT_EQ(m_pane.Calls(), (std::vector<std::string>{"connect:1", "explore:2"}));

  m_pane.Clear();
  m_secretary.m_bClosed = true;
  m_secretary.ActionDone(&connect);
  EXPECT_TRUE(m_pane.Calls().empty());
}

TEST_F(SecretaryTest, RequestDoneClearsOverlaysAndRefreshesByKind) {
  const CFTPActionCallerDataDir data(77, true);
  const CFTPActionCallerDataOpen open;
  const CFTPActionCallerData* pData = &data;
  struct Row {
    uint16_t nKind;
    const CFTPActionCallerData* pCallerData;
    std::vector<std::string> calls;
    size_t nRefreshes;
  };
  const Row rows[] = {
      {C::ACTION_CONNECT, pData, {"overlay:77,0"}, 1},
      {C::ACTION_DIR, pData, {"overlay:77,0"}, 1},
      {C::ACTION_DIR, nullptr, {}, 1},
      {C::ACTION_DIR, &open, {}, 1},
      {C::ACTION_CD, pData, {}, 0},
      {C::ACTION_MD, nullptr, {}, 1},
      {C::ACTION_DEL, nullptr, {}, 1},
      {C::ACTION_REN, nullptr, {}, 0},
      {C::ACTION_COPY, &open, {}, 1},
  };
  for (const Row& row : rows) {
    m_pane.Clear();
    const size_t nBefore = m_contentPane->Count(C::WM_REFRESH_CONTENT);
    m_secretary.RequestDone(5, row.nKind, row.pCallerData);
    Pump();
    EXPECT_EQ(m_pane.Calls(), row.calls) << "kind " << row.nKind;
    EXPECT_EQ(m_contentPane->Count(C::WM_REFRESH_CONTENT) - nBefore, row.nRefreshes) << "kind " << row.nKind;
  }
  m_secretary.m_bClosed = true;
  const size_t nBefore = m_contentPane->Count(C::WM_REFRESH_CONTENT);
  m_secretary.RequestDone(6, C::ACTION_DIR, pData);
  Pump();
  EXPECT_EQ(m_contentPane->Count(C::WM_REFRESH_CONTENT), nBefore);
}

TEST_F(SecretaryTest, NotificationsAreNotAllocatedOrPostedWhileClosing) {
  CFTPPostedEvents& app = m_events;
  const CFTPFile item("pub/a.txt", CFTPSiteHandle(), true);
  auto postAll = [&] {
    app.PostLocalFileRemoved("c:/a");
    app.PostLocalFileAdded("c:/b");
    app.PostRemoteFileAdded(item);
    app.PostRemoteRenamed(CFTPActionCallerDataRen("a", "b", 3));
    app.PostRedrawNode(9);
  };
  app.m_bSuppressNotify = true;
  postAll();
  Pump();
  EXPECT_EQ(m_folderPane->Count(C::WM_LOCAL_FILE_REMOVED), 0u) << "refresh flag holds local files";
  EXPECT_EQ(m_folderPane->Count(C::WM_LOCAL_FILE_ADDED), 0u);
  EXPECT_EQ(m_folderPane->Count(C::WM_REMOTE_FILE_ADDED), 1u);
  EXPECT_EQ(m_folderPane->Count(C::WM_REMOTE_RENAMED), 1u);
  app.m_bSuppressNotify = false;
  postAll();
  Pump();
  EXPECT_EQ(m_folderPane->Count(C::WM_LOCAL_FILE_REMOVED), 1u);
  const auto entries = m_folderPane->Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().message, C::WM_REDRAW_NODE);
  EXPECT_EQ(entries.back().lParam, 9);
  EXPECT_EQ(entries.back().payload, nullptr);
  for (const auto& entry : entries) {
    if (entry.message != C::WM_REMOTE_FILE_ADDED) continue;
    auto* pItem = dynamic_cast<plat::CPayload<CFTPFile>*>(entry.payload.get());
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->Get().GetPath(), "pub/a.txt");
  }

  const size_t nCount = m_folderPane->Entries().size();
  app.m_bExiting = true;
  postAll();
  EXPECT_FALSE(app.PostLogText("x"));
  Pump();
  EXPECT_EQ(m_folderPane->Entries().size(), nCount);
  app.m_bExiting = false;
  app.m_hFolderPane = 0;
  EXPECT_FALSE(app.PostRemoteFileAdded(item)) << "no window registered";
}
