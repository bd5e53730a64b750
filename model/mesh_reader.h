// The export program's model reader: binary and text STL through the STL
// readers, every other mesh format through assimp or lib3mf, all into the
// same binary STL image (model/stl_image.h), so that nothing after loading
// knows where the facets came from.
//
// The format is decided from the content (model/mesh_format.h). STL, and a
// file whose content and extension name no other format, goes to
// ReadAnyStlFile with its messages unchanged. Any other format: every mesh
// of the scene with its transforms, polygons cut into triangles, points,
// lines and facets without area left out; 3MF in millimetres from its
// declared unit, every other format's coordinates taken as millimetres.
// The image's header is the file's base name, cut to 80 bytes; each facet's
// normal is computed from its corners.
//
// Result as ReadAnyStlFile: the image size when `image` now holds the
// model; 0 when the file was refused and `image` is untouched; -1 when the
// old image had already been released. A refusal of another format shows
// one message naming the file, the format tried, the library and its
// reason, such as
//   "part.obj: cannot read as OBJ (assimp 5.2.4): OBJ: vertex index out of range".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/message_sink.h"
#include "model/stl_image.h"

std::int64_t ReadAnyMesh(const std::string& fileName, StlImage& image, MessageSink& sink);

// As ReadAnyMesh, with `extensionHint` taking the place of the name's
// extension (for files whose name has none, such as the fuzz targets').
std::int64_t ReadAnyMeshWithHint(const std::string& fileName, std::string_view extensionHint, StlImage& image,
                                 MessageSink& sink);
