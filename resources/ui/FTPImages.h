// The program's pictures: the 28 images of the tree and list items (icons
// 300 to 327), the 4 drag images (400 to 403), the toolbar buttons, the
// splash picture and the program's icon.
//
// Each image comes from the desktop's icon theme (wxArtProvider, freedesktop
// names) where a themed icon means the same thing, and otherwise from our
// own SVG drawings in resources/images/, compiled into the program. A theme
// that lacks a name falls back to the drawing, so every image always exists.
// Overlays (connecting, exploring) are composed over a copy of each base
// image and kept beside the 28; the base images are never changed.
#pragma once
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>

#include <memory>
#include <string>

namespace res::ui {

inline constexpr int kItemImageCount = 28;  // icons 300 .. 327
inline constexpr int kItemImageOverlay1 = 26;  // red lightning: connecting
inline constexpr int kItemImageOverlay2 = 27;  // red question mark: exploring
inline constexpr int kOverlaySecure = 3;      // padlock: the site's connection is encrypted
inline constexpr int kItemOverlayCount = 4;   // none, connecting, exploring, secure
inline constexpr int kDragImageCount = 4;   // icons 400 .. 403
inline constexpr int kSplashWidth = 520;
inline constexpr int kSplashHeight = 317;
inline constexpr int kToolbarImageSize = 16;  // in a button of 24 by 24

// Theme icons on (default) or off (only our drawings; tests compare both).
void SetUseThemeIcons(bool bUse);
bool GetUseThemeIcons();

// Where image nImage (0 .. 27) comes from: "theme:<name>" or "drawing:<file>".
std::string ItemImageSource(int nImage);

// Item image nImage (0 .. 27) as a square RGBA image of nSize pixels,
// with overlay nOverlay (0 none, 1 connecting, 2 exploring, 3 secure) composed over
// it. An invalid image for numbers out of range.
wxImage ItemImage(int nImage, int nSize, int nOverlay = 0);

// The index in an image list of CreateItemImageList of image nImage shown
// with overlay nOverlay: the 28 base images come first (index = image),
// then the 28 with overlay 1, then the 28 with overlay 2, then the 28 with
// the padlock.
int ItemImageIndex(int nImage, int nOverlay);

// The image list of the tree and list items, nSize by nSize (16 or 32):
// 4 x 28 images as ItemImageIndex orders them. Null when an image cannot
// be made (start-up then fails, as with a missing icon resource).
std::unique_ptr<wxImageList> CreateItemImageList(int nSize);

// Overlay 3, the padlock in the lower right corner of an otherwise clear
// square of nSize (it is not one of the 28 item images).
wxImage LockOverlayImage(int nSize);
// The padlock alone, nSize by nSize (the status bar's encrypted slot).
wxBitmapBundle LockBitmap(int nSize);

// The drag images, nSize by nSize: 0 several items, 1 move, 2 copy, 3 no drop.
wxImage DragImage(int nImage, int nSize);
std::unique_ptr<wxImageList> CreateDragImageList(int nSize);

// The toolbar picture of the command nCommandId (the 18 toolbar buttons);
// an invalid bundle for any other id. Default size kToolbarImageSize.
wxBitmapBundle ToolbarBitmap(int nCommandId);

// The splash picture, kSplashWidth by kSplashHeight, with the program's
// name, version and copyright drawn on it.
wxBitmap SplashBitmap();

// The program's icon (windows' title bars and the desktop entry).
wxBitmapBundle ProgramIcon();
// The program's icon drawn at the sizes a window manager shows (16 to 128
// pixels), for a window's SetIcons; empty when the drawing is missing.
wxIconBundle ProgramIcons();

}  // namespace res::ui
