// Inputs refused before they reach a mesh library, because the library
// (named with its version at each rule) crashes or runs away on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/mesh_format.h"

// False with `reason` set when the file must not be handed to its library.
// `head`: the file's first `headSize` bytes (at most kFormatProbeBytes).
bool AcceptedByGuards(MeshFormat format, const std::byte* head, std::size_t headSize, std::uint64_t fileSize,
                      std::string& reason);
