// Inputs refused before they reach a mesh library, because the library
// (named with its version at each rule) crashes or never returns on them.
// Each rule was found by mesh_import_fuzz and has its regression test in
// model/tests/mesh_reader_test.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "model/mesh_format.h"

// The longest PLY header looked through for its end; a real one is a few
// hundred bytes.
inline constexpr std::size_t kMaxPlyHeaderBytes = 1 << 20;

// False with `reason` set when the file must not be handed to its library.
bool AcceptedByGuards(const std::string& path, MeshFormat format, std::string& reason);
