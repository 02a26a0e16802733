// The profile file: hand-assembled version 1 and 2 files read field by
// field and written back byte for byte, the header test, damaged files that
// give the default profile, and saving that never loses the old file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ProfileFixtures.h"
#include "profile/FTPProfile.h"
#include "profile/FTPProfileStore.h"
#include "tests/support/Unprivileged.h"

using fixture::Bytes;
using fixture::CBytes;
using fixture::CTempDir;
using fixture::ReadBytes;
using fixture::ToBytes;
using fixture::WriteBytes;

namespace {

using Outcome = CFTPProfile::ELoadOutcome;

// Runs the profile class against real files in a temporary folder, with a headless window layer
// standing in for the message boxes. Most tests put fixture bytes or a special file at a path,
// call Load, and check both m_nLoadOutcome and the contents, since Load also returns true when it
// falls back to the default profile. The saving tests then look at the bytes, the mode and the
// names left in the folder. The last two tests cover the choice of the default path and the making
// of its folders, without this fixture.
struct ProfileFileTest : ::testing::Test {
  void SetUp() override { backend = fixture::UseHeadless(); }

  // Loads the bytes through a file, as the program does.
  void LoadFile(CFTPProfile& profile, const Bytes& bytes) {
    WriteBytes(dir / "in.dat", bytes);
    profile.m_strProfilePath = dir / "in.dat";
    // A fatal failure here leaves only this helper, and the calling test goes on. True does not
    // mean that the file was usable: damaged files pass here too, and callers tell them apart by
    // m_nLoadOutcome.
    ASSERT_TRUE(profile.Load());
    EXPECT_TRUE(profile.m_bLoaded);
  }
  // The values compared differ from those in the fixture files, so remains of a half-read file are
  // noticed: the fixture has transfer mode 2 and its own e-mail address, where the defaults are 1
  // and kDefaultEmail.
  static bool IsDefaultProfile(const CFTPProfile& p) {
    return p.m_bNewProfile && p.FindFolder("Company Sites/Hardware Company") != nullptr &&
           p.m_nTransferMode == 1 && p.m_strEmail == CFTPSettings::kDefaultEmail &&
           !p.m_layout.m_bLayoutValid && p.m_strHeader == CFTPProfile::kCurrentHeader;
  }

  std::shared_ptr<plat::CHeadlessBackend> backend;
  CTempDir dir;
};

// The expected values mirror SettingsPart and TreePart in the fixtures and must be changed
// together with them. Version 1 and version 2 files share these parts, so the tests of both
// versions call this.
void ExpectFixtureSettings(const CFTPProfile& p) {
  EXPECT_EQ(p.m_nContentStyle, 3u);
  EXPECT_EQ(p.m_nSortOrder, 0x8002);
  EXPECT_EQ(p.m_nTransferMode, 2);
  EXPECT_EQ(p.m_arrGotoHistory, (std::vector<std::string>{"Work/up", "c:/x"}));
  EXPECT_EQ(p.m_strEmail, "me@example.org");
  EXPECT_TRUE(p.m_bLogCommand);
  EXPECT_FALSE(p.m_bLogResponse);
  EXPECT_TRUE(p.m_bLogHostAddress);
  EXPECT_TRUE(p.m_bAutoExplore);
  EXPECT_EQ(p.m_arrTextExtensions, (std::vector<std::string>{"TXT", "MD"}));
  EXPECT_EQ(p.m_strProxyAddress, "proxy.local");
  EXPECT_EQ(p.m_nProxyPort, 8021u);
  EXPECT_EQ(p.m_strProxyUserID, "puser");
  // Stored with the two halves of each byte exchanged: 'p' is 0x70 and lies in the file as 0x07,
  // while 'w' is 0x77 and looks the same either way.
  EXPECT_EQ(p.m_strProxyPassword, "pw");
  EXPECT_EQ(p.m_nFirewallType, 2);
  EXPECT_TRUE(p.m_bEnableFirewall);
  EXPECT_FALSE(p.m_bConfirmDelete);
  EXPECT_TRUE(p.m_bConfirmMove);
  EXPECT_TRUE(p.m_bConfirmCopy);
  EXPECT_EQ(p.m_nReservedA, 7u);
  EXPECT_FALSE(p.m_bConfirmDisconnect);
  EXPECT_TRUE(p.m_bConfirmStop);
  EXPECT_EQ(p.m_nReservedB, 9u);
  EXPECT_EQ(p.GetLabel(), "Brisendal");
  // Sites are found by their path below the root folder, whose own label "Brisendal" is not part
  // of it.
  EXPECT_NE(p.FindSite("Work/Deep/Files"), nullptr);
  EXPECT_NE(p.FindSite("Work/Mirror"), nullptr);
  EXPECT_FALSE(p.m_bProxyLoginValid) << "the proxy login of a run is never read";
}

TEST_F(ProfileFileTest, Version2IsReadFieldByFieldAndWrittenBackByteForByte) {
  const Bytes file = fixture::ProfileV2();
  CFTPProfile p;
  LoadFile(p, file);
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::Read) << p.m_strLoadError;
  EXPECT_EQ(p.m_nVersion, 2u);
  EXPECT_FALSE(p.m_bNewProfile);
  ExpectFixtureSettings(p);

