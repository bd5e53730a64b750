// A fast path for the OBJ files mesh exporters write for printing: vertex
// positions and triangles, nothing that needs assimp. Anything else (a
// polygon of four or more corners, a free-form curve, an index out of range,
// a line it does not understand) makes it step aside, and the file goes to
// assimp as every other OBJ does.
//
// Why a reader of our own: loading a 750k-facet OBJ through assimp 5.2.5
// costs several times loading the same facets as binary STL even with
// every optional post-processing step off (model/benchmarks): its importer
// allocates a 16 MB line buffer, a face object and an index array per face
// and copies each corner into a vertex of its own. This path reads the file
// once, in parts on every core, and hands its vertices and triangles to the
// soup as they are (FacetSoup's indexed facets).
//
// Numbers are read with std::from_chars (correctly rounded to float, as the
// text STL reader reads them), so a coordinate may differ in its last bit
// from assimp's reading of the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/facet_soup.h"

enum class PlainObj {
  kRead,      // `soup` holds the file's triangles
  kNotPlain,  // `soup` is unchanged: read the file with assimp
};

PlainObj ReadPlainObj(const std::string& path, FacetSoup& soup);

// The same for a file's text, read in parts of about `partBytes` (whole
// lines) on the machine's cores. The result does not depend on the parts.
PlainObj ReadPlainObjText(std::string_view text, std::size_t partBytes, FacetSoup& soup);
