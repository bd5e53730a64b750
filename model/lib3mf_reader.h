// Reads a 3MF package through lib3mf into a facet soup: every build item's
// object, components resolved, each with its transforms, in millimetres
// whatever unit the model declares.
//
// lib3mf rather than assimp: assimp 5.2.5 ignores the model's unit (a
// centimetre model comes out ten times too small) and reads the packages
// lib3mf writes, with their production extension, as an empty scene
// without an error.
#pragma once

#include <string>

#include "model/facet_soup.h"

// Components may nest; a package that nests deeper than this is refused
// rather than followed round a cycle.
inline constexpr int kMax3mfComponentDepth = 64;

// False with `reason` set (the library's words) when the package cannot be read.
bool ReadWithLib3mf(const std::string& path, FacetSoup& soup, std::string& reason);

// "lib3mf 1.8.1": the library named in messages.
std::string Lib3mfVersionText();

// Millimetres per unit of a 3MF model unit (lib3mf's eModelUnit); 0 for an unknown one.
double MillimetresPer3mfUnit(unsigned unit);