  const CFTPProfileX& x = p.m_layout;
  EXPECT_TRUE(x.m_bLayoutValid);
  EXPECT_EQ(x.m_dockState.m_nScreenCX, 1920);
  EXPECT_EQ(x.m_dockState.m_nScreenCY, 1080);
  ASSERT_EQ(x.m_dockState.m_arrBars.size(), 2u);
  const CFTPDockBarInfo& b0 = x.m_dockState.m_arrBars[0];
  EXPECT_EQ(b0.m_nBarID, 0xE800u);
  EXPECT_EQ(b0.m_nMRUWidth, 0x7FFF);
  EXPECT_EQ(b0.m_nMRUDockID, 0xE81Bu);
  EXPECT_EQ(b0.m_rectMRUDockRight, 100);
  EXPECT_EQ(b0.m_dwMRUFloatStyle, 0x2000u);
  EXPECT_EQ(b0.m_ptMRUFloatY, 20);
  const CFTPDockBarInfo& b1 = x.m_dockState.m_arrBars[1];
  // The file holds 0xFFFFFFFF here, so the position has to be read as a signed number.
  EXPECT_EQ(b1.m_ptPosX, -1);
  // A bar that is not docking has no MRU block in the file. Reading one anyway would shift all the
  // fields after it.
  EXPECT_EQ(b1.m_bDocking, 0u);
  // The zeros are row breaks and count as entries: the record gives a count of 3 for one real bar.
  EXPECT_EQ(b1.m_arrBarIDs, (std::vector<uint32_t>{0, 0xE800, 0}));
  EXPECT_EQ(x.m_placement.m_nLength, 44u);
  EXPECT_EQ(x.m_placement.m_ptMinX, -1);
  EXPECT_EQ(x.m_placement.m_rcNormalLeft, 10);
  EXPECT_EQ(x.m_placement.m_rcNormalBottom, 620);
  EXPECT_EQ(x.m_placement.m_nShowCmd, 1u);
  EXPECT_EQ(x.m_nRow0Height, 400);
  EXPECT_EQ(x.m_nRow1MinHeight, 20);
  EXPECT_EQ(x.m_nCol0MinWidth, 50);
  EXPECT_EQ(x.m_nCol1MinWidth, 60);

  // Saved under another name, so the comparison cannot be met by the input file left untouched.
  p.m_strProfilePath = dir / "out.dat";
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
  EXPECT_EQ(ReadBytes(dir / "out.dat"), file);
}

TEST_F(ProfileFileTest, Version1HasNoLayoutAndIsWrittenAsVersion2) {
  CFTPProfile p;
  LoadFile(p, fixture::ProfileV1());
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::Read) << p.m_strLoadError;
  EXPECT_EQ(p.m_nVersion, 1u);
  ExpectFixtureSettings(p);
  EXPECT_FALSE(p.m_layout.m_bLayoutValid);
  // The header is already the current one after loading, while m_nVersion still tells what the
  // file was. This is why a save writes version 2.
  EXPECT_EQ(p.m_strHeader, CFTPProfile::kCurrentHeader);

  // Written back: the version 2 header, the same body, and a layout record
  // that says "not valid".
  const Bytes expected = CBytes().Add(fixture::SettingsPart('2')).Add(fixture::TreePart()).D(0);
  EXPECT_EQ(fixture::ToBytes(p.StoreToBuffer()), expected);
}

TEST_F(ProfileFileTest, LayoutFlagZeroIsReadCompletelyAndKept) {
  // The file ends right after the four-byte flag: with a flag of zero no layout fields follow, and
  // none may be asked for.
  const Bytes file = CBytes().Add(fixture::SettingsPart('2')).Add(fixture::TreePart()).D(0);
  CFTPProfile p;
  LoadFile(p, file);
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::Read) << p.m_strLoadError;
  EXPECT_FALSE(p.m_layout.m_bLayoutValid);
  // The whole layout must equal a fresh one, not just its valid flag.
  EXPECT_EQ(p.m_layout, CFTPProfileX());
  ExpectFixtureSettings(p);
  EXPECT_EQ(ToBytes(p.StoreToBuffer()), file);
}

