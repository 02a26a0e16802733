// The memory file that receives a folder listing. It holds at most its
// limit: a server that sends an endless listing (or one of several
// gigabytes) must not fill the client's memory. A write past the limit
// stores nothing and marks the buffer as too large; the explore then breaks
// the transfer off and fails (FTPListing.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/File.h"

class CFTPListingBuffer : public plat::CMemFile {
 public:
  explicit CFTPListingBuffer(uint64_t nLimit) : plat::CMemFile(1024), m_nLimit(nLimit) {}
  bool Write(const void* pBuf, size_t nCount) override {
    if (m_bTooLarge) return false;
    if (static_cast<uint64_t>(GetPosition()) + nCount > m_nLimit) {
      m_bTooLarge = true;
      Close();  // what it held is no listing: its memory goes at once
      return false;
    }
    return plat::CMemFile::Write(pBuf, nCount);
  }
  bool IsTooLarge() const { return m_bTooLarge; }
  uint64_t Limit() const { return m_nLimit; }

 private:
  uint64_t m_nLimit;
  bool m_bTooLarge = false;
};
