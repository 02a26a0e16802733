// The MLSD parser; see FTPMlsdParser.h.
#include "session/FTPMlsdParser.h"

#include <cctype>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ReadDigits(std::string_view text, uint64_t nMax, uint64_t& nValue) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t nDigit = static_cast<uint64_t>(c - '0');
    if (n > (nMax - nDigit) / 10) return false;
    n = n * 10 + nDigit;
  }
  nValue = n;
  return true;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

enum class EKind { File, Folder, Skip };

EKind KindOfType(std::string_view value, std::string& strLinkTarget) {
  if (EqualsNoCase(value, "file")) return EKind::File;
  if (EqualsNoCase(value, "dir")) return EKind::Folder;
  // "OS.unix=slink:/usr/bin" (the target may be missing), as some servers
  // send for symbolic links; shown as a file with its target, as LIST
  // shows links.
  constexpr std::string_view kLink = "OS.unix=slink";
  if (StartsWithNoCase(value, kLink)) {
    const std::string_view rest = value.substr(kLink.size());
    if (!rest.empty() && rest.front() == ':') strLinkTarget = std::string(rest.substr(1));
    return EKind::File;
  }
  if (EqualsNoCase(value, "OS.unix=symlink")) return EKind::File;
  return EKind::Skip;  // cdir, pdir, devices and what else a server invents
}

}  // namespace

CFTPMlsdParser::CFTPMlsdParser(const std::string& strLoginPath, const std::string& strWorkPath)
    : m_strLoginPath(strLoginPath), m_strWorkPath(strWorkPath) {}

bool CFTPMlsdParser::ReadTimeValue(std::string_view value, plat::CTime& time) {
  const size_t nDot = value.find('.');
  if (nDot != std::string_view::npos) {
    uint64_t nFraction = 0;
    if (!ReadDigits(value.substr(nDot + 1), UINT64_MAX, nFraction)) return false;
    value = value.substr(0, nDot);
  }
  if (value.size() != 14) return false;
  uint64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadDigits(value.substr(0, 4), 9999, y) || !ReadDigits(value.substr(4, 2), 99, mo) ||
      !ReadDigits(value.substr(6, 2), 99, d) || !ReadDigits(value.substr(8, 2), 99, h) ||
      !ReadDigits(value.substr(10, 2), 99, mi) || !ReadDigits(value.substr(12, 2), 99, s))
    return false;
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1) return false;
  const unsigned nMonthDays = kDays[mo - 1] + (mo == 2 && IsLeap(y) ? 1 : 0);
  // 60 seconds: a leap second, which RFC 3659 allows.
  if (d > nMonthDays || h > 23 || mi > 59 || s > 60) return false;
  time = DaysFromCivil(static_cast<int64_t>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
         static_cast<int64_t>(h * 3600 + mi * 60 + s);
  return true;
}

bool CFTPMlsdParser::ReadLine(std::string_view line, CEntry& entry) const {
  // The facts end at the first blank; the name is everything after it.
  const size_t nBlank = line.find(' ');
  if (nBlank == std::string_view::npos) return false;
  const std::string_view name = line.substr(nBlank + 1);
  std::string_view facts = line.substr(0, nBlank);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  entry = CEntry();
  EKind eKind = EKind::Skip;
  bool bTypeSeen = false;
  while (!facts.empty()) {
    const size_t nSemi = facts.find(';');
    const std::string_view fact = facts.substr(0, nSemi);
    facts = nSemi == std::string_view::npos ? std::string_view() : facts.substr(nSemi + 1);
    const size_t nEq = fact.find('=');
    if (nEq == std::string_view::npos) continue;
    const std::string_view key = fact.substr(0, nEq);
    const std::string_view value = fact.substr(nEq + 1);
    if (EqualsNoCase(key, "type")) {
      bTypeSeen = true;
      eKind = KindOfType(value, entry.strLinkTarget);
    } else if (EqualsNoCase(key, "size")) {
      uint64_t nSize = 0;
      if (ReadDigits(value, UINT64_MAX, nSize)) {
        entry.nSize = nSize;
        entry.bSizeKnown = true;
      }
    } else if (EqualsNoCase(key, "modify")) {
      plat::CTime time = 0;
      if (ReadTimeValue(value, time)) entry.time = time;
    }
  }
  // An entry without its type cannot be told file from folder.
  if (!bTypeSeen || eKind == EKind::Skip) return false;
  entry.bIsFile = eKind == EKind::File;
  if (!entry.bIsFile) entry.nSize = 0;
  entry.strName = std::string(name);
  // A relative target lies in the listed folder.
  if (!entry.strLinkTarget.empty() && entry.strLinkTarget.front() != '/') {
    std::string strPath = m_strLoginPath + "/";
    if (!m_strWorkPath.empty()) strPath += m_strWorkPath + "/";
    entry.strLinkTarget = strPath + entry.strLinkTarget;
  }
  return true;
}

bool CFTPMlsdParser::ParseLine(std::string_view line, CFTPFolderContent& content) const {
  CEntry entry;
  if (!ReadLine(line, entry)) return false;
  content.Add(entry.strName, entry.bIsFile, entry.time, entry.nSize, entry.strLinkTarget, entry.bSizeKnown);
  return true;
}

bool CFTPMlsdParser::ParseListingFile(plat::CFileBase& file, CFTPFolderContent& content,
                                      const CFTPListingParser::AfterLine& afterLine) const {
  return CFTPListingParser::ReadListingLines(file, afterLine,
                                             [&](const std::string& strLine) { ParseLine(strLine, content); });
}

bool CFTPMlsdParser::ParseListingText(std::string_view text, CFTPFolderContent& content,
                                      const CFTPListingParser::AfterLine& afterLine) const {
  return CFTPListingParser::ReadListingLines(text, afterLine,
                                             [&](const std::string& strLine) { ParseLine(strLine, content); });
}
