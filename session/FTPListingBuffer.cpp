#include "session/FTPListingBuffer.h"

#include <algorithm>
#include <cstring>

bool CFTPListingBuffer::Reserve(size_t nEnd) {
  const size_t nBlocks = (nEnd + kBlock - 1) / kBlock;
  if (m_blocks.size() < nBlocks) m_blocks.resize(nBlocks);
  return true;
}

bool CFTPListingBuffer::Write(const void* pBuf, size_t nCount) {
  if (m_bTooLarge) return false;
  if (nCount == 0) return true;
  if (static_cast<uint64_t>(m_nPos) + nCount > m_nLimit) {
    m_bTooLarge = true;
    Close();  // what it held is no listing: its memory goes at once
    return false;
  }
  Reserve(m_nPos + nCount);
  const char* p = static_cast<const char*>(pBuf);
  while (nCount > 0) {
    std::unique_ptr<char[]>& pBlock = m_blocks[m_nPos / kBlock];
    // New blocks start as zeros: a gap left by a seek past the end reads so.
    if (!pBlock) pBlock = std::make_unique<char[]>(kBlock);
    const size_t nOffset = m_nPos % kBlock;
    const size_t n = std::min(nCount, kBlock - nOffset);
    std::memcpy(pBlock.get() + nOffset, p, n);
    p += n;
    nCount -= n;
    m_nPos += n;
  }
  m_nLength = std::max(m_nLength, m_nPos);
  return true;
}

long long CFTPListingBuffer::Read(void* pBuf, size_t nCount) {
  char* p = static_cast<char*>(pBuf);
  size_t nDone = 0;
  while (nDone < nCount && m_nPos < m_nLength) {
    const std::unique_ptr<char[]>& pBlock = m_blocks[m_nPos / kBlock];
    const size_t nOffset = m_nPos % kBlock;
    const size_t n = std::min({nCount - nDone, kBlock - nOffset, m_nLength - m_nPos});
    if (pBlock) {
      std::memcpy(p + nDone, pBlock.get() + nOffset, n);
    } else if (m_bRelease) {
      return nDone > 0 ? static_cast<long long>(nDone) : -1;  // let go already
    } else {
      std::memset(p + nDone, 0, n);  // inside a gap that nothing was written to
    }
    nDone += n;
    m_nPos += n;
  }
  if (m_bRelease)
    for (size_t i = 0; i < m_nPos / kBlock && i < m_blocks.size(); ++i) m_blocks[i].reset();
  return static_cast<long long>(nDone);
}

bool CFTPListingBuffer::Seek(int64_t nOffset) {
  if (nOffset < 0) return false;
  m_nPos = static_cast<size_t>(nOffset);
  return true;
}

void CFTPListingBuffer::Close() {
  m_blocks.clear();
  m_blocks.shrink_to_fit();
  m_nLength = 0;
  m_nPos = 0;
}
