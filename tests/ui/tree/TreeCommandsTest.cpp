// The folder tree's commands in the running program, with real input
// (XTest) and real servers on loopback (pyftpdlib with a user login,
// vsftpd anonymous): the context menu of every node kind (with its
// screenshots), rename in place of site folders, sites, local and remote
// folders with its refusals, Delete with its confirmation of local
// folders, sites, site folders and remote folder trees, the new items and
// the properties. Results are checked where they land: the server's disk,
// the local disk, the tree and the profile file.
#include "tests/support/BusyState.h"
#include "tests/ui/tree/TreeCommandsFixture.h"

using namespace treecmdtest;

namespace {

// A table maps each node to the commands its menu must enable. The later steps reuse the same tree
// state: "keep" stays selected while menus open on other nodes, and is then cut and pasted into
// "other". The move comes after the menu checks because it takes "keep" away from the path those
// checks use.
TEST_F(TreeCommandsTest, TheContextMenuOfEveryNodeKindOffersItsCommands) {
  CRealFtpServer server(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(server.Start());
  // This test starts no second server, so port 1 only fills the place that other tests give to the
  // vsftpd port. The site kVsSite must therefore not be connected here.
  StartProgram(server.Port(), 1);
  Connect(kPySite);
  // The last case looks up "alpha" below this site, so the site is connected and opened before the
  // table is walked.
  m_pTree->GetTree()->Expand(Node(kPySite));
  ASSERT_TRUE(m_pTree->SelectPath("C:/treecmd/keep"));
  ASSERT_TRUE(shelltest::FocusWindow(m_pTree->GetTree()));
  const std::string strRemote = std::string(kPySite) + "/alpha";
  // strEnabled has eleven places, one for each command in menu order, holding a letter when the
  // command is enabled and a dot when it is not. The drive's "C...N.....O" has letters at places
  // 1, 5 and 11: Connect/Explore, New File Folder and Properties. Paste, at place 8, is a dot in
  // each row, as the test has cut nothing by then. The two local folders differ in place 1 alone:
  // the selected one does not offer Explore.
  struct Case {
    std::string strPath;
    std::string strShot;
    std::string strEnabled;
  };
  // Menu order: Connect/Explore, Disconnect, New (site folder, site, file
  // folder), Cut, Copy, Paste, Delete, Rename, Properties.
  const Case cases[] = {
      {"", "menu-tree-top-node", "C.FS......O"},
      {"C:", "menu-tree-drive", "C...N.....O"},
      {kCompany, "menu-tree-site-folder", "C.FS.XY.ERO"},
      {kSpare, "menu-tree-site", "C...NXY.ERO"},
      {kPySite, "menu-tree-site-connected", "CD..NXY.ERO"},
      {"C:/treecmd/keep", "menu-tree-local-folder-selected", "....NXY.ERO"},
      {"C:/treecmd/other", "menu-tree-local-folder", "C...NXY.ERO"},
      {strRemote, "menu-tree-remote-folder", "C...NXY.ERO"},
  };
  for (const Case& c : cases) {
    // The empty path of the first case stands for the top node.
    const wxTreeItemId id = Node(c.strPath);
    ASSERT_TRUE(id.IsOk()) << c.strPath;
    EXPECT_EQ(EnabledLetters(ContextMenu(id, c.strShot)), c.strEnabled) << c.strPath;
    // The context node is still known after the menu has closed, which lets a command picked from
    // the menu find its target.
    EXPECT_EQ(m_pTree->GetContextNode(), id);
    // "keep" is left out of this check because it is the node selected before the loop. If a right
    // click on another node selected that node, IsSelected would be true for it and the check
    // would fail.
    EXPECT_FALSE(m_pTree->GetTree()->IsSelected(id) && c.strPath != "C:/treecmd/keep")
        << "the menu does not move the selection";
  }
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/treecmd/keep");

  // Shift+F10 opens the menu of the selected node, at its label.
  bool bOpened = false;
  // An open popup menu holds the event loop, so the keys come from a script that runs meanwhile.
  // The second step stores the same value it returns, so bOpened proves the menu was seen open
  // before Esc closed it. Without it, a menu that did not open could pass for one that had closed.
  ASSERT_TRUE(uitest::RunScript({
      [&] {
        uitest::PressKey(WXK_F10, wxMOD_SHIFT);
        return true;
      },
      [&] { return bOpened = m_pTree->IsContextMenuOpen(); },
      uitest::Pause(200),
      [&] {
        uitest::PressKey(WXK_ESCAPE);
        return true;
      },
      [&] { return !m_pTree->IsContextMenuOpen(); },
  }));
  EXPECT_TRUE(bOpened);
  EXPECT_EQ(m_pTree->GetContextNode(), Node("C:/treecmd/keep"));

  // An entry chosen from the menu acts on the context node, not on the
  // selected one: "Rena&me" on a folder that is not selected edits its
  // label.
  ContextMenu(Node("C:/treecmd/other"), "", 'M');
  // The editor opens some time after the menu entry is chosen, so its control may be read only
  // once this wait has found it. The ASSERT guards the dereference on the next line.
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetEditControl() != nullptr; }, 3000));
  EXPECT_EQ(m_pTree->GetTree()->GetEditControl()->GetValue().utf8_string(), "other");
  EXPECT_EQ(m_pTree->GetSelectedPath(), "C:/treecmd/keep");
  shelltest::Press(WXK_ESCAPE);
  // Label editing is a busy operation of its own, so waiting for the control to go is not enough:
  // the next command needs the idle state back.
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && !m_pTree->GetTree()->GetEditControl(); }, 3000));
  // Cut and Paste from the context menus move a folder into another one.
  ContextMenu(Node("C:/treecmd/keep"), "", 'T');  // "Cu&t"
  // Cut only records the path. The folder leaves its place on the disk with the Paste below.
  EXPECT_EQ(TheEditClipboard().GetLocalFolders(), (std::vector<std::string>{"C:/treecmd/keep"}));
  {
    // The script has to exist before the command is given, because the question is modal and
    // something must answer it while it is open. The wait stays inside the block so that the
    // script outlives the dialog.
    shelltest::CModalScript script({[&](wxDialog* pDialog) { pDialog->EndModal(wxID_YES); }});
    ContextMenu(Node("C:/treecmd/other"), "", 'P');  // "&Paste"
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  // A file two levels down is the sign that the folder came with its content. The old place is
  // checked after this wait, once the move has got that far.
  EXPECT_TRUE(uitest::WaitUntil([&] { return fs::exists(m_local / "other" / "keep" / "inside" / "file.txt"); }, 5000));
  EXPECT_FALSE(fs::exists(m_local / "keep"));
  // While a request runs, a right click opens nothing.
  SetBusyOperation(CFTPConstants::OP_EXPLORE);
  wxUIActionSimulator sim;
  sim.MouseMove(NodePoint(Node(kCompany)));
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  // An event that must not happen cannot be waited for, so the test allows a fixed time in which a
  // menu would have shown.
  uitest::Settle(300);
  EXPECT_FALSE(m_pTree->IsContextMenuOpen());
  // The idle state is put back because no request is there to end the operation set by hand.
  SetBusyOperation(CFTPConstants::OP_IDLE);
}

