// The user guide of the Web Page command: the installed copy beside the
// program first, the build tree's copy otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/FTPUserGuide.h"

namespace fs = std::filesystem;

namespace {

class UserGuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/brisendal-guide-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array, not
    // a pointer to a literal.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_root = tmpl;
    fs::create_directories(m_root / "prefix/bin");
    fs::create_directories(m_root / "build/doc");
  }
  void TearDown() override { fs::remove_all(m_root); }
  static void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<html></html>";
  }
  fs::path m_root;
};

TEST_F(UserGuideTest, InstalledCopyBesideTheProgramComesFirst) {
  // The guide lies relative to the folder above the program's: prefix/bin is passed below, and the
  // copy under prefix is expected.
  const fs::path installed = m_root / "prefix" / kInstalledGuide;
  const fs::path built = m_root / "build/doc/user-guide.html";
  Touch(installed);
  Touch(built);
  EXPECT_EQ(FindUserGuide((m_root / "prefix/bin").string(), built.string()), "file://" + installed.string());
}

TEST_F(UserGuideTest, BuildTreeCopyWhenNotInstalled) {
  const fs::path built = m_root / "build/doc/user-guide.html";
  Touch(built);
  EXPECT_EQ(FindUserGuide((m_root / "build").string(), built.string()), "file://" + built.string());
  // A folder of the guide's name is no guide.
  fs::create_directories(m_root / "prefix" / kInstalledGuide);
  EXPECT_EQ(FindUserGuide((m_root / "prefix/bin").string(), built.string()), "file://" + built.string());
}

TEST_F(UserGuideTest, NothingWhenNeitherExists) {
  EXPECT_EQ(FindUserGuide((m_root / "prefix/bin").string(), (m_root / "build/doc/user-guide.html").string()), "");
  // Empty paths give the same empty answer.
  EXPECT_EQ(FindUserGuide("", ""), "");
}

}  // namespace
