// Parses a text (ASCII) STL file into the facet records of the binary image.
//
// Grammar, words separated by any white space: one or more of
//   solid NAME-TO-END-OF-LINE
//     { facet normal N N N outer loop vertex X Y Z vertex X Y Z vertex X Y Z endloop endfacet }
//   endsolid ANYTHING-TO-END-OF-LINE
// Keywords are lower case. Numbers are read as float by std::from_chars
// (correctly rounded; a leading '+' is allowed, a value that rounds to zero
// becomes a signed zero, one beyond the float range is refused).
//
// The file is read in fixed chunks and no word may be longer than
// kTextStlMaxWordBytes, so memory stays bounded whatever the file holds; a
// name line of any length is skipped past its first 80 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/stl_image.h"

inline constexpr std::size_t kTextStlMaxWordBytes = 128;

struct TextStlParse {
  enum class Verdict {
    Parsed,      // every solid well formed; facetCount and header set
    NotText,     // the first word is not "solid"
    Malformed,   // message names the line and what was expected
    ReadFailed,  // the file came back short, or held more facets than there was room for
  };
  Verdict verdict = Verdict::NotText;
  std::string message;
  std::uint64_t facetCount = 0;
  // The first solid's name, zero padded: the image's header.
  std::byte header[stl::kHeaderBytes] = {};
};

// Parses the first `fileSize` bytes of the open file. With `facets` null it
// only validates and counts; otherwise it also writes up to `facetCapacity`
// 50-byte facet records there (normal, three vertices, attribute 0), in file
// order, and a file holding more facets than that is ReadFailed.
TextStlParse ParseTextStl(int fd, std::uint64_t fileSize, std::byte* facets, std::uint64_t facetCapacity);
