// ftpprobe parse: runs a saved LIST output through CFTPListingParser (or
// a saved MLSD output through CFTPMlsdParser, TYPE "mlsd") the way a
// session does (the whole file through the buffered reader) and prints
// files first, then folders, each in listing order.
#include "tools/ftpprobe/ParseCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Time.h"
#include "app/shared/FTPFile.h"
#include "session/FTPListingParser.h"
#include "session/FTPMlsdParser.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitUnsupported = 3;

const char* const kUsage =
    "usage: ftpprobe parse TYPE FILE [--today YYYY-MM-DD] [--login PATH] [--work PATH]\n"
    "  TYPE: a server type number 0 to 10, or unix, macos, vms, nt; mlsd for a machine listing\n";

// The TYPE of a machine listing: no server type has that number.
constexpr uint32_t kMlsdType = UINT32_MAX;

int Usage(const std::string& strProblem) {
  std::fprintf(stderr, "ftpprobe parse: %s\n%s", strProblem.c_str(), kUsage);
  return kExitUsage;
}

bool ParseNumber(std::string_view text, uint32_t& nValue) {
  if (text.empty() || text.size() > 9) return false;
  nValue = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    nValue = nValue * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

bool ParseServerType(std::string_view text, uint32_t& nType) {
  struct Name { const char* name; uint32_t type; };
  static constexpr Name names[] = {
      {"unix", CFTPConstants::SERVER_UNIX},
      {"macos", CFTPConstants::SERVER_MACOS_PETER},
      {"vms", CFTPConstants::SERVER_VMS},
      {"nt", CFTPConstants::SERVER_WINDOWS_NT},
      {"windows_nt", CFTPConstants::SERVER_WINDOWS_NT},
      {"mlsd", kMlsdType},
  };
  for (const Name& n : names) {
    if (text == n.name) {
      nType = n.type;
      return true;
    }
  }
  return ParseNumber(text, nType);
}

// YYYY-MM-DD with a real month and a day of 1 to 31.
bool ParseDate(std::string_view text, plat::CTimeParts& date) {
  uint32_t nYear = 0, nMonth = 0, nDay = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !ParseNumber(text.substr(0, 4), nYear) || !ParseNumber(text.substr(5, 2), nMonth) ||
      !ParseNumber(text.substr(8, 2), nDay) || nMonth < 1 || nMonth > 12 || nDay < 1 ||
      nDay > 31) {
    return false;
  }
  date = plat::CTimeParts();
  date.nYear = static_cast<int>(nYear);
  date.nMonth = static_cast<int>(nMonth);
  date.nDay = static_cast<int>(nDay);
  return true;
}

struct CParseArgs {
  uint32_t nType = 0;
  std::string strFile;
  std::string strLogin = "/home/user";
  std::string strWork;
  plat::CTimeParts today = plat::BreakTime(plat::GetCurrentTime());
};

// Returns an empty text when the arguments are good, else the problem.
std::string ReadArgs(int argc, char** argv, CParseArgs& args) {
  int nPositional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--today" || arg == "--login" || arg == "--work") {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      const char* pValue = argv[++i];
      if (arg == "--today") {
        if (!ParseDate(pValue, args.today)) return "bad date for --today: " + std::string(pValue);
      } else if (arg == "--login") {
        args.strLogin = pValue;
      } else {
        args.strWork = pValue;
      }
    } else if (arg.starts_with("--")) {
      return "unknown option " + std::string(arg);
    } else if (nPositional == 0) {
      if (!ParseServerType(arg, args.nType)) return "bad server type: " + std::string(arg);
      ++nPositional;
    } else if (nPositional == 1) {
      args.strFile = std::string(arg);
      ++nPositional;
    } else {
      return "too many arguments";
    }
  }
  if (nPositional < 2) return "TYPE and FILE are needed";
  return {};
}

}  // namespace

std::string FormatEntryLine(const CFTPFile& f) {
  std::string strLine = f.m_bIsFile ? "F" : "D";
  strLine += '\t';
  strLine += f.m_strName;
  strLine += '\t';
  strLine += std::to_string(f.m_nSize);
  strLine += '\t';
  strLine += plat::FormatTime(f.m_timeModified);
  strLine += '\t';
  strLine += f.m_strLinkTarget;
  return strLine;
}

int RunParseCommand(int argc, char** argv) {
  CParseArgs args;
  const std::string strProblem = ReadArgs(argc, argv, args);
  if (!strProblem.empty()) return Usage(strProblem);

  if (args.nType != kMlsdType && !CFTPListingParser::IsSupported(args.nType)) {
    std::printf("MESSAGE: %s\n", CFTPListingParser::UnsupportedMessage(args.nType).c_str());
    return kExitUnsupported;
  }

  plat::CFileStatus status;
  if (plat::GetFileStatus(args.strFile, status) && status.m_bIsFolder) {
    std::fprintf(stderr, "ftpprobe parse: %s is a folder, not a saved listing\n",
                 args.strFile.c_str());
    return kExitUsage;
  }
  plat::CFile file;
  int nErr = 0;
  if (!file.Open(args.strFile, plat::CFile::modeRead, &nErr)) {
    std::fprintf(stderr, "ftpprobe parse: cannot open %s: %s\n", args.strFile.c_str(),
                 std::strerror(nErr ? nErr : ENOENT));
    return kExitUsage;
  }

  CFTPFolderContent content(CFTPFile(args.strWork, CFTPSiteHandle(), false));
  if (args.nType == kMlsdType) {
    CFTPMlsdParser(args.strLogin, args.strWork).ParseListingFile(file, content);
  } else {
    CFTPListingParser(args.nType, args.strLogin, args.strWork, args.today).ParseListingFile(file, content);
  }
  file.Close();

  std::string strOut;
  for (const CFTPFileArray* pList : {&content.GetFiles(), &content.GetFolders()}) {
    for (const auto& pItem : *pList) {
      strOut += FormatEntryLine(*pItem);
      strOut += '\n';
    }
  }
  std::fwrite(strOut.data(), 1, strOut.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
}
