/*
 * Loads a mesh file into the STL image by choosing a route from the file's first bytes, its size
 * and an extension hint. Unreadable, unknown or STL content goes to ReadAnyStlFile. Any other
 * format is first checked by AcceptedByGuards, then read into a FacetSoup by a plain reader or the
 * format's library. The soup is then stored with a header taken from the file's base name.
 */
#include "model/mesh_reader.h"

#include <new>

#include "model/assimp_mesh_reader.h"
#include "model/facet_soup.h"
#include "model/file_reading.h"
#include "model/lib3mf_reader.h"
#include "model/mesh_format.h"
#include "model/mesh_guards.h"
#include "model/plain_3mf_reader.h"
#include "model/plain_obj_reader.h"
#include "model/stl_any_reader.h"
#include "model/texts.h"

namespace {

std::string BaseName(const std::string& path) {
  // Only '/' is treated as a separator; a path without one is returned whole.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HeaderFromName(const std::string& path) {
  std::string name = BaseName(path);
  const std::string extension = PathExtension(name);
  // Drops the extension and the dot before it, so "part.obj" gives "part".
  if (!extension.empty()) name.resize(name.size() - extension.size() - 1);
  return name;
}

// The file's first bytes and its size; false when it cannot be opened or
// read, which the STL readers then report in their words.
bool ReadHead(const std::string& fileName, std::byte* head, std::size_t& headSize, std::uint64_t& fileSize) {
  const int fd = OpenModelFile(fileName, fileSize);
  if (fd < 0) return false;
  const FileCloser closer(fd);
  // A file shorter than the probe is read whole; a short read returns false.
  const std::uint64_t wanted = fileSize < kFormatProbeBytes ? fileSize : kFormatProbeBytes;
  headSize = static_cast<std::size_t>(ReadAt(fd, head, wanted, 0));
  return headSize == wanted;
}

// The file's triangles by the library for its format; false with the
// library's reason.
bool ReadSoup(const std::string& fileName, MeshFormat format, FacetSoup& soup, std::string& reason) {
  // A plain-reader result other than kRead falls back to the library, which alone sets `reason`.
  if (format == MeshFormat::k3mf && ReadPlain3mf(fileName, soup) == Plain3mf::kRead) return true;
  if (format == MeshFormat::k3mf) return ReadWithLib3mf(fileName, soup, reason);
  if (format == MeshFormat::kObj && ReadPlainObj(fileName, soup) == PlainObj::kRead) return true;
  return ReadWithAssimp(fileName, format, soup, reason);
}

}  // namespace

std::int64_t ReadAnyMeshWithHint(const std::string& fileName, std::string_view extensionHint, StlImage& image,
                                 MessageSink& sink) {
  std::byte head[kFormatProbeBytes];
  std::size_t got = 0;
  std::uint64_t fileSize = 0;
  // The STL readers then report the open or read failure themselves.
  if (!ReadHead(fileName, head, got, fileSize)) return ReadAnyStlFile(fileName, image, sink);
  const MeshFormat format = DetectMeshFormat(head, got, fileSize, extensionHint);
  if (format == MeshFormat::kUnknown || format == MeshFormat::kBinaryStl || format == MeshFormat::kTextStl)
    return ReadAnyStlFile(fileName, image, sink);

  const std::string library = format == MeshFormat::k3mf ? Lib3mfVersionText() : AssimpVersionText();
  // Built before reading, so every refusal names the file, format and library.
  const std::string what = fileName + ": cannot read as " + MeshFormatName(format) + " (" + library + ")";
  std::string reason;
  FacetSoup soup;
  try {
    // The guards run first, so a refused file never reaches a library.
    if (!AcceptedByGuards(fileName, format, reason) || !ReadSoup(fileName, format, soup, reason)) {
      sink.ShowError(what + ": " + reason);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    sink.ShowError(Texts().outOfMemory);
    return 0;
  }
  return StoreFacetSoup(soup, HeaderFromName(fileName), image, sink, what + ": the file holds no triangle");
}

std::int64_t ReadAnyMesh(const std::string& fileName, StlImage& image, MessageSink& sink) {
  // The hint comes from the base name, so a dot in a directory name is never taken as the
  // extension.
  return ReadAnyMeshWithHint(fileName, PathExtension(BaseName(fileName)), image, sink);
}
