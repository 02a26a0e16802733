// CFTPListingBuffer: see FTPListingBuffer.h.
#include "session/FTPListingBuffer.h"

#include <algorithm>
#include <cstring>

bool CFTPListingBuffer::Write(const void* pBuf, size_t nCount) {
  if (m_bTooLarge || m_nPos != m_nLength) return false;
  if (nCount == 0) return true;
  // A write that lands exactly on the limit still fits; one that would pass it is refused whole,
  // never cut short.
  if (m_nLength + nCount > m_nLimit) {
    m_bTooLarge = true;
    Close();  // what it held is no listing: its memory goes at once
    return false;
  }
  const char* pFrom = static_cast<const char*>(pBuf);
  while (nCount > 0) {
    // Zero means no block is open: the buffer is empty or the last block is exactly full.
    const size_t nInBlock = static_cast<size_t>(m_nLength % kBlockBytes);
    if (nInBlock == 0) m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    const size_t nTake = std::min(nCount, kBlockBytes - nInBlock);
    std::memcpy(m_blocks.back().get() + nInBlock, pFrom, nTake);
    pFrom += nTake;
    nCount -= nTake;
    m_nLength += nTake;
  }
  m_nPos = m_nLength;
  return true;
}

long long CFTPListingBuffer::Read(void* pBuf, size_t nCount) {
  char* pTo = static_cast<char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nCount && m_nPos < m_nLength) {
    // The index counts from the first block still held: with two blocks freed (524288 bytes),
    // position 600000 is in block 0 at offset 75712.
    const size_t nBlock = static_cast<size_t>((m_nPos - m_nFreed) / kBlockBytes);
    const size_t nInBlock = static_cast<size_t>(m_nPos % kBlockBytes);
    const size_t nTake = static_cast<size_t>(
        std::min<uint64_t>({nCount - nDone, kBlockBytes - nInBlock, m_nLength - m_nPos}));
    std::memcpy(pTo + nDone, m_blocks[nBlock].get() + nInBlock, nTake);
    nDone += nTake;
    m_nPos += nTake;
    // A block read to its end is not read again.
    while (!m_blocks.empty() && m_nPos - m_nFreed >= kBlockBytes) {
      // Both steps go together, or later reads would index the wrong block.
      m_blocks.pop_front();
      m_nFreed += kBlockBytes;
    }
  }
  return static_cast<long long>(nDone);
}

bool CFTPListingBuffer::Seek(int64_t nOffset) {
  // The sign is tested before the casts, which would turn a negative offset into a huge one. The
  // end itself is allowed, as Write needs it.
  if (nOffset < 0 || static_cast<uint64_t>(nOffset) < m_nFreed || static_cast<uint64_t>(nOffset) > m_nLength)
    return false;
  m_nPos = static_cast<uint64_t>(nOffset);
  return true;
}

void CFTPListingBuffer::Close() {
  m_blocks.clear();
  // m_bTooLarge stays set, so IsTooLarge still answers after Write has dropped the data.
  m_nLength = m_nFreed = m_nPos = 0;
}
