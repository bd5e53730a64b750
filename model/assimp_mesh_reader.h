// Reads a mesh file through assimp into a facet soup: every mesh of the
// scene with its nodes' transforms applied, polygons triangulated, points
// and lines left out, coordinates taken as they stand (as millimetres).
#pragma once

#include <string>

#include "model/facet_soup.h"
#include "model/mesh_format.h"

// Reads `path` as `format` whatever its extension says (sibling files such
// as an OBJ's materials or a glTF's buffers are looked up beside it). False
// with `reason` set (the library's words) when the file cannot be read.
bool ReadWithAssimp(const std::string& path, MeshFormat format, FacetSoup& soup, std::string& reason);

// "assimp 5.2.4": the library named in messages, with the version it reports
// itself (Debian's package of assimp 5.2.5 says 5.2.4).
std::string AssimpVersionText();