// Both sites are connected first, then one loop renames a node of each kind in the table and
// checks the tree and the place where the name is stored. The cases run in order and build on each
// other, and the saved profile is read at the end.
TEST_F(TreeCommandsTest, RenameInPlaceOfEachNodeKindLandsInTheProfileOnTheDiskAndOnTheServers) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  // The second server gets a root of its own, apart from m_root, so a rename on one server cannot
  // satisfy a check meant for the other.
  const fs::path vsRoot = fs::path(m_strDir) / "vsroot";
  fs::create_directories(vsRoot / "pub" / "inner");
  CRealFtpServer vs(CRealFtpServer::EKind::Vsftpd, vsRoot.string(), m_strDir + "/vs");
  ASSERT_TRUE(vs.Start());
  StartProgram(py.Port(), vs.Port());
  Connect(kPySite);
  Connect(kVsSite);
  const std::string strPy = kPySite, strVs = kVsSite;

  // fnLanded looks at the storage that belongs to the node: the profile for sites and site
  // folders, the local disk, or the disk folder a server serves. The tree is checked separately in
  // the loop.
  struct Case {
    std::string strPath;  // the node renamed
    std::string strNew;
    std::function<bool()> fnLanded;
  };
  // "Firm/Inner" exists only once the first case has renamed its folder, so that order must stay.
  // Renaming "alpha" to "ALPHA" changes nothing but the letter case: the name must not be refused
  // as a duplicate of the node itself, and "beta" below it must survive.
  const std::vector<Case> cases = {
      {kCompany, "Firm", [&] { return Profile().FindFolder("Firm") && !Profile().FindFolder(kCompany); }},
      {kSpare, "Reserve", [&] { return Profile().FindSite("Reserve") && !Profile().FindSite(kSpare); }},
      {"Firm/Inner", "Inside", [&] { return Profile().FindSite("Firm/Inside") != nullptr; }},
      {"C:/treecmd/keep", "kept", [&] { return fs::exists(m_local / "kept" / "inside" / "file.txt"); }},
      {strPy + "/stay", "moved", [&] { return fs::is_directory(m_root / "moved") && !fs::exists(m_root / "stay"); }},
      {strPy + "/alpha", "ALPHA",
       [&] { return fs::is_directory(m_root / "ALPHA" / "beta") && !fs::exists(m_root / "alpha"); }},
      {strVs + "/pub", "public", [&] { return fs::is_directory(vsRoot / "public" / "inner"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strPath + " -> " + c.strNew);
    Select(c.strPath);
    RenameSelected(c.strNew);
    // A remote rename is a request to the server, so its result is looked at only after the
    // program is idle again.
    ASSERT_TRUE(WaitIdle());
    // The expected path keeps the parent and swaps the last part: "Firm/Inner" with the new name
    // "Inside" becomes "Firm/Inside".
    const std::string strNewPath = explorer::JoinPath(explorer::ParentOfPath(c.strPath), c.strNew);
    EXPECT_TRUE(uitest::WaitUntil([&] { return Node(strNewPath).IsOk(); }, 5000)) << "the node carries the new name";
    EXPECT_FALSE(Node(c.strPath).IsOk());
    EXPECT_TRUE(c.fnLanded());
    EXPECT_EQ(m_pTree->GetTree()->GetItemText(Node(strNewPath)).utf8_string(), c.strNew);
  }
  // The selected local folder was listed again under its new path, and the
  // caption follows the selection's new name.
  Select(strVs + "/public");
  EXPECT_EQ(m_run.Frame()->GetTitle().utf8_string(), "Brisendal - " + strVs + "/public");
  // The profile file holds the new labels after exit.
  const std::unique_ptr<CFTPProfile> pSaved = ProfileAfterExit();
  EXPECT_NE(pSaved->FindFolder("Firm"), nullptr);
  EXPECT_NE(pSaved->FindSite("Reserve"), nullptr);
  EXPECT_NE(pSaved->FindSite("Firm/Inside"), nullptr);
  EXPECT_EQ(pSaved->FindSite(kSpare), nullptr);
}

// First come names the program refuses from what it knows, then one it can only find on the disk,
// then Esc without any message, and last a name that the server itself refuses. In each case the
// node must keep its old name.
TEST_F(TreeCommandsTest, RefusedNamesReopenTheEditorAndEscCancelsWithoutAMessage) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  StartProgram(py.Port(), 1);
  struct Case {
    std::string strPath;
    std::string strTyped;
    std::string strMessage;
  };
  // The rows cover a name of blanks, a name in use and a forbidden character, the last two for
  // profile items and for local folders, which have different forbidden sets. A colon is refused
  // for both, a slash likewise. The messages are compared as whole strings, so a change of wording
  // in the program must be repeated here.
  const Case cases[] = {
      {kOldSites, "   ", "You must type a name!"},
      {kOldSites, kSpare, "An item named \"Spare\" already exists in the same folder!"},
      {kSpare, "a/b", "Label of SiteFolder/Site cannot contain\n/  :"},
      {"C:/treecmd/keep", "a:b", "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |"},
      {"C:/treecmd/keep", "other", "An item named \"other\" already exists in the same folder!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strPath + " -> " + c.strTyped);
    Select(c.strPath);
    std::string strShown;
    {
      // The message box is modal, so its answer is prepared before the rename is typed. The text
      // is copied out while the dialog still exists.
      shelltest::CModalScript script({[&](wxDialog* pDialog) {
        strShown = shelltest::MessageOf(pDialog);
        pDialog->EndModal(wxID_OK);
      }});
      RenameSelected(c.strTyped);
      // Both conditions matter: the script has done its part, and the box has really gone, so that
      // the editor below can have the input again.
      EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    }
    EXPECT_EQ(strShown, c.strMessage);
    // The editor is open again on the same node with the text typed.
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetEditControl() != nullptr; }, 3000));
    // The reopened editor still counts as the running operation, so other commands stay blocked
    // until the user corrects the name or gives up.
    EXPECT_EQ(TheAppState().m_busy.GetCurrent(), CFTPConstants::OP_EDIT_LABEL);
    EXPECT_EQ(m_pTree->GetTree()->GetEditControl()->GetValue().utf8_string(), c.strTyped);
    // Without this Esc the next case would begin with an open editor and a busy program, and its
    // Select and rename would not start from a clean state.
    shelltest::Press(WXK_ESCAPE);
    ASSERT_TRUE(uitest::WaitUntil([&] { return Idle() && !m_pTree->GetTree()->GetEditControl(); }, 3000));
    EXPECT_TRUE(Node(c.strPath).IsOk()) << "the old name stays";
  }
  EXPECT_TRUE(fs::is_directory(m_local / "keep"));
  EXPECT_TRUE(fs::is_directory(m_local / "other"));
  EXPECT_NE(Profile().FindFolder(kOldSites), nullptr);

  // A folder that came to the disk after the tree read it is not replaced.
  fs::create_directories(m_local / "newcomer");
  Select("C:/treecmd/other");
  {
    std::string strShown;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strShown = shelltest::MessageOf(pDialog);
      pDialog->EndModal(wxID_OK);
    }});
    RenameSelected("newcomer");
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    EXPECT_EQ(strShown, "An item named \"newcomer\" already exists in the same folder!");
  }
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetEditControl() != nullptr; }, 3000));
  shelltest::Press(WXK_ESCAPE);
  ASSERT_TRUE(uitest::WaitUntil([&] { return Idle(); }, 3000));
  EXPECT_TRUE(fs::is_directory(m_local / "other"));

  // Esc while editing: no message, nothing renamed.
  Select(kCompany);
  shelltest::Press(WXK_F2);
  ASSERT_TRUE(uitest::WaitUntil([&] { return m_pTree->GetTree()->GetEditControl() != nullptr; }, 3000));
  // Text is typed before Esc so that there is a changed label to throw away. With an unchanged
  // label a commit and a cancel would look the same.
  shelltest::TypeText("Nothing");
  {
    // A watch fits here because no dialog is expected, while a script is used where one must be
    // answered. Should a box appear after all, the watch closes it, and the test fails at the
    // check instead of hanging.
    shelltest::CModalWatch watch([](wxDialog* pDialog) { pDialog->EndModal(wxID_OK); }, 1000);
    shelltest::Press(WXK_ESCAPE);
    uitest::Settle(500);
    EXPECT_FALSE(watch.Fired()) << "Esc shows no message";
  }
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Node(kCompany).IsOk());

  // A rename the server refuses (a folder of that name came meanwhile and
  // is not empty): the failure is shown and the node keeps its name.
  Connect(kPySite);
  // The folder is made after the site was connected, so the tree does not know the name and the
  // request goes out to the server. The file inside is essential: on POSIX systems a rename onto
  // an empty directory replaces it, and only a filled one makes the rename fail.
  MakeFile(m_root / "blocker" / "held.txt", 4);
  const std::string strAlpha = std::string(kPySite) + "/alpha";
  Select(strAlpha);
  std::string strFailure;
  {
    shelltest::CModalWatch watch([&](wxDialog* pDialog) {
      strFailure = shelltest::MessageOf(pDialog);
      pDialog->EndModal(wxID_OK);
    });
    RenameSelected("blocker");
    ASSERT_TRUE(WaitIdle());
    // The result of this wait is not used. If no message came, strFailure is still empty and the
    // check below reports it.
    uitest::WaitUntil([&] { return watch.Fired() && !shelltest::FindModalDialog(); }, 5000);
  }
  // The wording is the server's own, so the test asks only that some text was shown.
  EXPECT_FALSE(strFailure.empty()) << "the server's refusal is shown";
  EXPECT_TRUE(Node(strAlpha).IsOk());
  EXPECT_FALSE(Node(std::string(kPySite) + "/blocker/held.txt").IsOk());
  EXPECT_TRUE(fs::is_directory(m_root / "alpha" / "beta"));
}

