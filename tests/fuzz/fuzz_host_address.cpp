// The host and port splitter and the host address field over arbitrary
// text. Nothing may crash; a host that is taken is not empty and holds no
// blank, control character, "/" or "@"; a port that is taken is 1 to 65535;
// a host without brackets in it, written back as a URL writes it (with its
// port), splits into the same host and port; an address with a scheme
// gives what its host and port split into, and a refusal says why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/FTPHostAddress.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

bool IsCleanHost(const std::string& strHost) {
  if (strHost.empty()) return false;
  for (const char ch : strHost) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F || c == '/' || c == '@') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), nSize);

  CHostPort split;
  if (SplitHostPort(strText, split) == EHostPortError::None) {
    Require(IsCleanHost(split.m_strHost));
    Require(!split.m_bPortGiven || (split.m_nPort >= 1 && split.m_nPort <= 65535));
    if (split.m_strHost.find_first_of("[]") == std::string::npos) {
      const std::string strAgain = FormatHostForUrl(split.m_strHost) +
                                   (split.m_bPortGiven ? ":" + std::to_string(split.m_nPort) : std::string());
      CHostPort again;
      Require(SplitHostPort(strAgain, again) == EHostPortError::None);
      Require(again.m_strHost == split.m_strHost && again.m_bPortGiven == split.m_bPortGiven &&
              again.m_nPort == split.m_nPort);
    }
  }

  for (const char* pszScheme : {"", "ftp://", "ftpes://", "ftps://"}) {
    const std::string strAddress = pszScheme + strText;
    CFTPHostAddress address;
    std::string strError;
    const bool bOk = ParseHostAddress(strAddress, 2121, address, strError);
    Require(bOk || !strError.empty());  // a refusal says why
    if (!*pszScheme || !bOk) continue;
    Require(IsCleanHost(address.m_strHost));
    Require(address.m_nPort >= 1 && address.m_nPort <= 65535);
    if (strText.find('/') == std::string::npos) {
      CHostPort hostPort;
      Require(SplitHostPort(strText, hostPort) == EHostPortError::None);
      Require(hostPort.m_strHost == address.m_strHost);
      Require(address.m_nPort == (hostPort.m_bPortGiven ? hostPort.m_nPort : 2121));
    }
  }
  return 0;
}
