// CFTPLogLines and the log's texts and file: see FTPLogLines.h.
#include "log/FTPLogLines.h"

#include <cstdio>
#include <new>

#include "platform/File.h"

namespace {

// Stores log lines by copying their bytes into fixed-size chunks and recording start, length, time
// and kind in an index, through which the getters find them again. The chunk and index vectors and
// the fill level of the last chunk change together in Add and Clear. The free functions format
// times and names, choose the list's top row, and save by reading each line back as it is shown.
// Nothing here takes a lock.
constexpr std::string_view kCutMark = "...";

// Length of the longest prefix of text that is at most nMax bytes and does
// not end inside a UTF-8 sequence.
size_t CutAtCharacter(std::string_view text, size_t nMax) {
  // text[n] is the first byte dropped, so a cut is good once that byte starts a character. With
  // nMax 16381 and a two-byte character at 16380, n steps back to 16380.
  if (text.size() <= nMax) return text.size();
  size_t n = nMax;
  // Step back over continuation bytes (10xxxxxx) to a sequence start.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

bool CFTPLogLines::Add(int nKind, std::string_view text, plat::CTime nTime) {
  const bool bCut = text.size() > kMaxLineBytes;
  const size_t nKeep = bCut ? CutAtCharacter(text, kMaxLineBytes - kCutMark.size()) : text.size();
  const size_t nLength = nKeep + (bCut ? kCutMark.size() : 0);
  try {
    // Everything that can throw happens before anything is recorded: with room reserved here, the
    // push_back below cannot fail halfway. Doubling keeps the copying rare.
    if (m_index.size() == m_index.capacity()) m_index.reserve(m_index.size() < 1024 ? 1024 : m_index.size() * 2);
    // A line never straddles two chunks; the unused tail of the old chunk is given up.
    if (m_chunks.empty() || kChunkBytes - m_nChunkUsed < nLength) {
      m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
      m_nChunkUsed = 0;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  char* pDest = m_chunks.back().get() + m_nChunkUsed;
  text.copy(pDest, nKeep);
  if (bCut) kCutMark.copy(pDest + nKeep, kCutMark.size());
  // Times outside 32 bits are clamped, not wrapped: negative ones become 0.
  const uint32_t nStamp = nTime <= 0 ? 0 : nTime >= int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(nTime);
  m_index.push_back(Entry{(m_chunks.size() - 1) * kChunkBytes + m_nChunkUsed, nStamp, static_cast<uint16_t>(nLength),
                          static_cast<int16_t>(nKind)});
  m_nChunkUsed += nLength;
  return true;
}

void CFTPLogLines::Clear() {
  // Swapped with empty ones, so that the memory really goes back.
  std::vector<std::unique_ptr<char[]>>().swap(m_chunks);
  std::vector<Entry>().swap(m_index);
  m_nChunkUsed = kChunkBytes;
}

// The view points into a chunk, which stays put while lines are added, so it holds until Clear or
// destruction.
std::string_view CFTPLogLines::GetText(size_t nLine) const {
  if (nLine >= m_index.size()) return {};
  const Entry& e = m_index[nLine];
  return {m_chunks[e.nStart / kChunkBytes].get() + e.nStart % kChunkBytes, e.nLength};
}

int CFTPLogLines::GetKind(size_t nLine) const { return nLine < m_index.size() ? m_index[nLine].nKind : -1; }

plat::CTime CFTPLogLines::GetTime(size_t nLine) const { return nLine < m_index.size() ? m_index[nLine].nTime : 0; }

std::string CFTPLogLines::GetShownText(size_t nLine, bool bWithTime) const {
  const std::string_view text = GetText(nLine);
  if (!bWithTime || nLine >= m_index.size()) return std::string(text);
  return ComposeLogTime(plat::BreakTime(GetTime(nLine))) + std::string(text);
}

size_t CFTPLogLines::GetMemoryBytes() const {
  return m_chunks.size() * kChunkBytes + m_index.capacity() * sizeof(Entry);
}

std::string ComposeLogBanner(const plat::CTimeParts& now) {
  char sz[200];
  std::snprintf(sz, sizeof sz, "=== FTP Activity Log Started At %02d:%02d:%02d On %04d-%02d-%02d ===", now.nHour,
                now.nMinute, now.nSecond, now.nYear, now.nMonth, now.nDay);
  return sz;
}

std::string ComposeLogTime(const plat::CTimeParts& when) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%02d:%02d:%02d ", when.nHour, when.nMinute, when.nSecond);
  return sz;
}

std::string ProposeLogFileName(const plat::CTimeParts& now) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%02d%02d%02d%02d.txt", now.nMonth, now.nDay, now.nHour, now.nMinute);
  return sz;
}

int ComputeLogTopLine(int nLines, int nVisible) {
  if (nLines <= 0) return -1;
  // The + 1 leaves one row free below the last line: 100 lines with 10 visible give 91. With
  // nVisible at -1 the result, 102, is limited to 99.
  const int nTop = nLines - nVisible + 1;
  if (nTop < 0) return 0;
  if (nTop >= nLines) return nLines - 1;
  return nTop;
}

bool SaveLogLines(const CFTPLogLines& lines, const std::string& strPath, bool bWithTimes) {
  plat::CFile file;
  if (!file.Open(strPath, plat::CFile::modeWrite | plat::CFile::modeCreate)) return false;
  plat::CBufferedWriter out(file, 64 * 1024);
  for (size_t i = 0; i < lines.GetCount() && !out.Failed(); ++i) {
    const std::string strLine = lines.GetShownText(i, bWithTimes);
    out.Write(strLine.data(), strLine.size());
    out.Write("\n", 1);
  }
  const bool bWritten = out.Close();
  file.Close();
  return bWritten;
}
