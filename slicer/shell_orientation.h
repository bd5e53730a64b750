// Facet orientation made consistent for the repair: every connected shell
// turned one way, shells of negative volume either kept as cavities (inside
// another shell) or turned over (inside none), shells inside a shell that is
// turned over turned with it.
//
// Facets are joined into shells across edges whose two corners are exactly
// equal points (bit for bit, -0 as +0) and that exactly two facets share;
// orientation is carried across each such edge so that the two facets run
// along it in opposite directions. Within a shell the orientation that turns
// the fewest facets wins. The image is never changed: the result says which
// facets the oriented cut reads reversed.
#pragma once

#include <cstdint>
#include <vector>

#include "model/stl_image.h"

struct ShellOrientation {
  // Per facet: 1 when the repair reads the facet with its orientation reversed.
  std::vector<std::uint8_t> reversed;
  // Per facet: the shell it belongs to.
  std::vector<std::uint32_t> shellOfFacet;
  std::uint32_t shellCount = 0;
  std::uint32_t closedShells = 0;      // every edge shared by exactly two facets (or more)
  std::uint32_t facetsTurned = 0;      // turned to agree with their shell
  std::uint32_t shellsTurnedOver = 0;  // negative volume inside no closed shell, or inside one turned over
  std::uint32_t cavities = 0;          // negative volume (as finally turned) inside a closed shell
};

// Everything above for the image as it is now (after every transform).
// Memory is a few dozen bytes per facet while it runs.
ShellOrientation OrientShells(const StlImage& image);