// DeleteSelected answers the question with its argument and returns the path that the question
// named. Refusals come first, then a site folder with a live session, then the table, and last a
// connected site, which the table still needed for its remote folder.
TEST_F(TreeCommandsTest, DeleteAsksAndRemovesLocalFoldersSitesSiteFoldersAndRemoteTrees) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  const fs::path vsRoot = fs::path(m_strDir) / "vsroot";
  // Three levels with a file on each make the delete work through the whole tree. The server's
  // remove command takes only empty folders, so "c.txt" and "subsub" have to go before "sub", and
  // "sub" before "tree". The sibling "stays" shows that nothing outside was touched.
  fs::create_directories(vsRoot / "tree" / "sub" / "subsub");
  MakeFile(vsRoot / "tree" / "a.txt", 100);
  MakeFile(vsRoot / "tree" / "sub" / "b.txt", 200);
  MakeFile(vsRoot / "tree" / "sub" / "subsub" / "c.txt", 300);
  fs::create_directories(vsRoot / "stays");
  CRealFtpServer vs(CRealFtpServer::EKind::Vsftpd, vsRoot.string(), m_strDir + "/vs");
  ASSERT_TRUE(vs.Start());
  StartProgram(py.Port(), vs.Port());

  // Neither a drive nor the top node can be deleted.
  Select("C:");
  EXPECT_FALSE(m_run.Frame()->IsCommandEnabled(cmd::ID_DELETE));
  Select("");
  EXPECT_FALSE(m_run.Frame()->IsCommandEnabled(cmd::ID_DELETE));

  // No keeps the item.
  Select("C:/treecmd/keep");
  // The path is returned although the answer is No, so this line also proves that the question was
  // asked.
  EXPECT_EQ(DeleteSelected(false), "C:/treecmd/keep");
  EXPECT_TRUE(fs::exists(m_local / "keep" / "inside" / "file.txt"));
  EXPECT_TRUE(Node("C:/treecmd/keep").IsOk());

  const std::string strPy = kPySite, strVs = kVsSite;
  // fnGone checks two things where it can: that the item has gone and that its neighbour or parent
  // is still there.
  struct Case {
    std::string strPath;
    std::string strSite;  // connected first when not empty
    std::function<bool()> fnGone;
  };
  const std::vector<Case> cases = {
      {"C:/treecmd/keep", "", [&] { return !fs::exists(m_local / "keep") && fs::exists(m_local / "other"); }},
      {"Company/Inner", "", [&] { return !Profile().FindSite("Company/Inner") && Profile().FindFolder(kCompany); }},
      {kSpare, "", [&] { return !Profile().FindSite(kSpare); }},
      {strPy + "/alpha", strPy,
       [&] { return !fs::exists(m_root / "alpha") && fs::exists(m_root / "stay") && fs::exists(m_root / "readme.txt"); }},
      {strVs + "/tree", strVs, [&] { return !fs::exists(vsRoot / "tree") && fs::exists(vsRoot / "stays"); }},
  };
  // A site folder goes with the connected site inside it (its session
  // ends: checked before another session could take its address).
  const std::string strNested = std::string(kOldSites) + "/" + kNested;
  Connect(strNested);
  // The session is fetched while its node exists, since the node is the way to find it. After the
  // delete the pointer serves only as a value to look up and must not be dereferenced.
  CFTPRemoteManager* pNestedSession = m_pTree->GetSessionOfSite(Node(strNested));
  ASSERT_NE(pNestedSession, nullptr);
  Select(kOldSites);
  EXPECT_EQ(DeleteSelected(true), kOldSites);
  // No wait stands before this check, so the session must have ended by the time DeleteSelected
  // returns. It also has to come before the Connect calls in the loop below, which create new
  // sessions.
  EXPECT_FALSE(m_run.App().m_pManager->HasSession(pNestedSession)) << "the site inside the folder was disconnected";
  EXPECT_FALSE(Node(kOldSites).IsOk());
  EXPECT_EQ(Profile().FindFolder(kOldSites), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strPath);
    // Local folders and profile items need no session, so only the remote cases connect and open
    // their site.
    if (!c.strSite.empty()) {
      Connect(c.strSite);
      m_pTree->GetTree()->Expand(Node(c.strSite));
    }
    Select(c.strPath);
    EXPECT_EQ(DeleteSelected(true), c.strPath) << "the question names the item by its path";
    // Deleting a remote tree takes a series of requests. The server's disk is compared only when
    // they are finished.
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(uitest::WaitUntil([&] { return !Node(c.strPath).IsOk(); }, 5000)) << "the node is gone";
    EXPECT_TRUE(c.fnGone());
  }
  // A connected site: deleting its node disconnects it.
  Select(strPy);
  // As with the nested site, the pointer is taken before the node goes and is used afterwards for
  // lookups only.
  CFTPRemoteManager* pSession = m_pTree->GetSessionOfSite(Node(strPy));
  ASSERT_NE(pSession, nullptr);
  EXPECT_EQ(DeleteSelected(true), strPy);
  EXPECT_FALSE(Node(strPy).IsOk());
  EXPECT_EQ(Profile().FindSite(strPy), nullptr);
  // Two records are checked: the tree's link from session to site node, and the manager's list of
  // sessions. Clearing just one of them would leave the other with a session that no longer fits.
  EXPECT_FALSE(m_pTree->GetSiteOfSession(pSession).IsOk()) << "the session is forgotten";
  EXPECT_FALSE(m_run.App().m_pManager->HasSession(pSession)) << "and ended";
  const std::unique_ptr<CFTPProfile> pSaved = ProfileAfterExit();
  EXPECT_EQ(pSaved->FindSite(kPySite), nullptr);
  EXPECT_EQ(pSaved->FindFolder(kOldSites), nullptr);
  EXPECT_EQ(pSaved->FindSite("Company/Inner"), nullptr);
  // The site whose remote folder was deleted is still in the profile: deleting content on a server
  // does not touch the site's own entry.
  EXPECT_NE(pSaved->FindSite(kVsSite), nullptr);
}

