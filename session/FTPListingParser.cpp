// Listing parsers for the UNIX, MACOS Peter's Server, Windows NT and VMS
// forms. Lines are split into tokens at spaces (runs count as one); the name
// is the rest of the line after the last token a form uses, with leading
// white space removed and trailing blanks kept, so names may hold spaces.
#include "session/FTPListingParser.h"

#include <cstdio>
#include <limits>

namespace {

// Reads the tokens of one line from left to right.
class CTokenCursor {
 public:
  explicit CTokenCursor(std::string_view line) : m_line(line) {}

  // The next token, or false when only blanks (or nothing) remain.
  bool Next(std::string_view& token) {
    while (m_nPos < m_line.size() && m_line[m_nPos] == ' ') ++m_nPos;
    if (m_nPos >= m_line.size()) return false;
    const size_t nStart = m_nPos;
    while (m_nPos < m_line.size() && m_line[m_nPos] != ' ') ++m_nPos;
    token = m_line.substr(nStart, m_nPos - nStart);
    return true;
  }
  bool Skip(int nCount) {
    std::string_view token;
    for (int i = 0; i < nCount; ++i) {
      if (!Next(token)) return false;
    }
    return true;
  }
  // What follows the last token read, without leading white space.
  std::string_view Rest() const {
    size_t nPos = m_nPos;
    while (nPos < m_line.size() && IsWhite(m_line[nPos])) ++nPos;
    return m_line.substr(nPos);
  }

 private:
  static bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
  }
  std::string_view m_line;
  size_t m_nPos = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of the text; 0 when there is none. Too
// many digits saturate instead of wrapping.
uint64_t ReadSize(std::string_view text) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t n = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    const uint64_t nDigit = static_cast<uint64_t>(c - '0');
    if (n > (kMax - nDigit) / 10) return kMax;
    n = n * 10 + nDigit;
  }
  return n;
}

// The size field that was read as nSize is a count of bytes that can be
// held against a file: its digits (thousands separators aside) are nSize's
// all through, and it was not too large to read. "1.5" or "12K" read as 1
// and 12 say nothing about the file's length.
bool IsByteCount(std::string_view text, uint64_t nSize) {
  if (nSize == std::numeric_limits<uint64_t>::max()) return false;
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) {
      if (digits == "0")
        digits.back() = c;  // a leading zero goes
      else
        digits.push_back(c);
    } else if (c != ',' && c != '.') {
      return false;
    }
  }
  return !digits.empty() && digits == std::to_string(nSize);
}

