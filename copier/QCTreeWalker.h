// The entry list: every file and folder under the source folder, depth first,
// and the counters the window shows before it copies.
//
// An entry is the drive path of a file, or of a folder followed by a
// backslash. The entries of a folder come in the order the system lists them,
// each subfolder's entry followed at once by that subfolder's entries. Only
// plain folders are entered (no read-only, hidden or linked folder), and
// every plain file is listed. The table grows as needed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "copier/QCDrives.h"

namespace qc {

bool IsSubfolder(const CSearchRec& rec);
bool IsPlainFile(const CSearchRec& rec);

class CTreeWalker {
 public:
  struct Callbacks {
    // Lets the window process its pending messages (called before each entry).
    std::function<void()> fnProcessMessages;
    // Shows a message box (the table could not grow any further).
    std::function<void(const std::string&)> fnShowMessage;
    // A line for the progress log (a name the copier cannot represent).
    std::function<void(const std::string&)> fnNotice;
  };

  CTreeWalker(const CDriveMap& drives, Callbacks callbacks);

  // Empties the list, then fills it from strFolder (ending in a backslash)
  // and sets the cursor to the start. A folder that cannot be read throws
  // CFileError. When memory runs out, "Albero riempito (troppe voci)" is
  // shown and the listing of the current folder stops; the entries collected
  // so far are kept.
  void BuildEntryList(const std::string& strFolder);
  // The entry under the cursor, advancing; an empty text at the end.
  std::string NextEntry();
  void FreeEntryList();
  // Sum of FileSizeOf over the file entries. Throws CFileError.
  int64_t TotalListedSize();
  // Number of plain files under strFolder (same tests as the list); makes
  // the folder the current folder. Throws CFileError.
  int64_t CountFilesIn(std::string strFolder);

  const std::vector<std::string>& Entries() const { return m_vEntries; }

 private:
  template <class Visit>
  void ForEachPlainEntry(const std::string& strPrefix, bool bNotice, Visit fnVisit);
  void ListInto(const std::string& strPrefix);
  void CountIn(const std::string& strPrefix);
  void Pump() const;

  const CDriveMap& m_drives;
  Callbacks m_callbacks;
  std::vector<std::string> m_vEntries;
  size_t m_nCursor = 0;
  int64_t m_nFileCount = 0;
};

inline constexpr const char* kTreeFull = "Albero riempito (troppe voci)";

}  // namespace qc
