// Local helpers shared by the local workers and the session engine's
// transfers: make sure a local folder exists, delete a file or an emptied
// folder, and read a local folder into a remote-style folder content.
// Paths are drive-letter paths ("c:/dir/file.txt"); every change on disk is
// announced to the events object given (its local-change notifications).
#pragma once
#include <string>

class CFTPFolderContent;
class IFTPEngineEvents;

// True when the path is a folder, creating it (and, if needed, every
// missing folder above it) when it does not exist.
bool EnsureLocalFolder(const std::string& strPath, IFTPEngineEvents& events);
// Creates every missing folder of the path from the drive downwards; false
// when one cannot be created or a file of that name is in the way.
bool CreateLocalPath(const std::string& strPath, IFTPEngineEvents& events);
// Deletes a file whatever its read-only bit (a symbolic link is removed
// itself, never its target).
bool ForceDeleteFile(const std::string& strPath, IFTPEngineEvents& events);
// Removes an empty folder whatever its read-only bit.
bool ForceRemoveFolder(const std::string& strPath, IFTPEngineEvents& events);
// Fills the content from the local folder its folder item names (the
// item's path is the drive-letter path). False only without a folder item.
bool ReadLocalFolder(CFTPFolderContent& content);
