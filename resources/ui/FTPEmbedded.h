// Files compiled into the program (the SVG drawings of resources/images,
// the About texts of resources/about and the licence), found by base name.
// The table is generated at build time by cmake/EmbedFiles.cmake.
#pragma once
#include <cstddef>
#include <string_view>

namespace res::ui {

struct CEmbeddedFile {
  const char* pszName;
  const unsigned char* pData;  // followed by one 0 byte
  size_t nSize;
};

extern const CEmbeddedFile g_embeddedFiles[];
extern const size_t g_nEmbeddedFiles;

// The bytes of the embedded file named strName ("folder.svg", "LICENSE");
// empty (data null) when there is none.
std::string_view EmbeddedFile(std::string_view strName);

}  // namespace res::ui
