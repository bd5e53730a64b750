#include "model/stl_reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#define LAMELOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LAMELOR_UNDER_ASAN 1
#endif
#endif

// Short reads on demand: this executable's pread() takes precedence over the
// C library's, so a test can make the whole-file read come back short, which
// a regular file never does by itself. Off, it forwards to the real one.
namespace {
long long gPreadFailAtOffset = -1;  // a read starting at or after this offset returns end of file
size_t gPreadMaxBytes = 0;          // when not 0, no call returns more than this
}
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
  static const auto realPread = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread"));
  if (gPreadFailAtOffset >= 0) {
    if (offset >= gPreadFailAtOffset) return 0;
    count = std::min<size_t>(count, static_cast<size_t>(gPreadFailAtOffset - offset));
  }
  if (gPreadMaxBytes != 0) count = std::min(count, gPreadMaxBytes);
  return realPread(fd, buffer, count, offset);
}

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class StlReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lamelor-reader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    gPreadFailAtOffset = -1;
    gPreadMaxBytes = 0;
    fs::remove_all(dir_);
  }

  std::string WriteFile(const std::string& name, const std::vector<std::byte>& bytes) {
    const std::string path = dir_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return path;
  }

  std::string dir_;
};

std::vector<TestFacet> Facets(int n) {
  std::vector<TestFacet> facets;
  for (int i = 0; i < n; ++i) {
    const float f = static_cast<float>(i);
    facets.push_back({{{f, 0, 0}, {f + 1, 0, 0}, {f, 1, 0.5f}}});
  }
  return facets;
}

