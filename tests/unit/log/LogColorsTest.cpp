// The colours log lines are drawn in on light and dark windows.
#include <gtest/gtest.h>

#include "log/FTPLogColors.h"

namespace {

// Colours are 0xRRGGBB: red is the top byte of the three and blue the lowest. The shifts and masks
// in the tests rely on that order.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr uint32_t kDarkWindow = 0x2D2D2D;  // a dark theme's view background

}  // namespace

TEST(LogColorsTest, ClassicColoursOnALightWindowStayAsTheyAre) {
  for (uint32_t crWindow : {kWhite, 0xF6F5F4u})
    for (uint32_t cr : {kRed, kBlue, kBlack}) EXPECT_EQ(ReadableLogColor(cr, crWindow, kBlack), cr) << std::hex << cr;
}

// Such a colour has no contrast at all, so the third argument is returned as it is. The last row
// uses values that are neither black nor white, which rules out an answer fixed to those two.
TEST(LogColorsTest, AColourEqualToTheWindowBecomesTheWindowText) {
  EXPECT_EQ(ReadableLogColor(kBlack, kBlack, kWhite), kWhite);
  EXPECT_EQ(ReadableLogColor(kWhite, kWhite, kBlack), kBlack);
  EXPECT_EQ(ReadableLogColor(0x123456, 0x123456, 0xABCDEF), 0xABCDEFu);
}

TEST(LogColorsTest, ColoursTooDarkForADarkWindowAreLightenedKeepingTheirHue) {
  const uint32_t crPlain = ReadableLogColor(kBlack, kDarkWindow, kWhite);
  const uint32_t crResponse = ReadableLogColor(kBlue, kDarkWindow, kWhite);
  const uint32_t crCommand = ReadableLogColor(kRed, kDarkWindow, kWhite);
  for (uint32_t cr : {crPlain, crResponse, crCommand}) {
    EXPECT_GE(LogContrastRatio(cr, kDarkWindow), kMinLogContrast) << std::hex << cr;
    // White would pass the contrast check too, so this bounds the change from the other side.
    EXPECT_NE(cr, kWhite) << "lightened only as far as needed";
  }
  EXPECT_EQ(crCommand, kRed) << "red reads well enough on dark grey";
  EXPECT_EQ(crResponse & 0xFF, 0xFFu) << "blue stays blue";
  // Blue can only get lighter by gaining red and green. The limit on the red byte keeps it from
  // being washed out towards white.
  EXPECT_LT((crResponse >> 16) & 0xFF, 0xC0u);
  EXPECT_EQ((crPlain >> 16) & 0xFF, crPlain & 0xFF) << "black becomes a grey";
}

TEST(LogColorsTest, ContrastRatioEnds) {
  // Full white against full black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
  EXPECT_NEAR(LogContrastRatio(kBlack, kWhite), 21.0, 0.01);
  EXPECT_NEAR(LogContrastRatio(kRed, kRed), 1.0, 0.0001);
  EXPECT_NEAR(LogContrastRatio(kWhite, kBlack), LogContrastRatio(kBlack, kWhite), 1e-9);
}
