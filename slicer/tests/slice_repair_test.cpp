// The repair on small models that each show one fault, at 254 dpi (0.1 mm
// pixels). Every box edge lies half a pixel from a pixel boundary, so each
// expected count is the box's size in tenths of a millimetre: a 2 mm square
// covers 20 rows of 20 columns.
#include "slicer/slice_repair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"

namespace {

std::vector<TestFacet> Reversed(std::vector<TestFacet> facets) {
  for (TestFacet& f : facets) std::swap(f.v[1], f.v[2]);
  return facets;
}

std::vector<TestFacet> Join(std::vector<TestFacet> a, const std::vector<TestFacet>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A box without the two facets of one face (faces as BoxFacets orders them:
// 0 bottom, 1 top, 2 y-low, 3 x-high, 4 y-high, 5 x-low).
std::vector<TestFacet> OpenBox(Float3 lo, Float3 hi, int missingFace) {
  std::vector<TestFacet> facets = BoxFacets(lo, hi);
  facets.erase(facets.begin() + 2 * missingFace, facets.begin() + 2 * missingFace + 2);
  return facets;
}

int InkedPixels(const PageBitmap& bitmap) {
  int inked = 0;
  for (std::int32_t r = 0; r < bitmap.height; ++r)
    for (std::int32_t c = 0; c < bitmap.width; ++c) inked += PixelIndex(bitmap, c, r) == 0;
  return inked;
}

struct Filled {
  int repaired = 0, evenOdd = 0;
  SliceRepairNotes notes;
  ShellOrientation shells;
  bool evenOddWarned = false;
};

Filled FillBoth(const std::vector<TestFacet>& facets, double z) {
  Filled out;
  const StlImage image = BuildStlImage(facets);
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  const FillFrame frame{254, 254, 0.0f, 0.0f};
  RecordingSink sink;

  out.shells = OrientShells(image);
  std::vector<Segment> segments, level;
  std::vector<std::uint32_t> facetOf;
  CutRepairedSlice(image, index, out.shells, z, SliceDirection::FromTop, 0.01, segments, facetOf, level,
                   out.notes, sink);
  auto repaired = CreateSliceBitmap(100, 100, 0);
  FillState state;
  FillRepairedSlice(*repaired, segments, facetOf, out.shells, frame, state, out.notes, sink);
  out.repaired = InkedPixels(*repaired);

  std::vector<Segment> plain;
  IntersectSlicePlane(image, index, z, SliceDirection::FromTop, plain, sink);
  RecordingSink evenOddSink;
  FillState plainState;
  const auto evenOdd = FillSliceBitmap(100, 100, 0, plain, frame, plainState, evenOddSink);
  out.evenOdd = InkedPixels(*evenOdd);
  out.evenOddWarned = !evenOddSink.messages.empty();
  return out;
}

TEST(SliceRepair, SoundCubeIsUnchanged) {
  const Filled f = FillBoth(BoxFacets({0.05f, 0.05f, 0}, {2.05f, 2.05f, 1}), 0.5);
  EXPECT_EQ(f.repaired, 400);
  EXPECT_EQ(f.evenOdd, 400);
  EXPECT_FALSE(f.notes.Changed());
  EXPECT_EQ(f.shells.shellCount, 1u);
  EXPECT_EQ(f.shells.closedShells, 1u);
}

TEST(SliceRepair, OverlappingCubesAreUnited) {
  // 2 mm squares overlapping on 1 mm by 1 mm: 4 + 4 - 1 = 7 mm^2. The even-odd
  // rule leaves the overlap white: 8 - 2 = 6 mm^2.
  const Filled f = FillBoth(
      Join(BoxFacets({0.05f, 0.05f, 0}, {2.05f, 2.05f, 1}), BoxFacets({1.05f, 1.05f, 0}, {3.05f, 3.05f, 1})),
      0.5);
  EXPECT_EQ(f.repaired, 700);
  EXPECT_EQ(f.evenOdd, 600);
  EXPECT_EQ(f.notes.overlapRows, 10u);
  EXPECT_EQ(f.notes.overlappingShells, (std::vector<std::uint32_t>{0, 1}));
}

TEST(SliceRepair, ReversedFacetsChangeNothing) {
  std::vector<TestFacet> facets = BoxFacets({0.05f, 0.05f, 0}, {2.05f, 2.05f, 1});
  for (int i : {2, 5, 7}) std::swap(facets[i].v[1], facets[i].v[2]);  // on three side faces
  const Filled f = FillBoth(facets, 0.5);
  EXPECT_EQ(f.shells.facetsTurned, 3u);
  EXPECT_EQ(f.shells.shellsTurnedOver, 0u);
  EXPECT_EQ(f.repaired, 400);
}

TEST(SliceRepair, ReversedCubeInsideIsACavity) {
  // 3 mm square with a 1 mm hole: 9 - 1 = 8 mm^2.
  const Filled f = FillBoth(Join(BoxFacets({0.05f, 0.05f, 0}, {3.05f, 3.05f, 3}),
                                 Reversed(BoxFacets({1.05f, 1.05f, 1}, {2.05f, 2.05f, 2}))),
                            1.5);
  EXPECT_EQ(f.shells.cavities, 1u);
  EXPECT_EQ(f.shells.shellsTurnedOver, 0u);
  EXPECT_EQ(f.repaired, 800);
  EXPECT_EQ(f.evenOdd, 800);
}

TEST(SliceRepair, CubeInsideAReversedCubeStaysHollow) {
  // The hollow cube above with every facet reversed: the outer shell,
  // negative and inside none, is turned over, and the inner one with it, so
  // the cavity stays empty: 9 - 1 = 8 mm^2.
  const Filled f = FillBoth(Join(Reversed(BoxFacets({0.05f, 0.05f, 0}, {3.05f, 3.05f, 3})),
                                 BoxFacets({1.05f, 1.05f, 1}, {2.05f, 2.05f, 2})),
                            1.5);
  EXPECT_EQ(f.shells.shellsTurnedOver, 2u);
  EXPECT_EQ(f.shells.cavities, 1u);
  EXPECT_EQ(f.repaired, 800);
}

// A block with nine reversed cubes inside, cavities, as it is and with every
// facet reversed. The block covers x and y from 0.05 to 8.02 mm: rows at
// y = 0.05 to 7.95 and columns 0 to 79, 6400 pixels. Cavity (i, j) covers
// 1.04 + 2i to 2.02 + 2i in x (and the same in y with j): 10 rows by 10
// columns. 6400 - 9 * 100 = 5500.
std::vector<TestFacet> BlockWithCavities() {
  std::vector<TestFacet> facets = BoxFacets({0.05f, 0.05f, 0}, {8.02f, 8.02f, 2});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      facets = Join(facets, Reversed(BoxFacets({1.04f + 2 * i, 1.04f + 2 * j, 0.5f},
                                               {2.02f + 2 * i, 2.02f + 2 * j, 1.5f})));
  return facets;
}

TEST(SliceRepair, ManyCavitiesStayEmpty) {
  const Filled f = FillBoth(BlockWithCavities(), 1.0);
  EXPECT_EQ(f.shells.cavities, 9u);
  EXPECT_EQ(f.shells.shellsTurnedOver, 0u);
  EXPECT_EQ(f.repaired, 5500);
  EXPECT_EQ(f.evenOdd, 5500);
  const Filled reversed = FillBoth(Reversed(BlockWithCavities()), 1.0);
  EXPECT_EQ(reversed.shells.cavities, 9u);
  EXPECT_EQ(reversed.shells.shellsTurnedOver, 10u);
  EXPECT_EQ(reversed.repaired, 5500);
}

TEST(SliceRepair, ModelWithEveryFacetReversedPrintsSolid) {
  // The overlapping cubes again, every facet reversed: both shells turned over, 7 mm^2.
  const Filled f = FillBoth(Reversed(Join(BoxFacets({0.05f, 0.05f, 0}, {2.05f, 2.05f, 1}),
                                          BoxFacets({1.05f, 1.05f, 0}, {3.05f, 3.05f, 1}))),
                            0.5);
  EXPECT_EQ(f.shells.shellsTurnedOver, 2u);
  EXPECT_EQ(f.shells.facetsTurned, 0u);
  EXPECT_EQ(f.repaired, 700);
}

TEST(SliceRepair, OpenBoxIsClosedAcrossItsMissingSide) {
  // The x-high side missing: every row meets one side only, which the
  // even-odd rule leaves white; the repair joins the two corners 2 mm apart.
  const Filled f = FillBoth(OpenBox({0.05f, 0.05f, 0}, {2.05f, 2.05f, 1}, 3), 0.5);
  EXPECT_EQ(f.evenOdd, 0);
  EXPECT_TRUE(f.evenOddWarned);
  EXPECT_EQ(f.notes.closing.gapsClosed, 0u);
  EXPECT_EQ(f.notes.closing.farJoins, 1u);
  EXPECT_NEAR(f.notes.closing.widestFarJoin, 2.0, 1e-6);
  EXPECT_EQ(f.repaired, 400);
}

TEST(SliceRepair, HalvesWithATinyGapAreJoined) {
  // A 2 mm square cut across at y = 1.05, the upper half moved up 0.002 mm,
  // each half open where it was cut. Scan row 10 (y = 1.05) falls into the
  // gap and stays white without the repair: 19 rows of 20. Joined, both
  // gaps of 0.002 mm close and the square is whole: 20 rows of 20.
  const Filled f = FillBoth(Join(OpenBox({0.05f, 0.05f, 0}, {2.05f, 1.05f, 1}, 4),
                                 OpenBox({0.05f, 1.052f, 0}, {2.05f, 2.05f, 1}, 2)),
                            0.5);
  EXPECT_EQ(f.evenOdd, 380);
  EXPECT_EQ(f.notes.closing.gapsClosed, 2u);
  EXPECT_EQ(f.notes.closing.farJoins, 0u);
  EXPECT_NEAR(f.notes.closing.widestGap, 0.002, 1e-6);
  EXPECT_EQ(f.repaired, 400);
}

}  // namespace
