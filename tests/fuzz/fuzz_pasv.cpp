// The PASV, EPSV, SIZE, FEAT and expected-size readers over arbitrary
// replies: the input is cut into lines at LF; the whole set is read as one
// reply, and each line on its own. Nothing may crash; a PASV reply that is
// read held at least the five commas of four address and two port numbers,
// and its address the three separators; an EPSV port is never 0; a size
// is only read from a one-line reply; features come only from a 211.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "session/FTPRemoteManager.h"

namespace {

void CheckPassive(const std::vector<std::string>& lines) {
  std::string strHost;
  uint16_t nPort = 0;
  if (!CFTPRemoteManager::ParsePassiveReply(lines, strHost, nPort)) return;
  if (lines.empty() || std::count(lines.front().begin(), lines.front().end(), ',') < 5) std::abort();
  if (std::count(strHost.begin(), strHost.end(), '.') < 3) std::abort();
}

void CheckSize(const std::vector<std::string>& lines) {
  const uint64_t nSize = CFTPRemoteManager::ParseExpectedSize(lines);
  if (lines.size() != 1 && nSize != 0) std::abort();
  uint64_t nReplied = 0;
  if (CFTPRemoteManager::ParseSizeReply(lines, nReplied) && (lines.size() != 1 || lines.front().rfind("213 ", 0) != 0))
    std::abort();
}

void CheckExtended(const std::vector<std::string>& lines) {
  uint16_t nPort = 0;
  if (CFTPRemoteManager::ParseExtendedPassiveReply(lines, nPort) && nPort == 0) std::abort();
  const CFTPServerFeatures none = CFTPServerFeatures::FromReply(lines, 500);
  if (none.m_bKnown || none.m_bUtf8 || none.m_bMlsd) std::abort();
  const CFTPServerFeatures features = CFTPServerFeatures::FromReply(lines, 211);
  if (!features.m_bKnown) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
  std::vector<std::string> lines;
  size_t nStart = 0;
  while (nStart <= strInput.size()) {
    size_t nEnd = strInput.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strInput.size();
    lines.push_back(strInput.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
  }
  CheckPassive(lines);
  CheckSize(lines);
  CheckExtended(lines);
  for (const std::string& strLine : lines) {
    CheckPassive({strLine});
    CheckSize({strLine});
    CheckExtended({strLine});
  }
  return 0;
}
