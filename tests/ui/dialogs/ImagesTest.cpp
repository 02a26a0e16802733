// The program's pictures: the item image lists with their overlays kept
// beside the 28 base images, the drag images, the toolbar, the splash
// picture, from the icon theme and from our own drawings alone.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <string>
#include <utility>
#include <vector>

#include "resources/ui/FTPImages.h"
#include "tests/ui/support/UiTest.h"

using namespace res::ui;

namespace {

// Command ids that must each have a toolbar bitmap. The toolbar test walks them and the screenshot
// shows them; 57664 is left out because it must have none.
const std::vector<int> kToolbarIds = {32812, 32811, 32810, 32786, 32787, 32788, 57635, 57634, 57637,
                                      32792, 32793, 32877, 32878, 32846, 32800, 32801, 32802, 32829};

// Size and alpha presence are compared first, so the raw buffers have equal lengths when they are
// read. An image with a fully opaque alpha channel still differs from one with no alpha at all,
// which is why ListImage adds the channel.
bool SamePixels(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) return false;
  const size_t n = static_cast<size_t>(a.GetWidth() * a.GetHeight());
  // wxImage keeps the colours as three bytes per pixel and the alpha in a separate plane: a 16 by
  // 16 image has 768 colour bytes and 256 alpha bytes.
  if (!std::equal(a.GetData(), a.GetData() + 3 * n, b.GetData())) return false;
  return !a.HasAlpha() || std::equal(a.GetAlpha(), a.GetAlpha() + n, b.GetAlpha());
}

// Share of pixels that are not (nearly) transparent.
double Coverage(const wxImage& img) {
  // Without an alpha channel nothing is transparent, and GetAlpha() would have no data to read.
  if (!img.HasAlpha()) return 1.0;
  const int n = img.GetWidth() * img.GetHeight();
  int nOpaque = 0;
  // Alpha 0 to 32 counts as transparent. The tests ask for more than 0.05, which at 16 by 16 means
  // at least 13 of the 256 pixels.
  for (int i = 0; i < n; ++i) nOpaque += img.GetAlpha()[i] > 32;
  return static_cast<double>(nOpaque) / n;
}

// A bitmap taken from the list may come back without alpha. InitAlpha then makes it opaque, or
// transparent where a mask colour was set, so callers can read GetAlpha and compare with
// SamePixels.
wxImage ListImage(wxImageList& list, int nIndex) {
  wxImage img = list.GetBitmap(nIndex).ConvertToImage();
  if (!img.HasAlpha()) img.InitAlpha();
  return img;
}

class ImagesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The switch is global to the program, so TearDown puts it back to true; otherwise the
  // drawings-only run would leave later tests without the theme.
  void SetUp() override { SetUseThemeIcons(GetParam()); }
  void TearDown() override { SetUseThemeIcons(true); }
};

