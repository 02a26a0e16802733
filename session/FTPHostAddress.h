// The host address field of a site chooses how the connection is secured
// (the profile keeps the field as the user typed it):
//
//   ftpes://host[:port]   explicit TLS, required: AUTH TLS after the greeting
//   ftps://host[:port]    implicit TLS: the connection is TLS from its first
//                         byte; port 990 when the site keeps the default 21
//   ftp://host[:port]     plain FTP only
//   host                  AUTH TLS is tried; only a server that refuses it
//                         gets a plain connection (and the log says so)
//
// The scheme is case-insensitive; a port written in the address wins over
// the site's port; a path after the host ("ftpes://host/") is ignored. An
// IPv6 address is written in brackets when a port may follow
// ("ftp://[::1]:2121", "[2001:db8::7]"); the host keeps it without them. A
// bare host without brackets is taken as it is written, as before.
#pragma once
#include <cstdint>
#include <string>

enum class ETlsMode : uint8_t {
  Auto,      // bare host: AUTH TLS, plain when the server refuses it
  Plain,     // ftp://
  Explicit,  // ftpes://
  Implicit,  // ftps://
};

struct CFTPHostAddress {
  ETlsMode m_eMode = ETlsMode::Auto;
  std::string m_strHost;
  uint32_t m_nPort = 21;
};

inline constexpr uint32_t kImplicitTlsPort = 990;

// Parses the field with the site's port. False (strError says why) for an
// address with a scheme but no host, or with a port that is not 1 to 65535.
// The host as a URL writes it: an IPv6 address in brackets.
std::string FormatHostForUrl(const std::string& strHost);

bool ParseHostAddress(const std::string& strAddress, uint32_t nSitePort, CFTPHostAddress& address,
                      std::string& strError);
