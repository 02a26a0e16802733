// The local side of a file transfer: a platform file that the data
// connection reads from (uploads) or writes into (downloads and the
// temporary files of remote-to-remote copies).
//
// Binary transfers pass the bytes through. Text transfers (TYPE A) convert
// line ends, because LF is the Linux text convention and the wire's is
// CR LF: received CR LF becomes LF (a lone CR is kept), and every LF sent
// that does not follow a CR goes out as CR LF.
//
// A local fault (a read or write that fails, a full disk among them, or a
// source that ends before the length it had when the upload began) is
// recorded in a flag that the caller owns, with the first fault's reason
// in one sentence that names the system's reason ("The local file could
// not be written: No space left on device."), because the data connection
// closes and releases the file before the server's final reply is handled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

class CFTPTransferFile : public plat::CFile {
 public:
  // pFault (may be null) is set to true on a local fault, and pWhy (may be
  // null) to the reason of the first one, naming the file as pszFile does
  // ("local file", "temporary file"); both must outlive the object.
  CFTPTransferFile(bool bText, bool* pFault, std::string* pWhy = nullptr, const char* pszFile = "local file");

  // "The local file could not be written: No space left on device.": what
  // could not be done (pszDoing: "read", "written", "created", "opened")
  // to the file, and the system's reason for nErrno.
  static std::string FaultText(const char* pszFile, const char* pszDoing, int nErrno);
  ~CFTPTransferFile() override;

  long long Read(void* pBuf, size_t nCount) override;
  bool Write(const void* pBuf, size_t nCount) override;
  // Text files go back to their start only (a text transfer never resumes).
  bool Seek(int64_t nOffset) override;
  int64_t GetPosition() const override;
  // For a text file: the length it has on the wire, LF counted as CR LF.
  // The first call also fixes the length an upload must deliver.
  int64_t GetLength() const override;
  // Writes what is still held back (a CR at the end of a text download,
  // the write-behind buffer), then closes; a failure there is a fault.
  void Close() override;

  bool IsText() const { return m_bText; }

 private:
  // Records a fault; the reason is errno's, for the step named by pszDoing
  // (null: strWhy as given).
  void Fault(const char* pszDoing, const std::string& strWhy = std::string()) const;
  // Refills the read-ahead buffer: 1 bytes came, 0 the end, -1 an error.
  int FillRaw();
  long long ReadBinary(char* pOut, size_t nCount);
  long long ReadText(char* pOut, size_t nCount);
  bool WriteText(const char* pIn, size_t nCount);
  bool WriteBinary(const char* pIn, size_t nCount);
  // The write-behind buffer: one byte more, and out to the file.
  bool Put(char c);
  bool FlushOut();
  int64_t TextLengthOnWire() const;

  bool m_bText;
  bool* m_pFault;
  std::string* m_pWhy;
  const char* m_pszFile;
  // Reading: bytes handed out so far and the length they must reach.
  int64_t m_nDelivered = 0;
  mutable int64_t m_nExpected = -1;
  // Reading: the bytes read ahead; for text also whether the last raw byte
  // was a CR, and the LF of a CR LF whose CR is already handed out.
  std::vector<char> m_raw;
  size_t m_nRawPos = 0;
  size_t m_nRawEnd = 0;
  bool m_bPrevCR = false;
  bool m_bPendingLF = false;
  // Writing: a CR of a text download held back until the next byte shows
  // whether it starts a CR LF, and the bytes not yet written to the file
  // (written when the buffer is full, on Seek and on Close).
  bool m_bPendingCR = false;
  std::vector<char> m_out;
};