// A size that may carry thousands separators ("9,730", "1.048.576"): a
// separator counts only between digits and before a group of exactly three,
// so anything else ends the number as ReadSize does.
uint64_t ReadGroupedSize(std::string_view text) {
  std::string digits;
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  digits.assign(text.substr(0, i));
  while (i > 0 && i + 3 < text.size() + 1 && (text[i] == ',' || text[i] == '.')) {
    const std::string_view group = text.substr(i + 1, 3);
    const bool bGroup = group.size() == 3 && IsDigit(group[0]) && IsDigit(group[1]) &&
                        IsDigit(group[2]) && (i + 4 >= text.size() || !IsDigit(text[i + 4]));
    if (!bGroup) break;
    digits.append(group);
    i += 4;
  }
  return ReadSize(digits);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// A date or time field. Fields are capped well inside int so that turning
// absurd values into a time (which normalises them) cannot overflow.
int ReadField(std::string_view text) {
  constexpr uint64_t kMaxField = 1000000;
  const uint64_t n = ReadSize(text);
  return static_cast<int>(n > kMaxField ? kMaxField : n);
}

int ClampYear(int nYear) { return nYear < 1980 ? 1980 : (nYear > 2030 ? 2030 : nYear); }

std::string_view Before(std::string_view text, size_t nPos) {
  return nPos == std::string_view::npos ? text : text.substr(0, nPos);
}
std::string_view After(std::string_view text, size_t nPos) {
  return nPos == std::string_view::npos || nPos + 1 > text.size() ? std::string_view()
                                                                    : text.substr(nPos + 1);
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The date of a Windows NT line: MM-DD-YY, where two-digit years below 70
// are 20YY and four-digit years stand, or YYYY-MM-DD from servers set to
// ISO dates. Only a year of four digits before the first "-" is read as
// the ISO form, so every MM-DD-YY date reads as before.
void ReadNtDate(std::string_view tokDate, plat::CTimeParts& time) {
  const size_t nFirst = tokDate.find('-');
  const size_t nLast = tokDate.rfind('-');
  const std::string_view middle =
      nFirst != std::string_view::npos && nLast > nFirst ? tokDate.substr(nFirst + 1, nLast - nFirst - 1)
                                                         : std::string_view();
  if (nFirst == 4 && nLast > nFirst && AllDigits(tokDate.substr(0, 4))) {
    time.nYear = ReadField(tokDate.substr(0, 4));
    time.nMonth = ReadField(middle);
    time.nDay = ReadField(After(tokDate, nLast));
    return;
  }
  time.nMonth = nFirst == std::string_view::npos ? 0 : ReadField(tokDate.substr(0, nFirst));
  time.nDay = nFirst == std::string_view::npos ? 0 : ReadField(middle);
  int nYear = ReadField(After(tokDate, nLast));
  if (nYear < 70) {
    nYear += 2000;
  } else if (nYear < 100) {
    nYear += 1900;
  }
  time.nYear = nYear;
}

// The first tokens of a line, each with where it ends, so that the date can
// be looked for anywhere among them and the name taken after it.
struct CTokens {
  static constexpr size_t kMax = 16;
  std::string_view tok[kMax];
  size_t end[kMax] = {};
  size_t nCount = 0;

  explicit CTokens(std::string_view line) {
    size_t nPos = 0;
    while (nCount < kMax) {
      while (nPos < line.size() && line[nPos] == ' ') ++nPos;
      if (nPos >= line.size()) break;
      const size_t nStart = nPos;
      while (nPos < line.size() && line[nPos] != ' ') ++nPos;
      tok[nCount] = line.substr(nStart, nPos - nStart);
      end[nCount] = nPos;
      ++nCount;
    }
  }
};

// An English month name of three letters, any case.
bool IsMonthName(std::string_view text) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (text.size() != 3) return false;
  const char upper[3] = {Upper(text[0]), Upper(text[1]), Upper(text[2])};
  for (std::string_view month : kMonths)
    if (month == std::string_view(upper, 3)) return true;
  return false;
}

// A day of the month: one or two digits.
bool IsDayShape(std::string_view text) {
  return (text.size() == 1 || text.size() == 2) && AllDigits(text) && ReadSize(text) >= 1 &&
         ReadSize(text) <= 31;
}

// hh:mm (or hh:mm:ss) or a year of four digits.
bool IsTimeOrYearShape(std::string_view text) {
  if (text.size() == 4 && AllDigits(text)) return true;
  const size_t nColon = text.find(':');
  if (nColon == std::string_view::npos || nColon == 0 || nColon > 2) return false;
  return AllDigits(text.substr(0, nColon)) && text.size() >= nColon + 3 &&
         IsDigit(text[nColon + 1]) && IsDigit(text[nColon + 2]);
}

// A size, with or without thousands separators.
bool IsSizeShape(std::string_view text) {
  if (text.empty() || !IsDigit(text[0])) return false;
  for (char c : text)
    if (!IsDigit(c) && c != ',' && c != '.') return false;
  return true;
}

// Index of the month token of a UNIX-form line. nFixed is where the fixed
// token count puts it; it stands whenever a day and a time or year follow
// it there (any word as the month: servers that name months in their own
// language keep today's reading). Otherwise the date is found by its
// shape (a month name, a day, a time or year, with a size before it): a
// line without a group column has it one token earlier, one with an extra
// field (a domain) one or two later. With no such date the fixed reading
// stays.
size_t FindUnixMonth(const CTokens& tokens, size_t nFixed) {
  const auto isDateAt = [&](size_t i) {
    return i + 2 < tokens.nCount && IsDayShape(tokens.tok[i + 1]) &&
           IsTimeOrYearShape(tokens.tok[i + 2]);
  };
  if (isDateAt(nFixed) && !IsDigit(tokens.tok[nFixed][0])) return nFixed;
  for (size_t i = 2; i <= nFixed + 2 && i + 2 < tokens.nCount; ++i) {
    if (i != nFixed && IsMonthName(tokens.tok[i]) && isDateAt(i) && IsSizeShape(tokens.tok[i - 1]))
      return i;
  }
  return nFixed;
}

}  // namespace

