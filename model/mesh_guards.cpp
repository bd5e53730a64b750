#include "model/mesh_guards.h"

#include <memory>
#include <string_view>

#include "model/file_reading.h"

namespace {

// assimp 5.2.5's PLY importer never returns on a header without its
// "end_header" line: it seeks past the end of the file and tries again,
// forever (even on "ply\nformat ascii 1.0\nelement vertex 4\n").
bool PlyHeaderEnds(const std::string& path, std::string& reason) {
  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(path, fileSize);
  if (fd < 0) {
    reason = "the file cannot be opened";
    return false;
  }
  const FileCloser closer(fd);
  const std::size_t size =
      fileSize < kMaxPlyHeaderBytes ? static_cast<std::size_t>(fileSize) : kMaxPlyHeaderBytes;
  const std::unique_ptr<char[]> head(new char[size]);
  const std::size_t got =
      static_cast<std::size_t>(ReadAt(fd, reinterpret_cast<std::byte*>(head.get()), size, 0));
  if (std::string_view(head.get(), got).find("end_header") != std::string_view::npos) return true;
  reason = "the header has no end_header line";
  return false;
}

}  // namespace

bool AcceptedByGuards(const std::string& path, MeshFormat format, std::string& reason) {
  if (format == MeshFormat::kPly) return PlyHeaderEnds(path, reason);
  return true;
}
