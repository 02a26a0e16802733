// The local copy of a sparse file of 4.5 GB: whole, and byte-identical at
// sampled offsets on both sides of 4 GiB. Skipped only on a machine whose
// temporary drive lacks the room for a copy written out in full.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tests/support/LFSTestDrive.h"

namespace {

constexpr int64_t kSize = 4'500'000'000LL;
// Offsets of data blocks written into the sparse file; the rest are holes.
constexpr int64_t kDataAt[] = {0, 1'000'000'000LL, 4'294'967'296LL - 3, 4'294'967'296LL + 4096,
                               kSize - 7};

std::string Pattern(int64_t nOffset) { return "data@" + std::to_string(nOffset); }

}  // namespace

TEST_F(LFSTest, SparseFileOf4Point5GBIsCopiedWhole) {
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(s_strRoot.c_str(), &vfs), 0);
  const uint64_t nFree = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (nFree < static_cast<uint64_t>(kSize) + (256u << 20))
    GTEST_SKIP() << "needs about 4.8 GB free in " << s_strRoot << ", has " << nFree;

  MakeFolder("c:/big");
  const int fdSource = open(Sys("c:/big/sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fdSource, 0);
  ASSERT_EQ(ftruncate(fdSource, kSize), 0);
  for (int64_t nOffset : kDataAt) {
    const std::string strData = Pattern(nOffset);
    const int64_t nAt = std::min<int64_t>(nOffset, kSize - static_cast<int64_t>(strData.size()));
    ASSERT_EQ(pwrite(fdSource, strData.data(), strData.size(), nAt),
              static_cast<ssize_t>(strData.size()));
  }
  close(fdSource);
  MakeFolder("d:/dest");

  std::unique_ptr<CLFSHeadlessDialog> pDialog;
  ASSERT_EQ(RunCopy({"c:/big/sparse.bin"}, "d:/dest", {}, &pDialog), plat::IDOK);
  EXPECT_TRUE(pDialog->m_questions.empty());
  EXPECT_EQ(StatOf("d:/dest/sparse.bin").st_size, kSize);

  const int fdA = open(Sys("c:/big/sparse.bin").c_str(), O_RDONLY);
  const int fdB = open(Sys("d:/dest/sparse.bin").c_str(), O_RDONLY);
  ASSERT_GE(fdA, 0);
  ASSERT_GE(fdB, 0);
  // Every data block, the bytes around it, and points inside the holes.
  std::vector<int64_t> samples;
  for (int64_t nOffset : kDataAt) {
    samples.push_back(std::max<int64_t>(0, nOffset - 64));
    samples.push_back(nOffset);
  }
  for (int64_t nHole : {int64_t(123'456'789), int64_t(3'000'000'000LL), int64_t(4'400'000'000LL)})
    samples.push_back(nHole);
  for (int64_t nAt : samples) {
    SCOPED_TRACE(nAt);
    char szA[128] = {}, szB[128] = {};
    const ssize_t nA = pread(fdA, szA, sizeof szA, nAt);
    const ssize_t nB = pread(fdB, szB, sizeof szB, nAt);
    ASSERT_EQ(nA, nB);
    ASSERT_GT(nA, 0);
    EXPECT_EQ(std::string(szA, nA), std::string(szB, nB));
  }
  // The pattern past 4 GiB is really there (not two equal runs of zeros).
  char szPast[32] = {};
  const std::string strPast = Pattern(4'294'967'296LL + 4096);
  ASSERT_EQ(pread(fdB, szPast, strPast.size(), 4'294'967'296LL + 4096),
            static_cast<ssize_t>(strPast.size()));
  EXPECT_EQ(std::string(szPast, strPast.size()), strPast);
  close(fdA);
  close(fdB);
}
