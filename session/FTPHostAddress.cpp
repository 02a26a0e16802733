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

// Splits "host", "host:port", "[v6]" or "[v6]:port" in strRest (the part
// of strAddress after the scheme) into the host (brackets removed) and the
// port. An IPv6 address needs its brackets when a port follows; one
// without brackets (two colons or more) is taken whole as the host.
bool SplitHostAndPort(const std::string& strAddress, std::string& strRest, uint32_t& nPort,
                      bool& bPortGiven, std::string& strError) {
  std::string strPortText;
  bPortGiven = false;
  if (!strRest.empty() && strRest.front() == '[') {
    const size_t nClose = strRest.find(']');
    const std::string strAfter = nClose == std::string::npos ? std::string() : strRest.substr(nClose + 1);
    if (nClose == std::string::npos || (!strAfter.empty() && strAfter.front() != ':')) {
      strError = "The address \"" + strAddress + "\" has an IPv6 host without its closing \"]\".";
      return false;
    }
    if (!strAfter.empty()) {
      bPortGiven = true;
      strPortText = strAfter.substr(1);
    }
    strRest = strRest.substr(1, nClose - 1);
  } else {
    const size_t nColon = strRest.find(':');
    if (nColon != std::string::npos && strRest.find(':', nColon + 1) == std::string::npos) {
      bPortGiven = true;
      strPortText = strRest.substr(nColon + 1);
      strRest.resize(nColon);
    }
  }
  if (bPortGiven && !ParsePort(strPortText, nPort)) {
    strError = "The port in \"" + strAddress + "\" is not a number from 1 to 65535.";
    return false;
  }
  return true;
}

}  // namespace

std::string FormatHostForUrl(const std::string& strHost) {
  return strHost.find(':') != std::string::npos ? "[" + strHost + "]" : strHost;
}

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
    // A bare host is taken as written, except an IPv6 address in brackets
    // ("[2001:db8::1]" or "[::1]:2121"), which is what a URL would hold.
    std::string strHost = strAddress;
    if (!strHost.empty() && strHost.front() == '[') {
      bool bPortGiven = false;
      if (!SplitHostAndPort(strAddress, strHost, result.m_nPort, bPortGiven, strError)) return false;
    }
    result.m_strHost = strHost;
    address = result;
    return true;
  }
  result.m_eMode = pScheme->eMode;
  std::string strRest = strAddress.substr(std::string(pScheme->pszPrefix).size());
  strRest = strRest.substr(0, strRest.find('/'));
  bool bPortGiven = false;
  if (!SplitHostAndPort(strAddress, strRest, result.m_nPort, bPortGiven, strError)) return false;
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
