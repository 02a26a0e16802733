// Stand-in pictures: see FTPImages.h.
#include "resources/ui/FTPImages.h"

#include <wx/artprov.h>

namespace res::ui {

namespace {

// The theme picture nearest to item image n.
wxArtID ItemArt(int n) {
  switch (n) {
    case 0: return wxART_GO_HOME;
    case 1: case 2: case 3: case 4: case 8: return wxART_HARDDISK;
    case 5: return wxART_CDROM;
    case 6: return wxART_REMOVABLE;
    case 7: return wxART_HARDDISK;
    case 9: return wxART_FOLDER;
    case 10: return wxART_FOLDER_OPEN;
    case 12: case 13: return wxART_DELETE;
    case 14: case 15: case 16: return wxART_EXECUTABLE_FILE;
    case 17: case 19: case 21: case 23: return wxART_FOLDER;
    case 18: case 20: case 22: case 24: return wxART_FOLDER_OPEN;
    case 26: return wxART_WARNING;
    case 27: return wxART_QUESTION;
    default: return wxART_NORMAL_FILE;
  }
}

std::unique_ptr<wxImageList> ListOf(int nSize, int nCount, wxArtID (*fnArt)(int)) {
  auto pList = std::make_unique<wxImageList>(nSize, nSize, true, nCount);
  for (int i = 0; i < nCount; ++i) {
    const wxBitmap bmp = wxArtProvider::GetBitmap(fnArt(i), wxART_OTHER, wxSize(nSize, nSize));
    if (!bmp.IsOk() || pList->Add(bmp) < 0) return nullptr;
  }
  return pList->GetImageCount() == nCount ? std::move(pList) : nullptr;
}

wxArtID DragArt(int n) { return n == 3 ? wxART_CROSS_MARK : n == 1 ? wxART_CUT : wxART_COPY; }

wxArtID ToolbarArt(int nCommandId) {
  switch (nCommandId) {
    case 32812: return wxART_NEW_DIR;
    case 32811: return wxART_NEW;
    case 32810: return wxART_FOLDER;
    case 32786: return wxART_DELETE;
    case 32787: return wxART_EDIT;
    case 32788: return wxART_INFORMATION;
    case 57635: return wxART_CUT;
    case 57634: return wxART_COPY;
    case 57637: return wxART_PASTE;
    case 32792: return wxART_HARDDISK;
    case 32793: return wxART_LIST_VIEW;
    case 32877: return wxART_LIST;
    case 32878: return wxART_REPORT_VIEW;
    case 32846: return wxART_GO_DIR_UP;
    case 32800: return wxART_NORMAL_FILE;
    case 32801: return wxART_EXECUTABLE_FILE;
    case 32802: return wxART_TIP;
    case 32829: return wxART_STOP;
    default: return wxART_MISSING_IMAGE;
  }
}

}  // namespace

std::unique_ptr<wxImageList> CreateItemImageList(int nSize) { return ListOf(nSize, kItemImageCount, ItemArt); }

std::unique_ptr<wxImageList> CreateDragImageList(int nSize) { return ListOf(nSize, kDragImageCount, DragArt); }

wxBitmapBundle ToolbarBitmap(int nCommandId) {
  return wxArtProvider::GetBitmapBundle(ToolbarArt(nCommandId), wxART_TOOLBAR,
                                        wxSize(kToolbarImageSize, kToolbarImageSize));
}

}  // namespace res::ui
