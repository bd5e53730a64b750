#include "model/model_transforms.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "model/tests/stl_builder.h"

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

// cos(pi/2) with pi/2 = 1.5707963267948966 (the double of 90 x pi / 180) is
// 6.123233995736766e-17, the rounding error of that double; as a float it is
// 0x248D3132 = 6.1232342629258392722e-17.
const float kCos90 = FromBits(0x248D3132);

StlImage OneVertexModel(Float3 v) {
  std::vector<TestFacet> facets(4);
  facets[0].v[0] = v;
  return BuildStlImage(facets);
}

Float3 FirstVertex(const StlImage& image) { return LoadVertex(image.bytes.get(), 0, 0); }

void ExpectVertex(const Float3& v, const Float3& expected) {
  EXPECT_EQ(Bits(v.x), Bits(expected.x)) << v.x;
  EXPECT_EQ(Bits(v.y), Bits(expected.y)) << v.y;
  EXPECT_EQ(Bits(v.z), Bits(expected.z)) << v.z;
}

TransformValues Rotation90() {
  TransformValues t;
  t.Cx = t.Cy = t.Cz = kCos90;
  t.Sx = t.Sy = t.Sz = 1;
  return t;
}

struct AngleCase {
  double degrees;
  std::uint32_t cosine, sine;  // float bits
};

TEST(AngleCosineSine, DegreesToFloats) {
  const AngleCase cases[] = {
      {0, 0x3F800000, 0x00000000},  // 1, 0
      {90, 0x248D3132, 0x3F800000},  // 6.12e-17, 1
      // pi in double is below pi by 1.2246467991473532e-16: sin of it is that error;
      // cos is -1 to double precision.
      {180, 0xBF800000, 0x250D3132},
      // 30 x pi / 180 = 0.5235987755982988; its sine 0.49999999999999994 rounds to 0.5f,
      // its cosine 0.8660254037844387 to 0x3F5DB3D7.
      {30, 0x3F5DB3D7, 0x3F000000},
      {-90, 0x248D3132, 0xBF800000},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(Bits(AngleCosine(c.degrees)), c.cosine);
    EXPECT_EQ(Bits(AngleSine(c.degrees)), c.sine);
  }
}

struct QuarterTurnCase {
  const char* name;
  int tag;
  Float3 before, after;
};

// A positive angle turns +y toward +z about X, +z toward +x about Y and +x
// toward +y about Z; the axis that should end at 0 keeps the cosine's 6.1e-17.
TEST(ApplyModelTransform, QuarterTurnsAreRightHanded) {
  const QuarterTurnCase cases[] = {
      // y = Cx*1 - Sx*0 = kCos90, z = Cx*0 + Sx*1 = 1.
      {"X turns +y to +z", kRotateX, {0, 1, 0}, {0, kCos90, 1}},
      // x = Cy*0 + Sy*1 = 1, z = Cy*1 - Sy*0 = kCos90.
      {"Y turns +z to +x", kRotateY, {0, 0, 1}, {1, 0, kCos90}},
      // x = Cz*1 - Sz*0 = kCos90, y = Cz*0 + Sz*1 = 1.
      {"Z turns +x to +y", kRotateZ, {1, 0, 0}, {kCos90, 1, 0}},
      // x = 6.1e-17 - 2 and y = 1.2e-16 + 1: the tiny terms vanish in the float rounding.
      {"Z on (1, 2, 3)", kRotateZ, {1, 2, 3}, {-2, 1, 3}},
  };
  for (const QuarterTurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    StlImage image = OneVertexModel(c.before);
    EXPECT_EQ(ApplyModelTransform(c.tag, Rotation90(), image), TransformResult::kDone);
    ExpectVertex(FirstVertex(image), c.after);
  }
}

// With e = kCos90, (0, 1, 0) goes to (0, e, 1), (0, -1, 2e), (0, -3e, -1)
// and (0, 1, -4e): each step is exact in double (3e needs 25 bits but its
// mantissa 0x8D3132 is even), and 1 - 3e^2 rounds to 1. So y comes back but
// z is left at -4e = -2.449e-16 instead of 0.
TEST(ApplyModelTransform, FourQuarterTurnsComeBackCloseButNotExactly) {
  StlImage image = OneVertexModel({0, 1, 0});
  for (int turn = 0; turn < 4; ++turn) ApplyModelTransform(kRotateX, Rotation90(), image);
  const Float3 v = FirstVertex(image);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 1);
  EXPECT_EQ(Bits(v.z), 0xA58D3132u);  // -4 x kCos90: sign set, exponent + 2
  EXPECT_NE(v.z, 0);
}

// Each coordinate is formed in double from the float operands: with
// Cx = 1 + 2^-23, y = 1 + 2^-23, Sx = 1, z = 1 + 2^-22, float arithmetic would
// give Cx*y = 1 + 2^-22 and y' = 0, but in double y' = 2^-46 exactly, and
// z' = 2 + 2^-21 + 2^-45 rounds to the float 2 + 2^-21.
TEST(ApplyModelTransform, RotationIsComputedInDoubleThenRounded) {
  TransformValues t;
  t.Cx = 1 + 0x1p-23f;
  t.Sx = 1;
  StlImage image = OneVertexModel({7, 1 + 0x1p-23f, 1 + 0x1p-22f});
  ApplyModelTransform(kRotateX, t, image);
  ExpectVertex(FirstVertex(image), {7, 0x1p-46f, 2 + 0x1p-21f});
}