// One key group is used throughout, Ctrl+Shift with 1 for a site folder, 2 for a site and 3 for a
// file folder, and the selected node decides where the item goes. For each kind a name in use is
// tried first, so the way back into the dialog is tested along with the adding.
TEST_F(TreeCommandsTest, NewSiteFolderNewSiteAndNewRemoteFolderAddWhereTheyBelong) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  const fs::path vsRoot = fs::path(m_strDir) / "vsroot";
  fs::create_directories(vsRoot / "pub");
  CRealFtpServer vs(CRealFtpServer::EKind::Vsftpd, vsRoot.string(), m_strDir + "/vs");
  ASSERT_TRUE(vs.Start());
  StartProgram(py.Port(), vs.Port());
  constexpr int kCtrlShift = wxMOD_CONTROL | wxMOD_SHIFT;

  // New FTP Site Folder on the top node with a label in use: the message
  // offers Retry, the dialog comes back with the label, a new one is added
  // once.
  Select("");
  {
    // The steps are only queued here. Play gives the key that opens the first dialog and then
    // works through the queue while the modal dialogs are open, each WaitForModal holding the
    // later steps until a dialog of its type is on top.
    uitest::CUser user;
    user.WaitForModal<CFTPSiteFolderDlg>("the new site folder dialog")
        .Do("type a label in use", [] {
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPSiteFolderDlg::IDC_LABEL), kCompany);
        })
        .Pause(100)
        .Do("screenshot", [] { uitest::Screenshot(uitest::TopModal(), "tree-new-site-folder", false); })
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteFolderDlg>()->GetOK()); })
        .WaitForModal<wxGenericMessageDialog>("the label in use")
        .Do("read it and Retry", [] {
          auto* pBox = uitest::TopModalOf<wxGenericMessageDialog>();
          EXPECT_EQ(pBox->GetMessage().utf8_string(),
                    "Failed to add new FTP Site Folder \"Company\" to\nBrisendal\n\n"
                    "An item with the same label already exists!");
          pBox->EndModal(wxID_OK);  // the Retry button
        })
        .WaitForModal<CFTPSiteFolderDlg>("the dialog again")
        .Do("it shows the label, another is typed", [] {
          // The refused label is still in the box, so the user corrects it and does not start
          // over.
          EXPECT_EQ(dlgtest::Text(uitest::TopModal(), CFTPSiteFolderDlg::IDC_LABEL), kCompany);
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPSiteFolderDlg::IDC_LABEL), "Fresh");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteFolderDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press('1', kCtrlShift); }));
  }
  EXPECT_NE(Profile().FindFolder("Fresh"), nullptr);
  EXPECT_TRUE(Node("Fresh").IsOk());
  size_t nFresh = 0;
  // The comparison counts as 1 or 0, so nFresh is the number of folders with that label. It must
  // be exactly 1, although OK was pressed twice in this dialog.
  for (const auto& pFolder : Profile().GetFolders()) nFresh += pFolder->GetLabel() == "Fresh";
  EXPECT_EQ(nFresh, 1u);

  // New FTP Site in a site folder: the site from the dialog's values.
  Select(kCompany);
  {
    uitest::CUser user;
    user.WaitForModal<CFTPSiteDlg>("the new site dialog")
        .Do("type a label in use and a host", [] {
          // "Inner" is already a site in the selected folder, which is what brings up the message.
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPSiteDlg::IDC_LABEL), "Inner");
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPSiteDlg::IDC_HOST), "127.0.0.9");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteDlg>()->GetOK()); })
        .WaitForModal<wxGenericMessageDialog>("the label in use")
        .Do("read it and Retry", [] {
          EXPECT_EQ(uitest::TopModalOf<wxGenericMessageDialog>()->GetMessage().utf8_string(),
                    "Failed to add new FTP site \"Inner\" to\nCompany\n\nAn item with the same label already exists!");
          uitest::TopModal()->EndModal(wxID_OK);
        })
        .WaitForModal<CFTPSiteDlg>("the dialog again")
        .Do("it shows the values; another label", [] {
          // Only the label is typed again after the refusal. The host found in the added site
          // below therefore shows that the first input was carried over.
          EXPECT_EQ(dlgtest::Text(uitest::TopModal(), CFTPSiteDlg::IDC_HOST), "127.0.0.9");
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPSiteDlg::IDC_LABEL), "Added");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press('2', kCtrlShift); }));
  }
  const CFTPSite* pAdded = Profile().FindSite("Company/Added");
  ASSERT_NE(pAdded, nullptr);
  EXPECT_EQ(pAdded->GetHostAddress(), "127.0.0.9");
  // No login was entered in the dialog, and the new site is then an anonymous one.
  EXPECT_TRUE(pAdded->m_bAnonymous);
  EXPECT_TRUE(Node("Company/Added").IsOk());
  EXPECT_EQ(Item("Company/Added")->GetKind(), CFTPVI::Site);

  // New File Folder on a site that is not connected.
  Select(kSpare);
  {
    std::string strShown;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      strShown = shelltest::MessageOf(pDialog);
      pDialog->EndModal(wxID_OK);
    }});
    // The same key opens the name dialog for a connected site. Here the connection is missing, so
    // the message must come in its place.
    shelltest::Press('3', kCtrlShift);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    EXPECT_EQ(strShown, "Target is disconnected!\nPlease connect target first.");
  }

  // New File Folder on connected sites and a remote folder: a name the
  // folder holds is refused by the dialog, a new one lands on the server.
  struct Case {
    std::string strNode;
    std::string strSite;
    std::string strTaken;
    fs::path made;
  };
  const Case cases[] = {
      {kPySite, kPySite, "alpha", m_root / "made"},
      {std::string(kPySite) + "/alpha", kPySite, "top.txt", m_root / "alpha" / "made"},
      {kVsSite, kVsSite, "pub", vsRoot / "made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strNode);
    // The site comes first because a folder below it can be listed only through the site's
    // session. Nodes already explored are skipped: the second case finds kPySite connected by the
    // first and connects only "alpha". When both names are equal, the second line has nothing left
    // to do.
    if (!Item(c.strSite)->IsExplored()) Connect(c.strSite);
    if (!Item(c.strNode)->IsExplored()) Connect(c.strNode);
    Select(c.strNode);
    const std::string strTaken = c.strTaken;
    uitest::CUser user;
    user.WaitForModal<CFTPRemoteFolderDlg>("the new remote folder dialog")
        .Do("type a name the folder holds", [strTaken] {
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPRemoteFolderDlg::IDC_NAME), strTaken);
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPRemoteFolderDlg>()->GetOK()); })
        .WaitForModal<wxGenericMessageDialog>("the name in use")
        .Do("read it", [strTaken] {
          EXPECT_EQ(uitest::TopModalOf<wxGenericMessageDialog>()->GetMessage().utf8_string(),
                    "An item named \"" + strTaken + "\" already exists in the same folder!");
          uitest::TopModal()->EndModal(wxID_OK);
        })
        .WaitForModal<CFTPRemoteFolderDlg>("the dialog again")
        .Do("type a new name", [] {
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPRemoteFolderDlg::IDC_NAME), "made");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPRemoteFolderDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press('3', kCtrlShift); }));
    ASSERT_TRUE(WaitIdle());
    // The disk of the server is checked first, then the tree, so a node that appears without a
    // folder behind it is told apart from a real success.
    EXPECT_TRUE(fs::is_directory(c.made));
    EXPECT_TRUE(uitest::WaitUntil([&] { return Node(c.strNode + "/made").IsOk(); }, 5000)) << "the new node";
  }
  const std::unique_ptr<CFTPProfile> pSaved = ProfileAfterExit();
  EXPECT_NE(pSaved->FindFolder("Fresh"), nullptr);
  EXPECT_NE(pSaved->FindSite("Company/Added"), nullptr);
}

