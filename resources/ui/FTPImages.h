// The program's pictures: the 28 images of the tree and list items, the 4
// drag images and the toolbar buttons.
//
// Stand-in until the real images land in this file (see
// app/ui/FTPSplashWnd.h): plain pictures of the desktop's icon theme.
#pragma once
#include <wx/bmpbndl.h>
#include <wx/imaglist.h>

#include <memory>

namespace res::ui {

inline constexpr int kItemImageCount = 28;  // icons 300 .. 327
inline constexpr int kDragImageCount = 4;   // icons 400 .. 403
inline constexpr int kToolbarImageSize = 16;  // in a button of 24 by 24

// The image list of the tree and list items, nSize by nSize (16 or 32).
// Null when an image cannot be made (start-up then fails).
std::unique_ptr<wxImageList> CreateItemImageList(int nSize);
std::unique_ptr<wxImageList> CreateDragImageList(int nSize);

// The toolbar picture of a command (the 18 toolbar buttons).
wxBitmapBundle ToolbarBitmap(int nCommandId);

}  // namespace res::ui