// An accepted header is the exact 48-character text, letter case included, plus exactly one
// character for the version. "Version 22" is one character too long and "Version" without the
// blank is too short. A last character that is no digit gives version 0, and the header is still
// accepted: whether the version can be read is decided later, in loading.
TEST_F(ProfileFileTest, HeaderCheck) {
  struct Case {
    std::string header;
    bool bAccepted;
    uint32_t nVersion;
  } cases[] = {
      {"Brisendal By Kelvorrandasquint; Profile Version 2", true, 2},
      {"Brisendal By Kelvorrandasquint; Profile Version 1", true, 1},
      {"Brisendal By Kelvorrandasquint; Profile Version 7", true, 7},
      {"Brisendal By Kelvorrandasquint; Profile Version x", true, 0},
      {"brisendal by kelvorrandasquint; profile version 2", false, 0},
      {"Brisendal By Kelvorrandasquint; Profile Version", false, 0},
      {"Brisendal By Kelvorrandasquint; Profile Version 22", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    CFTPProfile p;
    // No row expects 99, so an accepted header must have set the version itself. For a refused
    // header the version is not checked.
    p.m_nVersion = 99;
    EXPECT_EQ(p.CheckHeader(c.header), c.bAccepted) << c.header;
    if (c.bAccepted) {
      EXPECT_EQ(p.m_nVersion, c.nVersion) << c.header;
    }
  }
}

// Files that are not usable give the default profile, whatever they hold.
TEST_F(ProfileFileTest, UnusableFilesGiveTheDefaultProfile) {
  const Bytes good = fixture::ProfileV2();
  Bytes wrongClass = good;
  {
    // "CFTPSiteFolder" -> "CFTPSiteFolde?"
    const std::string name = "CFTPSiteFolder";
    // The first match is the class name in the tree, where the class is introduced. Later objects
    // refer to it by number, so this one place is enough. Changing the last of the 14 characters
    // keeps the length, and the fields after it stay where they were.
    auto it = std::search(wrongClass.begin(), wrongClass.end(), name.begin(), name.end());
    ASSERT_NE(it, wrongClass.end());
    *(it + 13) = '?';
  }
  // The cut points below are offsets into this part. The header takes 50 bytes, one for the length
  // and 49 of text. The view style (4), sort order (2) and transfer mode (2) bring it to 58, where
  // the Go To history count starts.
  const Bytes settings = fixture::SettingsPart('2');
  // The two rows with huge numbers use the long forms of a count and a length, introduced by
  // 0xFFFF and by 0xFF 0xFFFF. They must fail because the file is too short, not by an attempt to
  // allocate that much. In the short text file '<' asks for 60 characters where 6 are left, so it
  // counts as damaged before any header can be compared.
  struct Case {
    const char* name;
    Bytes bytes;
    Outcome outcome;
  } cases[] = {
      {"empty file", {}, Outcome::Damaged},
      {"header only", Bytes(settings.begin(), settings.begin() + 50), Outcome::Damaged},
      {"header in other letter case",
       CBytes().Str8(49, "brisendal by kelvorrandasquint; profile version 2").Add(Bytes(settings.begin() + 50, settings.end())).Add(fixture::TreePart()).Add(fixture::LayoutPart()),
       Outcome::WrongHeader},
      {"version 3", CBytes().Add(fixture::SettingsPart('3')).Add(fixture::TreePart()).Add(fixture::LayoutPart()), Outcome::OtherVersion},
      {"wrong class name", wrongClass, Outcome::Damaged},
      {"Go To history count larger than the file",
       CBytes().Add(Bytes(settings.begin(), settings.begin() + 58)).W(0xFFFF).D(0x40000000), Outcome::Damaged},
      {"e-mail length past the end",
       CBytes().Add(Bytes(settings.begin(), settings.begin() + 58)).W(0).B({0xFF, 0xFF, 0xFF}).D(0x7FFFFFF0).T("me"),
       Outcome::Damaged},
      // '<' reads as a length of 60: the "header" is the first line and more.
      {"a text file", CBytes().T("<?xml version=\"1.0\"?>\n<profile>\n  <site host=\"ftp.example.org\"/>\n</profile>\n"),
       Outcome::WrongHeader},
      {"a short text file", CBytes().T("<?xml?>"), Outcome::Damaged},
  };
  for (const auto& c : cases) {
    CFTPProfile p;
    LoadFile(p, c.bytes);
    EXPECT_EQ(p.m_nLoadOutcome, c.outcome) << c.name << ": " << p.m_strLoadError;
    // The outcome differs from row to row, but the profile the user gets is the same.
    EXPECT_TRUE(IsDefaultProfile(p)) << c.name;
    EXPECT_EQ(p.GetLabel(), "Brisendal") << c.name;
  }
}

TEST_F(ProfileFileTest, EveryShortenedFileGivesTheDefaultProfile) {
  const Bytes good = fixture::ProfileV2();
  // Cutting at every length reaches the middle of each field, including cuts inside the layout,
  // where settings and tree have already been read in full.
  for (size_t n = 0; n < good.size(); ++n) {
    CFTPProfile p;
    ASSERT_FALSE(p.LoadFromBuffer(good.data(), n)) << "cut at " << n;
    // A failed read must leave no part of the tree behind, even if the tree itself was complete.
    EXPECT_TRUE(p.GetFolders().empty() && p.GetSites().empty()) << "cut at " << n;
    EXPECT_FALSE(p.m_layout.m_bLayoutValid) << "cut at " << n;
  }
  // The whole file, and the whole file with something after it, are read.
  CFTPProfile p;
  EXPECT_TRUE(p.LoadFromBuffer(good.data(), good.size()));
  Bytes longer = good;
  longer.push_back(0x00);
  EXPECT_TRUE(p.LoadFromBuffer(longer.data(), longer.size()));
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndSavesCreateIt) {
  CFTPProfile p(dir / "new.dat");
  ASSERT_TRUE(p.Load());
  // A missing file is an outcome of its own, so it is not mistaken for a damaged one, although
  // both give the default profile.
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::NoFile);
  EXPECT_TRUE(IsDefaultProfile(p));
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;

  CFTPProfile again(dir / "new.dat");
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.m_nLoadOutcome, Outcome::Read) << again.m_strLoadError;
  EXPECT_FALSE(again.m_bNewProfile);
  // Comparing the stored bytes covers all that is written to the file, without naming the fields
  // one by one.
  EXPECT_EQ(again.StoreToBuffer(), p.StoreToBuffer());
}

