// Where the profile lies and how its bytes reach the disk.
//
// Location: the path given on the command line; otherwise "Brisendal.dat"
// next to the program when that folder is writable (a build tree, removable
// media), and $XDG_CONFIG_HOME/brisendal/Brisendal.dat (default
// ~/.config/brisendal/) otherwise, because a program installed in a system
// folder cannot write beside itself on Linux.
//
// Saving never destroys the old file: the bytes go to a new file beside it
// ("<name>.tmp-XXXX", created exclusively with mode 0600), which is flushed
// to the disk and then renamed over the old one; the folder is flushed
// last. On any failure the temporary file is removed and the old file is
// left as it was. The new file has mode 0600 (it holds passwords), which
// also tightens a profile that was readable by others. A profile reached
// through symbolic links is replaced where the links lead (a dangling link
// names the file to create), so that the links stay.
//
// A folder where no new file may be made (a profile named on the command
// line in a folder that is not the user's, or one kept without write
// permission) leaves one way: the existing file is written in place. Its
// room is taken before any byte changes, so that a full disk keeps the old
// file; then it is written, cut to its length and flushed to the disk. Only
// a failure in the middle of that write can leave it damaged.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace profilestore {

inline constexpr const char* kProfileName = "Brisendal.dat";

// The default location, from its inputs (kept apart for testing). Empty
// only when the program folder is not known; beside the program (even when
// it is read-only) when no configuration folder is known either.
struct CDefaultLocation {
  std::string m_strPath;
  bool m_bConfigFolder = false;  // under the user's configuration folder
};
CDefaultLocation ChooseDefaultPath(const std::string& strProgramFolder, bool bProgramFolderWritable,
                                   const char* pszXdgConfigHome, const char* pszHome);
// The same from the running program and its environment.
CDefaultLocation DefaultPath();

// Reads a whole file. False when it cannot be opened or read; strError
// says why.
bool ReadWholeFile(const std::string& strPath, std::vector<char>& data, std::string& strError);

// A regular file is there (through links), readable or not.
bool IsRegularFile(const std::string& strPath);

// Replaces the file by the bytes as described above. False on any failure,
// with the old file unchanged and the reason in strError.
bool WriteFileReplacing(const std::string& strPath, const std::vector<char>& data,
                        std::string& strError);

// Keeps the bytes of a profile that could not be read: they go into a new
// file beside it, "<path>.damaged", or "<path>.damaged.1", ".2" ... when
// that name is taken (an earlier kept copy is never written over), mode
// 0600 (it may hold passwords), flushed to the disk. strKept is the file
// made. False when no such file could be made or written; strError says
// why, and nothing is left behind.
bool KeepDamagedCopy(const std::string& strPath, const std::vector<char>& data, std::string& strKept,
                     std::string& strError);

// The small files kept beside the profile (settings, trusted certificates).
// Reads one whole as text: a missing file is no error (true, bFound false);
// anything but a regular file of at most nMaxBytes is refused with
// "<path> is not a file of <pszWhat>".
bool ReadSmallFile(const std::string& strPath, uint64_t nMaxBytes, const char* pszWhat,
                   std::string& strText, bool& bFound, std::string& strError);
// Their lines as the readers of those files take them: each line ends at
// "\n" (a "\r" before it is dropped) and comes without the blanks (spaces
// and tabs) at both ends; blank lines and lines that start with "#" are
// not given.
void ForEachSideFileLine(const std::string& strText, const std::function<void(const std::string& strLine)>& fnLine);
// ReadSmallFile, then ForEachSideFileLine over the text (a missing file
// has no lines).
bool ReadSideFileLines(const std::string& strPath, uint64_t nMaxBytes, const char* pszWhat,
                       const std::function<void(const std::string& strLine)>& fnLine, std::string& strError);
// Saves the text as WriteFileReplacing does (mode 0600, old file kept on failure).
bool WriteTextReplacing(const std::string& strPath, const std::string& strText, std::string& strError);
// The file named pszFileName in the profile's folder (bare name when the
// profile path has no folder).
std::string PathBeside(const std::string& strProfilePath, const char* pszFileName);

// Creates the folder and its missing parents with mode 0700.
bool MakeFolders(const std::string& strFolder, std::string& strError);

}  // namespace profilestore
