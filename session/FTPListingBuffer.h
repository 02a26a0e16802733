// The memory file that receives a folder listing. It holds at most its
// limit: a server that sends an endless listing (or one of several
// gigabytes) must not fill the client's memory. A write past the limit
// stores nothing and marks the buffer as too large; the explore then breaks
// the transfer off and fails (FTPListing.cpp).
//
// The bytes are kept in blocks of a fixed size rather than in one array
// that doubles as it grows, so a large listing never holds twice its size
// while it is copied into a larger array. The parse reads the listing once
// from its start and may let each block go once it has read past it
// (ReleaseWhileReading), so that the listing and the entries made from it
// are not both held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/File.h"

class CFTPListingBuffer : public plat::CFileBase {
 public:
  static constexpr size_t kBlock = 64 * 1024;

  explicit CFTPListingBuffer(uint64_t nLimit) : m_nLimit(nLimit) {}

  long long Read(void* pBuf, size_t nCount) override;
  // Writes at the position (a listing is written from its start on).
  bool Write(const void* pBuf, size_t nCount) override;
  // Any position; back to a block that was let go only after Close.
  bool Seek(int64_t nOffset) override;
  int64_t GetPosition() const override { return static_cast<int64_t>(m_nPos); }
  int64_t GetLength() const override { return static_cast<int64_t>(m_nLength); }
  // Drops every byte: what the buffer held is gone at once.
  void Close() override;

  bool IsTooLarge() const { return m_bTooLarge; }
  uint64_t Limit() const { return m_nLimit; }
  // From now on a read frees each block it has read past; the length stays
  // as it was, so progress is still counted against the whole listing.
  void ReleaseWhileReading() { m_bRelease = true; }

 private:
  bool Reserve(size_t nEnd);
  uint64_t m_nLimit;
  bool m_bTooLarge = false;
  bool m_bRelease = false;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  size_t m_nLength = 0;
  size_t m_nPos = 0;
};
