// The piece options on hand-made stacks and on the real models: alignment
// holes keep their wall in every section that carries them, numbers lie
// inside their piece, and packed pieces keep the gap, stay on the sheet and
// never take more sheets than --nest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "export/run/export_options.h"
#include "export/run/piece_pass.h"
#include "export/run/slice_run.h"
#include "export/run/transform_steps.h"
#include "export/sheets/piece_packing.h"
#include "export/sheets/piece_sheets.h"
#include "export/sheets/sheet_plan.h"
#include "export/sheets/stroke_font.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "print/preview_geometry.h"
#include "slicer/outline_chains.h"

namespace {

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

const std::string kModels = LAMELOR_MODELS_DIR;

Ring Rectangle(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A slice whose pieces are the given rings (even-odd), named as the run names them.
SlicePieces Slice(std::uint32_t number, const std::vector<Ring>& rings) {
  SlicePieces slice;
  slice.slice = number;
  for (Piece& shape : PiecesFromRings(rings, PolygonFillRule::EvenOdd)) {
    SectionPiece piece;
    piece.slice = number;
    piece.area = PieceArea(shape);
    const BoundsMm b = RingBounds(shape.outer);
    piece.bounds = {b.minX, b.minY, b.maxX, b.maxY};
    piece.shape = shape;
    slice.pieces.push_back(piece);
  }
  for (std::size_t i = 0; i < slice.pieces.size(); ++i)
    slice.pieces[i].name = std::to_string(number) + PieceLetter(i);
  return slice;
}

// Whether `point` lies at least `depth` inside the piece: inside the piece
// shrunk by that much (Clipper's offset, not the code under test).
bool DeepInside(const Piece& piece, PointMm point, double depth) {
  for (const Piece& core : OffsetPieces({piece}, -depth, OffsetJoin::Round))
    if (PointInPiece(core, point)) return true;
  return false;
}

double Area(const Pieces& pieces) { return PiecesArea(pieces); }

bool LoadModel(const std::string& file, double scale, LoadedModel& model, QuietSink& sink) {
  if (ReadStlFile(kModels + "/" + file, model.image, sink) <= 0) return false;
  ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  std::vector<TransformStep> steps;
  if (scale != 1)
    for (const char* axis : {"x:", "y:", "z:"})
      steps.push_back(*ReadTransformStep(axis + std::to_string(static_cast<int>(scale)), false));
  return ApplyTransformSteps(steps, model, sink);
}

TEST(AlignHoles, KeepTheirWallInEverySectionThatCarriesThem) {
  // Slices 1-5 and 7-8 are 40 mm squares, slice 6 a 10 mm square that has
  // no room for a 6 mm hole with its 6 mm wall (9 mm from every edge), slice
  // 9 a square beside the others. The longest run with room is 1-5; both
  // holes lie in the square's middle 22 mm, so slices 7 and 8 carry them too.
  std::vector<SlicePieces> stack;
  for (std::uint32_t n = 1; n <= 9; ++n) {
    if (n == 6)
      stack.push_back(Slice(n, {Rectangle(15, 15, 25, 25)}));
    else if (n == 9)
      stack.push_back(Slice(n, {Rectangle(100, 0, 140, 40)}));
    else
      stack.push_back(Slice(n, {Rectangle(0, 0, 40, 40)}));
  }
  const AlignHoles holes = PlanAlignHoles(stack, 2, 6.0);
  ASSERT_EQ(holes.centres.size(), 2u);
  EXPECT_GE(std::hypot(holes.centres[0].x - holes.centres[1].x, holes.centres[0].y - holes.centres[1].y),
            12.0);
  for (std::size_t h = 0; h < 2; ++h) {
    EXPECT_EQ(holes.carriers[h], (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 7, 8}));
    for (const SlicePieces& slice : stack)
      for (const SectionPiece& piece : slice.pieces)
        EXPECT_EQ(DeepInside(piece.shape, holes.centres[h], 9.0 - 1e-9),
                  std::count(holes.carriers[h].begin(), holes.carriers[h].end(), slice.slice) == 1)
            << "slice " << slice.slice;
  }
}

TEST(AlignHoles, OnTheRobotSupportEveryCarrierHasTheWall) {
  if (!std::filesystem::exists(kModels + "/robot-support-750k.stl"))
    GTEST_SKIP() << "real model robot-support-750k.stl not found (shared models absent)";
  QuietSink sink;
  LoadedModel model;
  ASSERT_TRUE(LoadModel("robot-support-750k.stl", 1, model, sink));
  RunSettings settings;
  settings.SliceIncrement = 1.0f;
  settings.metrics = {600, 600, SheetPixels(210000, 600), SheetPixels(297000, 600)};
  const std::vector<SlicePieces> stack = CollectSlicePieces(model, settings, sink);
  const AlignHoles holes = PlanAlignHoles(stack, 3, 2.0);
  ASSERT_EQ(holes.centres.size(), 3u);
  // Each piece shrunk by 1.5 diameters (less a nanometre) once, by Clipper.
  std::vector<std::vector<Pieces>> cores;
  for (const SlicePieces& slice : stack) {
    cores.emplace_back();
    for (const SectionPiece& piece : slice.pieces)
      cores.back().push_back(OffsetPieces({piece.shape}, -(3.0 - 1e-6), OffsetJoin::Round));
  }
  for (std::size_t h = 0; h < holes.centres.size(); ++h) {
    ASSERT_GE(holes.carriers[h].size(), 2u);
    std::size_t carried = 0;
    for (std::size_t s = 0; s < stack.size(); ++s) {
      const SlicePieces& slice = stack[s];
      bool carries = false;
      for (const Pieces& core : cores[s])
        for (const Piece& piece : core) carries = carries || PointInPiece(piece, holes.centres[h]);
      const bool listed = std::count(holes.carriers[h].begin(), holes.carriers[h].end(), slice.slice) == 1;
      // A carrier always has the wall; a section with the wall only a few
      // nanometres short may be left out, never one farther off.
      if (listed) {
        EXPECT_TRUE(carries) << "hole " << h << " slice " << slice.slice;
      }
      carried += listed;
    }
    EXPECT_EQ(carried, holes.carriers[h].size());
  }
}

// The number's box grown by half the stroke, as a piece.
Piece NumberBox(const PieceNumber& number, double strokeMm) {
  const double w = StrokeTextWidth(number.text, number.heightMm) / 2 + strokeMm / 2;
  const double h = number.heightMm / 2 + strokeMm / 2;
  return {Rectangle(number.centre.x - w, number.centre.y - h, number.centre.x + w, number.centre.y + h), {}};
}

TEST(PieceNumbers, InsideTheirPieceWithTheClearanceOrBesideIt) {
  const NumberStyle style;  // 5 mm largest, 1.5 smallest, 1 mm clearance
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    std::vector<PointMm> holes;
    bool inside;
    double heightMm;  // worked out by hand; 0: only "between smallest and largest"
  };
  const Case cases[] = {
      {"a large square: the largest height", {Rectangle(0, 0, 50, 50)}, {}, true, 5.0},
      {"a 2 mm strip: beside it at 2.5 mm", {Rectangle(0, 0, 60, 2)}, {}, false, 2.5},
      // An L whose deep part is its corner square (10 x 10 arms 10 wide).
      {"an L", {{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}}}, {}, true, 0},
      // A ring 8 mm wide around a 30 mm hole: the number sits in the band.
      {"a frame", {Rectangle(0, 0, 46, 46), Rectangle(8, 8, 38, 38)}, {}, true, 0},
      // A 24 mm square with a 6 mm hole at its centre: the number moves off it.
      {"around an alignment hole", {Rectangle(0, 0, 24, 24)}, {{12, 12}}, true, 0},
  };
  for (const Case& c : cases) {
    const SlicePieces slice = Slice(12, c.rings);
    ASSERT_EQ(slice.pieces.size(), 1u) << c.name;
    const SectionPiece& piece = slice.pieces[0];
    const PieceNumber number = PlacePieceNumber(piece, c.holes, 6.0, style);
    EXPECT_EQ(number.text, "12") << c.name;
    EXPECT_EQ(number.inside, c.inside) << c.name;
    if (c.heightMm > 0) {
      EXPECT_DOUBLE_EQ(number.heightMm, c.heightMm) << c.name;
    }
    const Piece box = NumberBox(number, style.strokeMm);
    if (c.inside) {
      EXPECT_GE(number.heightMm, style.smallestMm) << c.name;
      EXPECT_LE(number.heightMm, style.largestMm) << c.name;
      // Nothing of the box outside the piece shrunk by the clearance.
      const Pieces core = OffsetPieces({piece.shape}, -style.clearanceMm, OffsetJoin::Round);
      EXPECT_NEAR(Area(SubtractPieces({box}, core)), 0.0, 1e-9) << c.name;
      for (const PointMm& hole : c.holes) {
        const double dx = std::max({box.outer[0].x - hole.x, 0.0, hole.x - box.outer[2].x});
        const double dy = std::max({box.outer[0].y - hole.y, 0.0, hole.y - box.outer[2].y});
        EXPECT_GE(std::hypot(dx, dy), 3.0 + style.clearanceMm - 1e-9) << c.name;
      }
    } else {
      EXPECT_NEAR(Area(IntersectPieces({box}, {piece.shape})), 0.0, 1e-9) << c.name;
    }
  }
}

