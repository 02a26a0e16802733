// Parsing of the host address field; see FTPHostAddress.h.
#include "session/FTPHostAddress.h"

#include <algorithm>
#include <cctype>

namespace {

struct CScheme {
  const char* pszPrefix;
  ETlsMode eMode;
};

// Longest first: "ftps://" must not take "ftpes://" apart.
constexpr CScheme kSchemes[] = {
    {"ftpes://", ETlsMode::Explicit},
    {"ftps://", ETlsMode::Implicit},
    {"ftp://", ETlsMode::Plain},
};

bool StartsWithNoCase(const std::string& strText, const char* pszPrefix) {
  const std::string strPrefix = pszPrefix;
  if (strText.size() < strPrefix.size()) return false;
  return std::equal(strPrefix.begin(), strPrefix.end(), strText.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool ParsePort(const std::string& strText, uint32_t& nPort) {
  if (strText.empty() || strText.size() > 5) return false;
  uint32_t n = 0;
  for (char c : strText) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n < 1 || n > 65535) return false;
  nPort = n;
  return true;
}

}  // namespace

bool ParseHostAddress(const std::string& strAddress, uint32_t nSitePort, CFTPHostAddress& address,
                      std::string& strError) {
  CFTPHostAddress result;
  result.m_nPort = nSitePort;
  const CScheme* pScheme = nullptr;
  for (const CScheme& scheme : kSchemes) {
    if (StartsWithNoCase(strAddress, scheme.pszPrefix)) {
      pScheme = &scheme;
      break;
    }
  }
  if (!pScheme) {
    result.m_strHost = strAddress;
    address = result;
    return true;
  }
  result.m_eMode = pScheme->eMode;
  std::string strRest = strAddress.substr(std::string(pScheme->pszPrefix).size());
  strRest = strRest.substr(0, strRest.find('/'));
  const size_t nColon = strRest.rfind(':');
  bool bPortGiven = false;
  if (nColon != std::string::npos) {
    if (!ParsePort(strRest.substr(nColon + 1), result.m_nPort)) {
      strError = "The port in \"" + strAddress + "\" is not a number from 1 to 65535.";
      return false;
    }
    bPortGiven = true;
    strRest.resize(nColon);
  }
  if (strRest.empty()) {
    strError = "The address \"" + strAddress + "\" names no host.";
    return false;
  }
  result.m_strHost = strRest;
  if (result.m_eMode == ETlsMode::Implicit && !bPortGiven && nSitePort == 21)
    result.m_nPort = kImplicitTlsPort;
  address = result;
  return true;
}
