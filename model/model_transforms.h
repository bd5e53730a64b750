// Scale along one axis or rotate about one axis, every vertex rewritten in place.
//
// The window reads the nine values from its fields and picks the operation
// from the Tag of the pressed button; this is the part that needs no window.
#pragma once

#include "model/stl_image.h"

// The operation selected by the button's Tag.
enum TransformTag : int {
  kScaleX = 0,
  kScaleY = 1,
  kScaleZ = 2,
  kRotateX = 3,
  kRotateY = 4,
  kRotateZ = 5,
};

// The nine per-press values, already rounded to float: scale factors F,
// cosines C and sines S of the angle about each axis.
struct TransformValues {
  float Fx = 1, Fy = 1, Fz = 1;
  float Cx = 1, Cy = 1, Cz = 1;
  float Sx = 0, Sy = 0, Sz = 0;
};

enum class TransformResult {
  kDone,       // applied; a tag outside 0..5 is also done, having changed nothing
  kZeroScale,  // scale factor of the chosen axis is +0 or -0: nothing changed
};

// Rewrites vertices 1..3 of every facet of a loaded model; normals,
// attribute bytes, header and count are never touched. Each new coordinate
// is computed in double from the float operands and rounded to float once;
// a rotation uses the vertex from before the operation for both new values.
TransformResult ApplyModelTransform(int tag, const TransformValues& values, StlImage& StlImage);

// Cosine and sine of an angle in degrees as the transforms use them: radians
// are (degrees * pi) / 180 in double, the product rounded before the
// division, pi = 3.141592653589793; the result is computed in double and
// rounded to float. Reading the degrees from text (locale rules) is the
// window's job.
float AngleCosine(double degrees);
float AngleSine(double degrees);
