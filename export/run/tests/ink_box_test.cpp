// The search for ink held to the model's footprint: the same box as the
// whole-page search, and the same PDF bytes, for hand-made pages and for
// every slice of real models.
#include "export/sheets/ink_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "export/raster/pdf_writer.h"
#include "export/sheets/sheet.h"
#include "export/run/slice_run.h"
#include "export/run/transform_steps.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"

namespace {

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

struct Span {
  std::int32_t row, c1, c2;  // columns c1 .. c2-1
};

TEST(FindInkBox, InsideTheLimitAsOnTheWholePage) {
  // A 45 x 20 page: rows of 6 bytes, the last with 3 padding bits.
  struct Case {
    const char* name;
    std::vector<Span> ink;
    InkBox limit;
    InkBox expected;  // left rounded down to a byte
  };
  const Case cases[] = {
      {"no ink", {}, {0, 0, 45, 20}, {}},
      {"one pixel", {{7, 13, 14}}, {8, 5, 24, 9}, {8, 7, 14, 8}},
      {"on the limit's edges", {{5, 16, 17}, {8, 23, 24}}, {16, 5, 24, 9}, {16, 5, 24, 9}},
      {"limit not on bytes", {{10, 11, 12}, {12, 19, 20}}, {11, 10, 20, 13}, {8, 10, 20, 13}},
      {"last column", {{19, 44, 45}}, {40, 0, 45, 20}, {40, 19, 45, 20}},
      {"limit beyond the page", {{0, 0, 3}, {19, 40, 45}}, {-8, -8, 60, 30}, {0, 0, 45, 20}},
      {"first column, last row", {{19, 0, 1}}, {-3, 15, 2, 20}, {0, 19, 1, 20}},
      {"one row, several bytes", {{3, 9, 31}}, {8, 2, 32, 4}, {8, 3, 31, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = CreatePageBitmap(45, 20);
    for (const Span& s : c.ink) PaintSpan(*page, s.row, s.c1, s.c2);
    EXPECT_EQ(FindInkBox(*page), c.expected);
    EXPECT_EQ(FindInkBox(*page, c.limit), c.expected);
  }
}

TEST(FindInkBox, LooksNowhereOutsideTheLimit) {
  // Ink outside the limit's rows and bytes is not seen: the limit is a promise.
  auto page = CreatePageBitmap(64, 16);
  PaintSpan(*page, 2, 40, 48);
  PaintSpan(*page, 9, 10, 12);
  EXPECT_EQ(FindInkBox(*page, {8, 5, 24, 12}), (InkBox{8, 9, 12, 10}));
  EXPECT_TRUE(FindInkBox(*page, {16, 0, 40, 16}).Empty());
}

TEST(SliceInkLimit, TheFootprintWithAByteToSpare) {
  // 20 mm x 10 mm at 100 dpi: columns 0 .. 78, rows 0 .. 39 (78.74 and 39.37 truncated).
  const PrinterMetrics m{100, 100, 5000, 7000};
  EXPECT_EQ(SliceInkLimit(m, {3, 4, 0}, {23, 14, 1}), (InkBox{-8, -8, 79 + 8, 40 + 8}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const InkBox none = SliceInkLimit(m, {nan, 0, 0}, {1, 1, 1});
  EXPECT_LE(none.left, -(1 << 30));
  EXPECT_GE(none.right, 1 << 30);
}

// Real models turned so that their sections fill the footprint's corners,
// at a few resolutions, colours and offsets.
struct ModelCase {
  const char* file;
  const char* rotateZ;
  std::int32_t dpi;
  float increment;
  std::uint32_t colour;
  std::int32_t offsetX, offsetY;
};

const std::string kModels = LAMELOR_MODELS_DIR;

bool Load(const ModelCase& c, LoadedModel& model, QuietSink& sink) {
  if (ReadStlFile(kModels + "/" + c.file, model.image, sink) <= 0) return false;
  ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  std::vector<TransformStep> steps;
  if (auto step = ReadTransformStep(std::string("z:") + c.rotateZ, true)) steps.push_back(*step);
  return ApplyTransformSteps(steps, model, sink);
}

std::vector<unsigned char> ReadAll(std::FILE* file) {
  std::vector<unsigned char> bytes;
  std::rewind(file);
  unsigned char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

TEST(SliceInkLimit, HoldsEverySliceOfRealModelsAndKeepsThePdfBytes) {
  if (!std::filesystem::exists(kModels + "/torus.stl")) GTEST_SKIP() << "shared models absent: " << kModels;
  const ModelCase cases[] = {
      {"torus.stl", "0", 600, 0.25f, 0x000000, 0, 0},
      {"torus.stl", "33", 1200, 0.5f, 0x2255EE, 3, 7},
      {"teapot-open.stl", "17", 300, 0.3f, 0x000000, 10, 0},  // open: odd rows stay white
      {"stepped-part.stl", "45", 599, 0.5f, 0x000000, 0, 12},
      {"xyz-cube-20mm.stl", "0", 600, 0.5f, 0xFF0000, 150, 250},  // cut at the sheet's edge
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " z:" << c.rotateZ << " at " << c.dpi << " dpi");
    QuietSink sink;
    LoadedModel model;
    ASSERT_TRUE(Load(c, model, sink));
    RunSettings settings;
    settings.SliceIncrement = c.increment;
    settings.metrics = {c.dpi, c.dpi, SheetPixels(210000, c.dpi), SheetPixels(297000, c.dpi)};
    settings.printColor = c.colour;
    settings.offsetX = c.offsetX;
    settings.offsetY = c.offsetY;
    const InkBox limit = SliceInkLimit(settings.metrics, model.ModelMin, model.ModelMax);
    SheetLayout layout;
    layout.widthPx = settings.metrics.PageWidthPx;
    layout.heightPx = settings.metrics.PageHeightPx;
    layout.dpiX = layout.dpiY = c.dpi;

    std::FILE* whole = std::tmpfile();
    std::FILE* limited = std::tmpfile();
    ASSERT_TRUE(whole && limited);
    {
      PdfWriter wholeWriter(whole, "model", "test"), limitedWriter(limited, "model", "test");
      limitedWriter.LimitSliceInk(limit);
      SliceRun run(model, settings, sink);
      ASSERT_TRUE(run.Start());
      SliceResult slice;
      int inked = 0;
      while (run.Next(slice)) {
        if (slice.bitmap) {
          const InkBox ink = FindInkBox(*slice.bitmap);
          if (!ink.Empty()) {
            ++inked;
            // Inside the footprint itself, not only the spare byte around it.
            EXPECT_GE(ink.left, 0);
            EXPECT_GE(ink.top, 0);
            EXPECT_LE(ink.right, limit.right - 8);
            EXPECT_LE(ink.bottom, limit.bottom - 8);
          }
        }
        for (const Sheet& sheet : ComposeSheets(slice, layout)) {
          ASSERT_TRUE(wholeWriter.WriteSheet(sheet));
          ASSERT_TRUE(limitedWriter.WriteSheet(sheet));
        }
      }
      EXPECT_GT(inked, 5);
      ASSERT_TRUE(wholeWriter.Finish());
      ASSERT_TRUE(limitedWriter.Finish());
    }
    EXPECT_TRUE(ReadAll(whole) == ReadAll(limited));
    std::fclose(whole);
    std::fclose(limited);
  }
}

}  // namespace
