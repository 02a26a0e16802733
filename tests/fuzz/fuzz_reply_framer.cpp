// Fuzz target: the control connection's reply framer over arbitrary bytes,
// fed in pieces whose sizes come from the input itself. Every reply handed
// out must end with a line that carries a code and completes the reply,
// carry that code, hold no line with a CR or LF, and stay within the
// limits of one reply; what the framer keeps between pieces stays within
// them too, and once it has overflowed it hands out nothing more. Nothing
// may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/FTPCtrlSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  // The first byte chooses the piece size of the feeding (1 to 256).
  const size_t nPiece = static_cast<size_t>(pData[0]) + 1;
  const char* pBytes = reinterpret_cast<const char*>(pData + 1);
  const size_t nBytes = nSize - 1;

  using CReplyFramer = CFTPCtrlSocket::CReplyFramer;
  CReplyFramer framer;
  bool bOverflowSeen = false;
  auto sink = [&bOverflowSeen](std::vector<std::string>&& lines, uint16_t nCode) {
    if (bOverflowSeen) std::abort();
    if (lines.empty() || lines.size() > CReplyFramer::kMaxReplyLines) std::abort();
    size_t nReplyBytes = 0;
    for (const std::string& strLine : lines) {
      if (strLine.empty() || strLine.size() > CReplyFramer::kMaxLineBytes) std::abort();
      if (strLine.find_first_of("\r\n") != std::string::npos) std::abort();
      nReplyBytes += strLine.size();
    }
    if (nReplyBytes > CReplyFramer::kMaxReplyBytes) std::abort();
    uint16_t nLastCode = 0;
    bool bCompletes = false;
    if (!CFTPCtrlSocket::CReplyFramer::LineCode(lines.back(), nLastCode, bCompletes)) std::abort();
    if (!bCompletes || nLastCode != nCode) std::abort();
    if (nCode < 100 || nCode > 599) std::abort();
    // Only the last line completes the reply.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      uint16_t nInner = 0;
      bool bInnerCompletes = false;
      if (CFTPCtrlSocket::CReplyFramer::LineCode(lines[i], nInner, bInnerCompletes) && bInnerCompletes)
        std::abort();
    }
  };
  for (size_t nFrom = 0; nFrom < nBytes; nFrom += nPiece) {
    const size_t nLen = nBytes - nFrom < nPiece ? nBytes - nFrom : nPiece;
    framer.Feed(pBytes + nFrom, nLen, sink);
    if (framer.m_strLine.size() > CReplyFramer::kMaxLineBytes) std::abort();
    if (framer.m_replyBuffer.size() > CReplyFramer::kMaxReplyLines) std::abort();
    if (framer.Overflowed()) {
      if (!framer.m_strLine.empty() || !framer.m_replyBuffer.empty()) std::abort();
      // The report names the limit the reply went past.
      if (framer.OverflowText()[0] == '\0') std::abort();
      bOverflowSeen = true;
    }
  }
  if (framer.m_strLine.find_first_of("\r\n") != std::string::npos) std::abort();
  return 0;
}
