// The glyphs of the copier's two buttons, drawn in code: each on a
// background of its transparent colour, each with its disabled image.
#pragma once

#include <wx/colour.h>
#include <wx/image.h>

namespace qc::ui {

constexpr int kGlyphSize = 16;

// btnCopia: two sheets of paper, on maroon.
wxImage CopiaGlyph();
wxImage CopiaGlyphDisabled();
wxColour CopiaTransparent();  // maroon, #800000

// btnTermina: a door with an arrow leaving it, on green.
wxImage TerminaGlyph();
wxImage TerminaGlyphDisabled();
wxColour TerminaTransparent();  // green, #008000

// The disabled image of a glyph: its dark pixels in grey with a white
// highlight one pixel down and right, everything else transparent.
wxImage DisabledFrom(const wxImage& img, const wxColour& colourTransparent);

}  // namespace qc::ui
