#include "model/plain_3mf_reader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "model/file_reading.h"
#include "model/image_buffer.h"
#include "model/lib3mf_reader.h"
#include "model/parallel_for.h"
#include "model/plain_3mf_model.h"
#include "model/plain_3mf_package.h"
#include "model/xml_scan.h"
#include "model/zip_members.h"
#include "model/zip_read_ahead.h"

namespace {

// Inflated a piece at a time: small enough to stay in the cache while it
// is read, large enough that a piece costs little to start.
constexpr std::size_t kPieceBytes = 256 * 1024;
// No tag or comment of a real model comes near this; one that does is
// left to lib3mf rather than given an ever larger buffer.
constexpr std::size_t kMaxItemBytes = 16 * 1024 * 1024;
// A run of elements shorter than this is read on one core: a thread would
// cost more than it saves.
constexpr std::size_t kMinRunPartBytes = 256 * 1024;
// Vertices mapped by one core at a time.
constexpr std::size_t kVerticesPerBlock = 1 << 16;

// The model part through `scan`, inflated a piece at a time ahead of the
// scan; a tag cut by the end of a piece is read again whole with the next.
bool ScanModelPart(std::string_view archive, const ZipMember& part, Plain3mfModelScan& scan) {
  ZipReadAhead reader(archive, part, kPieceBytes);
  std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, part.size + 1));
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t begin = 0, end = reader.Read(buffer.get(), capacity);
  std::uint64_t produced = end;
  if (reader.Failed()) return false;
  bool final = reader.Done();
  begin = ByteOrderMarkLength(std::string_view(buffer.get(), end));
  XmlItem item;  // outside the loop: its attribute array is large
  for (;;) {
    const std::size_t plain = scan.TakePlainElement(std::string_view(buffer.get() + begin, end - begin));
    if (plain != 0) {
      begin += plain;
      continue;
    }
    std::size_t used = 0;
    const XmlStep step = NextXmlItem(std::string_view(buffer.get() + begin, end - begin), final, item, used);
    if (step == XmlStep::kEnd) return true;
    if (step == XmlStep::kMalformed) return false;
    begin += used;
    if (step == XmlStep::kItem) {
      if (!scan.Take(item, part.size - (produced - (end - begin)))) return false;
      continue;
    }
    // The unread rest to the front, and the buffer twice as large when the
    // rest fills half of it, so that a long item is not scanned again for
    // every piece.
    const std::size_t rest = end - begin;
    if (rest > kMaxItemBytes) return false;
    if (rest > capacity / 2) {
      std::unique_ptr<char[]> larger(new char[2 * capacity]);
      std::memcpy(larger.get(), buffer.get() + begin, rest);
      buffer = std::move(larger);
      capacity *= 2;
    } else {
      std::memmove(buffer.get(), buffer.get() + begin, rest);
    }
    begin = 0;
    const std::size_t got = reader.Read(buffer.get() + rest, capacity - rest);
    if (reader.Failed()) return false;
    final = reader.Done();
    produced += got;
    end = rest + got;
  }
}

// The model part inflated whole, by libdeflate: several times faster than
// zlib, and the text whole lets its long runs of vertices and triangles be
// read on every core. Its CRC-32 is checked on a second thread meanwhile.
// Not for a part that inflates to more than kMaxWholeRatio times its stored
// size: real model text compresses a few times, and a part that claims far
// more is read a piece at a time, never needing its claimed size in memory.
constexpr std::uint64_t kMaxWholeRatio = 64;

bool WholePartFits(const ZipMember& part) {
  return IsStoredZipMember(part) || part.size / kMaxWholeRatio <= part.compressedSize;
}

bool ScanModelPartWhole(std::string_view archive, const ZipMember& part, Plain3mfModelScan& scan) {
  if (!IsReadableZipMember(part) || part.size > SIZE_MAX / 2) return false;
  const std::size_t size = static_cast<std::size_t>(part.size);
  const std::string_view stored = archive.substr(static_cast<std::size_t>(part.dataOffset),
                                                 static_cast<std::size_t>(part.compressedSize));
  std::unique_ptr<std::byte[]> inflated;
  std::string_view text = stored;
  if (!IsStoredZipMember(part)) {
    inflated.reset(NewImageBuffer(size));
    if (inflated == nullptr) throw std::bad_alloc();
    libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
    if (decompressor == nullptr) throw std::bad_alloc();
    // Inflating uses one core; the other has the pages ready ahead of it.
    std::thread prefault;
    try {
      prefault = std::thread(PrefaultPages, inflated.get(), size);
    } catch (const std::system_error&) {
      // Inflating then faults them in itself.
    }
    std::size_t used = 0, produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor, stored.data(), stored.size(), inflated.get(), size, &used, &produced);
    libdeflate_free_decompressor(decompressor);
    if (prefault.joinable()) prefault.join();
    // The stream must end at the declared size, using up the stored bytes.
    if (result != LIBDEFLATE_SUCCESS || used != stored.size() || produced != size) return false;
    text = std::string_view(reinterpret_cast<const char*>(inflated.get()), size);
  }
  std::uint32_t crc = 0;
  const auto checkCrc = [&] { crc = libdeflate_crc32(0, text.data(), text.size()); };
  std::thread checker;
  try {
    checker = std::thread(checkCrc);
  } catch (const std::system_error&) {
    checkCrc();
  }
  bool scanned = false;
  try {
    scanned = ScanModelText(text, PartBytesForCores(size, kMinRunPartBytes), scan);
  } catch (...) {
    if (checker.joinable()) checker.join();
    throw;
  }
  if (checker.joinable()) checker.join();
  return scanned && crc == part.crc;
}

