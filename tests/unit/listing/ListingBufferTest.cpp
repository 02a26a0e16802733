// The listing buffer: what is written comes back read unchanged across its
// blocks; what has been read is freed (and cannot be sought back to); a
// write past the limit marks it too large and frees it all.
#include <gtest/gtest.h>

#include <string>

#include "session/FTPListingBuffer.h"

namespace {

constexpr size_t kBlock = CFTPListingBuffer::kBlockBytes;

// The i / 1000 term moves the 26-letter cycle on by one letter each thousand bytes, so the text
// does not repeat evenly from end to end.
std::string Pattern(size_t nBytes) {
  std::string str(nBytes, '\0');
  for (size_t i = 0; i < nBytes; ++i) str[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
  return str;
}

TEST(ListingBuffer, ReadsBackWhatWasWrittenAndFreesWhatItHasRead) {
  const std::string strText = Pattern(2 * kBlock + 12345);
  CFTPListingBuffer buffer(1 << 30);
  // Writes of uneven sizes, crossing the blocks' ends.
  for (size_t n = 0, nStep = 1; n < strText.size(); n += nStep, nStep = nStep * 3 + 1)
    ASSERT_TRUE(buffer.Write(strText.data() + n, std::min(nStep, strText.size() - n)));
  EXPECT_EQ(buffer.GetLength(), static_cast<int64_t>(strText.size()));
  EXPECT_EQ(buffer.HeldBytes(), strText.size());
  // Writing leaves the position at the end, so reading has to go back to the start first.
  ASSERT_TRUE(buffer.Seek(0));

  std::string strRead;
  char chunk[10000];
  bool bFreedWhileReading = false;
  for (long long n; (n = buffer.Read(chunk, sizeof chunk)) > 0;) {
    strRead.append(chunk, static_cast<size_t>(n));
    // With one block and a further chunk read, at most the size less one block may still be held.
    // A single such reading sets the flag for good.
    if (strRead.size() > kBlock + sizeof chunk) bFreedWhileReading |= buffer.HeldBytes() < strText.size() - kBlock + 1;
  }
  EXPECT_EQ(strRead, strText);
  EXPECT_TRUE(bFreedWhileReading) << "a block read to its end goes at once";
  EXPECT_LT(buffer.HeldBytes(), kBlock) << "only the last, partly filled block is left";
  EXPECT_FALSE(buffer.Seek(0)) << "what was freed cannot be read again";
  EXPECT_TRUE(buffer.Seek(buffer.GetLength()));
  EXPECT_EQ(buffer.Read(chunk, sizeof chunk), 0);
  EXPECT_FALSE(buffer.IsTooLarge());
}

TEST(ListingBuffer, AWritePastTheLimitStoresNothingAndFreesEverything) {
  // One block and ten bytes: the first write fills the block, the ten digits reach the limit
  // exactly, and "x" is one byte over.
  CFTPListingBuffer buffer(kBlock + 10);
  const std::string strText = Pattern(kBlock);
  ASSERT_TRUE(buffer.Write(strText.data(), strText.size()));
  EXPECT_TRUE(buffer.Write("0123456789", 10)) << "up to the limit itself";
  EXPECT_FALSE(buffer.Write("x", 1));
  EXPECT_TRUE(buffer.IsTooLarge());
  EXPECT_EQ(buffer.HeldBytes(), 0u);
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_FALSE(buffer.Write("y", 1)) << "it stays too large";
}

TEST(ListingBuffer, WritesOnlyAtItsEnd) {
  CFTPListingBuffer buffer(1000);
  ASSERT_TRUE(buffer.Write("abcdef", 6));
  // Reading and writing share one position. At 2 of 6 a write is refused; reading four bytes
  // brings the position to 6, and the next two bytes make the length 8.
  ASSERT_TRUE(buffer.Seek(2));
  EXPECT_FALSE(buffer.Write("X", 1));
  // Zeroed so that the four bytes read end in a NUL for the string comparison.
  char sz[8] = {};
  EXPECT_EQ(buffer.Read(sz, sizeof sz), 4);
  EXPECT_STREQ(sz, "cdef");
  EXPECT_TRUE(buffer.Write("gh", 2)) << "at the end again";
  EXPECT_EQ(buffer.GetLength(), 8);
}

}  // namespace
