#include "session/FTPTransferFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Local files are read ahead in blocks of this size: a send chunk is
// small, a read per chunk would cost a system call each.
constexpr size_t kReadAhead = 65536;
// Written bytes are gathered up to this size before they go to the file.
constexpr size_t kWriteBehind = 65536;

}  // namespace

CFTPTransferFile::CFTPTransferFile(bool bText, bool* pFault, std::string* pWhy, const char* pszFile)
    : m_bText(bText), m_pFault(pFault), m_pWhy(pWhy), m_pszFile(pszFile) {}

CFTPTransferFile::~CFTPTransferFile() { Close(); }

std::string CFTPTransferFile::FaultText(const char* pszFile, const char* pszDoing, int nErrno) {
  return std::string("The ") + pszFile + " could not be " + pszDoing + ": " + std::strerror(nErrno) + ".";
}

void CFTPTransferFile::Fault(const char* pszDoing, const std::string& strWhy) const {
  const int nErrno = errno;
  if (m_pFault) *m_pFault = true;
  // The first fault is the cause; what fails after it follows from it.
  if (!m_pWhy || !m_pWhy->empty()) return;
  *m_pWhy = pszDoing ? FaultText(m_pszFile, pszDoing, nErrno) : strWhy;
}

int64_t CFTPTransferFile::TextLengthOnWire() const {
  // Read with pread so that the position of the transfer is not touched.
  const int fd = GetDescriptor();
  if (fd < 0) return -1;
  std::vector<char> buf(kReadAhead);
  int64_t nLength = 0;
  off_t nOffset = 0;
  bool bPrevCR = false;
  for (;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), nOffset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[static_cast<size_t>(i)];
      nLength += (c == '\n' && !bPrevCR) ? 2 : 1;
      bPrevCR = c == '\r';
    }
    nOffset += n;
  }
  return nLength;
}

int64_t CFTPTransferFile::GetLength() const {
  const int64_t nLength =
      m_bText ? TextLengthOnWire() : plat::CFile::GetLength() + static_cast<int64_t>(m_out.size());
  if (nLength < 0) Fault("read");
  if (m_nExpected < 0) m_nExpected = nLength;
  return nLength;
}

bool CFTPTransferFile::Seek(int64_t nOffset) {
  if (m_bText && nOffset != 0) return false;
  // What was written so far goes to the file first (a temporary file is
  // written, then read from its start).
  if (!FlushOut()) return false;
  m_nRawPos = m_nRawEnd = 0;
  m_bPrevCR = m_bPendingLF = m_bPendingCR = false;
  if (!plat::CFile::Seek(nOffset)) return false;
  m_nDelivered = nOffset;
  return true;
}

// Reading goes through the read-ahead buffer, so the position is the count
// handed out, not the descriptor's.
int64_t CFTPTransferFile::GetPosition() const {
  return IsOpen() ? m_nDelivered : -1;
}

int CFTPTransferFile::FillRaw() {
  if (m_raw.empty()) m_raw.resize(kReadAhead);
  const long long n = plat::CFile::Read(m_raw.data(), m_raw.size());
  m_nRawPos = 0;
  m_nRawEnd = n > 0 ? static_cast<size_t>(n) : 0;
  if (n < 0) return -1;
  return n > 0 ? 1 : 0;
}

long long CFTPTransferFile::ReadBinary(char* pOut, size_t nCount) {
  size_t nOut = 0;
  while (nOut < nCount) {
    if (m_nRawPos == m_nRawEnd) {
      const int nFill = FillRaw();
      if (nFill < 0) return nOut > 0 ? static_cast<long long>(nOut) : -1;
      if (nFill == 0) break;
    }
    const size_t n = std::min(nCount - nOut, m_nRawEnd - m_nRawPos);
    std::copy_n(m_raw.data() + m_nRawPos, n, pOut + nOut);
    m_nRawPos += n;
    nOut += n;
  }
  return static_cast<long long>(nOut);
}

long long CFTPTransferFile::ReadText(char* pOut, size_t nCount) {
  size_t nOut = 0;
  while (nOut < nCount) {
    if (m_bPendingLF) {
      pOut[nOut++] = '\n';
      m_bPendingLF = false;
      m_bPrevCR = false;
      continue;
    }
    if (m_nRawPos == m_nRawEnd) {
      const int nFill = FillRaw();
      if (nFill < 0) return nOut > 0 ? static_cast<long long>(nOut) : -1;
      if (nFill == 0) break;
    }
    const char c = m_raw[m_nRawPos++];
    if (c == '\n' && !m_bPrevCR) {
      pOut[nOut++] = '\r';
      m_bPendingLF = true;
      continue;
    }
    pOut[nOut++] = c;
    m_bPrevCR = c == '\r';
  }
  return static_cast<long long>(nOut);
}

long long CFTPTransferFile::Read(void* pBuf, size_t nCount) {
  const long long n = m_bText ? ReadText(static_cast<char*>(pBuf), nCount)
                              : ReadBinary(static_cast<char*>(pBuf), nCount);
  if (n < 0) {
    Fault("read");
    return n;
  }
  // The end of the file before the length the upload announced: the file
  // shrank under the transfer.
  if (n == 0 && nCount > 0 && m_nExpected >= 0 && m_nDelivered < m_nExpected)
    Fault(nullptr, std::string("The ") + m_pszFile + " became shorter while it was sent.");
  m_nDelivered += n;
  return n;
}

bool CFTPTransferFile::FlushOut() {
  if (m_out.empty()) return true;
  const bool bOk = plat::CFile::Write(m_out.data(), m_out.size());
  m_out.clear();
  if (!bOk) Fault("written");
  return bOk;
}

bool CFTPTransferFile::Put(char c) {
  m_out.push_back(c);
  return m_out.size() < kWriteBehind || FlushOut();
}

bool CFTPTransferFile::WriteText(const char* pIn, size_t nCount) {
  bool bOk = true;
  for (size_t i = 0; i < nCount; ++i) {
    const char c = pIn[i];
    if (m_bPendingCR) {
      m_bPendingCR = false;
      if (c == '\n') {
        bOk = Put('\n') && bOk;
        continue;
      }
      bOk = Put('\r') && bOk;
    }
    if (c == '\r') {
      m_bPendingCR = true;
    } else {
      bOk = Put(c) && bOk;
    }
  }
  return bOk;
}

bool CFTPTransferFile::WriteBinary(const char* pIn, size_t nCount) {
  if (m_out.size() + nCount > kWriteBehind && !FlushOut()) return false;
  if (nCount >= kWriteBehind) {
    if (plat::CFile::Write(pIn, nCount)) return true;
    Fault("written");
    return false;
  }
  m_out.insert(m_out.end(), pIn, pIn + nCount);
  return true;
}

bool CFTPTransferFile::Write(const void* pBuf, size_t nCount) {
  if (!IsOpen()) {
    errno = EBADF;
    Fault("written");
    return false;
  }
  if (m_out.capacity() < kWriteBehind) m_out.reserve(kWriteBehind);
  const char* p = static_cast<const char*>(pBuf);
  const bool bOk = m_bText ? WriteText(p, nCount) : WriteBinary(p, nCount);
  if (!bOk) Fault("written");
  return bOk;
}

void CFTPTransferFile::Close() {
  if (IsOpen()) {
    if (m_bPendingCR) m_out.push_back('\r');
    FlushOut();
  }
  m_bPendingCR = false;
  m_out.clear();
  plat::CFile::Close();
}
