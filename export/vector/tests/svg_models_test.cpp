// The SVG writer on the real models: loops close on watertight ones, open
// chains are counted on open ones, and the document rasterised by Qt SVG
// inks the same pixels as the page bitmap away from the outline.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "slicer/outline_chains.h"
#include "export/vector/svg_slice.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"
#include "slicer/facet_height_index.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"

namespace {

std::string ModelPath(const std::string& name) { return std::string(LAMELOR_MODELS_DIR) + "/" + name; }

struct LoadedModel {
  StlImage image;
  Float3 min, max;
  FacetHeightIndex index;
};

bool Load(const std::string& name, LoadedModel& model) {
  RecordingSink sink;
  if (ReadStlFile(ModelPath(name), model.image, sink) <= 0) return false;
  ComputeModelBounds(model.image, model.min, model.max);
  model.index = FacetHeightIndex::Build(model.image);
  return true;
}

#define LOAD_OR_SKIP(name, model)                                                              \
  do {                                                                                         \
    if (!std::filesystem::exists(ModelPath(name)))                                             \
      GTEST_SKIP() << "real model " << ModelPath(name) << " not found (shared models absent)"; \
    ASSERT_TRUE(Load(name, model)) << name;                                                    \
  } while (0)

std::vector<Segment> Cut(const LoadedModel& model, double z) {
  std::vector<Segment> segments;
  RecordingSink sink;
  IntersectSlicePlane(model.image, model.index, z, SliceDirection::FromTop, segments, sink);
  return segments;
}

// Heights strictly inside the model, and each height a facet lies at (the levels).
std::vector<double> Heights(const LoadedModel& model, int count) {
  std::vector<double> heights;
  const double low = model.min.z, high = model.max.z;
  for (int k = 0; k < count; ++k) heights.push_back(low + (high - low) * (k + 0.5) / count);
  return heights;
}

std::string Document(const std::vector<Segment>& segments, const SvgSliceInfo& info, SvgSliceStats& stats) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  EXPECT_TRUE(WriteSliceSvg(out, segments, info, stats));
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// feature-levels-open is open only along its bottom face: its sections close too.
TEST(SvgModelsTest, LoopsCloseOnWatertightModels) {
  for (const char* name :
       {"cylinder.stl", "torus.stl", "stepped-part.stl", "xyz-cube-20mm.stl", "feature-levels-open.stl"}) {
    SCOPED_TRACE(name);
    LoadedModel model;
    LOAD_OR_SKIP(name, model);
    // Every 0.1 mm from the top, as an export at that increment would cut.
    std::uint32_t loops = 0;
    for (double z = model.max.z; z >= model.min.z; z -= 0.1) {
      const std::vector<Segment> segments = Cut(model, z);
      SvgSliceStats stats;
      const std::string text = Document(segments, SvgSliceInfo{}, stats);
      ASSERT_EQ(stats.openChains, 0u) << "z " << z;
      ASSERT_EQ(stats.droppedSegments, 0u);
      loops += stats.closedLoops;
    }
    EXPECT_GT(loops, 0u);
  }
}

TEST(SvgModelsTest, TorusHasAHoleInEverySection) {
  LoadedModel model;
  LOAD_OR_SKIP("torus.stl", model);
  for (const double z : Heights(model, 5)) {
    SvgSliceStats stats;
    Document(Cut(model, z), SvgSliceInfo{}, stats);
    EXPECT_EQ(stats.closedLoops, 2u) << "z " << z;
  }
}

TEST(SvgModelsTest, OpenChainsCountedOnAnOpenModel) {
  for (const char* name : {"teapot-open.stl"}) {
    SCOPED_TRACE(name);
    LoadedModel model;
    LOAD_OR_SKIP(name, model);
    std::uint32_t open = 0;
    for (double z = model.max.z; z >= model.min.z; z -= 0.1) {
      const std::vector<Segment> segments = Cut(model, z);
      SvgSliceStats stats;
      const std::string text = Document(segments, SvgSliceInfo{}, stats);
      open += stats.openChains;
      // One polyline per open chain.
      std::size_t polylines = 0;
      for (std::size_t at = text.find("<polyline"); at != std::string::npos;
           at = text.find("<polyline", at + 1))
        ++polylines;
      EXPECT_EQ(polylines, stats.openChains);
    }
    EXPECT_GT(open, 0u);
  }
}

QGuiApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "svg_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// The page bitmap and the rasterised SVG, pixel by pixel, at a different
// resolution across and down so that a swapped axis would show.
TEST(SvgModelsTest, RasterisedSvgAgreesWithThePageBitmap) {
  App();
  constexpr std::int32_t kDpiX = 300, kDpiY = 200;
  for (const char* name : {"cylinder.stl", "torus.stl", "stepped-part.stl", "xyz-cube-20mm.stl"}) {
    SCOPED_TRACE(name);
    LoadedModel model;
    LOAD_OR_SKIP(name, model);
    const std::int32_t width = static_cast<std::int32_t>((model.max.x - model.min.x) * kDpiX / 25.4) + 20;
    const std::int32_t height = static_cast<std::int32_t>((model.max.y - model.min.y) * kDpiY / 25.4) + 20;
    // Inside, and at the top, where slice 1 of a run from the top lies: there
    // the top face's outline is cut from the walls and its level sides are joined.
    std::vector<double> heights = Heights(model, 4);
    if (std::string(name) != "torus.stl") heights.push_back(model.max.z);  // the torus only touches it
    for (const double z : heights) {
      SCOPED_TRACE("z " + std::to_string(z));
      const std::vector<Segment> segments = Cut(model, z);
      ASSERT_GE(segments.size(), 2u);
      RecordingSink sink;
      FillState state;
      const FillFrame frame{kDpiX, kDpiY, model.min.x, model.min.y};
      const auto bitmap = FillSliceBitmap(width, height, 0, segments, frame, state, sink);
      ASSERT_TRUE(sink.messages.empty());

      SvgSliceInfo info;
      info.sheetWidthMm = width * 25.4 / kDpiX;
      info.sheetHeightMm = height * 25.4 / kDpiY;
      info.ModelMinX = model.min.x;
      info.ModelMinY = model.min.y;
      SvgSliceStats stats;
      const std::string text = Document(segments, info, stats);
      QSvgRenderer renderer(QByteArray::fromStdString(text));
      ASSERT_TRUE(renderer.isValid());
      QImage svg(width, height, QImage::Format_RGB32);
      svg.fill(Qt::white);
      QPainter painter(&svg);
      renderer.render(&painter, QRectF(0, 0, width, height));
      painter.end();

      // Pixels within one pixel of the outline (a pen 3 pixels wide) are not
      // compared. The outline is the chained one the document draws: the cut's
      // segments and the level sides joined where the cut leaves them out.
      QImage boundary(width, height, QImage::Format_Grayscale8);
      boundary.fill(0);
      QPainter pen(&boundary);
      pen.setPen(QPen(Qt::white, 3));
      OutlineChains chains;
      ChainOutline(segments, chains);
      const auto pixel = [&](const Float2& p) {
        return QPointF((p.x - model.min.x) * kDpiX / 25.4, (p.y - model.min.y) * kDpiY / 25.4);
      };
      for (const OutlineChain& chain : chains.chains)
        for (std::uint32_t i = 0; i + (chain.closed ? 0 : 1) < chain.pointCount; ++i)
          pen.drawLine(pixel(chains.points[chain.firstPoint + i]),
                       pixel(chains.points[chain.firstPoint + (i + 1) % chain.pointCount]));
      pen.end();

      std::int64_t compared = 0, inked = 0, differing = 0;
      for (std::int32_t r = 0; r < height; ++r)
        for (std::int32_t c = 0; c < width; ++c) {
          if (qGray(boundary.pixel(c, r)) != 0) continue;
          const bool bitmapInk = PixelIndex(*bitmap, c, r) == 0;
          const bool svgInk = qGray(svg.pixel(c, r)) < 128;
          ++compared;
          inked += bitmapInk;
          differing += bitmapInk != svgInk;
        }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(inked, 100);
      EXPECT_GT(compared, inked);
    }
  }
}

}  // namespace
