/*
 * Draws the two button images pixel by pixel into kGlyphSize squares, so no image resources are
 * needed. Each glyph starts as a square of its transparent colour, and filled rectangles are laid
 * over it, later ones covering earlier ones. The disabled images are not drawn separately:
 * DisabledFrom derives them from the finished glyph, so a change to a drawing carries over to both
 * states.
 */
#include "copier/ui/QCGlyphs.h"

namespace qc::ui {

namespace {

const wxColour kBlack(0, 0, 0);
const wxColour kWhite(255, 255, 255);
const wxColour kNavy(0, 0, 128);
const wxColour kRed(255, 0, 0);
const wxColour kSilver(192, 192, 192);
const wxColour kGrey(128, 128, 128);

void Fill(wxImage& img, int x, int y, int w, int h, const wxColour& c) {
  img.SetRGB(wxRect(x, y, w, h), c.Red(), c.Green(), c.Blue());
}

// A filled rectangle with a one-pixel black outline.
void Box(wxImage& img, int x, int y, int w, int h, const wxColour& cFill) {
  Fill(img, x, y, w, h, kBlack);
  Fill(img, x + 1, y + 1, w - 2, h - 2, cFill);
}

wxImage Blank(const wxColour& cBack) {
  wxImage img(kGlyphSize, kGlyphSize);
  Fill(img, 0, 0, kGlyphSize, kGlyphSize, cBack);
  return img;
}

bool Is(const wxImage& img, int x, int y, const wxColour& c) {
  return img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() && img.GetBlue(x, y) == c.Blue();
}

// The weights add up to 100, so the result stays within 0 to 255: white gives 255, silver 192, red
// 76, navy 14.
int Luminance(const wxImage& img, int x, int y) {
  return (img.GetRed(x, y) * 30 + img.GetGreen(x, y) * 59 + img.GetBlue(x, y) * 11) / 100;
}

}  // namespace

wxColour CopiaTransparent() { return wxColour(128, 0, 0); }
wxColour TerminaTransparent() { return wxColour(0, 128, 0); }

wxImage CopiaGlyph() {
  wxImage img = Blank(CopiaTransparent());
  Box(img, 0, 0, 10, 12, kWhite);  // the sheet behind
  // These lines end at column 5, just before the front sheet begins at column 6.
  for (int y : {3, 5, 7}) Fill(img, 2, y, 4, 1, kNavy);
  Box(img, 6, 4, 10, 12, kWhite);  // the copy in front
  for (int y : {7, 9, 11, 13}) Fill(img, 8, y, 6, 1, kNavy);
  return img;
}

wxImage TerminaGlyph() {
  wxImage img = Blank(TerminaTransparent());
  Box(img, 1, 1, 8, 14, kSilver);  // the door
  Fill(img, 6, 8, 1, 2, kBlack);   // its handle
  Fill(img, 7, 7, 6, 2, kRed);     // the arrow's shaft
  // Three columns of height 6, 4 and 2, each starting one pixel lower, narrow to a point centred
  // on the shaft's rows 7 and 8.
  for (int i = 0; i < 3; ++i) Fill(img, 12 + i, 5 + i, 1, 6 - 2 * i, kRed);  // its head
  return img;
}

wxImage DisabledFrom(const wxImage& img, const wxColour& colourTransparent) {
  wxImage out = Blank(colourTransparent);
  const int w = img.GetWidth(), h = img.GetHeight();
  if (w != kGlyphSize || h != kGlyphSize) out.Rescale(w, h);
  // The background must be excluded by colour first: maroon has luminance 38 and would otherwise
  // count as dark. With the limit of 160, silver and white drop out, while outlines, text lines
  // and the red arrow stay. The test reads img and not out, so pixels already written don't affect
  // it.
  auto dark = [&](int x, int y) { return !Is(img, x, y, colourTransparent) && Luminance(img, x, y) < 160; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y) && x + 1 < w && y + 1 < h && !dark(x + 1, y + 1)) Fill(out, x + 1, y + 1, 1, 1, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x, y)) Fill(out, x, y, 1, 1, kGrey);
  return out;
}

wxImage CopiaGlyphDisabled() { return DisabledFrom(CopiaGlyph(), CopiaTransparent()); }
wxImage TerminaGlyphDisabled() { return DisabledFrom(TerminaGlyph(), TerminaTransparent()); }

}  // namespace qc::ui
