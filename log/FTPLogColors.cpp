// Readable log line colours: see FTPLogColors.h.
#include "log/FTPLogColors.h"

#include <cmath>
#include <initializer_list>

namespace {

// Checks a wanted colour's contrast against the window colour and, when it is too low, blends it
// step by step toward the window text colour until the ratio reaches kMinLogContrast.
double Channel(uint32_t cr, int nShift) {
  const double c = static_cast<double>((cr >> nShift) & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t cr) { return 0.2126 * Channel(cr, 16) + 0.7152 * Channel(cr, 8) + 0.0722 * Channel(cr, 0); }

uint32_t Mix(uint32_t crA, uint32_t crB, double t) {
  uint32_t crOut = 0;
  for (int nShift : {16, 8, 0}) {
    const double a = (crA >> nShift) & 0xFF, b = (crB >> nShift) & 0xFF;
    crOut |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << nShift;
  }
  return crOut;
}

}  // namespace

double LogContrastRatio(uint32_t crA, uint32_t crB) {
  const double la = Luminance(crA), lb = Luminance(crB);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

uint32_t ReadableLogColor(uint32_t crWanted, uint32_t crWindow, uint32_t crWindowText) {
  if (crWanted == crWindow) return crWindowText;
  if (LogContrastRatio(crWanted, crWindow) >= kMinLogContrast) return crWanted;
  // Steps of 5%, from 5% to 95%. Black on a 0x202020 window with white text has a ratio of about
  // 1.3; 40% still gives only 2.8, so 45% is taken, 0x737373.
  for (int nStep = 1; nStep < 20; ++nStep) {
    const uint32_t crMixed = Mix(crWanted, crWindowText, nStep / 20.0);
    if (LogContrastRatio(crMixed, crWindow) >= kMinLogContrast) return crMixed;
  }
  return crWindowText;
}