// ---------------------------------------------------------------------------

bool CFTPLineSplitter::Push(unsigned char c, std::string& strLine) {
  const char ch = static_cast<char>(c);
  bool bLine = false;
  Feed(&ch, 1, [&](const std::string& strDone, size_t) {
    strLine = strDone;
    bLine = true;
    return true;
  });
  return bLine;
}

bool CFTPLineSplitter::Finish(std::string& strLine) {
  m_bDropNext = false;
  if (m_strPending.empty()) return false;
  strLine.swap(m_strPending);
  m_strPending.clear();
  return true;
}

// ---------------------------------------------------------------------------

CFTPListingParser::CFTPListingParser(uint32_t nServerType, const std::string& strLoginPath,
                                     const std::string& strWorkPath,
                                     const plat::CTimeParts& today)
    : m_nServerType(nServerType),
      m_strLoginPath(strLoginPath),
      m_strWorkPath(strWorkPath),
      m_nTodayYear(today.nYear) {
  m_todayMidnight = Midnight(today.nYear, today.nMonth, today.nDay);
}

bool CFTPListingParser::IsSupported(uint32_t nServerType) {
  switch (nServerType) {
    case SERVER_DEFAULT:
    case SERVER_UNIX:
    case SERVER_MACOS_PETER:
    case SERVER_VMS:
    case SERVER_WINDOWS_NT:
      return true;
    default:
      return false;
  }
}

std::string CFTPListingParser::UnsupportedMessage(uint32_t nServerType) {
  char szFirst[64];
  std::snprintf(szFirst, sizeof szFirst, "Unsupported Server ID %03u !!\n", nServerType);
  return std::string(szFirst) +
         "Please send this message by e-mail to support@brisendal.example, together with the "
         "name of the server, so that its listings can be supported." +
         "\nThanks!";
}

int CFTPListingParser::MonthFromName(std::string_view strName) {
  const char c0 = strName.size() > 0 ? Upper(strName[0]) : '\0';
  const char c1 = strName.size() > 1 ? Upper(strName[1]) : '\0';
  const char c2 = strName.size() > 2 ? Upper(strName[2]) : '\0';
  switch (c0) {
    case 'A': return c1 == 'P' ? 4 : 8;
    case 'D': return 12;
    case 'F': return 2;
    case 'J': return c1 == 'A' ? 1 : (c2 == 'N' ? 6 : 7);
    case 'M': return c2 == 'R' ? 3 : 5;
    case 'N': return 11;
    case 'O': return 10;
    case 'S': return 9;
    default: return 1;
  }
}

int CFTPListingParser::InferYear(int nMonth, int nDay) const {
  return Midnight(m_nTodayYear, nMonth, nDay) > m_todayMidnight ? m_nTodayYear - 1
                                                                : m_nTodayYear;
}

plat::CTime CFTPListingParser::Midnight(int nYear, int nMonth, int nDay) const {
  plat::CTimeParts date;
  date.nYear = nYear;
  date.nMonth = nMonth;
  date.nDay = nDay;
  return LocalTime(date);
}

