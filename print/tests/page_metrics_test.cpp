/*
 * Checks pixel extents and the page-fit test against hand-worked numbers. Each ExtentCase row goes
 * through both axis functions with one resolution, so width and height must agree, and a separate
 * test gives the two axes different resolutions. Each FitCase row puts the model's minimum at the
 * origin and calls CheckPageFit with a recording sink. The sink must then hold either no message
 * or exactly one message with the expected text.
 */
#include "print/page_metrics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "model/tests/recording_sink.h"

namespace {

// One row serves both axes: low and high go on x for the width and on y for the height.
struct ExtentCase {
  const char* name;
  float low, high;
  std::int32_t dpi;
  std::int32_t expectedPx;
};

// Expected: (high - low) * dpi / 25.4, truncated, worked out by hand.
const ExtentCase kExtentCases[] = {
    // 25.4f is 25.399999618...: 599.99999 pixels, truncated, never rounded up.
    {"one inch as float at 600", 0.0f, 25.4f, 600, 599},
    {"one inch as float at 300", 0.0f, 25.4f, 300, 299},
    {"100 mm at 600", 0.0f, 100.0f, 600, 2362},  // 2362.2
    {"100 mm off the origin", -50.0f, 50.0f, 600, 2362},
    {"flat", 7.5f, 7.5f, 600, 0},
    {"one pixel", 0.0f, 0.05f, 600, 1},  // 1.18
    // No 32-bit integer holds these: clipped, not undefined.
    {"beyond 32 bits", -FLT_MAX, FLT_MAX, 600, 2147483647},
    {"infinite", 0.0f, INFINITY, 600, 2147483647},
    {"not a number", 0.0f, NAN, 600, 0},
};

TEST(ModelExtentPx, TruncatedAndClipped) {
  for (const ExtentCase& c : kExtentCases) {
    SCOPED_TRACE(c.name);
    // The page size plays no part in ModelWidthPx or ModelHeightPx; only the resolution is read.
    const PrinterMetrics metrics{c.dpi, c.dpi, 5000, 7000};
    EXPECT_EQ(ModelWidthPx(metrics, {c.low, 0, 0}, {c.high, 0, 0}), c.expectedPx);
    EXPECT_EQ(ModelHeightPx(metrics, {0, c.low, 0}, {0, c.high, 0}), c.expectedPx);
  }
}

TEST(ModelExtentPx, EachAxisUsesItsOwnResolution) {
  const PrinterMetrics metrics{600, 300, 5000, 7000};
  // 100 mm is 2362.2 pixels at 600 dpi and 1181.1 at 300 dpi, so swapping the axes' resolutions
  // would fail both expectations.
  EXPECT_EQ(ModelWidthPx(metrics, {0, 0, 0}, {100, 100, 0}), 2362);
  EXPECT_EQ(ModelHeightPx(metrics, {0, 0, 0}, {100, 100, 0}), 1181);  // 1181.1
}

struct FitCase {
  const char* name;
  PrinterMetrics metrics;
  // With the minimum at zero, max.x and max.y are the extents, and max.z is never compared.
  Float3 max;  // the model starts at the origin
  bool fits;
  std::string message;  // empty when none
};

const char kResolutionMessage[] = "The resolution of the printer is less than 1";

// 211.7 mm at 600 dpi is 5000.79 pixels, 127.01 mm is 3000.24.
const FitCase kFitCases[] = {
    {"width equal to the page", {600, 600, 2362, 2362}, {100, 100, 0}, true, ""},
    {"width one pixel more than the page",
     {600, 600, 2361, 2362},
     {100, 100, 0},
     false,
     "The size of the object is larger than the print area.\nSize available for printing: x = 2361 y = 2362"
     "\nSize of object: x = 2362 y = 2362"},
    {"height one pixel more than the page",
     {600, 600, 2362, 2361},
     {100, 100, 0},
     false,
     "The size of the object is larger than the print area.\nSize available for printing: x = 2362 y = 2361"
     "\nSize of object: x = 2362 y = 2362"},
    {"too wide, the height still shown",
     {600, 600, 4800, 6600},
     {211.7f, 127.01f, 0},
     false,
     "The size of the object is larger than the print area.\nSize available for printing: x = 4800 y = 6600"
     "\nSize of object: x = 5000 y = 3000"},
    {"the z extent plays no part", {600, 600, 10, 10}, {0, 0, 1000}, true, ""},
    {"flat model on an empty page", {600, 600, 0, 0}, {0, 0, 5}, true, ""},
    {"negative page, signed comparison",
     {600, 600, -1, 10},
     {0, 0, 0},
     false,
     "The size of the object is larger than the print area.\nSize available for printing: x = -1 y = 10"
     "\nSize of object: x = 0 y = 0"},
    {"no horizontal resolution", {0, 600, 4800, 6600}, {1000, 1000, 0}, false, kResolutionMessage},
    {"no vertical resolution", {600, 0, 4800, 6600}, {1000, 1000, 0}, false, kResolutionMessage},
    {"negative resolution", {-600, -600, 4800, 6600}, {1, 1, 0}, false, kResolutionMessage},
};

TEST(CheckPageFit, PassesOrShowsOneMessage) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    // Rows with a resolution below one expect false and the resolution message whatever the
    // model's size, since that test comes before any extent is computed.
    EXPECT_EQ(CheckPageFit(c.metrics, {0, 0, 0}, c.max, sink), c.fits);
    if (c.message.empty()) {
      EXPECT_TRUE(sink.messages.empty());
    } else {
      // ASSERT rather than EXPECT: reading messages[0] from an empty record would be undefined, so
      // the test stops here instead.
      ASSERT_EQ(sink.messages.size(), 1u);
      EXPECT_EQ(sink.messages[0], c.message);
    }
  }
}

}  // namespace
