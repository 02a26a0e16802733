// Drive-letter paths as ftpprobe's local and transfer commands check their
// arguments: the path's normal form, and what it names on the local disk
// (the link itself, not its target, is looked at).
#pragma once
#include <string>

// A drive-letter path as the workers take it: "/" separators ("\\" is
// taken as one), no trailing "/", and only plain names after the drive (no
// ".", ".." or empty parts), so that an operation stays inside the folders
// named. False, with strError, for anything else or a path on no known
// drive.
bool NormaliseLocalPath(const std::string& strIn, std::string& strOut, std::string& strError);

// 0 missing (or on no known drive), 1 a file (or a link), 2 a folder.
int LocalKind(const std::string& strPath);