// Properties are opened by Alt+Enter for the selected item and once through the context menu. For
// the site and the site folder a value is changed and followed into the profile and the saved
// file; for the remote items only the values shown are read.
TEST_F(TreeCommandsTest, PropertiesOfSitesSiteFoldersAndRemoteItemsShowTheirDialogs) {
  CRealFtpServer py(CRealFtpServer::EKind::Pyftpdlib, m_root.string(), m_strDir + "/py");
  ASSERT_TRUE(py.Start());
  StartProgram(py.Port(), 1);
  // A site: the edit dialog with its values; OK writes them into the site.
  Select(kSpare);
  {
    uitest::CUser user;
    user.WaitForModal<CFTPSiteDlg>("the edit site dialog")
        .Do("it shows the site; a new port", [] {
          auto* pDlg = uitest::TopModalOf<CFTPSiteDlg>();
          // The same dialog class also serves for new sites, so its type alone does not prove that
          // the existing site is being edited.
          EXPECT_EQ(pDlg->m_nMode, CFTPSiteDlg::MODE_EDIT);
          EXPECT_EQ(dlgtest::Text(pDlg, CFTPSiteDlg::IDC_LABEL), kSpare);
          dlgtest::TypeInto(dlgtest::Box(pDlg, CFTPSiteDlg::IDC_PORT), "2121");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press(WXK_RETURN, wxMOD_ALT); }));
  }
  EXPECT_EQ(Profile().FindSite(kSpare)->m_nPort, 2121u);
  // A site folder: its comments.
  Select(kCompany);
  {
    uitest::CUser user;
    user.WaitForModal<CFTPSiteFolderDlg>("the edit site folder dialog")
        .Do("it shows the folder; comments", [] {
          auto* pDlg = uitest::TopModalOf<CFTPSiteFolderDlg>();
          EXPECT_EQ(dlgtest::Text(pDlg, CFTPSiteFolderDlg::IDC_LABEL), kCompany);
          dlgtest::TypeInto(dlgtest::Box(pDlg, CFTPSiteFolderDlg::IDC_COMMENTS), "the firm's servers");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPSiteFolderDlg>()->GetOK()); });
    EXPECT_TRUE(user.Play([] { shelltest::Press(WXK_RETURN, wxMOD_ALT); }));
  }
  EXPECT_EQ(Profile().FindFolder(kCompany)->m_strComments, "the firm's servers");
  // A remote folder, from the context menu.
  Connect(kPySite);
  m_pTree->GetTree()->Expand(Node(kPySite));
  const std::string strAlpha = std::string(kPySite) + "/alpha";
  {
    std::string strName, strLocation;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      // For any other kind of dialog the cast gives null and the strings stay empty, so the
      // comparisons below fail while the dialog is still closed properly.
      if (auto* pDlg = dynamic_cast<CFTPRemoteFolderDlg*>(pDialog)) {
        strName = pDlg->m_strName;
        strLocation = pDlg->m_strLocation;
      }
      pDialog->EndModal(wxID_CANCEL);
    }});
    ContextMenu(Node(strAlpha), "", 'R');  // "P&roperties..."
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    EXPECT_EQ(strName, "alpha");
    EXPECT_EQ(strLocation, kPySite);
  }
  // A remote file row of the content list, clicked, then Alt+Enter.
  Select(kPySite);
  const std::vector<std::string> arrRows = m_pContent->GetRowNames();
  // A missing name makes std::find return the end, and nRow then equals the number of rows: with 3
  // rows it is 3, and the check that 3 is less than 3 stops the test before a row that does not
  // exist is clicked.
  const long nRow = std::find(arrRows.begin(), arrRows.end(), "readme.txt") - arrRows.begin();
  ASSERT_LT(nRow, static_cast<long>(arrRows.size()));
  // The click moves the work from the tree to the list, so Alt+Enter now concerns the file and not
  // the site still selected in the tree.
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {nRow}));
  {
    std::string strName, strSize;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      if (auto* pDlg = dynamic_cast<CFTPRemoteFileDlg*>(pDialog)) {
        strName = pDlg->m_strName;
        strSize = pDlg->m_strSize;
      }
      pDialog->EndModal(wxID_OK);
    }});
    shelltest::Press(WXK_RETURN, wxMOD_ALT);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    EXPECT_EQ(strName, "readme.txt");
    // The dialog shows the size with its digits grouped, so the text is compared and not a number.
    EXPECT_EQ(strSize, "1,234");
  }
  // The values were checked in memory above. Reading them again after exit shows that they were
  // also written, and no step that needs the running program may follow.
  const std::unique_ptr<CFTPProfile> pSaved = ProfileAfterExit();
  EXPECT_EQ(pSaved->FindSite(kSpare)->m_nPort, 2121u);
  EXPECT_EQ(pSaved->FindFolder(kCompany)->m_strComments, "the firm's servers");
}

