// Loads a binary or a text STL file into the model image.
#pragma once

#include <cstdint>
#include <string>

#include "model/message_sink.h"
#include "model/stl_image.h"

// The export program's reader: what users have, not only what the window
// takes. A file whose size is exactly 84 + 50 x count (count at bytes 80..83)
// is binary whatever its header says; otherwise a file whose first word is
// "solid" is text STL (model/text_stl_parser.h), converted into the same
// binary image: header from the first solid's name, zero padded, the count,
// and per facet the normal, the three vertices and attribute 0. Anything else
// gets the binary reader's messages ("File too small to contain data",
// "Number of triangles not matched the file size").
//
// Result as ReadStlFile: the size of the new image (the file size for a
// binary file) when `image` now holds it; 0 when the file was refused and
// `image` is untouched; -1 when the old image had already been released.
// A text file is parsed twice, once to validate and count and once into an
// image of exactly the right size, so malformed text (a message with its
// line number) never costs the old model, and memory peaks at the image
// alone, as for a binary file. A text file needs at least one facet; the
// binary rule of four is about the file's size, not about the model.
std::int64_t ReadAnyStlFile(const std::string& fileName, StlImage& image, MessageSink& sink);