TEST_P(ImagesTest, ItemListsHoldTheBaseImagesAndTheirOverlaysBeside) {
  for (int nSize : {16, 32}) {
    SCOPED_TRACE(nSize);
    std::unique_ptr<wxImageList> pList = CreateItemImageList(nSize);
    ASSERT_TRUE(pList);
    // The list holds the images once per overlay value, and value 0, the bare image, counts as one
    // of them. This must be an ASSERT because the loops below index the list by these counts.
    ASSERT_EQ(pList->GetImageCount(), kItemOverlayCount * kItemImageCount);
    int nWidth = 0, nHeight = 0;
    pList->GetSize(0, nWidth, nHeight);
    EXPECT_EQ(wxSize(nWidth, nHeight), wxSize(nSize, nSize));

    for (int i = 0; i < kItemImageCount; ++i) {
      SCOPED_TRACE(ItemImageSource(i));
      const wxImage base = ListImage(*pList, ItemImageIndex(i, 0));
      EXPECT_EQ(ItemImageIndex(i, 0), i) << "image n is icon 300 + n";
      EXPECT_GT(Coverage(base), 0.05) << "image " << i << " shows something";
      // The base image in the list is the image itself, unchanged by the overlays.
      EXPECT_TRUE(SamePixels(base, ItemImage(i, nSize))) << "base image " << i;
      // Overlays 1 and 2 are item images themselves, while the secure one has a drawing of its
      // own. Each is fetched alone here, so that the composed picture can be checked against its
      // two parts.
      for (int nOverlay : {1, 2, kOverlaySecure}) {
        const wxImage over = nOverlay == kOverlaySecure ? LockOverlayImage(nSize)
                             : ItemImage(nOverlay == 1 ? kItemImageOverlay1 : kItemImageOverlay2, nSize);
        const wxImage composed = ListImage(*pList, ItemImageIndex(i, nOverlay));
        EXPECT_TRUE(SamePixels(composed, ItemImage(i, nSize, nOverlay)));
        // Where the overlay is transparent the base shows through unchanged;
        // where it is opaque the overlay is seen.
        int nDiffOutside = 0, nOverlayPixels = 0, nOverlayShown = 0;
        for (int y = 0; y < nSize; ++y) {
          for (int x = 0; x < nSize; ++x) {
            // Only the two ends are judged: alpha 0 must leave the base as it was, alpha 255 must
            // show the overlay's colour. Pixels from 1 to 254 mix both and are not compared.
            const int a = over.GetAlpha(x, y);
            const bool bSame = composed.GetRed(x, y) == base.GetRed(x, y) &&
                               composed.GetGreen(x, y) == base.GetGreen(x, y) &&
                               composed.GetBlue(x, y) == base.GetBlue(x, y) &&
                               composed.GetAlpha(x, y) == base.GetAlpha(x, y);
            if (a == 0 && !bSame) ++nDiffOutside;
            if (a == 255) {
              ++nOverlayPixels;
              nOverlayShown += composed.GetRed(x, y) == over.GetRed(x, y) &&
                               composed.GetGreen(x, y) == over.GetGreen(x, y) &&
                               composed.GetBlue(x, y) == over.GetBlue(x, y);
            }
          }
        }
        EXPECT_EQ(nDiffOutside, 0) << "overlay " << nOverlay << " on image " << i;
        // Without an opaque pixel the next check would compare 0 with 0 and pass without having
        // looked at anything.
        EXPECT_GT(nOverlayPixels, 0);
        EXPECT_EQ(nOverlayShown, nOverlayPixels) << "overlay " << nOverlay << " on image " << i;
      }
    }
  }
}

// Pictures that tell the items apart must differ.
TEST_P(ImagesTest, PicturesThatTellItemsApartDiffer) {
  // The numbers are image indices as ItemImage takes them. A pair passes on any difference in
  // size, alpha or colour, and must do so at both sizes.
  const std::vector<std::pair<int, int>> kPairs = {
      {9, 10},   // local folder closed / open
      {15, 16},  // site explored / not explored
      {17, 19},  // remote folder explored / not
      {17, 18},  // closed / open
      {19, 20},  {17, 21},  // plain / link
      {19, 23},  {21, 23}, {22, 24}, {4, 2},  // fixed drive / unknown drive
      {7, 8},    {12, 13}, {26, 27}, {0, 14}, {11, 9}};
  for (int nSize : {16, 32})
    for (const auto& [a, b] : kPairs)
      EXPECT_FALSE(SamePixels(ItemImage(a, nSize), ItemImage(b, nSize))) << a << " and " << b << " at " << nSize;
}

TEST_P(ImagesTest, SourcesFollowTheThemeSwitch) {
  for (int i = 0; i < kItemImageCount; ++i) {
    const std::string strSource = ItemImageSource(i);
    // Searching with rfind from position 0 can only match at the start, so 0 means the source
    // begins with the prefix. With the theme on this is not asked, because an image may then come
    // from either source.
    if (!GetParam()) EXPECT_EQ(strSource.rfind("drawing:", 0), 0u) << i << ": " << strSource;
  }
  if (GetParam()) {
    // deps.sh installs the Adwaita theme: its icons are used where they fit.
    EXPECT_EQ(ItemImageSource(9), "theme:folder");
    EXPECT_EQ(ItemImageSource(4), "theme:drive-harddisk");
    EXPECT_EQ(ItemImageSource(11), "theme:text-x-generic");
  }
  // The remote folders, sites and overlays are always our drawings.
  for (int i : {0, 15, 16, 17, 20, 21, 24, 26, 27})
    EXPECT_EQ(ItemImageSource(i).rfind("drawing:", 0), 0u) << i;
}

