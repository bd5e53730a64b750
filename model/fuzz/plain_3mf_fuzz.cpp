// Fuzz target of the 3MF fast path against lib3mf: the input is a model
// part, put in a stored package with the right CRC (so that mutations reach
// the XML rather than stop at the checksum). Whatever the fast path reads,
// lib3mf must read too, to the same facets bit for bit; whatever it steps
// aside from, it must leave the soup untouched. Any breach aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/fuzz/scratch_file.h"
#include "model/lib3mf_reader.h"
#include "model/plain_3mf_reader.h"
#include "model/tests/package_builder.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "plain_3mf_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string package = Package(std::string(reinterpret_cast<const char*>(data), size), false);
  if (!WriteScratchFile(package.data(), package.size())) return 0;
  // Half the inputs meet a soup that already holds a facet.
  const Float3 kept{1, 2, 3};
  const std::size_t held = size % 2 == 1 ? 3 : 0;
  FacetSoup plain;
  plain.corners.assign(held, kept);
  if (ReadPlain3mf(ScratchFile(), plain) != Plain3mf::kRead) {
    Check(plain.corners.size() == held && plain.triangles.empty() &&
              (held == 0 || std::memcmp(&plain.corners[2], &kept, sizeof kept) == 0),
          "stepping aside touched the soup");
    return 0;
  }
  std::vector<Float3> corners = plain.AllCorners();
  Check(corners.size() >= held && (held == 0 || std::memcmp(&corners[2], &kept, sizeof kept) == 0),
        "reading lost what the soup held");
  corners.erase(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(held));
  FacetSoup library;
  std::string reason;
  if (!ReadWithLib3mf(ScratchFile(), library, reason)) {
    std::fprintf(stderr, "plain_3mf_fuzz: lib3mf refuses it: %s\n", reason.c_str());
    std::abort();
  }
  Check(library.corners.size() == corners.size(), "not as many facets as lib3mf's");
  Check(corners.empty() ||
            std::memcmp(corners.data(), library.corners.data(), corners.size() * sizeof(Float3)) == 0,
        "facets other than lib3mf's");
  return 0;
}
