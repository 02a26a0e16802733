// What a server says it can do in its reply to FEAT (RFC 2389):
//
//   211-Features:
//    EPSV
//    MDTM
//    MLST type*;size*;modify*;perm*;unique*;
//    REST STREAM
//    SIZE
//    UTF8
//   211 End
//
// Feature lines begin with a blank; the first word is the feature, in any
// letter case. A server that refuses FEAT has none of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CFTPServerFeatures {
  bool m_bKnown = false;  // FEAT was answered with a feature list
  bool m_bUtf8 = false;
  bool m_bMlsd = false;   // MLST listed: MLSD goes with it (RFC 3659)
  bool m_bMdtm = false;
  bool m_bSize = false;
  bool m_bEpsv = false;
  bool m_bRestStream = false;

  // Reads the reply to FEAT; a reply that is not 211 gives no features.
  static CFTPServerFeatures FromReply(const std::vector<std::string>& lines, uint16_t nCode);
};