// Strips too thin for their number, beside a neighbour on their right (and
// their left, and a third side): the number goes to the first free side,
// never on another piece's material nor on another number.
TEST(PieceNumbers, BesideAPieceAvoidTheNeighbours) {
  struct Case {
    const char* name;
    std::vector<Ring> rings;  // the strip is the 60 x 2 mm one
    PointMm side;             // a point on the side its number must take
  };
  const Ring strip = Rectangle(0, 0, 60, 2);
  const Case cases[] = {
      {"alone", {strip}, {61, 1}},
      {"a block on the right", {strip, Rectangle(62, -10, 90, 12)}, {-1, 1}},
      {"blocks on the right and left",
       {strip, Rectangle(62, -10, 90, 12), Rectangle(-30, -10, -2, 12)},
       {30, 3}},
  };
  const NumberStyle style;
  for (const Case& c : cases) {
    PieceOptions options;
    options.numbers = true;
    const std::vector<MarkedPiece> marked = MarkPieces({Slice(7, c.rings)}, AlignHoles{}, options);
    const MarkedPiece* thin = nullptr;
    for (const MarkedPiece& m : marked)
      if (m.piece.bounds.right - m.piece.bounds.left == 60 && m.piece.bounds.bottom - m.piece.bounds.top == 2)
        thin = &m;
    ASSERT_NE(thin, nullptr) << c.name;
    ASSERT_FALSE(thin->number.inside) << c.name;
    const PointMm at = thin->number.centre;
    // The side, not the exact place: the centre lies beyond the strip's
    // bounds in the expected direction.
    const PointMm side = c.side;
    const bool onSide = side.x > 60 ? at.x > 60 : side.x < 0 ? at.x < 0 : side.y > 2 ? at.y > 2 : at.y < 0;
    EXPECT_TRUE(onSide) << c.name << ": " << at.x << "," << at.y;
    const Piece box = NumberBox(thin->number, style.strokeMm);
    for (const MarkedPiece& m : marked) {
      EXPECT_NEAR(Area(IntersectPieces({box}, {m.piece.shape})), 0.0, 1e-9)
          << c.name << " on " << m.piece.name;
      if (&m != thin && m.numbered)
        EXPECT_NEAR(Area(IntersectPieces({box}, {NumberBox(m.number, style.strokeMm)})), 0.0, 1e-9) << c.name;
    }
  }
}

