#include "model/model_transforms.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

double Radians(double degrees) {
  // Two statements keep the product rounded to double before the division.
  const double product = degrees * kPi;
  return product / 180.0;
}

// A float operand widened exactly; with -ffp-contract=off a*b - c*d is two
// exact float products and one double rounding, then the float store rounds.
double D(float f) { return static_cast<double>(f); }

Float3 Transform(int tag, const TransformValues& t, const Float3& v) {
  Float3 r = v;
  switch (tag) {
    case kScaleX: r.x = static_cast<float>(D(t.Fx) * D(v.x)); break;
    case kScaleY: r.y = static_cast<float>(D(t.Fy) * D(v.y)); break;
    case kScaleZ: r.z = static_cast<float>(D(t.Fz) * D(v.z)); break;
    case kRotateX:
      r.y = static_cast<float>(D(t.Cx) * D(v.y) - D(t.Sx) * D(v.z));
      r.z = static_cast<float>(D(t.Cx) * D(v.z) + D(t.Sx) * D(v.y));
      break;
    case kRotateY:
      r.x = static_cast<float>(D(t.Cy) * D(v.x) + D(t.Sy) * D(v.z));
      r.z = static_cast<float>(D(t.Cy) * D(v.z) - D(t.Sy) * D(v.x));
      break;
    case kRotateZ:
      r.x = static_cast<float>(D(t.Cz) * D(v.x) - D(t.Sz) * D(v.y));
      r.y = static_cast<float>(D(t.Cz) * D(v.y) + D(t.Sz) * D(v.x));
      break;
  }
  return r;
}

}  // namespace

TransformResult ApplyModelTransform(int tag, const TransformValues& values, StlImage& StlImage) {
  // The factor is the same for every facet, so the zero test is made once,
  // before any coordinate changes; -0 compares equal to 0.
  const float factors[3] = {values.Fx, values.Fy, values.Fz};
  if (tag >= kScaleX && tag <= kScaleZ && factors[tag] == 0) return TransformResult::kZeroScale;
  if (tag < kScaleX || tag > kRotateZ) return TransformResult::kDone;

  std::byte* image = StlImage.bytes.get();
  const std::uint32_t count = TriangleCount(StlImage);
  for (std::uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) StoreVertex(image, i, k, Transform(tag, values, LoadVertex(image, i, k)));
  return TransformResult::kDone;
}

float AngleCosine(double degrees) { return static_cast<float>(std::cos(Radians(degrees))); }
float AngleSine(double degrees) { return static_cast<float>(std::sin(Radians(degrees))); }
