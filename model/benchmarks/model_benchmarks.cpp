// Loading and bounding a 1,000,000-facet model, each next to its floor
// measured in the same run: a plain read() of the same file into a fresh
// buffer, and one straight scan over the same image bytes.
//
// The file is written once to /tmp from the facets of robot-support-750k.stl,
// repeated to reach a million, or from synthetic facets when the model is absent.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"

namespace {

// A fixed count, so the file is 84 + 50 × 1,000,000 = 50,000,084 bytes whether it is built from
// the real model or from synthetic facets.
constexpr std::uint32_t kFacets = 1'000'000;

// One pread() for the whole size, taken from a seek to the end: the vector comes back empty when
// the file cannot be opened or that read returns anything but the full size, and the caller takes
// empty as the model being absent.
std::vector<std::byte> ReadWholeFile(const std::string& path) {
  std::vector<std::byte> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  bytes.resize(static_cast<std::size_t>(size));
  if (::pread(fd, bytes.data(), bytes.size(), 0) != size) bytes.clear();
  ::close(fd);
  return bytes;
}

// The vector starts zeroed, so the header past its 15 text bytes and every facet's two attribute
// bytes stay 0.
std::vector<std::byte> MillionFacetImage() {
  std::vector<std::byte> image(stl::kFirstFacetOffset + stl::kFacetBytes * kFacets);
  std::memcpy(image.data(), "benchmark model", 15);
  std::memcpy(image.data() + stl::kCountOffset, &kFacets, 4);
  const std::vector<std::byte> source = ReadWholeFile(std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl");
  const std::size_t sourceFacets =
      source.size() > stl::kFirstFacetOffset ? (source.size() - stl::kFirstFacetOffset) / stl::kFacetBytes : 0;
  // A fixed seed, so the synthetic facets are the same in every run.
  std::uint32_t state = 12345;
  for (std::uint32_t i = 0; i < kFacets; ++i) {
    std::byte* facet = image.data() + stl::kFirstFacetOffset + stl::kFacetBytes * i;
    if (sourceFacets > 0) {
      // Source facets are taken in a cycle: with 751,896 of them, facet 751,896 is source facet 0
      // again, and the last 248,104 facets repeat the first ones.
      std::memcpy(facet, source.data() + stl::kFirstFacetOffset + stl::kFacetBytes * (i % sourceFacets),
                  stl::kFacetBytes);
      continue;
    }
    for (int k = 0; k < 12; ++k) {  // normal and vertices: small pseudo-random coordinates
      // The top 24 bits of the state, 0 to 16,777,215, divided by 65,536 and shifted by 128, give
      // coordinates in [-128, 128); the normal is just as random as the corners.
      state = state * 1664525u + 1013904223u;
      StoreFloat32(facet + 4 * k, static_cast<float>(state >> 8) / 65536.0f - 128.0f);
    }
  }
  return image;
}

const std::string& MillionFacetFile() {
  static const std::string path = [] {
    // The process id in the name keeps runs started at the same time from writing the same file;
    // the static initialiser builds it once per process and aborts if the whole image cannot be
    // written.
    const std::string p = "/tmp/lamelor-bench-1m-" + std::to_string(::getpid()) + ".stl";
    const std::vector<std::byte> image = MillionFacetImage();
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) std::abort();
    ::close(fd);
    return p;
  }();
  return path;
}

// Deletes the file at exit, but only once a benchmark that calls MillionFacetFile directly has set
// the path.
struct RemoveFileAtExit {
  ~RemoveFileAtExit() {
    if (!path.empty()) std::remove(path.c_str());
  }
  std::string path;
} gRemoveFile;

void BM_ReadStlFile(benchmark::State& state) {
  const std::string& path = MillionFacetFile();
  gRemoveFile.path = path;
  // One image is reused across iterations, so each load replaces the one before it, as it would in
  // the program.
  StlImage image;
  RecordingSink sink;
  for (auto _ : state) {
    const std::int64_t size = ReadStlFile(path, image, sink);
    if (size <= 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.bytes.get());
  }
  // Uses the size left by the last load; every load of this file has the same size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size));
}

// The floor: open, one fresh buffer of the file's size, read() until done.
void BM_PlainRead(benchmark::State& state) {
  const std::string& path = MillionFacetFile();
  gRemoveFile.path = path;
  std::int64_t total = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    // A fresh buffer each iteration, so that allocation is counted in the floor just as it is in
    // the reader.
    std::unique_ptr<std::byte[]> buffer(new std::byte[static_cast<std::size_t>(size)]);
    off_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd, buffer.get() + done, static_cast<std::size_t>(size - done));
      // Stops on end of file or an error; `total` counts only the bytes that actually arrived.
      if (got <= 0) break;
      done += got;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.get());
    total += done;
  }
  state.SetBytesProcessed(total);
}

// Loaded once and shared by the two scan benchmarks, so the load never falls inside their timing.
StlImage& MillionFacetModel() {
  static StlImage image = [] {
    StlImage loaded;
    RecordingSink sink;
    if (ReadStlFile(MillionFacetFile(), loaded, sink) <= 0) std::abort();
    return loaded;
  }();
  return image;
}

void BM_ComputeModelBounds(benchmark::State& state) {
  const StlImage& image = MillionFacetModel();
  Float3 min, max;
  for (auto _ : state) {
    ComputeModelBounds(image, min, max);
    benchmark::DoNotOptimize(min);
    benchmark::DoNotOptimize(max);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size));
}

// The floor: every byte of the image loaded once, 8 at a time, summed.
void BM_StraightScan(benchmark::State& state) {
  const StlImage& image = MillionFacetModel();
  // Whole words only: 50,000,084 / 8 = 6,250,010 words, so the last 4 bytes are not summed.
  const std::size_t words = image.size / 8;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
      std::uint64_t w;
      // memcpy is an unaligned 8-byte load without undefined behaviour.
      std::memcpy(&w, image.bytes.get() + 8 * i, 8);
      sum += w;
    }
    // Using the sum keeps the compiler from removing the loop.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size));
}

// Each floor is registered just before the step it bounds, so they print side by side.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStlFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StraightScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeModelBounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