struct PackCase {
  const char* file;
  double scale;
  float increment;
  std::int64_t paperWidthUm, paperHeightUm;
};

// The sheets --nest takes for the same run: consecutive slices in cells of
// one size, as many per sheet as the plan's grid holds.
std::int64_t NestSheets(const LoadedModel& model, const RunSettings& settings, std::uint32_t slices,
                        std::uint32_t sliceCount) {
  SheetOptions options;
  options.nest = true;
  const SheetRun run{settings.metrics, model.ModelMin, model.ModelMax, 0, 0, sliceCount, slices, 0, 4};
  SheetPlan plan;
  QuietSink sink;
  if (!PlanSheets(options, run, plan, sink) || !plan.cells) return -1;
  return (slices + plan.cells->CellsPerSheet() - 1) / plan.cells->CellsPerSheet();
}

TEST(Pack, PiecesKeepTheGapStayOnTheSheetAndTakeNoMoreSheetsThanNest) {
  const PackCase cases[] = {
      {"bunny-70k.stl", 50, 3.0f, 600000, 400000},
      {"robot-support-750k.stl", 1, 2.0f, 210000, 297000},
  };
  for (const PackCase& c : cases) {
    if (!std::filesystem::exists(kModels + "/" + c.file))
      GTEST_SKIP() << "real model " << c.file << " not found (shared models absent)";
    QuietSink sink;
    LoadedModel model;
    ASSERT_TRUE(LoadModel(c.file, c.scale, model, sink));
    RunSettings settings;
    settings.SliceIncrement = c.increment;
    settings.metrics = {100, 100, SheetPixels(c.paperWidthUm, 100), SheetPixels(c.paperHeightUm, 100)};
    const std::vector<SlicePieces> stack = CollectSlicePieces(model, settings, sink);
    PieceOptions options;
    options.pack = true;
    const std::vector<MarkedPiece> pieces = MarkPieces(stack, AlignHoles{}, options);
    SheetLayout layout;
    layout.widthMm = c.paperWidthUm / 1000.0;
    layout.heightMm = c.paperHeightUm / 1000.0;
    layout.widthPx = settings.metrics.PageWidthPx;
    layout.heightPx = settings.metrics.PageHeightPx;
    layout.dpiX = layout.dpiY = 100;
    const double margin = 8, gap = 4;
    const PackedSheets packed = PackPieceSheets(pieces, layout, margin, gap, false, options, sink);
    ASSERT_TRUE(packed.tooLarge.empty()) << c.file;

    // Every piece back from its sheet's outline: the sheet's segments are
    // the placed rings, chained again into pieces.
    const Piece usable{Rectangle(margin, margin, layout.widthMm - margin, layout.heightMm - margin), {}};
    std::size_t placed = 0;
    for (const Sheet& sheet : packed.sheets) {
      OutlineChains chains;
      ChainOutline(*sheet.outlines.at(0).segments, chains);
      const Pieces onSheet = PiecesFromChains(chains, PolygonFillRule::EvenOdd);
      placed += onSheet.size();
      EXPECT_NEAR(Area(SubtractPieces(onSheet, {usable})), 0.0, 1e-6) << c.file;
      std::vector<Pieces> grown;
      for (const Piece& piece : onSheet) grown.push_back(OffsetPieces({piece}, gap / 2, OffsetJoin::Round));
      for (std::size_t i = 0; i < grown.size(); ++i)
        for (std::size_t j = i + 1; j < grown.size(); ++j)
          ASSERT_NEAR(Area(IntersectPieces(grown[i], grown[j])), 0.0, 1e-6) << c.file << " " << i << " " << j;
    }
    EXPECT_EQ(placed, pieces.size()) << c.file;
    const std::int64_t nest = NestSheets(model, settings, static_cast<std::uint32_t>(stack.size()),
                                         static_cast<std::uint32_t>(stack.size()));
    EXPECT_LE(packed.sheetCount, nest) << c.file;
    EXPECT_LE(packed.sheetCount, std::ceil(1.25 * static_cast<double>(packed.areaBound))) << c.file;
    std::printf("%s: %zu pieces, %d sheets, area bound %lld, --nest %lld\n", c.file, pieces.size(),
                packed.sheetCount, static_cast<long long>(packed.areaBound), static_cast<long long>(nest));
  }
}

