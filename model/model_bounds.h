// Axis-aligned bounding box of all vertices, each bound an exact vertex coordinate.
#pragma once

#include "model/stl_image.h"

// Requires a loaded model (at least 4 facets).
void ComputeModelBounds(const StlImage& StlImage, Float3& ModelMin, Float3& ModelMax);
