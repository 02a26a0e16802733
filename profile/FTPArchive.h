// The profile's archive format: little-endian numbers, strings with three
// length forms, counts, string lists, 32-bit times, and tagged objects whose
// classes and objects share one numbering (1, 2, 3 ... in the order of first
// appearance, 0 for null).
//
// CFTPArchiveWriter appends to a byte buffer (the caller writes the buffer
// to disk in one go). CFTPArchiveReader reads from a byte buffer it does not
// own and never reads past its end: every length and count is checked
// against what the rest of the buffer could hold before anything is
// allocated, and a damaged stream throws CFTPArchiveException.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class CFTPArchiveException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tags of the object and class references.
struct CFTPArchiveTags {
  static constexpr uint16_t NULL_TAG = 0x0000;
  static constexpr uint16_t NEW_CLASS_TAG = 0xFFFF;
  static constexpr uint16_t CLASS_TAG = 0x8000;
  static constexpr uint16_t BIG_OBJECT_TAG = 0x7FFF;
  static constexpr uint32_t BIG_CLASS_TAG = 0x80000000u;
  static constexpr uint16_t WIDE_STRING_MARK = 0xFFFE;
};

// A class as it is named in the file.
struct CFTPClassInfo {
  const char* pszName;
  uint16_t nSchema;
};

// Every byte of the text with its two 4-bit halves exchanged; its own inverse.
std::string ObscureText(const std::string& strText);

class CFTPArchiveWriter {
 public:
  CFTPArchiveWriter() = default;

  void WriteByte(uint8_t n) { m_data.push_back(static_cast<char>(n)); }
  void WriteWord(uint16_t n);
  void WriteDWord(uint32_t n);
  void WriteInt(int32_t n) { WriteDWord(static_cast<uint32_t>(n)); }
  void WriteBool(bool b) { WriteDWord(b ? 1 : 0); }
  void WriteString(const std::string& str);
  void WriteObscuredString(const std::string& str) { WriteString(ObscureText(str)); }
  void WriteCount(uint64_t nCount);
  void WriteStringList(const std::vector<std::string>& arr);
  // Seconds since 1970, kept to what 32 unsigned bits can hold.
  void WriteTime(int64_t t);

  // Starts a tagged object: writes the null tag for a null object, the
  // index of an object written before, or the class reference of a new
  // object (which then takes the next index). Returns true when the caller
  // must write the body of a new object.
  bool WriteObjectTag(const void* pObject, const CFTPClassInfo& cls);

  const std::vector<char>& Data() const { return m_data; }
  std::vector<char>& Data() { return m_data; }

 private:
  void WriteIndexTag(uint32_t nIndex, uint16_t nSmallFlag, uint32_t nBigFlag);
  std::vector<char> m_data;
  uint32_t m_nMapCount = 1;  // next index; 0 is null
  std::unordered_map<const void*, uint32_t> m_objects;
  std::unordered_map<std::string, uint32_t> m_classes;
};

class CFTPArchiveReader {
 public:
  CFTPArchiveReader(const void* pData, size_t nSize)
      : m_p(static_cast<const unsigned char*>(pData)), m_nSize(nSize) {}

  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDWord();
  int32_t ReadInt() { return static_cast<int32_t>(ReadDWord()); }
  bool ReadBool() { return ReadDWord() != 0; }
  std::string ReadString();
  std::string ReadObscuredString() { return ObscureText(ReadString()); }
  uint32_t ReadCount();
  // A count of items that take at least nMinItemBytes each; refused when the
  // rest of the stream could not hold that many.
  uint32_t ReadBoundedCount(size_t nMinItemBytes);
  std::vector<std::string> ReadStringList();
  int64_t ReadTime() { return ReadDWord(); }

  // What an object reference turned out to be.
  struct CObjectTag {
    enum Kind { Null, Earlier, New } m_kind = Null;
    std::string m_strClass;  // Earlier and New: the object's class
    uint16_t m_nSchema = 0;  // New: the schema the file gives
    uint32_t m_nIndex = 0;   // Earlier and New: the object's index
    void* m_pObject = nullptr;  // Earlier: the object registered under it
  };
  // Reads an object reference. A New object has its index reserved; the
  // caller creates it and calls SetObject before reading its body.
  CObjectTag ReadObjectTag();
  void SetObject(uint32_t nIndex, void* pObject);

  size_t Remaining() const { return m_nSize - m_nPos; }
  size_t Position() const { return m_nPos; }

  // Nesting guard for recursive bodies (a folder inside a folder ...).
  class CDepthGuard {
   public:
    explicit CDepthGuard(CFTPArchiveReader& ar);
    ~CDepthGuard() { --m_ar.m_nDepth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;

   private:
    CFTPArchiveReader& m_ar;
  };
  static constexpr unsigned kMaxDepth = 256;

 private:
  [[noreturn]] static void Damaged(const char* pszWhat);
  const unsigned char* Take(size_t n);
  size_t ReadLength();
  std::string ReadWideChars(size_t nChars);

  struct CEntry {
    bool m_bClass = false;
    std::string m_strClass;  // class entry: its name; object entry: its class
    uint16_t m_nSchema = 0;
    void* m_pObject = nullptr;
  };
  const unsigned char* m_p;
  size_t m_nSize;
  size_t m_nPos = 0;
  unsigned m_nDepth = 0;
  std::vector<CEntry> m_entries{CEntry{}};  // index 0: null
};
