// The parser of machine listings (MLSD, RFC 3659): one entry per line, a
// list of facts, one blank, then the name, which is taken exactly as sent
// (blanks and all):
//
//   type=dir;modify=20240112083000;perm=flcdmpe; pub
//   type=file;size=1048576;modify=20240303101502.123;perm=adfrw; welcome.msg
//   type=cdir;modify=20240101000000; .
//   type=OS.unix=slink:/usr/bin;modify=20240303101500; bin
//
// Types, sizes and times are read, never guessed: "modify" is UTC with
// four-digit year and seconds, so the time is exact; an entry without it
// gets time 0, one without size gets size 0. The entries of the folder
// itself and its parent (cdir, pdir) and names that cannot be entries
// ("", ".", "..", names holding "/" or NUL) are skipped. Fact names and
// values of "type" are case-insensitive. Unknown facts are ignored; an
// unknown type ("OS.unix=chr-...") is skipped as not a file or folder.
//
// A symbolic link ("OS.unix=slink:TARGET", "OS.unix=slink",
// "OS.unix=symlink") is a folder with its link target, as a LIST line
// "l... name -> target" is: a relative target is made a path in the listed
// folder, and a link sent without its target gets its own path. The target
// is sent unquoted and may hold blanks and ";" (EndOfLinkTarget in the
// .cpp tells where it ends).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Time.h"
#include "app/shared/FTPFile.h"
#include "session/FTPListingParser.h"

class CFTPMlsdParser {
 public:
  // The login and working folder paths give a relative link target its
  // place, as in the LIST parsers.
  CFTPMlsdParser(const std::string& strLoginPath, const std::string& strWorkPath);

  struct CEntry {
    std::string strName;
    bool bIsFile = true;
    uint64_t nSize = 0;
    bool bSizeKnown = false;  // a size fact was read
    plat::CTime time = 0;  // seconds since 1970, UTC
    std::string strLinkTarget;
  };
  // Reads one line (without its line end). False when it is no entry.
  bool ReadLine(std::string_view line, CEntry& entry) const;
  // Adds the entry of the line to content; true when one was added.
  bool ParseLine(std::string_view line, CFTPFolderContent& content) const;
  // A whole listing, as CFTPListingParser::ParseListingFile reads one.
  bool ParseListingFile(plat::CFileBase& file, CFTPFolderContent& content,
                        const CFTPListingParser::AfterLine& afterLine = {}) const;
  bool ParseListingText(std::string_view text, CFTPFolderContent& content,
                        const CFTPListingParser::AfterLine& afterLine = {}) const;

  // "YYYYMMDDHHMMSS" with optional ".fraction", UTC; false when malformed.
  static bool ReadTimeValue(std::string_view value, plat::CTime& time);

 private:
  std::string m_strLoginPath;
  std::string m_strWorkPath;
};