// The local side: New File Folder on a local folder and on a drive
// through the Local Folder dialog, and the properties of a drive, a local
// folder and a local file row.
TEST_F(TreeCommandsTest, NewFileFolderAndPropertiesOfLocalItems) {
  // Nothing here connects to a server, so both ports are mere fillers.
  StartProgram(1, 1);
  constexpr int kCtrlShift = wxMOD_CONTROL | wxMOD_SHIFT;
  struct Case {
    std::string strNode;
    fs::path made;
  };
  // "C:/treecmd" is the tree's name for the disk folder m_local, so each row pairs a node path
  // with the place where "fresh" must appear. The same name is allowed twice because the parents
  // differ.
  const Case cases[] = {
      {"C:/treecmd", m_local / "fresh"},
      {"C:/treecmd/keep", m_local / "keep" / "fresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strNode);
    Select(c.strNode);
    const std::string strLocation = c.strNode;
    uitest::CUser user;
    user.WaitForModal<CFTPLocalFolderDlg>("the new local folder dialog")
        .Do("it is for the node's folder; a name", [strLocation] {
          EXPECT_EQ(dlgtest::Text(uitest::TopModal(), CFTPLocalFolderDlg::IDC_LOCATION), strLocation);
          dlgtest::TypeInto(dlgtest::Box(uitest::TopModal(), CFTPLocalFolderDlg::IDC_NAME), "fresh");
        })
        .Pause(100)
        .Do("OK", [] { uitest::Click(uitest::TopModalOf<CFTPLocalFolderDlg>()->GetOK()); });
    // Creating a local folder needs no request to a server, so the disk and the tree are checked
    // as soon as the steps have been played.
    EXPECT_TRUE(user.Play([] { shelltest::Press('3', kCtrlShift); }));
    EXPECT_TRUE(fs::is_directory(c.made));
    EXPECT_TRUE(Node(c.strNode + "/fresh").IsOk()) << "the node is read again";
  }
  // Properties: the drive, a folder (Esc closes each), a file row.
  struct Shown {
    std::string strPath;
    std::function<bool(wxDialog*)> fnIsTheDialog;
  };
  const Shown shown[] = {
      {"C:", [](wxDialog* p) { return dynamic_cast<CFTPLocalDriveDlg*>(p) != nullptr; }},
      {"C:/treecmd/other",
       [](wxDialog* p) {
         return dynamic_cast<CFTPLocalFolderDlg*>(p) &&
                dlgtest::Text(p, CFTPLocalFolderDlg::IDC_NAME) == "other" &&
                dlgtest::Text(p, CFTPLocalFolderDlg::IDC_LOCATION) == "C:/treecmd";
       }},
  };
  for (const Shown& c : shown) {
    SCOPED_TRACE(c.strPath);
    Select(c.strPath);
    // Declared inside the loop, the flag starts as false for each row, so a success of the drive
    // row cannot carry over to the folder.
    bool bRight = false;
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      bRight = c.fnIsTheDialog(pDialog);
      pDialog->EndModal(wxID_CANCEL);
    }});
    shelltest::Press(WXK_RETURN, wxMOD_ALT);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
    EXPECT_TRUE(bRight);
  }
  Select("C:/treecmd");
  const std::vector<std::string> arrRows = m_pContent->GetRowNames();
  const long nRow = std::find(arrRows.begin(), arrRows.end(), "one.txt") - arrRows.begin();
  // As for the remote file, this stops the test when "one.txt" is not listed, since nRow would
  // then lie one past the last row.
  ASSERT_LT(nRow, static_cast<long>(arrRows.size()));
  ASSERT_TRUE(uitest::ClickListRows(m_pContent->GetList(), {nRow}));
  std::string strName;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      // strName is filled only by a dialog of the local file kind. Any other dialog is cancelled
      // as well, but leaves it empty and fails the comparison at the end.
      if (dynamic_cast<CFTPLocalFileDlg*>(pDialog)) strName = dlgtest::Text(pDialog, CFTPLocalFileDlg::IDC_NAME);
      pDialog->EndModal(wxID_CANCEL);
    }});
    shelltest::Press(WXK_RETURN, wxMOD_ALT);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_EQ(strName, "one.txt");
}

// The top node has no properties of its own to edit, so the usual Alt+Enter must lead to the about
// dialog. The type of the dialog is noted in the script, because the dialog is closed by the time
// the result is checked.
TEST_F(TreeCommandsTest, PropertiesOfTheTopNodeShowTheAboutBox) {
  StartProgram(1, 1);
  Select("");
  bool bAbout = false;
  {
    shelltest::CModalScript script({[&](wxDialog* pDialog) {
      bAbout = dynamic_cast<CFTPAboutDlg*>(pDialog) != nullptr;
      pDialog->EndModal(wxID_OK);
    }});
    shelltest::Press(WXK_RETURN, wxMOD_ALT);
    EXPECT_TRUE(uitest::WaitUntil([&] { return script.Answered() == 1 && !shelltest::FindModalDialog(); }));
  }
  EXPECT_TRUE(bAbout);
}

}  // namespace
