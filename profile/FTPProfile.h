// The profile: the root folder of the site tree, every setting, the Go To
// history and the window layout, read from and written to one file. A file
// that is missing, of another header or version, or damaged gives the
// default profile; reading never goes past the end of the file nor
// allocates more than the file could hold.
//
// A file that begins with the program's header but cannot be read (cut
// short, damaged, of a version not known) may be all there is of the
// user's sites: it is never written over before its bytes are
// copied beside it ("Brisendal.dat.damaged", or ".damaged.1" ... when that
// name is taken). The start-up keeps them at once (KeepUnreadFile) and
// tells the user where (UnreadFileMessage); a save over the file keeps
// them first if that has not happened. When no copy can be made, the file
// is not written over at all; nor is a file that is there but cannot be
// read (one left behind by another user, say).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "profile/FTPProfileX.h"
#include "profile/FTPSettings.h"
#include "profile/FTPSiteFolder.h"

class CFTPProfile : public CFTPSiteFolder, public CFTPSettings {
 public:
  static constexpr const char* kAppTitle = "Brisendal";
  static constexpr const char* kCurrentHeader = "Brisendal By Kelvorrandasquint; Profile Version 2";
  static constexpr size_t kMaxGotoHistory = 20;

  // Results of Save.
  static constexpr int SAVE_DONE = 1;
  static constexpr int SAVE_NOT_DONE = 2;  // nothing to save, or the user cancelled
  static constexpr int SAVE_RETRY = 4;

  // How the last Load went (for tools and tests; Load itself only fails
  // when there is no path).
  enum class ELoadOutcome { NotLoaded, Read, NoFile, WrongHeader, OtherVersion, Damaged };

  // strProfilePath: the path from the command line, or empty.
  explicit CFTPProfile(const std::string& strProfilePath = std::string());

  bool GetProfilePath(std::string& strPath) const;
  bool Load();
  int Save();
  void SetDefaults();
  // The default site tree from the string resources from id 500 on.
  void BuildDefaultSites();
  // The same from another string table (the text of an id, null past its end).
  void BuildDefaultSites(const std::function<const char*(unsigned)>& fnString);
  // The version test of a header read from a file; sets m_nVersion.
  bool CheckHeader(const std::string& strHeader);
  void AddGotoHistory(const std::string& strText);
  // The order in which the Go To box lists the history.
  std::vector<std::string> GetGotoHistoryNewestFirst() const;

  // The file's bytes. LoadFromBuffer reads a whole file image and returns
  // true when it was read; otherwise the tree is emptied, the layout reset,
  // and the caller decides about the defaults.
  bool LoadFromBuffer(const void* pData, size_t nSize);
  std::vector<char> StoreToBuffer() const;

  CFTPProfileX m_layout;
  bool m_bLoaded = false;
  std::string m_strHeader;
  // The header as the last Load found it in the file (m_strHeader becomes
  // the current one after a read); empty when there was none to read.
  std::string m_strFileHeader;
  uint32_t m_nReservedA = 0;
  uint32_t m_nReservedB = 1;
  uint32_t m_nVersion = 0;
  std::string m_strProfilePath;

  // Set by SetDefaults: the profile was made with defaults in this run
  // (the application shows its About box at the end of start-up).
  bool m_bNewProfile = false;

  ELoadOutcome m_nLoadOutcome = ELoadOutcome::NotLoaded;
  std::string m_strLoadError;  // why the last Load did not read the file
  std::string m_strSaveError;  // why the last Save failed

  // The file that the last Load could not read (see above), or empty.
  std::string m_strUnreadPath;
  // Copies its bytes beside it, once; false when they cannot be kept
  // (true when there is no such file).
  bool KeepUnreadFile();
  // Where they were kept, or why they could not be (then Save does not
  // write over the file).
  std::string m_strKeptPath;
  std::string m_strKeepError;
  bool m_bKeepFailed = false;
  // What the user is told at start-up about that file, once KeepUnreadFile
  // ran; empty when the file was read, missing, or another program's.
  std::string UnreadFileMessage() const;

 private:
  void StoreSettings(CFTPArchiveWriter& ar) const;
  void LoadSettings(CFTPArchiveReader& ar);
  void Discard();
  // The file begins with the program's header (or a part of it, when it
  // is cut short there).
  static bool BeginsWithOwnHeader(const std::vector<char>& data);
  std::vector<char> m_unreadBytes;  // the bytes of m_strUnreadPath until they are kept
  bool WriteFile(const std::string& strPath, bool bConfigFolder);
};
