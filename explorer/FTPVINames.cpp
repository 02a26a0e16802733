// Display forms of names: UTF-8 checked strictly, Latin-1 for the rest,
// controls replaced by visible stand-ins.
#include "explorer/FTPVINames.h"

#include <cstdint>

#include "app/shared/FTPHelpers.h"

namespace explorer {

namespace {

// Length of the valid UTF-8 sequence at str[p] and its code point, or 0.
size_t DecodeAt(std::string_view str, size_t p, uint32_t& cp) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(str[i]); };
  const unsigned char c = byte(p);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n;
  uint32_t nMin;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, nMin = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, nMin = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, nMin = 0x10000;
  } else {
    return 0;
  }
  if (p + n > str.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    const unsigned char t = byte(p + i);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Characters that a text control would act on rather than show: C0 and C1
// controls, DEL, and the ones that reorder or break the line.
bool IsReplaced(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  switch (cp) {
    case 0x061C:                                         // Arabic letter mark
    case 0x200E: case 0x200F:                            // LRM, RLM
    case 0x2028: case 0x2029:                            // line, paragraph separator
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:  // embeddings, overrides
    case 0x2066: case 0x2067: case 0x2068: case 0x2069:  // isolates
      return true;
    default:
      return false;
  }
}

uint32_t StandIn(uint32_t cp) {
  if (cp < 0x20) return 0x2400 + cp;
  if (cp == 0x7F) return 0x2421;
  return 0xFFFD;
}

void AppendShown(std::string& out, uint32_t cp) { AppendUtf8(out, IsReplaced(cp) ? StandIn(cp) : cp); }

bool IsPlainAscii(std::string_view str) {
  for (const char ch : str) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view str) {
  uint32_t cp;
  for (size_t p = 0; p < str.size();) {
    const size_t n = DecodeAt(str, p, cp);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

bool IsShownAsIs(std::string_view strRaw) {
  if (IsPlainAscii(strRaw)) return true;
  uint32_t cp;
  for (size_t p = 0; p < strRaw.size();) {
    const size_t n = DecodeAt(strRaw, p, cp);
    if (n == 0 || IsReplaced(cp)) return false;
    p += n;
  }
  return true;
}

std::string MakeDisplayName(std::string_view strRaw) {
  if (IsPlainAscii(strRaw)) return std::string(strRaw);
  std::string out;
  out.reserve(strRaw.size() + 8);
  uint32_t cp;
  if (IsValidUtf8(strRaw)) {
    for (size_t p = 0; p < strRaw.size();) {
      p += DecodeAt(strRaw, p, cp);
      AppendShown(out, cp);
    }
  } else {
    // Latin-1: each byte is the character of the same number.
    for (const char ch : strRaw) AppendShown(out, static_cast<unsigned char>(ch));
  }
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + ('a' - 'A'));
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + ('a' - 'A'));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace explorer