// Keeps the permission and special bits and drops the file type. A failed stat is reported and
// gives 0, as st starts zeroed; ASSERT cannot be used in a function that returns a value.
mode_t ModeOf(const std::string& strPath) {
  struct stat st {};
  EXPECT_EQ(::stat(strPath.c_str(), &st), 0) << strPath;
  return st.st_mode & 07777;
}

// Sorted because a directory iterator gives no fixed order. Callers compare the full list, so a
// forgotten temporary file of any name is found.
std::vector<std::string> FolderNames(const std::string& strFolder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(strFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ProfileFileTest, SavedFileHasMode0600AndAnOpenOneIsTightened) {
  const mode_t oldMask = ::umask(0);  // the widest umask: the file must still be 0600
  CFTPProfile p(dir / "p.dat");
  p.SetDefaults();
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
  EXPECT_EQ(ModeOf(dir / "p.dat"), 0600u);

  // Opened up by hand, so the second save has an existing file with a wider mode to deal with, not
  // a new one.
  ASSERT_EQ(::chmod((dir / "p.dat").c_str(), 0644), 0);
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
  EXPECT_EQ(ModeOf(dir / "p.dat"), 0600u);
  ::umask(oldMask);
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"p.dat"})) << "no temporary file left";
}

TEST_F(ProfileFileTest, SaveThroughASymbolicLinkKeepsTheLink) {
  WriteBytes(dir / "real.dat", fixture::ProfileV2());
  // The target is relative and counts from the folder of the link, not from the working directory.
  ASSERT_EQ(::symlink("real.dat", (dir / "link.dat").c_str()), 0);
  CFTPProfile p(dir / "link.dat");
  ASSERT_TRUE(p.Load());
  ASSERT_EQ(p.m_nLoadOutcome, Outcome::Read);
  // Changes the contents, so that the comparison at the end fails if real.dat was not written.
  p.AddGotoHistory("new/place");
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had taken its place.
  ASSERT_EQ(::lstat((dir / "link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(dir / "real.dat"), ToBytes(p.StoreToBuffer()));
}

TEST_F(ProfileFileTest, FailedSaveAsksRetryOrCancelAndCreatesNothing) {
  // A path whose parent is a regular file cannot be written, not even by root.
  WriteBytes(dir / "plain", {0x01});
  const std::string strPath = dir / "plain/Brisendal.dat";
  CFTPProfile p(strPath);
  p.SetDefaults();
  std::vector<int> answers{plat::IDRETRY, plat::IDCANCEL};
  std::vector<unsigned> styles;
  // Each box takes the next answer from the list, which holds just enough for the two boxes
  // expected here.
  backend->SetMessageBoxHandler([&](const std::string&, unsigned nStyle) {
    styles.push_back(nStyle);
    const int n = answers.front();
    answers.erase(answers.begin());
    return n;
  });
  int nResult;
  int nRounds = 0;
  // The first save is answered with Retry and counts one round. The second is answered with Cancel
  // and gives SAVE_NOT_DONE, which ends the loop before the counter moves, so nRounds stays 1. The
  // limit of 5 stops a save that would ask for a retry forever.
  while ((nResult = p.Save()) == CFTPProfile::SAVE_RETRY && ++nRounds < 5) {
  }
  EXPECT_EQ(nResult, CFTPProfile::SAVE_NOT_DONE);
  EXPECT_EQ(nRounds, 1);
  const auto texts = backend->MessageBoxTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Failed to save profile\n" + strPath);
  // Only the button type is compared; the style may carry other bits, such as an icon.
  EXPECT_EQ(styles[0] & plat::MB_TYPEMASK, plat::MB_RETRYCANCEL);
  EXPECT_FALSE(p.m_strSaveError.empty());
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"plain"}));
}

