#include "model/model_bounds.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The defining rule, one coordinate at a time in file order. The max test is
// written `!(max >= c)` on purpose: a NaN coordinate replaces the max (and the
// next coordinate then replaces the NaN), while the min ignores it unless the
// seed itself is NaN, in which case the min stays NaN for good.
void UpdateBound(float& lo, float& hi, float c) {
  if (lo > c) lo = c;
  if (!(hi >= c)) hi = c;
}

void ComputeBoundsInOrder(const std::byte* image, std::uint32_t count, Float3& lo, Float3& hi) {
  lo = hi = LoadVertex(image, 0, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    for (int k = i == 0 ? 1 : 0; k < 3; ++k) {
      const Float3 v = LoadVertex(image, i, k);
      UpdateBound(lo.x, hi.x, v.x);
      UpdateBound(lo.y, hi.y, v.y);
      UpdateBound(lo.z, hi.z, v.z);
    }
  }
}

#if defined(__SSE2__)

// Without NaN the in-order rule gives the true minimum and maximum, each as
// the bits of the first coordinate (in file order) equal to it. Equal floats
// have equal bits except +0 and -0, so only a zero bound needs that first
// occurrence looked up.
float FirstZeroOnAxis(const std::byte* image, std::uint32_t count, int axis) {
  for (std::uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) {
      const float c = LoadFloat32(image + VertexOffset(i, k) + 4 * axis);
      if (c == 0) return c;
    }
  return 0.0f;  // unreachable: the bound is one of the coordinates
}

// Four lanes hold x, y, z, x: the 16 bytes at +12 are x1 y1 z1 x2, at +24
// x2 y2 z2 x3, and at +32 z2 x3 y3 z3, shuffled to x3 y3 z3 x3. Every load
// stays inside its facet, the last facet's included. Three accumulator pairs
// keep the min/max dependency chains short.
bool ComputeBoundsVector(const std::byte* image, std::uint32_t count, Float3& lo, Float3& hi) {
  const std::byte* facet = image + stl::kFirstFacetOffset;
  __m128 seed = _mm_loadu_ps(reinterpret_cast<const float*>(facet + 12));
  seed = _mm_shuffle_ps(seed, seed, _MM_SHUFFLE(0, 2, 1, 0));
  __m128 lo0 = seed, lo1 = seed, lo2 = seed, hi0 = seed, hi1 = seed, hi2 = seed;
  __m128 unordered = _mm_setzero_ps();
  for (std::uint32_t i = 0; i < count; ++i, facet += stl::kFacetBytes) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(facet + 12));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(facet + 24));
    __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(facet + 32));
    c = _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 3, 2, 1));
    lo0 = _mm_min_ps(lo0, a);
    lo1 = _mm_min_ps(lo1, b);
    lo2 = _mm_min_ps(lo2, c);
    hi0 = _mm_max_ps(hi0, a);
    hi1 = _mm_max_ps(hi1, b);
    hi2 = _mm_max_ps(hi2, c);
    unordered = _mm_or_ps(unordered, _mm_or_ps(_mm_cmpunord_ps(a, b), _mm_cmpunord_ps(c, c)));
  }
  if (_mm_movemask_ps(unordered) != 0) return false;

  float l[4], h[4];
  _mm_storeu_ps(l, _mm_min_ps(_mm_min_ps(lo0, lo1), lo2));
  _mm_storeu_ps(h, _mm_max_ps(_mm_max_ps(hi0, hi1), hi2));
  float bounds[2][3] = {{std::fmin(l[0], l[3]), l[1], l[2]}, {std::fmax(h[0], h[3]), h[1], h[2]}};
  for (auto& bound : bounds)
    for (int axis = 0; axis < 3; ++axis)
      if (bound[axis] == 0) bound[axis] = FirstZeroOnAxis(image, count, axis);
  lo = {bounds[0][0], bounds[0][1], bounds[0][2]};
  hi = {bounds[1][0], bounds[1][1], bounds[1][2]};
  return true;
}

#endif

}  // namespace

void ComputeModelBounds(const StlImage& StlImage, Float3& ModelMin, Float3& ModelMax) {
  const std::byte* image = StlImage.bytes.get();
  const std::uint32_t count = TriangleCount(StlImage);
#if defined(__SSE2__)
  if (ComputeBoundsVector(image, count, ModelMin, ModelMax)) return;
#endif
  // Some coordinate is NaN: only the in-order rule says where it leaves the bounds.
  ComputeBoundsInOrder(image, count, ModelMin, ModelMax);
}