plat::CTime CFTPListingParser::LocalTime(const plat::CTimeParts& p) const {
  // Only ordinary fields go through the cache; the C library normalises
  // anything else (day 0, hour 25) its own way.
  const bool bPlain = p.nYear >= 1 && p.nYear <= 9999 && p.nMonth >= 1 && p.nMonth <= 12 &&
                      p.nDay >= 1 && p.nDay <= 31 && p.nHour >= 0 && p.nHour <= 23 &&
                      p.nMinute >= 0 && p.nMinute <= 59 && p.nSecond >= 0 && p.nSecond <= 59;
  if (!bPlain) return plat::MakeTime(p);

  constexpr size_t kMaxDays = 20000;  // hostile listings may name any date
  const int32_t nKey = (p.nYear * 100 + p.nMonth) * 100 + p.nDay;
  auto it = m_days.find(nKey);
  if (it == m_days.end()) {
    if (m_days.size() >= kMaxDays) m_days.clear();
    plat::CTimeParts midnight;
    midnight.nYear = p.nYear;
    midnight.nMonth = p.nMonth;
    midnight.nDay = p.nDay;
    CDay day;
    day.tMidnight = plat::MakeTime(midnight);
    ++midnight.nDay;
    day.tNextMidnight = plat::MakeTime(midnight);
    it = m_days.emplace(nKey, day).first;
  }
  const CDay& day = it->second;
  // A day of other length holds a summer time change: ask the library.
  constexpr plat::CTime kDay = 24 * 60 * 60;
  if (day.tNextMidnight - day.tMidnight != kDay) return plat::MakeTime(p);
  return day.tMidnight + p.nHour * 3600 + p.nMinute * 60 + p.nSecond;
}

std::string CFTPListingParser::MakeLinkPath(const std::string& strTarget) const {
  std::string strPath = m_strLoginPath + "/";
  if (!m_strWorkPath.empty()) strPath += m_strWorkPath + "/";
  return strPath + strTarget;
}

bool CFTPListingParser::ParseLine(const std::string& strLine, CFTPFolderContent& content) const {
  CEntry entry;
  bool bOk = false;
  switch (m_nServerType) {
    case SERVER_DEFAULT:
    case SERVER_UNIX:
      bOk = ParseUnix(strLine, false, entry);
      break;
    case SERVER_MACOS_PETER:
      bOk = ParseUnix(strLine, true, entry);
      break;
    case SERVER_VMS:
      bOk = ParseVMS(strLine, entry);
      break;
    case SERVER_WINDOWS_NT:
      bOk = ParseWindowsNT(strLine, entry);
      break;
    default:
      return false;  // no parser for this server type
  }
  if (!bOk) return false;
  content.Add(entry.strName, entry.bIsFile, LocalTime(entry.time), entry.nSize,
              entry.strLinkTarget, entry.bSizeInBytes);
  return true;
}

// UNIX form (also MACOS Peter's Server, and UNIX-style lines of NT servers):
//   total 12
//   drwxr-xr-x   2 ftp      ftp          4096 Jan 12  2001 pub
//   -rw-r--r--   1 ftp      ftp       1048576 Mar  3 10:15 welcome.msg
//   lrwxrwxrwx   1 root     root            7 Mar  3 10:15 bin -> usr/bin
// MACOS Peter's Server lists three numbers for a file (data fork, resource
// fork, total) and the word "folder" for a folder:
//   -------r--         326  1391972  1392298 Nov 22  1995 MegaPhone.sit
//   drwxrwxr-x               folder        2 May 10  1996 network
bool CFTPListingParser::ParseUnix(std::string_view line, bool bMacOS, CEntry& entry) const {
  if (line.empty()) return false;
  const char cKind = line[0];
  if (cKind != '-' && cKind != 'd' && cKind != 'l') return false;
  entry.bIsFile = cKind == '-';

  if (cKind == 'l') {
    // "bin -> usr/bin": the target starts after the arrow and one blank;
    // the blank before the arrow is not part of the name.
    const size_t nArrow = line.rfind("->");
    if (nArrow != std::string_view::npos) {
      if (nArrow + 3 <= line.size()) entry.strLinkTarget = std::string(line.substr(nArrow + 3));
      line = line.substr(0, nArrow == 0 ? 0 : nArrow - 1);
    }
  }

  const CTokens tokens(line);
  const size_t nSkip = bMacOS ? (entry.bIsFile ? 3 : 2) : 4;
  const size_t nMonth = FindUnixMonth(tokens, nSkip + 1);
  if (nMonth + 2 >= tokens.nCount) return false;
  const std::string_view tokSize = tokens.tok[nMonth - 1];
  const std::string_view tokMonth = tokens.tok[nMonth];
  const std::string_view tokDay = tokens.tok[nMonth + 1];
  const std::string_view tokTimeOrYear = tokens.tok[nMonth + 2];
  CTokenCursor cursor(line.substr(tokens.end[nMonth + 2]));
  const std::string_view name = cursor.Rest();
  // An empty name would stand for the listed folder itself.
  if (name.empty() || IsDotName(name)) return false;

  entry.nSize = ReadGroupedSize(tokSize);
  // MACOS Peter's Server gives both forks together, which is not what a
  // download brings; a size too large to read, or a field that is no
  // number, says nothing about the file's length.
  entry.bSizeInBytes = !bMacOS && IsByteCount(tokSize, entry.nSize);
  entry.time.nMonth = MonthFromName(tokMonth);
  entry.time.nDay = ReadField(tokDay);
  const size_t nColon = tokTimeOrYear.find(':');
  if (nColon != std::string_view::npos) {
    entry.time.nHour = ReadField(Before(tokTimeOrYear, nColon));
    entry.time.nMinute = ReadField(After(tokTimeOrYear, nColon));
    entry.time.nYear = InferYear(entry.time.nMonth, entry.time.nDay);
  } else {
    entry.time.nYear = ClampYear(ReadField(tokTimeOrYear));
  }
  entry.strName = std::string(name);

  // A target without "/" is relative to the folder being listed. A link
  // listed without an arrow has no known target and keeps none.
  if (!entry.strLinkTarget.empty() && entry.strLinkTarget.find('/') == std::string::npos) {
    entry.strLinkTarget = MakeLinkPath(entry.strLinkTarget);
  }
  return true;
}

