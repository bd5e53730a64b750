// A fast path for the 3MF packages that design and printing programs write:
// meshes, components and build items in one model part, nothing that needs
// lib3mf. Anything else (another extension's content, an object in another
// part, a number or reference lib3mf would read differently or refuse,
// bookkeeping out of the ordinary; see model/zip_members.h,
// model/plain_3mf_package.h and model/plain_3mf_model.h) makes it step
// aside, and the package goes to lib3mf as every other 3MF does, which
// decides and words its refusal as before.
//
// Why a reader of our own: loading a 750k-facet 3MF through lib3mf 1.8.1
// cost 7.5 times loading the same facets as binary STL (model/benchmarks),
// most of it lib3mf's XML parsing and inflating. This path reads the file,
// inflates the model part whole with libdeflate (several times faster than
// zlib), reads the long runs of vertices and triangles in parts on every
// core and each other element where it lies, and keeps nothing but each
// mesh's corners (its vertices only while it is read), the components and
// the build items; a mesh that one build item alone names becomes the soup
// without a copy. A part that claims to inflate to far more than real model
// text would is inflated a piece at a time instead, on a second thread
// (model/zip_read_ahead.h), so that its claim never sizes a buffer.
//
// The facets are ReadWithLib3mf's, bit for bit: the build items in their
// order, components followed depth first, coordinates and transforms
// rounded as lib3mf rounds them, the same affine maps composed in the same
// order with the unit, and the same stop once a build item takes the count
// past kMaxImageFacets.
#pragma once

#include <string>

#include "model/facet_soup.h"

enum class Plain3mf {
  kRead,      // `soup` holds the package's triangles after what it held
  kNotPlain,  // `soup` is unchanged: read the package with lib3mf
};

Plain3mf ReadPlain3mf(const std::string& path, FacetSoup& soup);
