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
//
// "host[:port]" is split by SplitHostPort, for the host address field and
// for every other place that takes a host and a port (ftpprobe's addresses
// and its proxy).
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

// Why SplitHostPort refused a text.
enum class EHostPortError : uint8_t {
  None,
  NoHost,            // nothing before the port ("", ":21", "[]")
  UnclosedBracket,   // "[::1"
  TextAfterBracket,  // "[::1]x"
  BadHost,           // a blank, a control character, "/" or "@" in the host
  BadPort,           // the text after ":" is not a number from 1 to 65535
};

struct CHostPort {
  std::string m_strHost;      // brackets removed
  uint32_t m_nPort = 0;       // when m_bPortGiven
  bool m_bPortGiven = false;
  std::string m_strPortText;  // what followed ":" (for a message)
};

// A port as written after a host: one to five digits, 1 to 65535. False
// (nPort unchanged) for anything else.
bool ParsePortText(const std::string& strText, uint32_t& nPort);

// Splits "host", "host:port", "[v6]" or "[v6]:port". The port has one to
// five digits and is 1 to 65535; "host:" is refused. An IPv6 address
// without brackets (with or without a "%zone") is taken whole as the host,
// since no port can be told apart from it; other text is split at its
// first colon. A refused text leaves in split what was read of it (the
// host, the port's text) for the message.
EHostPortError SplitHostPort(const std::string& strText, CHostPort& split);

// The scheme strAddress starts with (case-insensitive): its mode and the
// length of its prefix with "://". False for none.
bool FindScheme(const std::string& strAddress, ETlsMode& eMode, size_t& nPrefixLength);

// The host as a URL writes it: an IPv6 address in brackets.
std::string FormatHostForUrl(const std::string& strHost);

// Parses the field with the site's port. False (strError says why) for an
// address with a scheme but no usable host, or with a port that is not 1
// to 65535.
bool ParseHostAddress(const std::string& strAddress, uint32_t nSitePort, CFTPHostAddress& address,
                      std::string& strError);