TEST_F(ProfileFileTest, SaveThatRunsOutOfSpaceKeepsTheOldFileWhole) {
  // A file size limit fails the write as a full disk would; it binds root too.
  const Bytes old = fixture::ProfileV2();
  WriteBytes(dir / "p.dat", old);
  CFTPProfile p(dir / "p.dat");
  ASSERT_TRUE(p.Load());
  for (int i = 0; i < 50; ++i) p.AddGotoHistory(std::string(100, static_cast<char>('a' + i % 26)) + std::to_string(i));
  // Makes sure that the new contents really exceed the limit set below, whatever the history keeps
  // of the 50 entries.
  ASSERT_GT(p.StoreToBuffer().size(), old.size() + 1000);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Once it is ignored, the write beyond the limit fails with
  // an error that Save can handle.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. At exactly the
  // old size, the old contents would fit but the new ones do not.
  tight.rlim_cur = old.size();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  backend->SetMessageBoxHandler([](const std::string&, unsigned) { return plat::IDCANCEL; });
  // The result is kept and checked later: limit and signal handler belong to the whole process and
  // are put back straight after the save.
  const int nResult = p.Save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(nResult, CFTPProfile::SAVE_NOT_DONE);
  EXPECT_EQ(backend->MessageBoxTexts().size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "p.dat"), old);
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"p.dat"})) << "temporary file removed";
}

// A profile in a folder where no file can be created (a profile named on
// the command line in somebody else's folder, or in one kept read-only) is
// written in place: a file that cannot grow, or that is read-only itself,
// keeps its old bytes; otherwise it holds the new ones, mode 0600, with no
// temporary file anywhere.
TEST_F(ProfileFileTest, SaveIntoAFolderWithoutWritePermissionWritesTheFileInPlace) {
  // Root passes the permission checks on files and folders, so the modes 0500 and 0400 below would
  // hold nothing back.
  RUN_UNPRIVILEGED();
  struct Case {
    const char* name;
    mode_t nFileMode;
    bool bLimitSize;
    bool bSaved;
  } cases[] = {
      {"the file cannot grow", 0600, true, false},
      {"the file is read-only too", 0400, false, false},
      {"written in place", 0644, false, true},
  };
  const Bytes old = fixture::ProfileV2();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(dir.Path().c_str(), 0700);
    ::unlink((dir / "p.dat").c_str());
    // The round before leaves the folder at 0500 and perhaps the file at 0400. The folder must be
    // writable again before the old file can be removed, and it has to be removed because a
    // read-only file cannot be opened for writing here.
    WriteBytes(dir / "p.dat", old);
    CFTPProfile p(dir / "p.dat");
    ASSERT_TRUE(p.Load());
    for (int i = 0; i < 50; ++i) p.AddGotoHistory("somewhere/" + std::to_string(i));
    // The new contents must be longer than the old ones, or the size limit in the first case would
    // not be reached.
    ASSERT_GT(p.StoreToBuffer().size(), old.size());
    ASSERT_EQ(::chmod((dir / "p.dat").c_str(), c.nFileMode), 0);
    // Mode 0500 still lets files in the folder be opened by name, but none can be created, renamed
    // or removed. This rules out saving by way of a temporary file beside the profile.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    backend->SetMessageBoxHandler([](const std::string&, unsigned) { return plat::IDCANCEL; });

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // The limit applies to the first case only; in the second the mode of the file alone has to
    // stop the save.
    if (c.bLimitSize) {
      rlimit tight = saved;
      tight.rlim_cur = old.size();
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    }
    const int nResult = p.Save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(nResult, c.bSaved ? CFTPProfile::SAVE_DONE : CFTPProfile::SAVE_NOT_DONE) << p.m_strSaveError;
    // After a failed save the old bytes must all be there, although the file itself was the one to
    // be written.
    EXPECT_EQ(ReadBytes(dir / "p.dat"), c.bSaved ? ToBytes(p.StoreToBuffer()) : old);
    if (c.bSaved) {
      // The file had mode 0644 before, so writing in place has to tighten it too.
      EXPECT_EQ(ModeOf(dir / "p.dat"), 0600u);
    }
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"p.dat"}));
  }
  ::chmod(dir.Path().c_str(), 0700);
}

