// The cut's one fatal path, for real: a child process whose address space is
// capped runs out while the segment list grows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "model/tests/stl_builder.h"
#include "slicer/plane_intersection.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Shows what the window would show in its box on the child's stderr, where
// the death test can read it.
class StderrSink : public MessageSink {
 public:
  void ShowError(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
  char DecimalSeparator() const override { return '.'; }
};

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Caps the address space a little above what is mapped now, then cuts.
void CutUnderMemoryCap(const StlImage& image) {
  const rlim_t cap = AddressSpaceInUse() + (1u << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(100);
  StderrSink sink;
  std::vector<Segment> segments;
  IntersectSlicePlane(image, 0.5, SliceDirection::FromTop, segments, sink);
  std::_Exit(0);  // not reached: 200 000 segments need 3.2 MB
}

TEST(IntersectSlicePlaneDeathTest, SegmentListThatCannotGrowEndsTheProcessWithCode7) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space cap cannot work";
  // Every facet crosses z = 0.5, so each adds one segment.
  std::vector<TestFacet> facets(200'000);
  for (std::size_t i = 0; i < facets.size(); ++i) {
    const float x = static_cast<float>(i);
    facets[i] = {{{x, 0, 0}, {x + 1, 0, 1}, {x, 1, 1}}};
  }
  const StlImage image = BuildStlImage(facets);
  testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(CutUnderMemoryCap(image), testing::ExitedWithCode(7), "box: Error relocate the memory");
}

}  // namespace
