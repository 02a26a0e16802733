// The built profiletool: resave reproduces a well-formed version 2 file
// byte for byte, dump prints every field (passwords only as X), new writes
// the default profile, and unusable files exit with 2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/CommandRun.h"
#include "ProfileFixtures.h"
#include "profile/FTPProfile.h"

using fixture::Bytes;
using fixture::CTempDir;
using fixture::ReadBytes;
using fixture::WriteBytes;

namespace {

using CRun = testrun::CCommandRun;  // strOut: stdout and stderr together

// Wraps one argument in single quotes for the command line built in RunTool. Nothing is escaped,
// so the argument must hold no single quote itself.
std::string Quote(const std::string& str) { return "'" + str + "'"; }

// The arguments go onto the command line as they are, so callers quote each path or label that
// needs it. When the tool cannot be run, the failure is recorded here and the run is still
// returned, so the caller's own checks follow.
CRun RunTool(const std::string& strArgs) {
  const std::string strTool = std::string(BRISENDAL_BINARY_DIR) + "/profiletool";
  CRun run;
  struct stat st {};
  if (::stat(strTool.c_str(), &st) != 0) {
    ADD_FAILURE() << strTool << " was not built";
    return run;
  }
  // Joining stderr to stdout lets the tests look for error messages in strOut. With stdin at
  // /dev/null, a tool that tried to read input would get end of file instead of waiting.
  run = testrun::RunCommandLine(Quote(strTool) + " " + strArgs + " 2>&1 </dev/null");
  if (!run.bStarted) ADD_FAILURE() << "cannot start " << strTool;
  return run;
}

TEST(ProfileTool, ResaveReproducesAVersion2FileByteForByte) {
  CTempDir dir;
  const Bytes layoutOff = fixture::CBytes().Add(fixture::SettingsPart('2')).Add(fixture::TreePart()).D(0);
  // Both passes use the same two names, so the second resave also has to replace an out.dat that
  // already exists.
  for (const Bytes& file : {fixture::ProfileV2(), layoutOff}) {
    WriteBytes(dir / "in.dat", file);
    const CRun run = RunTool("resave " + Quote(dir / "in.dat") + " " + Quote(dir / "out.dat"));
    EXPECT_EQ(run.nExit, 0) << run.strOut;
    EXPECT_EQ(ReadBytes(dir / "out.dat"), file);
  }
}

TEST(ProfileTool, DumpPrintsEveryFieldAndHidesPasswords) {
  CTempDir dir;
  WriteBytes(dir / "in.dat", fixture::ProfileV2());
  const CRun run = RunTool("dump " + Quote(dir / "in.dat"));
  ASSERT_EQ(run.nExit, 0) << run.strOut;
  // Each string is looked for as a substring, so the order of the fields is not checked. The line
  // end after the password values matters: without it "XX" would also match "XXX". The counts
  // follow the lengths, two for "pw" and three for "abc".
  for (const char* expected : {
           "header = \"Brisendal By Kelvorrandasquint; Profile Version 2\"",
           "version = 2",
           "m_nContentStyle = 3",
           "m_nSortOrder = 32770",
           "m_strEmail = \"me@example.org\"",
           "m_bLogResponse = 0",
           "m_nProxyPort = 8021",
           "m_strProxyUserID = \"puser\"",
           "m_strProxyPassword = XX\n",
           "m_nReservedA = 7",
           "m_nReservedB = 9",
           "m_arrGotoHistory = (2)\n  \"Work/up\"\n  \"c:/x\"\n",
           "folder \"Work\"",
           "      folder \"Deep\"",
           "m_strComments = \"a\\r\\nb\"",
           "        site \"Files\"",
           "m_strPassword = XXX\n",
           "m_nPort = 2121",
           "m_bInsideFirewall = 1",
           "m_timeCreated = 1300000000 (2011-03-13 07:06:40 UTC)",
           "m_bLayoutValid = 1",
           "screen = 1920 x 1080",
           "bar ids = [0 59392 0]",
           "normal rectangle = (10, 20, 810, 620)",
           "m_nCol1MinWidth = 60",
       }) {
    EXPECT_NE(run.strOut.find(expected), std::string::npos) << "missing: " << expected;
  }
  // The passwords in the clear ("pw", "abc") never appear.
  EXPECT_EQ(run.strOut.find("\"pw\""), std::string::npos);
  // The quotation marks belong to the search, because the dump puts string values in them and the
  // bare letters could turn up in other output.
  EXPECT_EQ(run.strOut.find("\"abc\""), std::string::npos);

  // A version 1 file shows the header it holds, not the one a save would write.
  WriteBytes(dir / "v1.dat", fixture::ProfileV1());
  const CRun v1 = RunTool("dump " + Quote(dir / "v1.dat"));
  ASSERT_EQ(v1.nExit, 0) << v1.strOut;
  // Header and version are searched as one string, which also proves that the two lines follow
  // each other directly.
  EXPECT_NE(v1.strOut.find("header = \"Brisendal By Kelvorrandasquint; Profile Version 1\"\n"
                           "version = 1\n"),
            std::string::npos)
      << v1.strOut;
  EXPECT_NE(v1.strOut.find("m_bLayoutValid = 0"), std::string::npos) << v1.strOut;
}

TEST(ProfileTool, NewWritesTheDefaultProfile) {
  CTempDir dir;
  const CRun run = RunTool("new " + Quote(dir / "new.dat"));
  ASSERT_EQ(run.nExit, 0) << run.strOut;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new.dat").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions. They must be exactly read and
  // write for the owner, with nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto backend = fixture::UseHeadless();
  CFTPProfile p(dir / "new.dat");
  ASSERT_TRUE(p.Load());
  // The outcome matters as much as the result of Load(): the counts below are those of the
  // built-in defaults, so a profile that fell back to them would pass as well.
  ASSERT_EQ(p.m_nLoadOutcome, CFTPProfile::ELoadOutcome::Read) << p.m_strLoadError;
  EXPECT_EQ(p.FindFolder("Company Sites/Hardware Company")->GetSites().size(), 17u);
  EXPECT_EQ(p.m_arrTextExtensions.size(), 9u);
  EXPECT_FALSE(p.m_layout.m_bLayoutValid);
}

TEST(ProfileTool, UnusableFilesExitWith2) {
  CTempDir dir;
  const Bytes good = fixture::ProfileV2();
  // The first 100 bytes of a good file stand for one that was cut off.
  WriteBytes(dir / "short.dat", Bytes(good.begin(), good.begin() + 100));
  WriteBytes(dir / "other.dat", fixture::CBytes().Add(fixture::SettingsPart('3')));
  for (const std::string name : {"short.dat", "other.dat", "missing.dat"}) {
    const CRun dump = RunTool("dump " + Quote(dir / name));
    EXPECT_EQ(dump.nExit, 2) << name << ": " << dump.strOut;
    EXPECT_NE(dump.strOut.find("is not a usable profile"), std::string::npos) << dump.strOut;
    const CRun resave = RunTool("resave " + Quote(dir / name) + " " + Quote(dir / "out.dat"));
    EXPECT_EQ(resave.nExit, 2) << name << ": " << resave.strOut;
  }
  struct stat st {};
  // One check after the loop is enough, because the three resave runs share this output name and
  // none of them may create it.
  EXPECT_NE(::stat((dir / "out.dat").c_str(), &st), 0) << "nothing written for an unusable input";
}

TEST(ProfileTool, SiteSetsOneTopLevelSiteAndKeepsTheRest) {
  CTempDir dir;
  const std::string strPath = dir / "demo.dat";
  // Missing file: the default sites, then the new one.
  CRun run = RunTool("site " + Quote(strPath) + " 'Demo Server' 127.0.0.1 2121 --comment 'sample tree'");
  ASSERT_EQ(run.nExit, 0) << run.strOut;
  // Set again with a login and another port: replaced, not added twice.
  run = RunTool("site " + Quote(strPath) + " 'Demo Server' 127.0.0.1 40021 user secret");
  ASSERT_EQ(run.nExit, 0) << run.strOut;
  {
    auto backend = fixture::UseHeadless();
    CFTPProfile p(strPath);
    ASSERT_TRUE(p.Load());
    ASSERT_EQ(p.m_nLoadOutcome, CFTPProfile::ELoadOutcome::Read) << p.m_strLoadError;
    EXPECT_EQ(p.FindFolder("Company Sites/Hardware Company")->GetSites().size(), 17u);
    // A single root site after two runs shows that the second one replaced the first. The 17 sites
    // above show that the default tree was kept.
    ASSERT_EQ(p.GetSites().size(), 1u);
    const CFTPSite* pSite = p.FindSite("Demo Server");
    ASSERT_NE(pSite, nullptr);
    EXPECT_EQ(pSite->m_nPort, 40021u);
    EXPECT_FALSE(pSite->m_bAnonymous);
    EXPECT_EQ(pSite->m_strUserID, "user");
    EXPECT_EQ(pSite->m_strPassword, "secret");
  }
  // Labels the site tree refuses, and ports that are none.
  for (const std::string args : {"'a/b' h 21", "'a:b' h 21", "'' h 21", "x h 0", "x h 70000", "x h 21z", "x h"}) {
    // The file is a usable profile by now, so a refusal comes from the arguments. Exit code 64
    // keeps wrong arguments apart from an unusable file, which gives 2. The last entry lacks the
    // port altogether.
    run = RunTool("site " + Quote(strPath) + " " + args);
    EXPECT_EQ(run.nExit, 64) << args << ": " << run.strOut;
  }
}

}  // namespace