// A profile path that is a symbolic link to a file not made yet (a dangling
// link) is saved into the link's target: the link stays a link.
TEST_F(ProfileFileTest, SaveThroughADanglingLinkCreatesItsTarget) {
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("real/profile.dat", (dir / "link.dat").c_str()), 0);
  // Two links in a row: link2.dat leads to link.dat, which leads to real/profile.dat. Following
  // just one step would replace link.dat with a plain file.
  ASSERT_EQ(::symlink("link.dat", (dir / "link2.dat").c_str()), 0);
  CFTPProfile p(dir / "link2.dat");
  ASSERT_TRUE(p.Load());
  ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
  struct stat st {};
  for (const char* pszLink : {"link.dat", "link2.dat"}) {
    ASSERT_EQ(::lstat((dir / pszLink).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << pszLink;
  }
  EXPECT_EQ(ReadBytes(dir / "real/profile.dat"), ToBytes(p.StoreToBuffer()));
  // Looks in the folder of the target, where a temporary file could have been left.
  EXPECT_EQ(FolderNames(dir / "real"), (std::vector<std::string>{"profile.dat"}));
}

// A named pipe given as the profile is no file to read: the start goes on
// with the default profile at once, without opening the pipe (which would
// wait for a writer).
TEST_F(ProfileFileTest, APipeAsTheProfileIsNeverOpened) {
  const std::string strPipe = dir / "pipe.dat";
  ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
  std::atomic<bool> bDone{false}, bOpened{false};
  // A writer that does not wait gets in only while a reader has the pipe
  // open, and lets a waiting reader go on.
  std::thread writer([&] {
    while (!bDone) {
      // Opening a pipe for writing with O_NONBLOCK fails while no reader has it open, so success
      // means that Load opened it. Closing the descriptor again gives a waiting reader the end of
      // the file, and the test fails instead of hanging.
      const int fd = ::open(strPipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        bOpened = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  CFTPProfile p(strPipe);
  // Kept instead of asserted at once: leaving the test before join would destroy a running thread,
  // which ends the whole program.
  const bool bLoaded = p.Load();
  bDone = true;
  writer.join();
  EXPECT_TRUE(bLoaded);
  EXPECT_FALSE(bOpened);
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::NoFile);
  EXPECT_TRUE(IsDefaultProfile(p));
}

// A file of this program that cannot be read holds the user's sites: its
// bytes are copied beside it before anything is written, an earlier copy
// is never written over, the user is told where, and the next save writes
// the default profile in its place. A file with another program's header
// is simply replaced by the default profile.
TEST_F(ProfileFileTest, AFileThatCannotBeReadIsKeptBesideItBeforeAnythingIsWritten) {
  const Bytes good = fixture::ProfileV2();
  const Bytes settings = fixture::SettingsPart('2');
  struct Case {
    const char* name;
    Bytes bytes;
    Outcome outcome;
    const char* reason;  // as the message gives it; null: nothing is kept
  } cases[] = {
      {"one byte short", Bytes(good.begin(), good.end() - 1), Outcome::Damaged,
       "damaged profile: unexpected end of file"},
      {"version 3", CBytes().Add(fixture::SettingsPart('3')).Add(fixture::TreePart()).Add(fixture::LayoutPart()),
       Outcome::OtherVersion, "profile version 3 is not known"},
      {"cut within the header", Bytes(good.begin(), good.begin() + 20), Outcome::Damaged,
       "damaged profile: string length past the end of the file"},
      {"header of another program",
       CBytes().Str8(49, "brisendal by kelvorrandasquint; profile version 2").Add(Bytes(settings.begin() + 50, settings.end())),
       Outcome::WrongHeader, nullptr},
      // Not even a header to read, and nothing of this program's in it.
      {"a short text file", CBytes().T("not a profile"), Outcome::Damaged, nullptr},
      {"an empty file", {}, Outcome::Damaged, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir / c.name;
    std::filesystem::create_directory(folder);
    const std::string strPath = folder / "Brisendal.dat";
    const std::string strKept = strPath + ".damaged";
    WriteBytes(strPath, c.bytes);
    CFTPProfile p(strPath);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.m_nLoadOutcome, c.outcome) << p.m_strLoadError;
    EXPECT_TRUE(IsDefaultProfile(p));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Brisendal.dat"})) << "reading writes nothing";
    // The start-up keeps the bytes at once: a crash now loses nothing.
    EXPECT_TRUE(p.KeepUnreadFile());
    if (c.reason) {
      EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Brisendal.dat", "Brisendal.dat.damaged"}));
      EXPECT_EQ(ReadBytes(strKept), c.bytes);
      EXPECT_EQ(ModeOf(strKept), 0600u) << "it may hold passwords";
      EXPECT_EQ(p.UnreadFileMessage(), "The profile\n" + strPath + "\ncannot be read (" + c.reason +
                                           ").\nIts bytes are kept in\n" + strKept +
                                           "\nBrisendal starts with the default profile.");
    } else {
      EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Brisendal.dat"}));
      EXPECT_EQ(p.UnreadFileMessage(), "");
    }
    ASSERT_EQ(p.Save(), CFTPProfile::SAVE_DONE) << p.m_strSaveError;
    EXPECT_EQ(ReadBytes(strPath), ToBytes(p.StoreToBuffer())) << "the default profile takes its place";
    if (!c.reason) continue;
    EXPECT_EQ(ReadBytes(strKept), c.bytes) << "the save leaves the copy alone";

    // Damaged once more, and saved without the start-up's step (as a tool
    // does): the save keeps the bytes first, under the next name, and the
    // earlier copy stays untouched. A profile that is read keeps nothing.
    WriteBytes(strPath, c.bytes);
    CFTPProfile again(strPath);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Save(), CFTPProfile::SAVE_DONE) << again.m_strSaveError;
    EXPECT_EQ(again.m_strKeptPath, strKept + ".1");
    EXPECT_EQ(ReadBytes(strKept + ".1"), c.bytes);
    EXPECT_EQ(ReadBytes(strKept), c.bytes);
    CFTPProfile read(strPath);
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.m_nLoadOutcome, Outcome::Read) << read.m_strLoadError;
    EXPECT_EQ(read.UnreadFileMessage(), "");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Brisendal.dat", "Brisendal.dat.damaged",
                                                             "Brisendal.dat.damaged.1"}));
  }
}

