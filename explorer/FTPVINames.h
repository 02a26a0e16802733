// Names as the panes show them, and the path segments of view items.
//
// A name is kept with the bytes it came with (from the server or the disk),
// because those bytes are what names the item when it is sent back. What
// the panes draw is its display form: valid UTF-8 as it is, anything else
// read as Latin-1 (one character per byte), and in both cases every control
// character, and every character that would reorder or break the text
// around it (bidirectional controls, line and paragraph separators),
// replaced by a visible stand-in instead of being interpreted. The display
// form is always valid UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace explorer {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view str);

// True when the display form of the name is the name itself (the common
// case, decided without building anything).
bool IsShownAsIs(std::string_view strRaw);

// The display form described above. C0 controls become the matching
// character of the Control Pictures block (U+2400 + c, so a tab reads as
// U+2409), DEL becomes U+2421, every other replaced character U+FFFD.
std::string MakeDisplayName(std::string_view strRaw);

// Case-insensitive comparison as the panes sort and compare names: ASCII
// letters fold, every other byte compares by value. <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace explorer
