// The lines of the activity log, kept compactly so that a long log costs
// little more than its text: every line's bytes go into large shared chunks,
// and each line adds one small index entry (start, length, kind, the time
// it came) - no heap object per line. A line longer than kMaxLineBytes is cut at a character
// boundary and ends in "...", so one line's memory is bounded.
//
// Also here: the log's fixed texts (banner, proposed file name, the save
// failure message), the top-line rule of the list, and saving the lines to
// a text file. No window code; the log pane (log/ui) draws from this.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Time.h"

class CFTPLogLines {
 public:
  static constexpr size_t kMaxLineBytes = 16 * 1024;
  static constexpr size_t kChunkBytes = 1024 * 1024;

  // Appends a line of the given kind (LOG_COMMAND, LOG_RESPONSE, LOG_TEXT)
  // that came at nTime (seconds since 1970). False, and nothing stored,
  // when memory runs out.
  bool Add(int nKind, std::string_view text, plat::CTime nTime = 0);
  void Clear();

  size_t GetCount() const { return m_index.size(); }
  std::string_view GetText(size_t nLine) const;
  int GetKind(size_t nLine) const;
  plat::CTime GetTime(size_t nLine) const;
  // The line as the log shows it: with the time it came first
  // ("15:30:07 220 ready") when bWithTime is set.
  std::string GetShownText(size_t nLine, bool bWithTime) const;
  // Bytes held for text and index (what a million lines cost).
  size_t GetMemoryBytes() const;

 private:
  struct Entry {
    uint64_t nStart;   // chunk number * kChunkBytes + offset in the chunk
    uint32_t nTime;    // seconds since 1970 (good until 2106)
    uint16_t nLength;  // at most kMaxLineBytes
    int16_t nKind;
  };
  static_assert(kMaxLineBytes <= UINT16_MAX, "a line's length fits its entry");
  std::vector<std::unique_ptr<char[]>> m_chunks;
  size_t m_nChunkUsed = kChunkBytes;  // bytes used in the last chunk
  std::vector<Entry> m_index;
};

// "=== FTP Activity Log Started At 15:30:07 On 2024-03-14 ===" for that time.
std::string ComposeLogBanner(const plat::CTimeParts& now);
// "15:30:07 ": what goes before a line when the log shows times.
std::string ComposeLogTime(const plat::CTimeParts& when);
// The file name proposed by Save Log As: month, day, hour and minute, two
// digits each, then ".txt" ("03141530.txt" on 14 March at 15:30).
std::string ProposeLogFileName(const plat::CTimeParts& now);

// The line to show at the top after lines were added: nLines lines, of which
// nVisible whole ones fit (-1 before the first measure). -1 for an empty log.
int ComputeLogTopLine(int nLines, int nVisible);

// Writes every line, in order, as the log shows it (bWithTimes: with its
// time first), each followed by a line break (LF, the text convention
// here). False when the file cannot be created or a write or the close
// fails; a partly written file stays.
bool SaveLogLines(const CFTPLogLines& lines, const std::string& strPath, bool bWithTimes = false);

namespace res {
inline constexpr const char* kFailedToSaveLog = "Failed to save log!";
inline constexpr const char* kMenuClearLog = "Clea&r Log";
inline constexpr const char* kMenuSaveLogAs = "Save &Log As...";
// Description and patterns separated by bars, as the file dialog's filter.
inline constexpr const char* kLogFileFilter = " Text Files (*.txt) | *.txt; *.TXT ||";
}  // namespace res