// Windows NT (IIS) form; UNIX-style lines are handed to the UNIX form:
//   12-31-99  10:05PM       <DIR>          Program Files
//   01-02-05  09:15AM              1048576 setup.exe
//   03-15-2021  12:30AM             4096 new year style.txt
bool CFTPListingParser::ParseWindowsNT(std::string_view line, CEntry& entry) const {
  if (!line.empty() && (line[0] == '-' || line[0] == 'd' || line[0] == 'l')) {
    return ParseUnix(line, false, entry);
  }
  CTokenCursor cursor(line);
  std::string_view tokDate, tokTime, tokSize;
  if (!cursor.Next(tokDate) || !cursor.Next(tokTime) || !cursor.Next(tokSize)) return false;
  const std::string_view name = cursor.Rest();
  if (name.empty() || IsDotName(name)) return false;

  ReadNtDate(tokDate, entry.time);

  // hh:mmAM / hh:mmPM; 12:xxAM is just after midnight, 12:xxPM is noon.
  // Servers set to a 24-hour clock send no suffix.
  const size_t nColon = tokTime.find(':');
  int nHour = ReadField(Before(tokTime, nColon));
  entry.time.nMinute = ReadField(After(tokTime, nColon));
  if (tokTime.size() >= 2) {
    const char c0 = Upper(tokTime[tokTime.size() - 2]);
    const char c1 = Upper(tokTime[tokTime.size() - 1]);
    if (c1 == 'M' && (c0 == 'A' || c0 == 'P')) nHour = nHour % 12 + (c0 == 'P' ? 12 : 0);
  }
  entry.time.nHour = nHour;

  if (tokSize == "<DIR>") {
    entry.bIsFile = false;
    entry.nSize = 0;
  } else {
    entry.bIsFile = true;
    entry.nSize = ReadGroupedSize(tokSize);
    entry.bSizeInBytes = IsByteCount(tokSize, entry.nSize);
  }
  entry.strName = std::string(name);
  return true;
}

