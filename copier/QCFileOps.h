// The copier's file operations and texts: sizes, copying one file, making
// folders, the destination of the copy and the Italian number format.
#pragma once

#include <cstdint>
#include <string>

#include "copier/QCDrives.h"

namespace qc {

// Size in bytes of a file, opened read-only. Throws CFileError.
int64_t FileSizeOf(const CDriveMap& drives, const std::string& strPath);

// Copies the whole content of strSource to strTarget and returns the bytes
// copied. The data goes into a temporary file beside the target, which
// replaces the target only when it is complete and as long as the source's
// size, so a failed copy never leaves a cut file or destroys an older one.
// Times and attributes are not carried over. Throws CFileError.
int64_t CopyFileTo(const CDriveMap& drives, const std::string& strSource, const std::string& strTarget);

// Creates every missing folder of strPath, parents first. A trailing backslash
// is ignored; a path shorter than three characters or an existing folder needs
// nothing; failures to create are not reported. An empty path throws
// CFileError("Unable to create directory").
void ForceDirectories(const CDriveMap& drives, const std::string& strPath);

// Makes a folder (a drive path, its trailing backslash optional) the current
// folder. Throws CFileError.
void MakeCurrentFolder(const CDriveMap& drives, const std::string& strFolder);

bool FolderExists(const CDriveMap& drives, const std::string& strPath);
bool FileExists(const CDriveMap& drives, const std::string& strPath);

// 1234567 -> "1.234.567"; negative numbers keep their sign.
std::string FormatThousands(int64_t nValue);

// The destination D for the source folder S ("E:\INSTALL\" -> "C:\INSTALL\").
// S at a drive's root has no folder name: D is then "C:\" + strProgramName + "\".
std::string DestinationFor(const std::string& strSource, const std::string& strProgramName);

// Where an entry under S lands under D: D followed by the part of the entry
// after S ("C:\INSTALL\", "E:\INSTALL\", "E:\INSTALL\SUB\A.TXT" -> "C:\INSTALL\SUB\A.TXT").
std::string MakeTargetPath(const std::string& strDest, const std::string& strSource, const std::string& strEntry);

// The free-space rule: the copy needs strictly more free bytes than its total.
inline bool HasRoomFor(int64_t nTotal, int64_t nFree) { return nTotal < nFree; }

// True when the two folders (drive paths) are the same folder on disk or one
// lies inside the other, so that copying one onto the other would overwrite
// the files being read.
bool FoldersOverlap(const CDriveMap& drives, const std::string& strA, const std::string& strB);

// The last component of a drive path ("E:\INSTALL\A.TXT" -> "A.TXT").
std::string NameOf(const std::string& strPath);

}  // namespace qc
