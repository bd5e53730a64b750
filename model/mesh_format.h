// Which mesh format a file holds, decided from its first bytes and its size,
// the name's extension serving only as a hint.
//
// Content first: a file whose size is exactly 84 + 50 x count is binary STL
// whatever else it holds (the rule of ReadAnyStlFile); then magic numbers
// (zip, glTF binary, PLY, OFF, 3DS, MS3D, X, LWO, FBX), XML root elements
// (AMF, COLLADA), a JSON glTF asset, a text STL's "solid" and an OBJ's
// keywords. Only when the content says nothing is the extension believed, so
// an OBJ named .stl is read as OBJ and an STL named .obj as STL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class MeshFormat {
  kUnknown,  // read by the STL readers, whose messages say why not
  kBinaryStl,
  kTextStl,
  kObj,
  kPly,
  kOff,
  k3mf,
  kAmf,
  kGltf,  // JSON, with buffers inline or in sibling files
  kGlb,   // binary glTF
  kCollada,
  k3ds,
  kFbx,
  kMs3d,
  kX,
  kLwo,
  kAc3d,
  kAse,
  kNff,
  kSmd,
};

// How many leading bytes DetectMeshFormat looks at.
inline constexpr std::size_t kFormatProbeBytes = 4096;

// `head`: the file's first min(kFormatProbeBytes, fileSize) bytes.
// `extension`: the name's extension without the dot, any case; may be empty.
MeshFormat DetectMeshFormat(const std::byte* head, std::size_t headSize, std::uint64_t fileSize,
                            std::string_view extension);

// The format an extension names (any case), kUnknown for none we read.
MeshFormat FormatFromExtension(std::string_view extension);

// "OBJ", "PLY", "3MF", ...: the name used in messages.
const char* MeshFormatName(MeshFormat format);

// The extension assimp knows the format by ("obj", "glb", ...).
const char* MeshFormatExtension(MeshFormat format);

// The extension of a path without its dot ("" for none), as typed.
std::string PathExtension(const std::string& path);
