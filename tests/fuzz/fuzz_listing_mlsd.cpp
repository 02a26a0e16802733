// libFuzzer target: a whole machine listing (MLSD), parsed the way a
// session parses it and once more as one line; the entries must be well
// formed, and every time that comes out must come from a valid fact.
#include "session/FTPMlsdParser.h"
#include "tests/fuzz/fuzz_listing_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const CFTPMlsdParser parser("/home/user", "pub");
  const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
  FuzzParseListingText(parser, text, [](const CFTPFolderContent& content) {
    for (const auto& pFolder : content.GetFolders())
      if (pFolder->m_nSize != 0) std::abort();
  });
  {
    CFTPFolderContent content(CFTPFile("pub", nullptr, false));
    parser.ParseLine(text, content);
    CheckListingContent(content);
  }
  plat::CTime time = 0;
  if (CFTPMlsdParser::ReadTimeValue(text, time) && (time < -62167219200 || time > 253402300800)) std::abort();
  return 0;
}
