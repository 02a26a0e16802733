// The colour a log line is drawn in, given the colour its kind asks for and
// the system's window and window text colours (0xRRGGBB each).
//
// A kind colour equal to the window colour is replaced by the window text
// colour, so that no line is invisible. Beyond that, a colour too close to
// the window colour to be read (black lines on a dark theme's dark grey) is
// moved toward the window text colour just until it reads well, keeping its
// hue: the classic red, blue and black on a light window stay exactly as
// they are.
#pragma once
#include <cstdint>

// WCAG contrast ratio of two colours, 1 (none) to 21 (black on white).
double LogContrastRatio(uint32_t crA, uint32_t crB);

uint32_t ReadableLogColor(uint32_t crWanted, uint32_t crWindow, uint32_t crWindowText);

inline constexpr double kMinLogContrast = 3.0;