std::vector<std::byte> Bytes(const std::string& text) {
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// A model loaded before the refused file, to check it survives untouched.
struct PreviousModel {
  StlImage image = BuildStlImage(Facets(5));
  const std::byte* pointer = image.bytes.get();
  std::vector<std::byte> copy{image.bytes.get(), image.bytes.get() + image.size};

  void ExpectUntouched() const {
    ASSERT_EQ(image.bytes.get(), pointer);
    ASSERT_EQ(image.size, copy.size());
    EXPECT_EQ(std::memcmp(image.bytes.get(), copy.data(), copy.size()), 0);
    EXPECT_EQ(TriangleCount(image), 5u);
  }
};

struct RefusalCase {
  const char* name;
  std::vector<std::byte> bytes;
  const char* message;
};

TEST_F(StlReaderTest, RefusedFilesLeaveThePreviousModel) {
  std::vector<std::byte> solidHeader = BuildStlBytes(Facets(4), "solid cube");
  std::vector<std::byte> extraByte = BuildStlBytes(Facets(4));
  extraByte.push_back(std::byte{0});
  std::vector<std::byte> oneShort = BuildStlBytes(Facets(4));
  oneShort.pop_back();
  const RefusalCase cases[] = {
      {"empty", {}, "File too small to contain data"},
      // 0 to 3 facets are well formed but below the four-facet minimum.
      {"no facets", BuildStlBytes(Facets(0)), "File too small to contain data"},
      {"one facet", BuildStlBytes(Facets(1)), "File too small to contain data"},
      {"two facets", BuildStlBytes(Facets(2)), "File too small to contain data"},
      {"three facets", BuildStlBytes(Facets(3)), "File too small to contain data"},
      {"283 bytes", oneShort, "File too small to contain data"},
      // The size test comes before the text test.
      {"short text STL", Bytes("solid cube\n  facet normal 0 0 1\n  endfacet\nendsolid cube\n"),
       "File too small to contain data"},
      // Count and size agree, but the header opens like a text file.
      {"solid and space", solidHeader, "The file must be binary"},
      {"extra byte", extraByte, "Number of triangles not matched the file size"},
      {"count one too many", BuildStlBytes(Facets(4), "x", 5), "Number of triangles not matched the file size"},
      {"count zero", BuildStlBytes(Facets(4), "x", 0), "Number of triangles not matched the file size"},
      {"largest count", BuildStlBytes(Facets(4), "x", 0xFFFFFFFF), "Number of triangles not matched the file size"},
      // 84 + 50 x (2^31 + 4) = 284 + 25 x 2^32: a 32-bit product would wrap to exactly 284.
      {"count wrapping 32 bits", BuildStlBytes(Facets(4), "x", 2147483652LL),
       "Number of triangles not matched the file size"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile("refused.stl", c.bytes);
    PreviousModel previous;
    RecordingSink sink;
    EXPECT_EQ(ReadStlFile(path, previous.image, sink), 0);
    EXPECT_EQ(sink.messages, std::vector<std::string>{c.message});
    previous.ExpectUntouched();
  }
}

// Missing, a folder, a named pipe with no writer (must not hang) and a
// character device: none is a file image of known size.
TEST_F(StlReaderTest, PathsThatCannotBeOpened) {
  const std::string fifo = dir_ + "/pipe.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string paths[] = {dir_ + "/missing.stl", dir_, "", fifo, "/dev/zero"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    PreviousModel previous;
    RecordingSink sink;
    EXPECT_EQ(ReadStlFile(path, previous.image, sink), 0);
    EXPECT_EQ(sink.messages, std::vector<std::string>{"Fail to open file for reading"});
    previous.ExpectUntouched();
  }
}

TEST_F(StlReaderTest, FourFacetFileLoadsAndReplacesTheModel) {
  const std::vector<std::byte> bytes = BuildStlBytes(Facets(4), "binary part");
  const std::string path = WriteFile("four.stl", bytes);
  PreviousModel previous;
  RecordingSink sink;
  EXPECT_EQ(ReadStlFile(path, previous.image, sink), 284);
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(previous.image.size, 284u);
  EXPECT_EQ(TriangleCount(previous.image), 4u);
  EXPECT_EQ(std::memcmp(previous.image.bytes.get(), bytes.data(), bytes.size()), 0);
}

// Only the exact lower-case "solid " marks a text file.
TEST_F(StlReaderTest, HeadersThatOnlyLookLikeText) {
  const char* headers[] = {"SOLID cube", "solidx", "solid\tcube", "Solid cube", "solid", " solid cube"};
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const std::string path = WriteFile("binary.stl", BuildStlBytes(Facets(6), header));
    StlImage image;
    RecordingSink sink;
    EXPECT_EQ(ReadStlFile(path, image, sink), 84 + 6 * 50);
    EXPECT_TRUE(sink.messages.empty());
  }
}

// Every shorter prefix of a valid file is refused with the message of the
// first test it fails, and never read past its end (checked under ASan).
TEST_F(StlReaderTest, EveryTruncatedPrefixIsRefused) {
  const std::vector<std::byte> whole = BuildStlBytes(Facets(5));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = WriteFile("prefix.stl", {whole.begin(), whole.begin() + length});
    PreviousModel previous;
    RecordingSink sink;
    EXPECT_EQ(ReadStlFile(path, previous.image, sink), 0);
    EXPECT_EQ(sink.messages, std::vector<std::string>{length < 284 ? "File too small to contain data"
                                                                   : "Number of triangles not matched the file size"});
    previous.ExpectUntouched();
  }
}

TEST_F(StlReaderTest, ShortWholeFileReadReleasesTheModel) {
  const std::string path = WriteFile("short.stl", BuildStlBytes(Facets(8)));
  PreviousModel previous;
  RecordingSink sink;
  // The count and the first bytes read fine; the whole-file read stops at byte 200.
  gPreadFailAtOffset = 200;
  EXPECT_EQ(ReadStlFile(path, previous.image, sink), -1);
  gPreadFailAtOffset = -1;
  EXPECT_EQ(sink.messages, std::vector<std::string>{"Error reading the file"});
  // The partial buffer is the caller's to drop; the old image is gone.
  EXPECT_NE(previous.image.bytes.get(), nullptr);
  EXPECT_EQ(previous.image.size, 84u + 8 * 50);
}

