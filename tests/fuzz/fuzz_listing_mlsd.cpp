// libFuzzer target: a whole machine listing (MLSD), parsed the way a
// session parses it and once more as one line; the entries must be well
// formed, and every time that comes out must come from a valid fact. Links
// are folders whose targets are paths (absolute, within one line); other
// folders have no size, files no target.
#include "session/FTPMlsdParser.h"
#include "tests/fuzz/fuzz_listing_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const CFTPMlsdParser parser("/home/user", "pub");
  const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
  // bLines: the content of a listing read line by line, so no target
  // holds a line end.
  const auto checkLinks = [](const CFTPFolderContent& content, bool bLines) {
    for (const auto& pFolder : content.GetFolders()) {
      const std::string& strTarget = pFolder->m_strLinkTarget;
      if (strTarget.empty() && pFolder->m_nSize != 0) std::abort();
      if (!strTarget.empty() && strTarget.front() != '/') std::abort();
      if (bLines && strTarget.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    for (const auto& pFile : content.GetFiles())
      if (!pFile->m_strLinkTarget.empty()) std::abort();
  };
  FuzzParseListingText(parser, text, [&](const CFTPFolderContent& content) { checkLinks(content, true); });
  {
    CFTPFolderContent content(CFTPFile("pub", CFTPSiteHandle(), false));
    parser.ParseLine(text, content);
    CheckListingContent(content);
    checkLinks(content, false);
  }
  plat::CTime time = 0;
  if (CFTPMlsdParser::ReadTimeValue(text, time) && (time < -62167219200 || time > 253402300800)) std::abort();
  return 0;
}
