#include "model/mesh_guards.h"

bool AcceptedByGuards(MeshFormat, const std::byte*, std::size_t, std::uint64_t, std::string&) { return true; }
