// The MLSD parser; see FTPMlsdParser.h.
#include "session/FTPMlsdParser.h"

#include <cctype>

namespace {

// Turns MLSD listing lines into entries of a folder's content. Both listing functions pass each
// line they are given to ParseLine, which lets ReadLine split it into facts and name and adds the
// result to the content only when ReadLine accepts it. The helpers here read the single values:
// digits, dates and types. Parsing changes no member; the two stored paths serve only to complete
// relative link targets.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts below matter: tolower is undefined for negative char values, which bytes above 127
  // can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Accepts digits only, so signs, blanks and empty text fail; nValue is written only on success.
// nMax must be at least 9, or the subtraction in the limit test would wrap.
bool ReadDigits(std::string_view text, uint64_t nMax, uint64_t& nValue) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t nDigit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so n cannot overflow. With nMax 99, n = 9 and digit 9 pass (9 >
    // 90 / 10 is false), but a third digit fails.
    if (n > (nMax - nDigit) / 10) return false;
    n = n * 10 + nDigit;
  }
  nValue = n;
  return true;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 shifts day 0 from 0000-03-01 to 1970-01-01. For
  // 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

enum class EKind { File, Folder, Link, Skip };

// "OS.unix=slink:TARGET", the target running to the end of the fact.
constexpr std::string_view kSlinkWithTarget = "OS.unix=slink:";

EKind KindOfType(std::string_view value) {
  if (EqualsNoCase(value, "file")) return EKind::File;
  if (EqualsNoCase(value, "dir")) return EKind::Folder;
  // A symbolic link: "OS.unix=slink" (RFC 3659's example) or
  // "OS.unix=symlink", without a target.
  if (EqualsNoCase(value, "OS.unix=slink") || EqualsNoCase(value, "OS.unix=symlink")) return EKind::Link;
  return EKind::Skip;  // cdir, pdir, devices and what else a server invents
}

// A fact that may follow a link target: name=value, the name not empty
// (the piece holds no ";" and no blank already).
bool IsFact(std::string_view piece) {
  const size_t nEq = piece.find('=');
  return nEq != std::string_view::npos && nEq > 0;
}

// Where the target of "slink:" that starts at nStart ends. The target is
// sent as it is, so it may hold blanks and ";": it ends at a ";" after which
// only facts follow up to the blank before the name. The first ";" with at
// least one fact after it wins (ProFTPD sends more facts after the type),
// else the first ";" with the blank right after it (the type last); without
// either the target ends at the first blank. npos when no blank follows.
// Each blank-free run is walked once from its end, so a long line costs
// its length.
size_t EndOfLinkTarget(std::string_view line, size_t nStart) {
  size_t nBare = std::string_view::npos;
  for (size_t nRun = nStart;;) {
    const size_t nBlank = line.find(' ', nRun);
    if (nBlank == std::string_view::npos) break;
    if (nBlank + 1 < line.size() && nBlank > nRun && line[nBlank - 1] == ';') {
      if (nBare == std::string_view::npos) nBare = nBlank - 1;
      size_t nBest = std::string_view::npos;
      size_t nEnd = nBlank - 1;  // the ";" after the piece looked at
      while (nEnd > nRun) {
        size_t nSemi = nEnd;
        while (nSemi > nRun && line[nSemi - 1] != ';') --nSemi;
        if (nSemi == nRun) break;  // the piece begins the run: target text
        --nSemi;
        if (!IsFact(line.substr(nSemi + 1, nEnd - nSemi - 1))) break;
        nBest = nSemi;
        nEnd = nSemi;
      }
      if (nBest != std::string_view::npos) return nBest;
    }
    nRun = nBlank + 1;
  }
  if (nBare != std::string_view::npos) return nBare;
  return line.find(' ', nStart);
}

}  // namespace

CFTPMlsdParser::CFTPMlsdParser(const std::string& strLoginPath, const std::string& strWorkPath)
    : m_strLoginPath(strLoginPath), m_strWorkPath(strWorkPath) {}

bool CFTPMlsdParser::ReadTimeValue(std::string_view value, plat::CTime& time) {
  const size_t nDot = value.find('.');
  if (nDot != std::string_view::npos) {
    uint64_t nFraction = 0;
    // The fraction must be valid digits, yet it is dropped: "20240303101502.123" gives the same
    // time as without ".123".
    if (!ReadDigits(value.substr(nDot + 1), UINT64_MAX, nFraction)) return false;
    value = value.substr(0, nDot);
  }
  // The exact length keeps every substr below in range.
  if (value.size() != 14) return false;
  uint64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadDigits(value.substr(0, 4), 9999, y) || !ReadDigits(value.substr(4, 2), 99, mo) ||
      !ReadDigits(value.substr(6, 2), 99, d) || !ReadDigits(value.substr(8, 2), 99, h) ||
      !ReadDigits(value.substr(10, 2), 99, mi) || !ReadDigits(value.substr(12, 2), 99, s))
    return false;
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays.
  if (mo < 1 || mo > 12 || d < 1) return false;
  const unsigned nMonthDays = kDays[mo - 1] + (mo == 2 && IsLeap(y) ? 1 : 0);
  // 60 seconds: a leap second, which RFC 3659 allows.
  if (d > nMonthDays || h > 23 || mi > 59 || s > 60) return false;
  // Second 60 simply runs on: 23:59:60 becomes 00:00:00 of the next day.
  time = DaysFromCivil(static_cast<int64_t>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
         static_cast<int64_t>(h * 3600 + mi * 60 + s);
  return true;
}

