// How outline outputs (SVG, DXF) are drawn for a cutter: the SVG's cut
// style and colours, and the kerf every outline is offset by.
#pragma once

#include <cstdint>

enum class CutStyle {
  Filled,    // sections as filled paths in the print colour, as a printed page shows them
  Hairline,  // every outline a hairline stroke in the cut colour, labels in the engrave colour
};

// Cutter programs (laser drivers and their import filters) take a stroke of
// at most 0.001 in (0.0254 mm) as "cut this line"; 0.01 mm is below it and
// below the 0.01 mm some ask for in millimetres, so it passes for a hairline
// in both.
inline constexpr double kHairlineMm = 0.01;

struct CutterOptions {
  CutStyle style = CutStyle::Filled;
  std::uint32_t cutColour = 0x0000FF;      // red, red in the lowest byte
  std::uint32_t engraveColour = 0xFF0000;  // blue
  // The width of the cut: each outline is moved half of it away from the
  // material, so the piece that falls out has the model's size. 0: the
  // model's outline as cut.
  double kerfMm = 0;

  bool Any() const { return style != CutStyle::Filled || kerfMm != 0; }
};
