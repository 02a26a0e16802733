// Checks shared by the fuzz targets: a failed requirement stops the run at
// once (libFuzzer keeps the input), and an independent UTF-8 decoder that
// the text the code under test produces is checked against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline void Require(bool bOk) {
  if (!bOk) __builtin_trap();
}

// The code points of s when it is valid UTF-8 (RFC 3629: no surrogates, no
// overlong forms, nothing above U+10FFFF), appended to out; false otherwise.
inline bool Utf8CodePoints(std::string_view s, std::vector<uint32_t>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += n;
  }
  return true;
}

inline bool ValidUtf8(std::string_view s) {
  std::vector<uint32_t> cps;
  return Utf8CodePoints(s, cps);
}