// The facets of one object under `toMillimetres`, as lib3mf_reader.cpp's
// AddObject gives them.
void AddObject(const Plain3mfModel& model, std::uint32_t index, const Affine& toMillimetres,
               FacetSoup& soup) {
  const Plain3mfObject& object = model.objects[index];
  const std::vector<Float3>& vertices = object.vertices;
  const std::vector<std::uint32_t>& triangles = object.triangles;
  if (toMillimetres.IsIdentity()) {
    for (std::size_t i = 0; i < triangles.size(); i += 3)
      soup.Add(vertices[triangles[i]], vertices[triangles[i + 1]], vertices[triangles[i + 2]]);
  } else {
    for (std::size_t i = 0; i < triangles.size(); i += 3)
      soup.Add(toMillimetres.Apply(vertices[triangles[i]]), toMillimetres.Apply(vertices[triangles[i + 1]]),
               toMillimetres.Apply(vertices[triangles[i + 2]]));
  }
  for (const Plain3mfComponent& component : object.components)
    AddObject(model, component.object, toMillimetres.After(component.transform), soup);
}

// The same for a mesh object that nothing else names: its vertices, mapped
// in place (a corner is mapped as its vertex is), and its triangles, the
// thin ones left out, are handed to the soup rather than written out.
void MoveObject(Plain3mfObject& object, const Affine& toMillimetres, FacetSoup& soup) {
  std::vector<Float3>& vertices = object.vertices;
  std::vector<std::uint32_t>& triangles = object.triangles;
  if (!toMillimetres.IsIdentity()) {
    ParallelForRanges(vertices.size(), kVerticesPerBlock, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) vertices[i] = toMillimetres.Apply(vertices[i]);
    });
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < triangles.size(); i += 3) {
    const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (!FacetSoup::Keeps(vertices[a], vertices[b], vertices[c])) continue;
    triangles[kept++] = a;
    triangles[kept++] = b;
    triangles[kept++] = c;
  }
  triangles.resize(kept);
  soup.AddIndexed(vertices, triangles);
}

}  // namespace

Plain3mf ReadPlain3mf(const std::string& path, FacetSoup& soup) {
  const WholeFile file(path);
  if (file.data() == nullptr) return Plain3mf::kNotPlain;
  const std::string_view archive(file.data(), static_cast<std::size_t>(file.size()));

  std::vector<ZipMember> members;
  if (!ListZipMembers(archive, members)) return Plain3mf::kNotPlain;
  const ZipMember* part = FindPlainModelPart(archive, members);
  Plain3mfModelScan scan;
  Plain3mfModel model;
  if (part == nullptr ||
      !(WholePartFits(*part) ? ScanModelPartWhole(archive, *part, scan)
                             : ScanModelPart(archive, *part, scan)) ||
      !scan.Finish(model))
    return Plain3mf::kNotPlain;

  std::uint64_t total = 0;
  for (const Plain3mfBuildItem& item : model.items)
    total =
        std::min(total + std::min(model.objects[item.object].facets, kMaxImageFacets), kMaxImageFacets + 1);
  FacetSoup found;
  const Affine toMillimetres = Scaling(model.millimetresPerUnit);
  for (const Plain3mfBuildItem& item : model.items) {
    Plain3mfObject& object = model.objects[item.object];
    // lib3mf_reader.cpp refuses the package when it meets such an object.
    if (object.depth > kMax3mfComponentDepth) return Plain3mf::kNotPlain;
    const Affine toBuild = toMillimetres.After(item.transform);
    if (found.FacetCount() == 0 && object.components.empty() && object.itemUses == 1 &&
        object.componentUses == 0) {
      MoveObject(object, toBuild, found);
    } else {
      if (total <= kMaxImageFacets && found.corners.capacity() < 3 * total)
        ReserveOnHugePages(found.corners, static_cast<std::size_t>(3 * total));
      AddObject(model, item.object, toBuild, found);
    }
    if (soup.FacetCount() + found.FacetCount() > kMaxImageFacets) break;
  }
  // A moved mesh stays indexed; Add wrote it out if more followed.
  if (found.corners.empty()) {
    soup.AddIndexed(found.vertices, found.triangles);
  } else if (soup.FacetCount() == 0) {
    soup.corners.swap(found.corners);
  } else {
    for (std::size_t i = 0; i < found.corners.size(); i += 3)
      soup.Add(found.corners[i], found.corners[i + 1], found.corners[i + 2]);
  }
  return Plain3mf::kRead;
}
