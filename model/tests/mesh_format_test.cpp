/*
 * Tests that DetectMeshFormat decides a format from a file's first bytes and its size, and falls
 * back on the extension only when the content matches nothing. The tests also check that
 * PathExtension takes what follows the last dot of the path's last part. Detect wraps a string as
 * those first bytes, and one table of cases runs through a single loop.
 */
#include "model/mesh_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A fileSize of 0 means the head is the whole file, so its own length becomes the size.
MeshFormat Detect(const std::string& head, std::string_view extension, std::uint64_t fileSize = 0) {
  return DetectMeshFormat(reinterpret_cast<const std::byte*>(head.data()), head.size(),
                          fileSize == 0 ? head.size() : fileSize, extension);
}

// 84 bytes whose count (bytes 80..83) says one facet: 134 bytes in all.
std::string BinaryStlHead(const std::string& header) {
  std::string head = header;
  head.resize(84, '\0');
  // Byte 80 is the low byte of the little-endian count, and resize has left bytes 81 to 83 zero,
  // so the count reads as 1.
  head[80] = '\x01';
  return head;
}

TEST(MeshFormat, ContentDecidesAndTheExtensionOnlyHints) {
  const struct {
    std::string head;
    const char* extension;
    std::uint64_t fileSize;
    MeshFormat expected;
  } cases[] = {
      // The size rule first: even a header that starts with "solid" or "ply".
      {BinaryStlHead("solid made by a CAD program"), "stl", 134, MeshFormat::kBinaryStl},
      {BinaryStlHead("ply\n"), "ply", 134, MeshFormat::kBinaryStl},
      {BinaryStlHead("anything"), "obj", 134, MeshFormat::kBinaryStl},
      {BinaryStlHead("anything"), "stl", 135, MeshFormat::kUnknown},
      {"solid cube\n facet normal", "obj", 0, MeshFormat::kTextStl},
      {"# exported\n\nv 1 2 3\n", "stl", 0, MeshFormat::kObj},
      {"mtllib a.mtl\n", "", 0, MeshFormat::kObj},
      {"  o part\n", "", 0, MeshFormat::kObj},
      {"hello world\n", "", 0, MeshFormat::kUnknown},
      {"ply\nformat ascii 1.0\n", "stl", 0, MeshFormat::kPly},
      {"OFF\n8 6 0\n", "", 0, MeshFormat::kOff},
      {"COFF\n", "", 0, MeshFormat::kOff},
      {std::string("PK\x03\x04", 4), "", 0, MeshFormat::k3mf},
      {std::string("PK\x03\x04", 4), "AMF", 0, MeshFormat::kAmf},
      {std::string("glTF\x02\0\0\0", 8), "stl", 0, MeshFormat::kGlb},
      {"{\n \"asset\": {\"version\": \"2.0\"}}", "", 0, MeshFormat::kGltf},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<amf unit=\"inch\">", "", 0, MeshFormat::kAmf},
      {"<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"x\">", "xml", 0, MeshFormat::kCollada},
      {std::string("MM\x0a\0\0\0\0\0\0\0", 10), "", 0, MeshFormat::k3ds},
      {std::string("MM\x0b\0\0\0\0\0\0\0", 10), "", 0, MeshFormat::kUnknown},
      {"Kaydara FBX Binary  \0", "", 0, MeshFormat::kFbx},
      {"MS3D000000\x04\0\0\0", "", 0, MeshFormat::kMs3d},
      {"xof 0303txt 0032\n", "", 0, MeshFormat::kX},
      {std::string("FORM\0\0\0\x10LWO2", 12), "", 0, MeshFormat::kLwo},
      // Nothing in the content: the extension, any case.
      {"\x01\x02\x03", "OBJ", 0, MeshFormat::kObj},
      {"\x01\x02\x03", "ms3d", 0, MeshFormat::kMs3d},
      {"\x01\x02\x03", "stl", 0, MeshFormat::kUnknown},
      {"\x01\x02\x03", "txt", 0, MeshFormat::kUnknown},
  };
  // A failing case prints its head and extension, which tells apart cases that share a head.
  for (const auto& c : cases)
    EXPECT_EQ(Detect(c.head, c.extension, c.fileSize), c.expected) << c.head << " ." << c.extension;
}

// Dots in folder names are skipped. A last part with no dot, as in /proc/self/fd/5, gives an empty
// extension.
TEST(MeshFormat, PathExtension) {
  EXPECT_EQ(PathExtension("a/b.c/part.OBJ"), "OBJ");
  EXPECT_EQ(PathExtension("a/b.c/part"), "");
  EXPECT_EQ(PathExtension("part.tar.gz"), "gz");
  EXPECT_EQ(PathExtension("/proc/self/fd/5"), "");
}

}  // namespace