// Where no copy can be made (a folder without write permission), the file
// that cannot be read is never written over, and the message says so.
TEST_F(ProfileFileTest, AFileThatCannotBeReadNorKeptIsNeverWrittenOver) {
  RUN_UNPRIVILEGED();
  const Bytes good = fixture::ProfileV2();
  const Bytes damaged(good.begin(), good.end() - 1);
  const std::string strPath = dir / "Brisendal.dat";
  WriteBytes(strPath, damaged);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
  CFTPProfile p(strPath);
  ASSERT_TRUE(p.Load());
  EXPECT_TRUE(IsDefaultProfile(p));
  EXPECT_FALSE(p.KeepUnreadFile());
  const std::string strMessage = p.UnreadFileMessage();
  EXPECT_EQ(strMessage.rfind("The profile\n" + strPath + "\ncannot be read (damaged profile: unexpected end of file).\n"
                             "Its bytes could not be kept elsewhere (cannot create " + strPath + ".damaged: ",
                             0),
            0u)
      << strMessage;
  EXPECT_NE(strMessage.find("so it is not written over"), std::string::npos) << strMessage;
  EXPECT_EQ(p.Save(), CFTPProfile::SAVE_NOT_DONE);
  EXPECT_TRUE(backend->MessageBoxTexts().empty());
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(ReadBytes(strPath), damaged);
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"Brisendal.dat"}));
}

// A profile that is there but cannot be read at all (left behind by
// another user) is not written over with the default profile either.
TEST_F(ProfileFileTest, AFileThatCannotBeOpenedIsNeverWrittenOver) {
  RUN_UNPRIVILEGED();
  const Bytes good = fixture::ProfileV2();
  const std::string strPath = dir / "Brisendal.dat";
  WriteBytes(strPath, good);
  ASSERT_EQ(::chmod(strPath.c_str(), 0200), 0);
  CFTPProfile p(strPath);
  ASSERT_TRUE(p.Load());
  EXPECT_EQ(p.m_nLoadOutcome, Outcome::NoFile);
  EXPECT_TRUE(IsDefaultProfile(p));
  EXPECT_FALSE(p.KeepUnreadFile());
  EXPECT_EQ(p.UnreadFileMessage(), "The profile\n" + strPath + "\ncannot be read (cannot open " + strPath +
                                       ": Permission denied).\nIt is not written over: Brisendal starts with the "
                                       "default profile and saves nothing.");
  EXPECT_EQ(p.Save(), CFTPProfile::SAVE_NOT_DONE);
  EXPECT_TRUE(backend->MessageBoxTexts().empty());
  ASSERT_EQ(::chmod(strPath.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(strPath), good);
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"Brisendal.dat"}));
}

TEST_F(ProfileFileTest, NothingIsSavedBeforeTheProfileHoldsData) {
  // The path is known, but neither Load nor SetDefaults has been called. Such a save is refused
  // without a message box, as there is nothing the user could retry.
  CFTPProfile p(dir / "p.dat");
  EXPECT_EQ(p.Save(), CFTPProfile::SAVE_NOT_DONE);
  EXPECT_TRUE(backend->MessageBoxTexts().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "p.dat"));
}

