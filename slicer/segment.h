// One cut line of a slice and the slicing direction.
#pragma once

struct Segment {
  float x1, y1, x2, y2;
};

struct Float2 {
  float x = 0, y = 0;
};

// From the top: slice 1 lies at the model's top and an edge lying in the plane
// belongs to the slice when the facet goes on below it; from the bottom the
// mirror of both.
enum class SliceDirection { FromTop, FromBottom };
