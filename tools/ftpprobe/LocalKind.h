// What a drive-letter path names on the local disk, as ftpprobe's local
// and transfer commands check their arguments: the link itself, not its
// target, is looked at.
#pragma once
#include <string>

// 0 missing (or on no known drive), 1 a file (or a link), 2 a folder.
int LocalKind(const std::string& strPath);
