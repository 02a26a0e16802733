/*
 * Looks a file up by exact, case-sensitive name, going through the table until the first match.
 */
#include "resources/ui/FTPEmbedded.h"

namespace res::ui {

std::string_view EmbeddedFile(std::string_view strName) {
  for (size_t i = 0; i < g_nEmbeddedFiles; ++i)
    if (strName == g_embeddedFiles[i].pszName)
      return {reinterpret_cast<const char*>(g_embeddedFiles[i].pData), g_embeddedFiles[i].nSize};
  return {};
}

}  // namespace res::ui