// VMS form. Long names wrap onto a line of their own; the line that follows
// then has no ";" in its first token and is skipped:
//   Directory USER1:[HOME]
//
//   README.TXT;3        4/6     12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)
//   SUBDIR.DIR;1        1/3     12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)
//   A_VERY_LONG_NAME_THAT_DID_NOT_FIT.TXT;1
//                       2/3     12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)
//   00README.TXT;1      2       30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)
//   Total of 4 files, 9/15 blocks.
bool CFTPListingParser::ParseVMS(std::string_view line, CEntry& entry) const {
  CTokenCursor cursor(line);
  std::string_view tokName;
  if (!cursor.Next(tokName) || tokName.find(';') == std::string_view::npos) return false;

  constexpr std::string_view kDirSuffix = ".DIR;1";
  if (tokName.size() > kDirSuffix.size() && tokName.ends_with(kDirSuffix)) {
    entry.bIsFile = false;
    entry.strName = std::string(tokName.substr(0, tokName.size() - kDirSuffix.size()));
    // "..DIR;1" would name a folder "." (the listed folder itself).
    if (IsDotName(entry.strName)) return false;
  } else {
    entry.bIsFile = true;
    entry.strName = std::string(tokName);
  }

  bool bHaveYear = false;
  std::string_view token;
  // Blocks used before the "/" (blocks allocated after it); a leading "/"
  // leaves no number, which reads as 0.
  if (cursor.Next(token)) entry.nSize = ReadSize(token);
  for (int i = 0; i < 2 && cursor.Next(token); ++i) {
    if (token.find('-', 1) != std::string_view::npos) {
      // DD-MON-YYYY
      const size_t nFirst = token.find('-');
      entry.time.nDay = ReadField(token.substr(0, nFirst));
      entry.time.nMonth = MonthFromName(token.substr(nFirst + 1));
      entry.time.nYear = ClampYear(ReadField(After(token, token.rfind('-'))));
      bHaveYear = true;
    } else {
      // hh:mm:ss (some servers: hh:mm, or hh:mm:ss.cc)
      const size_t nFirst = token.find(':');
      const size_t nLast = token.rfind(':');
      if (nFirst == std::string_view::npos) continue;
      entry.time.nHour = ReadField(token.substr(0, nFirst));
      entry.time.nMinute = ReadField(token.substr(nFirst + 1, 2));
      entry.time.nSecond = nLast > nFirst ? ReadField(token.substr(nLast + 1, 2)) : 0;
    }
  }
  if (!bHaveYear) entry.time.nYear = InferYear(entry.time.nMonth, entry.time.nDay);
  return true;
}

// ---------------------------------------------------------------------------

bool CFTPListingParser::ReadListingLines(plat::CFileBase& file, const AfterLine& afterLine,
                                         const OnListingLine& onLine) {
  const int64_t nLength = file.GetLength();
  file.Seek(0);
  plat::CBufferedReader reader(file, kReadBuffer);
  CFTPLineSplitter splitter;
  int64_t nRead = 0;  // bytes taken from the reader before the current chunk
  const auto handleLine = [&](const std::string& strLine, size_t nUsed) {
    if (afterLine && !afterLine(nRead + static_cast<int64_t>(nUsed), nLength)) return false;
    onLine(strLine);
    return true;
  };
  char chunk[kReadBuffer];
  for (;;) {
    const long long nGot = reader.Read(chunk, sizeof chunk);
    if (nGot <= 0) break;
    if (!splitter.Feed(chunk, static_cast<size_t>(nGot), handleLine)) return false;
    nRead += nGot;
  }
  std::string strLine;
  if (splitter.Finish(strLine) && !handleLine(strLine, 0)) return false;
  return true;
}

bool CFTPListingParser::ReadListingLines(std::string_view text, const AfterLine& afterLine,
                                         const OnListingLine& onLine) {
  plat::CMemFile file;
  if (!text.empty() && !file.Write(text.data(), text.size())) return false;
  return ReadListingLines(file, afterLine, onLine);
}

bool CFTPListingParser::ParseListingFile(plat::CFileBase& file, CFTPFolderContent& content,
                                         const AfterLine& afterLine) const {
  return ReadListingLines(file, afterLine, [&](const std::string& strLine) { ParseLine(strLine, content); });
}

bool CFTPListingParser::ParseListingText(std::string_view text, CFTPFolderContent& content,
                                         const AfterLine& afterLine) const {
  return ReadListingLines(text, afterLine, [&](const std::string& strLine) { ParseLine(strLine, content); });
}