struct ScaleCase {
  const char* name;
  int tag;
  TransformValues values;
  Float3 after;  // of the vertex (1.5, -2, 0.1f)
};

TEST(ApplyModelTransform, ScalesOneAxis) {
  TransformValues mirrorX, halfY, tripleZ, identity;
  mirrorX.Fx = -1;
  halfY.Fy = 0.5f;
  tripleZ.Fz = 3;
  const ScaleCase cases[] = {
      {"factor -1 mirrors", kScaleX, mirrorX, {-1.5f, -2, 0.1f}},
      {"half", kScaleY, halfY, {1.5f, -1, 0.1f}},
      // 3 x 0.100000001490116... = 0.300000004470348...: the float nearest is
      // 0.300000011920928955 (0x3E99999A), 7.5e-9 away, not 0x3E999999, 2.2e-8 away.
      {"triple", kScaleZ, tripleZ, {1.5f, -2, FromBits(0x3E99999A)}},
      {"factor 1", kScaleX, identity, {1.5f, -2, 0.1f}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    StlImage image = OneVertexModel({1.5f, -2, 0.1f});
    EXPECT_EQ(ApplyModelTransform(c.tag, c.values, image), TransformResult::kDone);
    ExpectVertex(FirstVertex(image), c.after);
  }
}

// A model whose normals and attribute bytes are a pattern, to see that only
// the 36 vertex bytes of each facet may change.
StlImage PatternedModel() {
  std::vector<TestFacet> facets;
  for (int i = 0; i < 5; ++i) {
    const float f = static_cast<float>(i);
    facets.push_back({{{f, f + 0.5f, -f}, {0.25f, f * 3, 1}, {-7, 0, f}}});
  }
  StlImage image = BuildStlImage(facets);
  std::memset(image.bytes.get(), 'H', 80);
  for (std::uint32_t i = 0; i < 5; ++i) {
    std::byte* facet = image.bytes.get() + stl::kFirstFacetOffset + stl::kFacetBytes * i;
    for (int b = 0; b < 12; ++b) facet[b] = std::byte(0xA0 + b);
    facet[48] = std::byte{0x5A};
    facet[49] = std::byte{0xC3};
  }
  return image;
}

bool IsVertexByte(std::size_t offset) {
  if (offset < stl::kFirstFacetOffset) return false;
  const std::size_t inFacet = (offset - stl::kFirstFacetOffset) % stl::kFacetBytes;
  return inFacet >= 12 && inFacet < 48;
}

struct UntouchedCase {
  const char* name;
  int tag;
  TransformValues values;
  TransformResult result;
  bool valuesKept;  // every coordinate compares equal to its old value
};

TEST(ApplyModelTransform, OnlyVerticesChange) {
  TransformValues zero, negativeZero, identity, turn = Rotation90();
  zero.Fx = 0;
  negativeZero.Fy = -0.0f;
  const UntouchedCase cases[] = {
      {"scale by +0 refused", kScaleX, zero, TransformResult::kZeroScale, true},
      {"scale by -0 refused", kScaleY, negativeZero, TransformResult::kZeroScale, true},
      // Angle 0: cos 1, sin 0. The value stays, though a -0 may come back as +0
      // (1 x -0 + 0 x 0.5 is +0), so values are compared, not bytes.
      {"angle 0 about X", kRotateX, identity, TransformResult::kDone, true},
      {"angle 0 about Z", kRotateZ, identity, TransformResult::kDone, true},
      {"factor 1", kScaleZ, identity, TransformResult::kDone, true},
      {"tag 6 does nothing", 6, turn, TransformResult::kDone, true},
      {"tag -1 does nothing", -1, turn, TransformResult::kDone, true},
      {"quarter turn", kRotateY, turn, TransformResult::kDone, false},
  };
  for (const UntouchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    StlImage image = PatternedModel();
    const StlImage before = PatternedModel();
    EXPECT_EQ(ApplyModelTransform(c.tag, c.values, image), c.result);
    for (std::size_t i = 0; i < image.size; ++i) {
      if (!IsVertexByte(i)) {
        ASSERT_EQ(image.bytes[i], before.bytes[i]) << "byte " << i << " is no vertex byte";
      }
    }
    bool valuesKept = true;
    for (std::uint32_t f = 0; f < 5; ++f)
      for (int k = 0; k < 3; ++k) {
        const Float3 a = LoadVertex(image.bytes.get(), f, k), b = LoadVertex(before.bytes.get(), f, k);
        valuesKept = valuesKept && a.x == b.x && a.y == b.y && a.z == b.z;
      }
    EXPECT_EQ(valuesKept, c.valuesKept);
    if (c.result == TransformResult::kZeroScale) {  // refused before any store: every byte as it was
      EXPECT_EQ(std::memcmp(image.bytes.get(), before.bytes.get(), image.size), 0);
    }
  }
}

// The zero test only concerns the chosen axis: a zero factor of another axis
// does not block a scale.
TEST(ApplyModelTransform, ZeroFactorOfAnotherAxisDoesNotMatter) {
  TransformValues t;
  t.Fx = 0;
  t.Fy = 2;
  StlImage image = OneVertexModel({1, 3, 5});
  EXPECT_EQ(ApplyModelTransform(kScaleY, t, image), TransformResult::kDone);
  ExpectVertex(FirstVertex(image), {1, 6, 5});
}

}  // namespace
