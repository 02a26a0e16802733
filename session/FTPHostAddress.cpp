// Parsing of the host address field; see FTPHostAddress.h.
#include "session/FTPHostAddress.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "platform/Socket.h"

namespace {

// Turns the text of a host address field into a connection mode, a host and a port.
// ParseHostAddress first has FindScheme match the start of the text against a table of prefixes,
// which sets the mode and says how much to cut off. What remains goes through SplitHostPort, which
// separates host and port and checks both; a refusal comes back as an error code that AddressError
// turns into a message. Text with neither a scheme nor a leading bracket skips the split and its
// checks. The functions share no mutable state, and results travel through reference parameters.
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
    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// An IPv6 address written without brackets, optionally with a "%zone".
bool IsBareIPv6(const std::string& strText) {
  const size_t nZone = strText.find('%');
  // A "%" with no zone after it is no bare address: "fe80::1%" is then split at its first colon
  // and refused for its port text ":1%".
  if (nZone != std::string::npos && nZone + 1 == strText.size()) return false;
  return plat::AddressFamilyOf(strText.substr(0, nZone)) == AF_INET6;
}

// True for an empty text as well, so the caller tests for an empty host first.
bool IsHostText(const std::string& strHost) {
  return std::none_of(strHost.begin(), strHost.end(), [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return std::isspace(c) || c < 0x20 || c == 0x7F || c == '/' || c == '@';
  });
}

}  // namespace

bool ParsePortText(const std::string& strText, uint32_t& nPort) {
  // Five digits keep n at 99999 or less, so the sum cannot overflow; leading zeros count, so
  // "00021" is 21 but "000021" is refused.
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

EHostPortError SplitHostPort(const std::string& strText, CHostPort& split) {
  split = CHostPort();
  if (!strText.empty() && strText.front() == '[') {
    const size_t nClose = strText.find(']');
    if (nClose == std::string::npos) return EHostPortError::UnclosedBracket;
    // For "[]" nClose is 1, so the host is empty and is refused below as NoHost.
    split.m_strHost = strText.substr(1, nClose - 1);
    const std::string strAfter = strText.substr(nClose + 1);
    if (!strAfter.empty()) {
      if (strAfter.front() != ':') return EHostPortError::TextAfterBracket;
      split.m_bPortGiven = true;
      split.m_strPortText = strAfter.substr(1);
    }
  } else if (IsBareIPv6(strText)) {
    split.m_strHost = strText;
  } else {
    const size_t nColon = strText.find(':');
    split.m_strHost = strText.substr(0, nColon);
    if (nColon != std::string::npos) {
      // Set even when nothing follows the colon, so that "host:" reaches ParsePortText and is
      // refused instead of silently getting the default port.
      split.m_bPortGiven = true;
      split.m_strPortText = strText.substr(nColon + 1);
    }
  }
  if (split.m_strHost.empty()) return EHostPortError::NoHost;
  if (!IsHostText(split.m_strHost)) return EHostPortError::BadHost;
  if (split.m_bPortGiven && !ParsePortText(split.m_strPortText, split.m_nPort)) return EHostPortError::BadPort;
  return EHostPortError::None;
}

bool FindScheme(const std::string& strAddress, ETlsMode& eMode, size_t& nPrefixLength) {
  for (const CScheme& scheme : kSchemes) {
    if (StartsWithNoCase(strAddress, scheme.pszPrefix)) {
      eMode = scheme.eMode;
      nPrefixLength = std::string(scheme.pszPrefix).size();
      return true;
    }
  }
  return false;
}

std::string FormatHostForUrl(const std::string& strHost) {
  // Expects a host without brackets, as SplitHostPort leaves it; any colon marks it as IPv6, so
  // "::1" becomes "[::1]".
  return strHost.find(':') != std::string::npos ? "[" + strHost + "]" : strHost;
}

namespace {

// The message of a refused address, naming the whole field.
std::string AddressError(EHostPortError eError, const std::string& strAddress) {
  switch (eError) {
    case EHostPortError::NoHost: return "The address \"" + strAddress + "\" names no host.";
    case EHostPortError::UnclosedBracket:
    case EHostPortError::TextAfterBracket:
      return "The address \"" + strAddress + "\" has an IPv6 host without its closing \"]\".";
    case EHostPortError::BadHost: return "The host in \"" + strAddress + "\" is not a host name or address.";
    case EHostPortError::BadPort: return "The port in \"" + strAddress + "\" is not a number from 1 to 65535.";
    case EHostPortError::None: break;
  }
  return std::string();
}

}  // namespace

bool ParseHostAddress(const std::string& strAddress, uint32_t nSitePort, CFTPHostAddress& address,
                      std::string& strError) {
  // Filled locally and copied out only on success, so a refused text leaves the caller's address
  // unchanged.
  CFTPHostAddress result;
  result.m_nPort = nSitePort;
  size_t nPrefix = 0;
  const bool bScheme = FindScheme(strAddress, result.m_eMode, nPrefix);
  if (!bScheme && (strAddress.empty() || strAddress.front() != '[')) {
    // A bare host is taken as written, except an IPv6 address in brackets
    // ("[2001:db8::1]" or "[::1]:2121"), which is what a URL would hold.
    result.m_strHost = strAddress;
    address = result;
    return true;
  }
  std::string strRest = strAddress.substr(nPrefix);
  // Only an address with a scheme may carry a path; "[::1]/x" keeps its slash and is refused as
  // text after the bracket.
  if (bScheme) strRest = strRest.substr(0, strRest.find('/'));
  CHostPort split;
  if (const EHostPortError eError = SplitHostPort(strRest, split); eError != EHostPortError::None) {
    strError = AddressError(eError, strAddress);
    return false;
  }
  result.m_strHost = split.m_strHost;
  if (split.m_bPortGiven) result.m_nPort = split.m_nPort;
  if (result.m_eMode == ETlsMode::Implicit && !split.m_bPortGiven && nSitePort == 21)
    result.m_nPort = kImplicitTlsPort;
  address = result;
  return true;
}