TEST_P(ImagesTest, DragImagesToolbarAndSplash) {
  for (int nSize : {16, 32}) {
    std::unique_ptr<wxImageList> pDrag = CreateDragImageList(nSize);
    ASSERT_TRUE(pDrag);
    ASSERT_EQ(pDrag->GetImageCount(), kDragImageCount);
    for (int i = 0; i < kDragImageCount; ++i) {
      EXPECT_GT(Coverage(ListImage(*pDrag, i)), 0.05) << "drag image " << i;
      // Comparing only with the images before it takes each pair once and never compares an image
      // with itself.
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(SamePixels(ListImage(*pDrag, i), ListImage(*pDrag, j))) << i << " " << j;
    }
  }
  for (int nId : kToolbarIds) {
    const wxBitmapBundle bundle = ToolbarBitmap(nId);
    ASSERT_TRUE(bundle.IsOk()) << nId;
    EXPECT_EQ(bundle.GetDefaultSize(), wxSize(kToolbarImageSize, kToolbarImageSize)) << nId;
    // The 16 by 16 bitmap is asked for explicitly, whatever the default size is, to see that the
    // bundle gives a visible picture at that size too.
    EXPECT_GT(Coverage(bundle.GetBitmap(wxSize(16, 16)).ConvertToImage()), 0.05) << nId;
  }
  EXPECT_FALSE(ToolbarBitmap(57664).IsOk()) << "About has no button";
  const wxBitmap splash = SplashBitmap();
  ASSERT_TRUE(splash.IsOk());
  EXPECT_EQ(splash.GetSize(), wxSize(kSplashWidth, kSplashHeight));
  EXPECT_TRUE(ProgramIcon().IsOk());
}

// The generator turns the bool into the readable end of the test name; gtest wants these names
// unique and made of plain letters and digits.
INSTANTIATE_TEST_SUITE_P(ThemeAndDrawings, ImagesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Theme" : "DrawingsOnly"; });

// All the pictures on one sheet, from the theme and from the drawings, for
// the eye: build/screenshots/images.png.
TEST(ImagesSheet, Screenshot) {
  auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Brisendal images", wxPoint(0, 0), wxSize(900, 560));
  pFrame->SetBackgroundColour(*wxWHITE);
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  for (bool bTheme : {true, false}) {
    SetUseThemeIcons(bTheme);
    for (int nSize : {16, 32}) {
      auto* pRow = new wxBoxSizer(wxHORIZONTAL);
      // Images 15 and 17 are drawn with overlays 1 and 2, so that the sheet shows composed
      // pictures as well as bare ones.
      for (int i = 0; i < kItemImageCount; ++i)
        pRow->Add(new wxStaticBitmap(pFrame, wxID_ANY, wxBitmap(ItemImage(i, nSize, i == 15 ? 1 : i == 17 ? 2 : 0))), 0,
                  wxALL, 2);
      pSizer->Add(pRow, 0, wxALL, 2);
    }
    auto* pTools = new wxBoxSizer(wxHORIZONTAL);
    for (int nId : kToolbarIds) pTools->Add(new wxStaticBitmap(pFrame, wxID_ANY, ToolbarBitmap(nId)), 0, wxALL, 4);
    for (int i = 0; i < kDragImageCount; ++i)
      pTools->Add(new wxStaticBitmap(pFrame, wxID_ANY, wxBitmap(DragImage(i, 32))), 0, wxALL, 4);
    pSizer->Add(pTools, 0, wxALL, 2);
  }
  // This test has no fixture to restore the switch. It is done before the ASSERT below, which
  // would leave the function early on failure.
  SetUseThemeIcons(true);
  pSizer->Add(new wxStaticBitmap(pFrame, wxID_ANY, wxBitmap(SplashBitmap().ConvertToImage().Scale(390, 238))), 0,
              wxALL, 4);
  // Fitting to the sizer replaces the size given at construction, so all rows are inside the frame
  // when it is captured.
  pFrame->SetSizerAndFit(pSizer);
  pFrame->Show();
  ASSERT_TRUE(uitest::WaitUntil([&] { return pFrame->IsShownOnScreen(); }));
  uitest::Screenshot(pFrame, "images");
  pFrame->Destroy();
}

}  // namespace
