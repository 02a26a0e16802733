// Decoding of texts from the media into UTF-8.
#include "copier/QCText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qc {

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is not one.
size_t Utf8SequenceAt(std::string_view s, size_t p) {
  // The cast matters because char may be signed: byte 0xC3 would then be negative and fail the
  // range tests below.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(p);
  if (c < 0x80) return 1;
  size_t nLen = 0;
  uint32_t nCode = 0;
  // 0xC0 and 0xC1 are left out as lead bytes because they could only start overlong forms of codes
  // below 0x80.
  if (c >= 0xC2 && c <= 0xDF) { nLen = 2; nCode = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { nLen = 3; nCode = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { nLen = 4; nCode = c & 0x07; }
  else return 0;
  // A sequence cut off by the end of the text is refused here, before the loop could read past it.
  if (p + nLen > s.size()) return 0;
  for (size_t i = 1; i < nLen; ++i) {
    if ((b(p + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A8 starts with 0x03 and becomes (0x03 << 6) | 0x28
    // = 0xE8.
    nCode = (nCode << 6) | (b(p + i) & 0x3F);
  }
  // Refuses codes written longer than needed, such as E0 80 80 for 0, and codes above the Unicode
  // limit.
  if ((nLen == 3 && nCode < 0x800) || (nLen == 4 && (nCode < 0x10000 || nCode > 0x10FFFF))) return 0;
  if (nCode >= 0xD800 && nCode <= 0xDFFF) return 0;  // surrogates are not characters
  return nLen;
}

// One bad sequence makes the whole text invalid, so callers choose a single encoding for all of
// it. Empty text is valid.
bool IsValidUtf8(std::string_view s) {
  for (size_t p = 0; p < s.size();) {
    const size_t n = Utf8SequenceAt(s, p);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// Three bytes are enough here, since callers pass only single bytes or table values up to 0xFFFD.
// For example, 0x20AC becomes E2 82 AC.
void AppendCodePoint(std::string& strOut, uint32_t nCode) {
  if (nCode < 0x80) {
    strOut += static_cast<char>(nCode);
  } else if (nCode < 0x800) {
    strOut += static_cast<char>(0xC0 | (nCode >> 6));
    strOut += static_cast<char>(0x80 | (nCode & 0x3F));
  } else {
    strOut += static_cast<char>(0xE0 | (nCode >> 12));
    strOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
    strOut += static_cast<char>(0x80 | (nCode & 0x3F));
  }
}

// Windows-1252 0x80..0x9F; the five holes of the code page become U+FFFD.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Without bWindows1252, each byte is its own code point, so 0x80..0x9F become control characters
// instead of table entries.
std::string FromSingleByte(std::string_view bytes, bool bWindows1252) {
  std::string strOut;
  strOut.reserve(bytes.size() + bytes.size() / 4);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (bWindows1252 && c >= 0x80 && c <= 0x9F) AppendCodePoint(strOut, kCp1252High[c - 0x80]);
    else AppendCodePoint(strOut, c);
  }
  return strOut;
}

}  // namespace

std::vector<std::string> DecodeTextLines(std::string_view bytes) {
  std::string strText;
  if (IsValidUtf8(bytes)) {
    // A BOM is itself valid UTF-8, so it passes the check and has to be cut here. On shorter texts
    // substr returns what there is.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    strText.assign(bytes);
  } else {
    strText = FromSingleByte(bytes, true);
  }
  std::vector<std::string> vLines;
  std::string strLine;
  bool bAfterCr = false;
  for (const char ch : strText) {
    // The CR has already ended the line, so the LF of a CRLF pair is skipped: "a\r\nb" gives "a"
    // and "b", with no empty line between.
    if (ch == '\n' && bAfterCr) {
      bAfterCr = false;
      continue;
    }
    bAfterCr = ch == '\r';
    if (ch == '\r' || ch == '\n') {
      vLines.push_back(std::move(strLine));
      // A moved-from string has unspecified content, so it is cleared before the next line is
      // collected.
      strLine.clear();
    } else if (ch != '\0') {
      strLine += ch;
    }
  }
  // Keeps a last line that has no line end, while "a\n" still gives one line and not an extra
  // empty one.
  if (!strLine.empty()) vLines.push_back(std::move(strLine));
  return vLines;
}

std::string DisplayName(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return FromSingleByte(bytes, false);
}

std::string SystemErrorText(int nErr) {
  switch (nErr) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES: return "permesso negato";
    case EPERM: return "operazione non permessa";
    case EIO: return "errore di input/output";
    case ENOSPC: return "spazio esaurito sul dispositivo";
    case EDQUOT: return "quota del disco superata";
    case EROFS: return "file system in sola lettura";
    case ENOTDIR: return "non \xC3\xA8 una cartella";
    case EISDIR: return "\xC3\xA8 una cartella";
    case EFBIG: return "file troppo grande";
    case ENAMETOOLONG: return "nome troppo lungo";
    case ELOOP: return "troppi collegamenti simbolici";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case ENOMEM: return "memoria esaurita";
    case EBUSY: return "dispositivo occupato";
    case ENXIO:
    case ENODEV: return "dispositivo non disponibile";
    case EEXIST: return "il file esiste gi\xC3\xA0";
    default: return std::strerror(nErr);
  }
}

std::vector<std::string> LoadTextFile(const std::string& strSystemPath) {
  // A folder can be opened this way too, but its first read fails, so it gives an empty list.
  const int fd = ::open(strSystemPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string strBytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    strBytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return DecodeTextLines(strBytes);
}

}  // namespace qc