// A writable program folder comes first. Otherwise an absolute XDG_CONFIG_HOME is used, then
// .config below an absolute HOME, and the program folder again if neither serves. With
// XDG_CONFIG_HOME "cfg" and HOME "/home/u", the relative value is passed over and the result lies
// in /home/u/.config/brisendal. Without a program folder the path is empty, even if the other two
// are set.
TEST(ProfilePath, WhereTheProfileLies) {
  struct Case {
    const char* name;
    std::string programFolder;
    bool bWritable;
    const char* xdg;
    const char* home;
    std::string expected;
    bool bConfig;
  } cases[] = {
      {"writable program folder", "/opt/b", true, "/x", "/home/u", "/opt/b/Brisendal.dat", false},
      {"read-only program folder", "/usr/bin", false, "/x/cfg", "/home/u",
       "/x/cfg/brisendal/Brisendal.dat", true},
      {"no XDG_CONFIG_HOME", "/usr/bin", false, nullptr, "/home/u",
       "/home/u/.config/brisendal/Brisendal.dat", true},
      {"empty XDG_CONFIG_HOME", "/usr/bin", false, "", "/home/u",
       "/home/u/.config/brisendal/Brisendal.dat", true},
      {"relative XDG_CONFIG_HOME", "/usr/bin", false, "cfg", "/home/u",
       "/home/u/.config/brisendal/Brisendal.dat", true},
      {"trailing slash", "/usr/bin", false, "/x/cfg/", nullptr, "/x/cfg/brisendal/Brisendal.dat", true},
      // No configuration folder to turn to: the file beside the program is
      // still read, and a save that cannot write there asks Retry or Cancel.
      {"read-only program folder, no configuration folder", "/usr/bin", false, nullptr, nullptr,
       "/usr/bin/Brisendal.dat", false},
      {"read-only program folder, relative XDG_CONFIG_HOME and HOME", "/usr/bin", false, "cfg",
       "home", "/usr/bin/Brisendal.dat", false},
      {"program in the top folder", "/", true, nullptr, nullptr, "/Brisendal.dat", false},
      {"no program folder", "", true, "/x/cfg", "/home/u", "", false},
  };
  for (const auto& c : cases) {
    // The folder, its writability and both variables are passed in, nullptr meaning a variable
    // that is not set, so the cases do not depend on the environment of the test run.
    const auto loc = profilestore::ChooseDefaultPath(c.programFolder, c.bWritable, c.xdg, c.home);
    EXPECT_EQ(loc.m_strPath, c.expected) << c.name;
    EXPECT_EQ(loc.m_bConfigFolder, c.bConfig) << c.name;
  }

  CFTPProfile given("/some/where.dat");
  std::string strPath;
  ASSERT_TRUE(given.GetProfilePath(strPath));
  EXPECT_EQ(strPath, "/some/where.dat") << "the command-line path always wins";
  CFTPProfile none;
  ASSERT_TRUE(none.GetProfilePath(strPath));
  // Compared with DefaultPath instead of a fixed text, since the default depends on the machine
  // and user running the test.
  EXPECT_EQ(strPath, profilestore::DefaultPath().m_strPath);
}

TEST(ProfilePath, FoldersAreMadeOnTheFirstSave) {
  CTempDir dir;
  std::string strError;
  // None of the three folders exists yet, so the ones in between have to be made as well.
  ASSERT_TRUE(profilestore::MakeFolders(dir / "a/b/brisendal", strError)) << strError;
  EXPECT_EQ(ModeOf(dir / "a/b/brisendal"), 0700u);
  EXPECT_TRUE(profilestore::MakeFolders(dir / "a/b/brisendal", strError)) << "already there";
  fixture::WriteBytes(dir / "file", {1});
  // A regular file stands where a folder is needed, so this fails for any user, root included.
  EXPECT_FALSE(profilestore::MakeFolders(dir / "file/sub", strError));
  EXPECT_FALSE(strError.empty());
}

// The lines of the small files beside the profile, as both of their
// readers (connection settings, trusted certificates) take them.
TEST(SideFileLines, EachLineWithoutItsEndItsOuterBlanksAndNoComments) {
  using namespace std::string_literals;
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"last without its end\r", {"last without its end"}},
      {"  \t a = b \t \n", {"a = b"}},
      {"\n\n \t \n\r\nx", {"x"}},
      {"# comment\n  # indented comment\nk=v # not a comment\n", {"k=v # not a comment"}},
      {";kept for the reader\n[Section]\n", {";kept for the reader", "[Section]"}},
      {"a\r\r\n", {"a\r"}},             // one "\r" belongs to the line end
      {"a\rb\n", {"a\rb"}},              // a lone "\r" is no line end
      {"x\0y\n"s, {"x\0y"s}},
  };
  for (const auto& [strText, expected] : cases) {
    std::vector<std::string> lines;
    profilestore::ForEachSideFileLine(strText, [&](const std::string& strLine) { lines.push_back(strLine); });
    EXPECT_EQ(lines, expected) << "[" << strText << "]";
  }
}

}  // namespace
