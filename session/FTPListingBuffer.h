// The memory file that receives a folder listing. It holds at most its
// limit: a server that sends an endless listing (or one of several
// gigabytes) must not fill the client's memory. A write past the limit
// stores nothing and marks the buffer as too large; the explore then breaks
// the transfer off and fails (FTPListing.cpp).
//
// The listing is written once, from the start to its end, and then read
// once by the parser, from the start to its end. So it is kept in blocks
// that never move (no copy when it grows, no room held beyond one block),
// and each block goes as soon as it has been read: while the parser builds
// the folder's items from a listing of megabytes, that memory comes free
// for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/File.h"

class CFTPListingBuffer : public plat::CMemFile {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  explicit CFTPListingBuffer(uint64_t nLimit) : m_nLimit(nLimit) {}

  // Appends at the end (the position must be there: false otherwise).
  bool Write(const void* pBuf, size_t nCount) override;
  // Reads from the position on; a block read to its end is freed.
  long long Read(void* pBuf, size_t nCount) override;
  // Any position that has not been read past; false for one already freed.
  bool Seek(int64_t nOffset) override;
  int64_t GetPosition() const override { return static_cast<int64_t>(m_nPos); }
  int64_t GetLength() const override { return static_cast<int64_t>(m_nLength); }
  void Close() override;

  bool IsTooLarge() const { return m_bTooLarge; }
  uint64_t Limit() const { return m_nLimit; }
  // Bytes of listing still held in memory (tests).
  uint64_t HeldBytes() const { return m_nLength - m_nFreed; }

 private:
  uint64_t m_nLimit;
  bool m_bTooLarge = false;
  std::deque<std::unique_ptr<char[]>> m_blocks;  // the first holds offset m_nFreed
  uint64_t m_nLength = 0;  // bytes written
  uint64_t m_nFreed = 0;   // bytes of the blocks already freed (a multiple of kBlockBytes)
  uint64_t m_nPos = 0;
};
