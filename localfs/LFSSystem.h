// The file-system calls of local work on drive-letter paths ("c:/dir/x"),
// each turning the path into a system path (plat::ToSystemPath) only at the
// system call. Symbolic links are never followed where a change could reach
// their target: a link is an entry of its own (listed as a file, deleted
// itself, its attributes left alone).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Time.h"

namespace lfs {

struct CLocalEntry {
  std::string strName;
  bool bNameUsable = true;  // see IsUsableName
  bool bIsFolder = false;  // a real folder, not a link to one
  plat::CTime nTime = 0;   // last write
  uint64_t nSize = 0;
};

// A name that can be one component of a drive-letter path: not empty, not
// "." or "..", and holding neither "/" nor a backslash (drive-letter paths
// turn backslashes into separators, so such a name would name another item).
bool IsUsableName(const std::string& strName);

// The entries of a folder except "." and "..", in the order the system lists
// them. False when the folder cannot be read.
bool ListFolder(const std::string& strPath, std::vector<CLocalEntry>& entries);

// Exists (through links), is a real folder (not through links).
bool PathExists(const std::string& strPath);
// Exists as an entry of its folder, a dangling link included.
bool EntryExists(const std::string& strPath);
bool IsFolder(const std::string& strPath);
bool IsRealFolder(const std::string& strPath);

// "Clear the attributes to normal": give the owner write permission (the
// read-only bit). A link is left alone. False when it cannot be changed.
bool ClearAttributes(const std::string& strPath);

// The four attribute bits of an item (plat::GetFileAttributes and
// SetFileAttributes on its system path); false when the item cannot be
// read or the bits cannot be given to it.
bool GetAttributes(const std::string& strPath, uint32_t& nAttributes);
bool SetAttributes(const std::string& strPath, uint32_t nAttributes);

// A folder's read-only bit guards the folder, not what it holds, as on
// Windows: deleting an entry, removing an empty subfolder or renaming an
// entry away from a folder of ours without owner write permission gives it
// that permission for the change and its own mode back afterwards. (A
// folder that moves to another parent needs it too: its ".." changes.)
bool DeleteFile(const std::string& strPath);
bool RemoveFolder(const std::string& strPath);
bool CreateFolder(const std::string& strPath);
// Renames within one file system, replacing an existing file of the new
// name in one step; the errno of a failure in *pErrno.
bool RenamePath(const std::string& strFrom, const std::string& strTo, int* pErrno = nullptr);

// True when the folder strInner is strOuter or lies below it on disk (both
// resolved through links); false when either cannot be resolved.
bool IsSameOrInside(const std::string& strInner, const std::string& strOuter);

// Same file on disk (device and inode), both existing.
bool IsSameFile(const std::string& strPath1, const std::string& strPath2);

}  // namespace lfs
