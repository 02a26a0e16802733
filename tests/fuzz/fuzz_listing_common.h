// Shared body of the listing fuzz targets: the input is a whole listing,
// parsed as the given server type the way a session parses it, and once
// more handed to ParseLine in one piece. Entries that come out must be well
// formed: a name that is neither empty nor "." nor "..", parented to the
// listed folder, in the list of their kind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/FTPListingParser.h"

inline void CheckListingContent(const CFTPFolderContent& content) {
  for (const CFTPFileArray* pList : {&content.GetFiles(), &content.GetFolders()}) {
    for (const auto& pItem : *pList) {
      const std::string& strName = pItem->m_strName;
      if (strName.empty() || strName == "." || strName == "..") std::abort();
      if (pItem->m_bIsFile != (pList == &content.GetFiles())) std::abort();
      if (!pItem->m_pParent || pItem->GetPath() != "pub/" + strName) std::abort();
    }
  }
}

// The listing parsed whole the way a session parses it (a listing parser or
// the machine listing parser): the progress must stay within the text, no
// more entries than lines may come out, and the entries must be well formed.
// checkMore sees the content for checks of the parser's own.
template <class TParser, class TCheck>
void FuzzParseListingText(const TParser& parser, std::string_view text, const TCheck& checkMore) {
  CFTPFolderContent content(CFTPFile("pub", CFTPSiteHandle(), false));
  size_t nLines = 0;
  parser.ParseListingText(text, content, [&](int64_t nRead, int64_t nLength) {
    if (nRead < 1 || nRead > nLength) std::abort();
    ++nLines;
    return true;
  });
  if (content.GetFiles().GetSize() + content.GetFolders().GetSize() > nLines) std::abort();
  CheckListingContent(content);
  checkMore(content);
}

inline int FuzzListing(uint32_t nServerType, const uint8_t* pData, size_t nSize) {
  plat::CTimeParts today;
  today.nYear = 2024;
  today.nMonth = 6;
  today.nDay = 15;
  const CFTPListingParser parser(nServerType, "/home/user", "pub", today);
  const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
  FuzzParseListingText(parser, text, [](const CFTPFolderContent&) {});
  {
    CFTPFolderContent content(CFTPFile("pub", CFTPSiteHandle(), false));
    parser.ParseLine(std::string(text), content);
    CheckListingContent(content);
  }
  return 0;
}
