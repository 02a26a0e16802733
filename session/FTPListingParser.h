// Listing parsers: turn the lines of a LIST reply into the entries of a
// CFTPFolderContent, one form per supported server type (UNIX, MACOS
// Peter's Server, Windows NT, VMS). The parser knows nothing of the session:
// it gets the server type, the login and working folder paths (for link
// targets) and today's date (for listings that give a time instead of a
// year), so that it can be tested and fuzzed alone.
//
// Hostile input is expected: every line is read with bounds checks, numbers
// that cannot be read count as 0, and lines without the tokens a form needs
// are skipped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/shared/FTPConstants.h"
#include "platform/File.h"
#include "platform/Time.h"
#include "app/shared/FTPFile.h"

// Cuts a byte stream into listing lines: a carriage return ends a line and
// the byte after it is dropped (it is taken to be the line feed); a line
// feed alone ends a line; the end of the data ends the last line. Empty
// lines are never returned.
class CFTPLineSplitter {
 public:
  // Feeds bytes; calls onLine(const std::string& line, size_t nUsed) for
  // every non-empty line they complete, nUsed being the count of the fed
  // bytes up to and including that line's end. onLine returns false to
  // stop: Feed then returns false at once.
  template <class OnLine>
  bool Feed(const char* pData, size_t nSize, OnLine&& onLine);
  // Feeds one byte; returns true when it completed a non-empty line, which
  // is then in strLine.
  bool Push(unsigned char c, std::string& strLine);
  // End of data: returns true with the last line if one is pending.
  bool Finish(std::string& strLine);

 private:
  std::string m_strPending;
  bool m_bDropNext = false;
};

template <class OnLine>
bool CFTPLineSplitter::Feed(const char* pData, size_t nSize, OnLine&& onLine) {
  size_t i = 0;
  while (i < nSize) {
    if (m_bDropNext) {
      m_bDropNext = false;
      ++i;
      continue;
    }
    // Take the run up to the next line end in one piece.
    size_t nEnd = i;
    while (nEnd < nSize && pData[nEnd] != '\r' && pData[nEnd] != '\n') ++nEnd;
    m_strPending.append(pData + i, nEnd - i);
    if (nEnd == nSize) break;
    m_bDropNext = pData[nEnd] == '\r';
    i = nEnd + 1;
    if (!m_strPending.empty()) {
      const bool bGoOn = onLine(static_cast<const std::string&>(m_strPending), i);
      m_strPending.clear();
      if (!bGoOn) return false;
    }
  }
  return true;
}

class CFTPListingParser : public CFTPConstants {
 public:
  // Called after each line is read, before it is parsed, with the bytes
  // read so far and the listing's length; returning false stops the parse.
  using AfterLine = std::function<bool(int64_t nBytesRead, int64_t nLength)>;

  // Size of the reader's buffer over the listing.
  static constexpr size_t kReadBuffer = 2048;

  CFTPListingParser(uint32_t nServerType, const std::string& strLoginPath,
                    const std::string& strWorkPath, const plat::CTimeParts& today);

  static bool IsSupported(uint32_t nServerType);
  // The text of the message box shown for an unsupported server type.
  static std::string UnsupportedMessage(uint32_t nServerType);

  // Parses one line (without its line end) and adds at most one entry.
  // Returns true when an entry was added.
  bool ParseLine(const std::string& strLine, CFTPFolderContent& content) const;

  // Parses a whole listing from the start of the file, read through a
  // buffered reader and split by CFTPLineSplitter. Returns false when
  // afterLine stopped it (the entries added so far stay in content).
  bool ParseListingFile(plat::CFileBase& file, CFTPFolderContent& content,
                        const AfterLine& afterLine = {}) const;
  // The same for a listing held in memory.
  bool ParseListingText(std::string_view text, CFTPFolderContent& content,
                        const AfterLine& afterLine = {}) const;

  // The reading behind ParseListingFile here and in the machine listing
  // parser: each line of the file (from its start, through a buffered
  // reader, split by CFTPLineSplitter) goes to onLine, then afterLine sees
  // the bytes read so far; false when afterLine stopped it.
  using OnListingLine = std::function<void(const std::string& strLine)>;
  static bool ReadListingLines(plat::CFileBase& file, const AfterLine& afterLine, const OnListingLine& onLine);
  // The same for a listing held in memory.
  static bool ReadListingLines(std::string_view text, const AfterLine& afterLine, const OnListingLine& onLine);

  // Month number of a month name: first three letters, case-insensitive;
  // anything unknown gives 1.
  static int MonthFromName(std::string_view strName);

 private:
  struct CEntry {
    std::string strName;
    bool bIsFile = true;
    uint64_t nSize = 0;
    bool bSizeInBytes = false;  // nSize was read whole as a count of bytes
    plat::CTimeParts time;
    std::string strLinkTarget;
  };

  bool ParseUnix(std::string_view line, bool bMacOS, CEntry& entry) const;
  bool ParseWindowsNT(std::string_view line, CEntry& entry) const;
  bool ParseVMS(std::string_view line, CEntry& entry) const;
  // Month and day given with a time of day: the year that makes the date
  // not lie after today.
  int InferYear(int nMonth, int nDay) const;
  std::string MakeLinkPath(const std::string& strTarget) const;
  // Local time of the parts; the same value as plat::MakeTime, faster.
  plat::CTime LocalTime(const plat::CTimeParts& parts) const;
  plat::CTime Midnight(int nYear, int nMonth, int nDay) const;

  uint32_t m_nServerType;
  std::string m_strLoginPath;
  std::string m_strWorkPath;
  int m_nTodayYear;
  plat::CTime m_todayMidnight;

  // Local midnight of a date and of the day after it, by date. The C
  // library's mktime looks at the time zone file on every call, which a
  // listing of 100,000 lines feels; listings repeat their dates a lot.
  // The cache makes a parser object single-threaded.
  struct CDay {
    plat::CTime tMidnight;
    plat::CTime tNextMidnight;
  };
  mutable std::unordered_map<int32_t, CDay> m_days;
};