TEST(Pack, PiecesLargerThanTheSheetAreLeftOutAndTheRestPlaced) {
  // A sheet of 100 x 50 mm inside its margin.
  struct Case {
    const char* what;
    Ring ring;
    bool placed;
  } cases[] = {
      {"nearly fills the sheet", Rectangle(0, 0, 97, 47), true},
      {"fits turned", Rectangle(0, 0, 40, 90), true},
      {"too long either way", Rectangle(0, 0, 120, 10), false},
      {"metres read as millimetres", Rectangle(0, 0, 1.3e6, 20), false},
  };
  std::vector<PackShape> shapes;
  for (const Case& c : cases) {
    PackShape shape;
    shape.rings = {&c.ring};
    shape.bounds = {c.ring[0].x, c.ring[0].y, c.ring[2].x, c.ring[2].y};
    shape.area = (shape.bounds.right - shape.bounds.left) * (shape.bounds.bottom - shape.bounds.top);
    shapes.push_back(shape);
  }
  PackSettings settings;
  settings.usableWidthMm = 100;
  settings.usableHeightMm = 50;
  settings.gapMm = 4;
  settings.cellMm = PackCell(settings.gapMm);
  const PackResult result = PackPieces(shapes, settings);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(result.placements[i].sheet >= 0, cases[i].placed) << cases[i].what;
  EXPECT_EQ(result.sheets, 2);
}

TEST(Pack, WithAKerfTheCutLinesKeepTheGap) {
  std::vector<SlicePieces> stack;
  for (std::uint32_t n = 1; n <= 12; ++n) stack.push_back(Slice(n, {Rectangle(0, 0, 20, 20)}));
  PieceOptions options;
  options.pack = true;
  options.kerfMm = 1;
  const std::vector<MarkedPiece> pieces = MarkPieces(stack, AlignHoles{}, options);
  SheetLayout layout;
  layout.widthMm = layout.heightMm = 100;
  layout.widthPx = layout.heightPx = 394;
  layout.dpiX = layout.dpiY = 100;
  const double gap = 2;
  QuietSink sink;
  const PackedSheets packed = PackPieceSheets(pieces, layout, 8, gap, false, options, sink);
  ASSERT_TRUE(packed.tooLarge.empty());
  std::size_t placed = 0;
  for (const Sheet& sheet : packed.sheets) {
    OutlineChains chains;
    ChainOutline(*sheet.outlines.at(0).segments, chains);
    // Each piece's cut line (half a kerf out), grown by half the gap.
    std::vector<Pieces> reach;
    for (const Piece& piece : PiecesFromChains(chains, PolygonFillRule::EvenOdd))
      reach.push_back(OffsetPieces({piece}, options.kerfMm / 2 + gap / 2 - 1e-3, OffsetJoin::Round));
    placed += reach.size();
    for (std::size_t i = 0; i < reach.size(); ++i)
      for (std::size_t j = i + 1; j < reach.size(); ++j)
        ASSERT_NEAR(Area(IntersectPieces(reach[i], reach[j])), 0.0, 1e-6) << i << " " << j;
  }
  EXPECT_EQ(placed, pieces.size());
}

}  // namespace
