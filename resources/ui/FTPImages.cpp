/*
 * Builds the program's pictures from the embedded SVG drawings and, where allowed, the icons of
 * the desktop theme. Tables describe each item and toolbar picture as an optional theme name, a
 * drawing with colour swaps, and badges; ComposeImage tries the theme, falls back to the drawing,
 * then lays the badges over the result. Internally all steps work on square RGBA images of one
 * size, because the compositing walks both pixel arrays in parallel. A failure travels upwards as
 * an invalid image and ends as an invalid image, an empty bundle or a null list. The image list
 * holds ready-made overlay variants in blocks, and the index calculation must follow the same
 * block order.
 */
#include "resources/ui/FTPImages.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <atomic>
#include <vector>

#include "resources/ui/FTPEmbedded.h"

#ifndef BRISENDAL_VERSION
// Used when the build defines no version. It must be a string literal, because the splash text
// joins it to another literal at compile time.
#define BRISENDAL_VERSION "0.1"
#endif

namespace res::ui {

namespace {

// Read whenever a theme icon is looked up, so a change affects the pictures made afterwards and
// leaves those already handed out as they are.
std::atomic<bool> g_bUseTheme{true};

// A drawing's colours that another variant replaces (the same folder in
// green and in blue, the computer with a blue screen, the red question mark).
struct CColourSwap {
  // Matched as plain text in the SVG source, so the spelling and letter case must be exactly those
  // of the drawing; a colour that is not found is left without any error.
  const char* pszFrom;
  const char* pszTo;
};
using CSwaps = std::vector<CColourSwap>;

struct CLayer {
  // Not explicit and with defaults, so that the tables below can write a layer as {"globe.svg"} or
  // {"computer.svg", kBlueScreen}.
  CLayer(const char* pszFileIn = nullptr, CSwaps swapsIn = {}) : pszFile(pszFileIn), swaps(std::move(swapsIn)) {}
  const char* pszFile;
  CSwaps swaps;
};

// One picture: a theme icon if the theme has it, else our drawing; the
// badges (our own) are drawn over either.
struct CImageDef {
  // Null means the theme is not asked and our drawing is used.
  const char* pszTheme = nullptr;
  CLayer drawing;
  // Drawn in order, each rendered at the full size of the picture, so the badge's own drawing
  // decides where in the square the mark sits.
  std::vector<CLayer> badges;
};

// Swaps are applied one after the other to the same text, so no replacement colour may equal a
// later entry's source colour, or it would be replaced again.
const CSwaps kGreenFolder = {{"#d9a520", "#3f9a4a"}, {"#f2c94c", "#7ccf6e"}, {"#8a6510", "#235c2b"}};
const CSwaps kBlueFolder = {{"#d9a520", "#3a6fbf"}, {"#f2c94c", "#7fa9e6"}, {"#8a6510", "#1f3f73"}};
const CSwaps kBlueScreen = {{"#2ead4b", "#2f6fd0"}};
const CSwaps kRedQuestion = {{"#1f5fbf", "#d42020"}};
const CLayer kLinkBadge = {"badge-link.svg", {}};
const CLayer kPlusBadge = {"badge-plus.svg", {}};

// Images 0 .. 27 in the order of icons 300 .. 327.
const std::vector<CImageDef>& ItemDefs() {
  // The position in the list is the image number, and callers index it after checking only against
  // kItemImageCount, so the two must agree. The table copies the swap and badge constants above on
  // the first call, which therefore must come after they are initialised.
  static const std::vector<CImageDef> defs = {
      {nullptr, {"globe.svg"}, {}},                                                 // 0 Root
      {nullptr, {"chip.svg"}, {}},                                                  // 1 RAM drive
      {"drive-harddisk", {"harddisk.svg"}, {{"badge-question.svg", {}}}},           // 2 unknown drive
      {"media-floppy", {"floppy.svg"}, {}},                                         // 3 floppy drive
      {"drive-harddisk", {"harddisk.svg"}, {}},                                     // 4 fixed drive
      {"drive-optical", {"optical.svg"}, {}},                                       // 5 CD-ROM drive
      {"drive-removable-media", {"removable.svg"}, {}},                             // 6 removable drive
      {"network-server", {"network-drive.svg"}, {}},                                // 7 network drive
      {"network-server", {"network-drive.svg"}, {{"badge-cross.svg", {}}}},         // 8 network drive, crossed
      {"folder", {"folder-closed.svg"}, {}},                                        // 9 local folder
      {"folder-open", {"folder-open.svg"}, {}},                                     // 10 local folder, open
      {"text-x-generic", {"document.svg"}, {}},                                     // 11 local file
      {"user-trash", {"trash.svg"}, {}},                                            // 12 empty waste bin
      {"user-trash-full", {"trash-full.svg"}, {}},                                  // 13 full waste bin
      {"network-workgroup", {"computers.svg"}, {}},                                 // 14 site folder
      {nullptr, {"computer.svg"}, {}},                                              // 15 site, explored
      {nullptr, {"computer.svg", kBlueScreen}, {}},                                 // 16 site, not explored
      {nullptr, {"folder-closed.svg", kGreenFolder}, {}},                           // 17 remote folder, explored
      {nullptr, {"folder-open.svg", kGreenFolder}, {}},                             // 18
      {nullptr, {"folder-closed.svg", kBlueFolder}, {}},                            // 19 remote folder, not explored
      {nullptr, {"folder-open.svg", kBlueFolder}, {}},                              // 20
      {nullptr, {"folder-closed.svg", kGreenFolder}, {kLinkBadge}},                 // 21 link, explored
      {nullptr, {"folder-open.svg", kGreenFolder}, {kLinkBadge}},                   // 22
      {nullptr, {"folder-closed.svg", kBlueFolder}, {kLinkBadge}},                  // 23 link, not explored
      {nullptr, {"folder-open.svg", kBlueFolder}, {kLinkBadge}},                    // 24
      {"text-x-generic", {"document.svg"}, {}},                                     // 25 remote file
      {nullptr, {"overlay-connecting.svg"}, {}},                                    // 26 overlay 1
      {nullptr, {"badge-question.svg", kRedQuestion}, {}},                          // 27 overlay 2
  };
  return defs;
}

// Indexed by the drag image number, so the order here is part of the interface.
const char* const kDragFiles[kDragImageCount] = {"drag-several.svg", "drag-move.svg", "drag-copy.svg",
                                                 "drag-nodrop.svg"};

struct CToolDef {
  int nCommandId;
  CImageDef image;
};

// The toolbar's buttons in their order.
const std::vector<CToolDef>& ToolDefs() {
  // Looked up by command id, so moving an entry does not change which picture a command gets.
  static const std::vector<CToolDef> defs = {
      {32812, {nullptr, {"computers.svg"}, {kPlusBadge}}},          // New FTP Site Folder
      {32811, {nullptr, {"computer.svg", kBlueScreen}, {kPlusBadge}}},  // New FTP Site
      {32810, {"folder-new", {"folder-closed.svg"}, {kPlusBadge}}},  // New File Folder
      {32786, {"edit-delete", {"tb-delete.svg"}, {}}},
      {32787, {nullptr, {"tb-rename.svg"}, {}}},
      {32788, {"document-properties", {"tb-properties.svg"}, {}}},
      {57635, {"edit-cut", {"tb-cut.svg"}, {}}},
      {57634, {"edit-copy", {"tb-copy.svg"}, {}}},
      {57637, {"edit-paste", {"tb-paste.svg"}, {}}},
      {32792, {nullptr, {"tb-large-icons.svg"}, {}}},
      {32793, {nullptr, {"tb-small-icons.svg"}, {}}},
      {32877, {nullptr, {"tb-list.svg"}, {}}},
      {32878, {nullptr, {"tb-details.svg"}, {}}},
      {32846, {"go-up", {"tb-up.svg"}, {}}},
      {32800, {nullptr, {"tb-text-mode.svg"}, {}}},
      {32801, {nullptr, {"tb-binary-mode.svg"}, {}}},
      {32802, {nullptr, {"tb-auto-mode.svg"}, {}}},
      {32829, {"process-stop", {"tb-stop.svg"}, {}}},
  };
  return defs;
}

// A square RGBA image of nSize pixels, whatever the source gave.
wxImage Normalised(wxImage img, int nSize) {
  // Passes a failed image on, so that callers can chain the steps and test once at the end.
  if (!img.IsOk()) return img;
  if (img.GetWidth() != nSize || img.GetHeight() != nSize) img.Rescale(nSize, nSize, wxIMAGE_QUALITY_HIGH);
  // AlphaOver reads and writes the alpha array directly, so every image that reaches it needs one.
  if (!img.HasAlpha()) img.InitAlpha();  // turns a mask into alpha, or makes it opaque
  return img;
}

// An unknown file name gives an empty text, which RenderSvg turns into an invalid image.
std::string SvgText(const CLayer& layer) {
  std::string strSvg(EmbeddedFile(layer.pszFile));
  for (const auto& swap : layer.swaps) {
    const std::string strFrom = swap.pszFrom;
    const std::string strTo = swap.pszTo;
    // The search goes on behind the inserted text, so a replacement that contained its own source
    // colour could not make the loop endless.
    for (size_t pos = strSvg.find(strFrom); pos != std::string::npos; pos = strSvg.find(strFrom, pos + strTo.size()))
      strSvg.replace(pos, strFrom.size(), strTo);
  }
  return strSvg;
}

wxImage RenderSvg(const std::string& strSvg, const wxSize& size) {
  if (strSvg.empty()) return wxImage();
  // The size given here is only the bundle's default; GetBitmap below asks for the pixels actually
  // wanted.
  const wxBitmapBundle bundle = wxBitmapBundle::FromSVG(strSvg.c_str(), size);
  if (!bundle.IsOk()) return wxImage();
  const wxBitmap bmp = bundle.GetBitmap(size);
  return bmp.IsOk() ? bmp.ConvertToImage() : wxImage();
}

wxImage RenderLayer(const CLayer& layer, int nSize) {
  return Normalised(RenderSvg(SvgText(layer), wxSize(nSize, nSize)), nSize);
}

// Gives an invalid image when there is no theme name, the theme is switched off or it lacks the
// icon; ComposeImage takes that as the sign to use the drawing. The theme may answer in another
// size, hence the normalising.
wxImage ThemeImage(const char* pszName, const wxArtClient& client, int nSize) {
  if (!pszName || !g_bUseTheme) return wxImage();
  const wxBitmapBundle bundle = wxArtProvider::GetBitmapBundle(wxString::FromUTF8(pszName), client,
                                                               wxSize(nSize, nSize));
  if (!bundle.IsOk()) return wxImage();
  const wxBitmap bmp = bundle.GetBitmap(wxSize(nSize, nSize));
  return bmp.IsOk() ? Normalised(bmp.ConvertToImage(), nSize) : wxImage();
}

// src drawn over dst (both RGBA, same size), "over" compositing.
void AlphaOver(wxImage& dst, const wxImage& src) {
  // Unequal sizes leave dst unchanged, since one index runs through both pixel arrays.
  if (!dst.IsOk() || !src.IsOk() || dst.GetSize() != src.GetSize()) return;
  const int nPixels = dst.GetWidth() * dst.GetHeight();
  unsigned char* pd = dst.GetData();
  unsigned char* pda = dst.GetAlpha();
  const unsigned char* ps = src.GetData();
  const unsigned char* psa = src.GetAlpha();
  for (int i = 0; i < nPixels; ++i) {
    const double sa = psa[i] / 255.0;
    // A fully transparent source pixel changes nothing, and skipping it keeps oa above 0 for the
    // division below.
    if (sa <= 0.0) continue;
    const double da = pda[i] / 255.0;
    const double oa = sa + da * (1.0 - sa);
    for (int c = 0; c < 3; ++c) {
      // Colours are stored without being multiplied by alpha, so each is weighted by its coverage
      // and the sum divided by the resulting alpha. Example: source 200 with alpha 128 over an
      // opaque 100 gives about 150.2, stored as 150, and the alpha stays 255.
      const double v = (ps[3 * i + c] * sa + pd[3 * i + c] * da * (1.0 - sa)) / oa;
      pd[3 * i + c] = static_cast<unsigned char>(v + 0.5);
    }
    pda[i] = static_cast<unsigned char>(oa * 255.0 + 0.5);
  }
}

wxImage ComposeImage(const CImageDef& def, const wxArtClient& client, int nSize) {
  wxImage img = ThemeImage(def.pszTheme, client, nSize);
  if (!img.IsOk()) img = RenderLayer(def.drawing, nSize);
  if (!img.IsOk()) return img;
  for (const auto& badge : def.badges) {
    const wxImage imgBadge = RenderLayer(badge, nSize);
    // A picture without its badge would be mistaken for another item (a link for a plain folder),
    // so a missing badge fails the whole picture.
    if (!imgBadge.IsOk()) return wxImage();
    AlphaOver(img, imgBadge);
  }
  return img;
}

std::unique_ptr<wxImageList> ListOf(const std::vector<wxImage>& images, int nSize) {
  auto pList = std::make_unique<wxImageList>(nSize, nSize, true, static_cast<int>(images.size()));
  for (const auto& img : images) {
    // One bad image refuses the whole list: skipping it would shift the index of every later
    // image.
    if (!img.IsOk() || pList->Add(wxBitmap(img)) < 0) return nullptr;
  }
  return pList;
}

}  // namespace

void SetUseThemeIcons(bool bUse) { g_bUseTheme = bUse; }
bool GetUseThemeIcons() { return g_bUseTheme; }

// Tells where the base picture comes from, leaving out badges and colour swaps. The theme is
// really asked, at 16 pixels, so the answer follows the current switch and theme.
std::string ItemImageSource(int nImage) {
  if (nImage < 0 || nImage >= kItemImageCount) return {};
  const CImageDef& def = ItemDefs()[static_cast<size_t>(nImage)];
  if (def.pszTheme && ThemeImage(def.pszTheme, wxART_OTHER, 16).IsOk()) return std::string("theme:") + def.pszTheme;
  return std::string("drawing:") + def.drawing.pszFile;
}

wxImage ItemImage(int nImage, int nSize, int nOverlay) {
  if (nImage < 0 || nImage >= kItemImageCount || nOverlay < 0 || nOverlay >= kItemOverlayCount || nSize <= 0)
    return wxImage();
  wxImage img = ComposeImage(ItemDefs()[static_cast<size_t>(nImage)], wxART_OTHER, nSize);
  if (img.IsOk() && nOverlay != 0) {
    // The lock has no number among the item images, so it is rendered by its own function; the
    // other overlays are entries of the item table.
    const wxImage imgOver = nOverlay == kOverlaySecure ? LockOverlayImage(nSize)
                            : ComposeImage(ItemDefs()[nOverlay == 1 ? kItemImageOverlay1 : kItemImageOverlay2],
                                           wxART_OTHER, nSize);
    if (!imgOver.IsOk()) return wxImage();
    AlphaOver(img, imgOver);
  }
  return img;
}

// Matches the blocks of CreateItemImageList: plain images first, then one full block per overlay.
// With 28 images, image 17 under overlay 2 is 2 * 28 + 17 = 73. An overlay out of range counts as
// none here, whereas ItemImage refuses it.
int ItemImageIndex(int nImage, int nOverlay) {
  if (nImage < 0 || nImage >= kItemImageCount) return -1;
  if (nOverlay < 0 || nOverlay >= kItemOverlayCount) nOverlay = 0;
  return nOverlay * kItemImageCount + nImage;
}

wxImage LockOverlayImage(int nSize) { return RenderLayer({"overlay-lock.svg", {}}, nSize); }

wxBitmapBundle LockBitmap(int nSize) {
  if (nSize <= 0) return wxBitmapBundle();
  // The drawing's lock takes the square from (10, 10) to its corner (32, 32):
  // drawn so large that this square is nSize wide, and cut out.
  const int nWhole = nSize * 32 / 22;
  // For nSize 16 the whole drawing is 16 * 32 / 22 = 23 pixels wide, and the cut starts at 23 - 16
  // = 7. Measuring from the far corner keeps the rectangle inside the image although the division
  // rounds down.
  const wxImage img = RenderLayer({"overlay-lock.svg", {}}, nWhole);
  if (!img.IsOk()) return wxBitmapBundle();
  return wxBitmapBundle(wxBitmap(img.GetSubImage(wxRect(nWhole - nSize, nWhole - nSize, nSize, nSize))));
}

std::unique_ptr<wxImageList> CreateItemImageList(int nSize) {
  std::vector<wxImage> base;
  for (int i = 0; i < kItemImageCount; ++i) base.push_back(ItemImage(i, nSize));
  std::vector<wxImage> all = base;
  // The order of these blocks, with the lock's last, fixes the indexes that ItemImageIndex
  // computes. The two overlay pictures are item images themselves and are taken from base.
  for (int nOverlay : {kItemImageOverlay1, kItemImageOverlay2}) {
    for (const auto& img : base) {
      // A plain assignment would share its pixels with base, and AlphaOver writes through raw
      // pointers, so the overlay would also appear in the images still to be composed.
      wxImage composed = img.Copy();
      AlphaOver(composed, base[static_cast<size_t>(nOverlay)]);
      all.push_back(composed);
    }
  }
  const wxImage lock = LockOverlayImage(nSize);
  if (!lock.IsOk()) return nullptr;
  for (const auto& img : base) {
    wxImage composed = img.Copy();
    AlphaOver(composed, lock);
    all.push_back(composed);
  }
  return ListOf(all, nSize);
}

// Drag pictures come from our drawings alone, whatever the theme switch says.
wxImage DragImage(int nImage, int nSize) {
  if (nImage < 0 || nImage >= kDragImageCount || nSize <= 0) return wxImage();
  return RenderLayer({kDragFiles[nImage], {}}, nSize);
}

std::unique_ptr<wxImageList> CreateDragImageList(int nSize) {
  std::vector<wxImage> images;
  for (int i = 0; i < kDragImageCount; ++i) images.push_back(DragImage(i, nSize));
  return ListOf(images, nSize);
}

wxBitmapBundle ToolbarBitmap(int nCommandId) {
  for (const auto& tool : ToolDefs()) {
    if (tool.nCommandId != nCommandId) continue;
    // A theme icon without badges keeps the theme's own sizes.
    if (tool.image.pszTheme && tool.image.badges.empty() && g_bUseTheme) {
      const wxBitmapBundle bundle = wxArtProvider::GetBitmapBundle(
          wxString::FromUTF8(tool.image.pszTheme), wxART_TOOLBAR, wxSize(kToolbarImageSize, kToolbarImageSize));
      if (bundle.IsOk()) return bundle;
    }
    wxVector<wxBitmap> bitmaps;
    // Several sizes are rendered so that the toolbar can pick a fitting one on screens with higher
    // scaling; if any of them fails, the button gets no picture.
    for (int nSize : {16, 24, 32, 48}) {
      const wxImage img = ComposeImage(tool.image, wxART_TOOLBAR, nSize);
      if (!img.IsOk()) return wxBitmapBundle();
      bitmaps.push_back(wxBitmap(img));
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
  }
  return wxBitmapBundle();
}

wxBitmap SplashBitmap() {
  const wxSize size(kSplashWidth, kSplashHeight);
  const wxImage img = RenderSvg(std::string(EmbeddedFile("splash.svg")), size);
  if (!img.IsOk()) return wxBitmap();
  wxImage imgOpaque = img;  // the picture covers its whole rectangle
  imgOpaque.ClearAlpha();
  wxBitmap bmp(imgOpaque, 24);
  {
    // The inner scope ends the drawing before bmp is returned: the graphics context, declared
    // last, goes first, then the DC lets go of the bitmap.
    wxMemoryDC dc(bmp);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    // Without a graphics context the splash picture is still returned, only without its texts.
    if (gc) {
      const wxColour white(255, 255, 255), amber(245, 166, 35), pale(207, 230, 255);
      // Fonts are sized in pixels, not points, because the texts stand at fixed pixel positions in
      // a picture of fixed size.
      gc->SetFont(wxFont(wxFontInfo(wxSize(0, 52)).Family(wxFONTFAMILY_SWISS).Bold()), white);
      gc->DrawText("Brisendal", 28, 60);
      gc->SetFont(wxFont(wxFontInfo(wxSize(0, 18)).Family(wxFONTFAMILY_SWISS)), pale);
      gc->DrawText("FTP client for the desktop", 31, 128);
      gc->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).Bold()), amber);
      gc->DrawText("Version " BRISENDAL_VERSION, 31, 244);
      gc->SetFont(wxFont(wxFontInfo(wxSize(0, 13)).Family(wxFONTFAMILY_SWISS)), white);
      gc->DrawText("Copyright (c) 2026 The Brisendal developers", 31, 268);
      gc->DrawText("Free software under the MIT licence", 31, 288);
    }
  }
  return bmp;
}

// The drawing is scalable; 32 by 32 is its default size, and ProgramIcons takes the other sizes
// from the same bundle.
wxBitmapBundle ProgramIcon() {
  const std::string strSvg(EmbeddedFile("brisendal.svg"));
  return strSvg.empty() ? wxBitmapBundle() : wxBitmapBundle::FromSVG(strSvg.c_str(), wxSize(32, 32));
}

wxIconBundle ProgramIcons() {
  wxIconBundle icons;
  const wxBitmapBundle drawing = ProgramIcon();
  if (!drawing.IsOk()) return icons;
  for (int nSize : {16, 24, 32, 48, 64, 128}) {
    wxIcon icon;
    icon.CopyFromBitmap(drawing.GetBitmap(wxSize(nSize, nSize)));
    // A size that fails is left out and the others stay usable, since nothing refers to these
    // icons by index.
    if (icon.IsOk()) icons.AddIcon(icon);
  }
  return icons;
}

}  // namespace res::ui
