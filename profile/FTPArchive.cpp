/*
 * Turns profile data into the archive's bytes and back. The writer appends to a growing buffer and
 * numbers classes and objects as they first appear. The reader rebuilds the same numbering in a
 * table, so both sides must add entries in the same order: a new class first, then its object.
 * Reads advance through Take, whose bounds check turns a short stream into an exception. Length
 * and count prefixes escape to a wider form when a value does not fit or would collide with a
 * mark.
 */
#include "profile/FTPArchive.h"

#include <cstring>

#include "app/shared/FTPHelpers.h"

using Tags = CFTPArchiveTags;

// Works on unsigned bytes, because shifting a negative char right would drag its sign into the
// upper half. 'A' (0x41) becomes 0x14, and a second pass gives 0x41 again, so the writer and the
// reader share this one function.
std::string ObscureText(const std::string& strText) {
  std::string str(strText);
  for (char& c : str) {
    const auto b = static_cast<unsigned char>(c);
    c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
  }
  return str;
}

// --- writer ---

void CFTPArchiveWriter::WriteWord(uint16_t n) {
  const char b[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  m_data.insert(m_data.end(), b, b + 2);
}

void CFTPArchiveWriter::WriteDWord(uint32_t n) {
  const char b[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
  m_data.insert(m_data.end(), b, b + 4);
}

// The length goes out in the shortest form that cannot be mistaken for a mark. 5 is the byte 05,
// 300 is FF 2C 01, and 70000 is FF FF FF 70 11 01 00. The bytes of the text follow unchanged, with
// no terminator.
void CFTPArchiveWriter::WriteString(const std::string& str) {
  const size_t n = str.size();
  if (n > 0xFFFFFFFEu) throw CFTPArchiveException("string too long to store");
  if (n < 0xFF) {
    WriteByte(static_cast<uint8_t>(n));
  } else if (n < Tags::WIDE_STRING_MARK) {
    // 255 .. 65533: 0xFFFE would read as the wide-string mark.
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(n));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDWord(static_cast<uint32_t>(n));
  }
  m_data.insert(m_data.end(), str.begin(), str.end());
}

// 0xFFFF is the escape to the long form, so a count of exactly 65535 must also use it: FF FF, then
// FF FF 00 00.
void CFTPArchiveWriter::WriteCount(uint64_t nCount) {
  if (nCount > 0xFFFFFFFFu) throw CFTPArchiveException("count too large to store");
  if (nCount < 0xFFFF) {
    WriteWord(static_cast<uint16_t>(nCount));
  } else {
    WriteWord(0xFFFF);
    WriteDWord(static_cast<uint32_t>(nCount));
  }
}

void CFTPArchiveWriter::WriteStringList(const std::vector<std::string>& arr) {
  WriteCount(arr.size());
  for (const auto& str : arr) WriteString(str);
}

// Clamps at both ends instead of wrapping: -5 is stored as 0, which would otherwise read back as a
// time far in the future.
void CFTPArchiveWriter::WriteTime(int64_t t) {
  if (t < 0) t = 0;
  if (t > 0xFFFFFFFFll) t = 0xFFFFFFFFll;
  WriteDWord(static_cast<uint32_t>(t));
}

// Small indexes share a word with the flag: class index 5 is written as 0x8005, object index 5 as
// 0x0005. From 0x7FFF on, the index would collide with the big-object mark, so that mark is
// written and the index follows in a DWORD with its flag in the top bit.
void CFTPArchiveWriter::WriteIndexTag(uint32_t nIndex, uint16_t nSmallFlag, uint32_t nBigFlag) {
  if (nIndex < Tags::BIG_OBJECT_TAG) {
    WriteWord(static_cast<uint16_t>(nSmallFlag | nIndex));
  } else {
    WriteWord(Tags::BIG_OBJECT_TAG);
    WriteDWord(nBigFlag | nIndex);
  }
}

// Objects are recognized by address, so each must stay alive and in place while this writer is in
// use; a reused address would be written as a reference to the earlier object. The first object of
// a class takes two indexes: the class gets 1 and the object 2. A second object of that class
// writes 0x8001 and gets 3.
bool CFTPArchiveWriter::WriteObjectTag(const void* pObject, const CFTPClassInfo& cls) {
  if (!pObject) {
    WriteWord(Tags::NULL_TAG);
    return false;
  }
  if (auto it = m_objects.find(pObject); it != m_objects.end()) {
    WriteIndexTag(it->second, 0, 0);
    return false;
  }
  // One call may use up two indexes, and both must stay below bit 31, which marks class
  // references.
  if (m_nMapCount >= 0x7FFFFFFEu) throw CFTPArchiveException("too many objects to store");
  const std::string strName(cls.pszName);
  if (auto it = m_classes.find(strName); it != m_classes.end()) {
    WriteIndexTag(it->second, Tags::CLASS_TAG, Tags::BIG_CLASS_TAG);
  } else {
    WriteWord(Tags::NEW_CLASS_TAG);
    WriteWord(cls.nSchema);
    WriteWord(static_cast<uint16_t>(strName.size()));
    m_data.insert(m_data.end(), strName.begin(), strName.end());
    m_classes.emplace(strName, m_nMapCount++);
  }
  // Registered before the caller writes the body, so a reference from within the body back to this
  // object finds its index.
  m_objects.emplace(pObject, m_nMapCount++);
  return true;
}

// --- reader ---

void CFTPArchiveReader::Damaged(const char* pszWhat) { throw CFTPArchiveException(pszWhat); }

// Keeps m_nPos from passing m_nSize, which Remaining() relies on to not wrap below zero. The
// pointer returned leads into the caller's buffer and is valid only as long as that buffer is.
const unsigned char* CFTPArchiveReader::Take(size_t n) {
  if (n > Remaining()) Damaged("unexpected end of file");
  const unsigned char* p = m_p + m_nPos;
  m_nPos += n;
  return p;
}

uint8_t CFTPArchiveReader::ReadByte() { return *Take(1); }

uint16_t CFTPArchiveReader::ReadWord() {
  const unsigned char* p = Take(2);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t CFTPArchiveReader::ReadDWord() {
  const unsigned char* p = Take(4);
  // Each byte is widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as an
  // int would run into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The plain length prefix: a byte, 0xFF + WORD, or 0xFF 0xFFFF + DWORD. The
// WORD 0xFFFE (the wide-string mark) is returned as SIZE_MAX for the caller.
size_t CFTPArchiveReader::ReadLength() {
  const uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  const uint16_t w = ReadWord();
  if (w == Tags::WIDE_STRING_MARK) return SIZE_MAX;
  if (w < 0xFFFF) return w;
  return ReadDWord();
}

// UTF-16LE characters to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string CFTPArchiveReader::ReadWideChars(size_t nChars) {
  // Dividing the remaining bytes, rather than doubling nChars, keeps a huge length from
  // overflowing past the check.
  if (nChars > Remaining() / 2) Damaged("string length past the end of the file");
  const unsigned char* p = Take(nChars * 2);
  std::string str;
  str.reserve(nChars);
  for (size_t i = 0; i < nChars; ++i) {
    uint32_t cu = p[2 * i] | (p[2 * i + 1] << 8);
    // A high surrogate counts as a pair only if a low one follows within the string. D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra step of i skips the second half.
    if (cu >= 0xD800 && cu < 0xDC00 && i + 1 < nChars) {
      const uint32_t lo = p[2 * i + 2] | (p[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(str, 0x10000 + ((cu - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    if (cu >= 0xD800 && cu < 0xE000) cu = 0xFFFD;
    AppendUtf8(str, cu);
  }
  return str;
}

// FF FE FF announces a wide string: a second length follows, counted in 16-bit units rather than
// bytes, and the text comes back as UTF-8. A plain string comes back byte for byte, in whatever
// encoding it was stored.
std::string CFTPArchiveReader::ReadString() {
  size_t n = ReadLength();
  if (n == SIZE_MAX) {
    n = ReadLength();
    if (n == SIZE_MAX) Damaged("two wide-string marks");
    return ReadWideChars(n);
  }
  if (n > Remaining()) Damaged("string length past the end of the file");
  const unsigned char* p = Take(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

uint32_t CFTPArchiveReader::ReadCount() {
  const uint16_t w = ReadWord();
  if (w != 0xFFFF) return w;
  return ReadDWord();
}

// Call this before reserving space for nCount items. With 10 bytes left and items of at least 4, a
// count of 3 is refused, since 10 / 4 is 2. A minimum of 0 turns the check off.
uint32_t CFTPArchiveReader::ReadBoundedCount(size_t nMinItemBytes) {
  const uint32_t n = ReadCount();
  if (nMinItemBytes && n > Remaining() / nMinItemBytes) Damaged("count larger than the file");
  return n;
}

std::vector<std::string> CFTPArchiveReader::ReadStringList() {
  const uint32_t n = ReadBoundedCount(1);  // a string takes at least its length byte
  std::vector<std::string> arr;
  arr.reserve(n);
  for (uint32_t i = 0; i < n; ++i) arr.push_back(ReadString());
  return arr;
}

// Must add entries exactly as WriteObjectTag numbers them, or later references resolve to the
// wrong object. NEW_CLASS_TAG has the class bit set too, so it has to be tested before the class
// references.
CFTPArchiveReader::CObjectTag CFTPArchiveReader::ReadObjectTag() {
  CObjectTag tag;
  const uint16_t w = ReadWord();
  if (w == Tags::NULL_TAG) return tag;

  if (w == Tags::NEW_CLASS_TAG) {
    CEntry cls;
    cls.m_bClass = true;
    cls.m_nSchema = ReadWord();
    const uint16_t nLen = ReadWord();
    if (nLen == 0) Damaged("empty class name");
    const unsigned char* p = Take(nLen);
    cls.m_strClass.assign(reinterpret_cast<const char*>(p), nLen);
    m_entries.push_back(cls);
    tag.m_kind = CObjectTag::New;
    tag.m_strClass = cls.m_strClass;
    tag.m_nSchema = cls.m_nSchema;
  } else {
    // Brings both widths to the DWORD form, so one check serves them: 0x8005 becomes 0x80000005, a
    // reference to class 5.
    uint32_t nTag;
    if (w == Tags::BIG_OBJECT_TAG)
      nTag = ReadDWord();
    else if (w & Tags::CLASS_TAG)
      nTag = Tags::BIG_CLASS_TAG | (w & ~Tags::CLASS_TAG);
    else
      nTag = w;
    const bool bClassRef = (nTag & Tags::BIG_CLASS_TAG) != 0;
    const uint32_t nIndex = nTag & ~Tags::BIG_CLASS_TAG;
    if (nIndex == 0 || nIndex >= m_entries.size()) Damaged("reference to an unknown index");
    const CEntry& e = m_entries[nIndex];
    if (bClassRef != e.m_bClass) Damaged("reference to the wrong kind of entry");
    if (!bClassRef) {
      tag.m_kind = CObjectTag::Earlier;
      tag.m_strClass = e.m_strClass;
      tag.m_nIndex = nIndex;
      // Still null if the caller has not yet called SetObject for that index.
      tag.m_pObject = e.m_pObject;
      return tag;
    }
    tag.m_kind = CObjectTag::New;
    tag.m_strClass = e.m_strClass;
    tag.m_nSchema = e.m_nSchema;
  }
  // Every entry takes at least two bytes of the file; the table cannot
  // outgrow it.
  CEntry obj;
  obj.m_strClass = tag.m_strClass;
  obj.m_nSchema = tag.m_nSchema;
  tag.m_nIndex = static_cast<uint32_t>(m_entries.size());
  // This may move the table and leave the reference e dangling, so everything needed from it has
  // been copied into tag by now.
  m_entries.push_back(obj);
  return tag;
}

// Refuses index 0 and class entries, so a pointer can only be attached to an object entry.
void CFTPArchiveReader::SetObject(uint32_t nIndex, void* pObject) {
  if (nIndex == 0 || nIndex >= m_entries.size() || m_entries[nIndex].m_bClass)
    Damaged("object index out of range");
  m_entries[nIndex].m_pObject = pObject;
}

// The check comes before the increment: when a constructor throws, its destructor does not run, so
// the depth must not have been raised yet.
CFTPArchiveReader::CDepthGuard::CDepthGuard(CFTPArchiveReader& ar) : m_ar(ar) {
  if (m_ar.m_nDepth >= kMaxDepth) Damaged("folders nested too deeply");
  ++m_ar.m_nDepth;
}