bool CFTPMlsdParser::ReadLine(std::string_view line, CEntry& entry) const {
  entry = CEntry();
  EKind eKind = EKind::Skip;
  bool bTypeSeen = false;
  // Facts end with ";"; the first blank between them ends the list (the
  // last fact may lack its ";"), and the name is everything after it.
  std::string_view name;
  for (size_t nPos = 0;;) {
    if (nPos < line.size() && line[nPos] == ' ') {
      name = line.substr(nPos + 1);
      break;
    }
    const size_t nEnd = line.find_first_of("; ", nPos);
    if (nEnd == std::string_view::npos) return false;  // no name
    const std::string_view fact = line.substr(nPos, nEnd - nPos);
    size_t nNext = line[nEnd] == ';' ? nEnd + 1 : nEnd;
    const size_t nEq = fact.find('=');
    if (nEq != std::string_view::npos) {
      const std::string_view key = fact.substr(0, nEq);
      const std::string_view value = fact.substr(nEq + 1);
      if (EqualsNoCase(key, "type")) {
        bTypeSeen = true;
        entry.strLinkTarget.clear();
        if (StartsWithNoCase(value, kSlinkWithTarget)) {
          // The target may hold what ends facts: it is read on its own.
          const size_t nTarget = nPos + nEq + 1 + kSlinkWithTarget.size();
          const size_t nTargetEnd = EndOfLinkTarget(line, nTarget);
          if (nTargetEnd == std::string_view::npos) return false;
          entry.strLinkTarget = std::string(line.substr(nTarget, nTargetEnd - nTarget));
          eKind = EKind::Link;
          nNext = line[nTargetEnd] == ';' ? nTargetEnd + 1 : nTargetEnd;
        } else {
          eKind = KindOfType(value);
        }
      } else if (EqualsNoCase(key, "size")) {
        uint64_t nSize = 0;
        if (ReadDigits(value, UINT64_MAX, nSize)) entry.nSize = nSize;
      } else if (EqualsNoCase(key, "modify")) {
        plat::CTime time = 0;
        if (ReadTimeValue(value, time)) entry.time = time;
      }
    }
    nPos = nNext;
  }
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  // An entry without its type cannot be told file from folder.
  if (!bTypeSeen || eKind == EKind::Skip) return false;
  entry.strName = std::string(name);
  // A link is a folder, as LIST shows it: opened, it is explored; a link
  // to a file fails that and is downloaded instead (the panes do that),
  // and a delete removes the link itself. It keeps its listed size, the
  // link's own. Only folders that are no links have no size.
  entry.bIsFile = eKind == EKind::File;
  if (eKind == EKind::Folder) entry.nSize = 0;
  if (eKind != EKind::Link) return true;
  // A link listed without its target (ProFTPD's "OS.unix=symlink",
  // pure-ftpd's "OS.unix=slink:" with nothing after it) is named by its
  // own path: the server follows that as it follows the target, and the
  // item stays a link.
  if (entry.strLinkTarget.empty()) entry.strLinkTarget = entry.strName;
  // A relative target lies in the listed folder.
  if (entry.strLinkTarget.front() != '/') {
    std::string strPath = m_strLoginPath + "/";
    if (!m_strWorkPath.empty()) strPath += m_strWorkPath + "/";
    entry.strLinkTarget = strPath + entry.strLinkTarget;
  }
  return true;
}

bool CFTPMlsdParser::ParseLine(std::string_view line, CFTPFolderContent& content) const {
  CEntry entry;
  if (!ReadLine(line, entry)) return false;
  content.Add(entry.strName, entry.bIsFile, entry.time, entry.nSize, entry.strLinkTarget);
  return true;
}

bool CFTPMlsdParser::ParseListingFile(plat::CFileBase& file, CFTPFolderContent& content,
                                      const CFTPListingParser::AfterLine& afterLine) const {
  // ParseLine's result is ignored, so a line that is no entry is passed over without ending the
  // listing.
  return CFTPListingParser::ReadListingLines(file, afterLine,
                                             [&](const std::string& strLine) { ParseLine(strLine, content); });
}

bool CFTPMlsdParser::ParseListingText(std::string_view text, CFTPFolderContent& content,
                                      const CFTPListingParser::AfterLine& afterLine) const {
  return CFTPListingParser::ReadListingLines(text, afterLine,
                                             [&](const std::string& strLine) { ParseLine(strLine, content); });
}
