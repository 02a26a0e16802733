// The memory file of a listing: blocks instead of one growing array, the
// limit, and the parse's read that lets blocks go behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "session/FTPListingBuffer.h"

namespace {

std::string Pattern(size_t nSize) {
  std::string text(nSize, '\0');
  for (size_t i = 0; i < nSize; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

std::string ReadAll(CFTPListingBuffer& buffer, size_t nChunk) {
  std::string out;
  std::string chunk(nChunk, '\0');
  for (;;) {
    const long long n = buffer.Read(chunk.data(), chunk.size());
    if (n <= 0) break;
    out.append(chunk.data(), static_cast<size_t>(n));
  }
  return out;
}

TEST(ListingBuffer, KeepsWhatWasWrittenAcrossBlocks) {
  const size_t kBlock = CFTPListingBuffer::kBlock;
  const std::string text = Pattern(3 * kBlock + 123);
  for (size_t nPiece : {size_t{1000}, kBlock, kBlock + 1, text.size()}) {
    SCOPED_TRACE(nPiece);
    CFTPListingBuffer buffer(1 << 30);
    for (size_t i = 0; i < text.size(); i += nPiece)
      ASSERT_TRUE(buffer.Write(text.data() + i, std::min(nPiece, text.size() - i)));
    EXPECT_EQ(buffer.GetLength(), static_cast<int64_t>(text.size()));
    ASSERT_TRUE(buffer.Seek(0));
    EXPECT_EQ(ReadAll(buffer, 2048), text);
    // Read again from inside the second block.
    ASSERT_TRUE(buffer.Seek(kBlock + 5));
    EXPECT_EQ(ReadAll(buffer, 777), text.substr(kBlock + 5));
  }
}

TEST(ListingBuffer, AGapReadsAsZerosAndTheLimitDropsEverything) {
  CFTPListingBuffer buffer(100000);
  ASSERT_TRUE(buffer.Seek(70000));
  ASSERT_TRUE(buffer.Write("xy", 2));
  ASSERT_TRUE(buffer.Seek(0));
  const std::string all = ReadAll(buffer, 4096);
  ASSERT_EQ(all.size(), 70002u);
  EXPECT_EQ(all.substr(0, 70000), std::string(70000, '\0'));
  EXPECT_EQ(all.substr(70000), "xy");

  const std::string more(40000, 'z');
  EXPECT_FALSE(buffer.Write(more.data(), more.size()));
  EXPECT_TRUE(buffer.IsTooLarge());
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_FALSE(buffer.Write("a", 1));
}

TEST(ListingBuffer, TheParsesReadLetsBlocksGoAndKeepsTheLength) {
  const size_t kBlock = CFTPListingBuffer::kBlock;
  const std::string text = Pattern(4 * kBlock + 9);
  CFTPListingBuffer buffer(1 << 30);
  ASSERT_TRUE(buffer.Write(text.data(), text.size()));
  ASSERT_TRUE(buffer.Seek(0));
  buffer.ReleaseWhileReading();
  EXPECT_EQ(ReadAll(buffer, 2048), text);
  EXPECT_EQ(buffer.GetLength(), static_cast<int64_t>(text.size()));
  // What was let go cannot be read again; the last block is still there.
  ASSERT_TRUE(buffer.Seek(0));
  char c = 0;
  EXPECT_EQ(buffer.Read(&c, 1), -1);
  ASSERT_TRUE(buffer.Seek(static_cast<int64_t>(4 * kBlock)));
  EXPECT_EQ(ReadAll(buffer, 100), text.substr(4 * kBlock));
}

}  // namespace