TEST_F(StlReaderTest, UnreadableStartOrCountIsAReadError) {
  const std::string path = WriteFile("unreadable.stl", BuildStlBytes(Facets(8)));
  const long long failAt[] = {0, 5, 80, 83};  // inside the first 6 bytes, inside the count
  for (long long offset : failAt) {
    SCOPED_TRACE(offset);
    PreviousModel previous;
    RecordingSink sink;
    gPreadFailAtOffset = offset;
    EXPECT_EQ(ReadStlFile(path, previous.image, sink), 0);
    gPreadFailAtOffset = -1;
    EXPECT_EQ(sink.messages, std::vector<std::string>{"Error reading the file"});
    previous.ExpectUntouched();
  }
}

// A sparse file with a valid header and count, all facets zero.
[[maybe_unused]] std::string MakeSparseStl(const std::string& path, std::uint32_t count) {
  const std::vector<std::byte> head = BuildStlBytes({}, "big", count);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(84 + 50 * std::uint64_t{count})), 0);
  ::close(fd);
  return path;
}

TEST_F(StlReaderTest, OutOfMemoryReleasesTheModel) {
#if defined(LAMELOR_UNDER_ASAN)
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer's shadow memory";
#else
  // 84 + 50 x 100,000,000 = 5,000,000,084 bytes, above 4 GiB: a size kept in
  // 32 bits would read 705,032,788 and be refused as a mismatch instead.
  const std::string path = MakeSparseStl(dir_ + "/big.stl", 100'000'000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{512u << 20, 512u << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(10);
    StlImage image = BuildStlImage(Facets(5));
    RecordingSink sink;
    const std::int64_t result = ReadStlFile(path, image, sink);
    if (result != -1) ::_exit(11);
    if (sink.messages != std::vector<std::string>{"Out of memory"}) ::_exit(12);
    if (!image.empty() || image.size != 0) ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 11: wrong result, 12: wrong messages, 13: old image kept.
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// One read() returns at most about 2 GiB (and a signal may cut it shorter),
// so a large file arrives in pieces; every piece must land in its place.
TEST_F(StlReaderTest, ReadsCutShortAreResumed) {
  const std::vector<std::byte> bytes = BuildStlBytes(Facets(9), "pieces");
  const std::string path = WriteFile("pieces.stl", bytes);
  StlImage image;
  RecordingSink sink;
  gPreadMaxBytes = 7;
  EXPECT_EQ(ReadStlFile(path, image, sink), 84 + 9 * 50);
  gPreadMaxBytes = 0;
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(image.size, bytes.size());
  EXPECT_EQ(std::memcmp(image.bytes.get(), bytes.data(), bytes.size()), 0);
}

// Count and size agree, yet the header begins with "solid " (then
// "plate_holes"): refused like any text file.
TEST(StlReaderRealModels, BinaryFileWithSolidSpaceHeaderIsRefused) {
  REQUIRE_MODEL_FILE("plate-with-holes.stl");
  StlImage image;
  RecordingSink sink;
  EXPECT_EQ(ReadStlFile(ModelPath("plate-with-holes.stl"), image, sink), 0);
  EXPECT_EQ(sink.messages, std::vector<std::string>{"The file must be binary"});
}

TEST(StlReaderRealModels, BinaryModelLoads) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  StlImage image;
  RecordingSink sink;
  EXPECT_EQ(ReadStlFile(ModelPath("xyz-cube-20mm.stl"), image, sink), 13084);
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(TriangleCount(image), 260u);
}

TEST(StlReaderRealModels, TextStlIsRefused) {
  REQUIRE_MODEL_FILE("multibody-ascii.stl");
  StlImage image;
  RecordingSink sink;
  EXPECT_EQ(ReadStlFile(ModelPath("multibody-ascii.stl"), image, sink), 0);
  EXPECT_EQ(sink.messages, std::vector<std::string>{"The file must be binary"});
  EXPECT_TRUE(image.empty());
}

}  // namespace
