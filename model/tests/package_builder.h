// Builds small 3MF packages in memory for tests and fuzz targets: ZIP
// archives written by hand, members stored or deflated by zlib, with flaws
// on demand; the plain bookkeeping parts of a package around a model part.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// A member of a hand-made archive: stored, or deflated by zlib.
struct PackageMember {
  std::string name, bytes;
  bool deflated = true;
};

// What a hand-made archive gets wrong on purpose.
struct ZipFlaws {
  bool badCrc = false;             // the model part's CRC off by one
  bool escapedSizes = false;       // sizes "in the 64-bit record", with no such record
  std::uint16_t flags = 0;         // general purpose bits of every member
  std::uint16_t method = 0;        // in place of stored/deflate when not 0
  std::uint32_t declaredSize = 0;  // the model part's uncompressed size when not 0
};

inline void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::string Deflate(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The archive: local headers and data in order, the central directory, the
// end record; no 64-bit records, no data descriptors.
inline std::string Zip(const std::vector<PackageMember>& members, const ZipFlaws& flaws = {}) {
  std::string archive, directory;
  for (const PackageMember& m : members) {
    const std::string data = m.deflated ? Deflate(m.bytes) : m.bytes;
    const bool model = m.name == "3D/3dmodel.model";
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()), static_cast<uInt>(m.bytes.size())));
    if (model && flaws.badCrc) ++crc;
    const std::uint16_t method = flaws.method != 0 ? flaws.method : m.deflated ? 8 : 0;
    const std::uint64_t size = model && flaws.declaredSize != 0 ? flaws.declaredSize : m.bytes.size();
    const std::uint64_t offset = archive.size();
    std::string header;
    PutLittleEndian(header, 20, 2);  // version needed
    PutLittleEndian(header, flaws.flags, 2);
    PutLittleEndian(header, method, 2);
    PutLittleEndian(header, 0, 4);  // time and date
    PutLittleEndian(header, crc, 4);
    PutLittleEndian(header, flaws.escapedSizes ? 0xFFFFFFFF : data.size(), 4);
    PutLittleEndian(header, flaws.escapedSizes ? 0xFFFFFFFF : size, 4);
    PutLittleEndian(header, m.name.size(), 2);
    PutLittleEndian(header, 0, 2);  // extra field
    PutLittleEndian(archive, 0x04034b50, 4);
    archive += header + m.name + data;
    PutLittleEndian(directory, 0x02014b50, 4);
    PutLittleEndian(directory, 20, 2);  // version made by
    directory += header;
    PutLittleEndian(directory, 0, 2);  // comment
    PutLittleEndian(directory, 0, 2);  // disk
    PutLittleEndian(directory, 0, 2);  // internal attributes
    PutLittleEndian(directory, 0, 4);  // external attributes
    PutLittleEndian(directory, offset, 4);
    directory += m.name;
  }
  const std::uint64_t directoryOffset = archive.size();
  archive += directory;
  PutLittleEndian(archive, 0x06054b50, 4);
  PutLittleEndian(archive, 0, 4);  // disks
  PutLittleEndian(archive, members.size(), 2);
  PutLittleEndian(archive, members.size(), 2);
  PutLittleEndian(archive, directory.size(), 4);
  PutLittleEndian(archive, directoryOffset, 4);
  PutLittleEndian(archive, 0, 2);
  return archive;
}

inline const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>)"
    R"(</Types>)";
inline const char kRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Target="/3D/3dmodel.model" Id="rel0" )"
    R"(Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>)";

// A package of the model part with plain content types and relationships.
inline std::string Package(const std::string& model, bool deflated = true, const ZipFlaws& flaws = {}) {
  return Zip({{"[Content_Types].xml", kContentTypes, deflated},
              {"_rels/.rels", kRelationships, deflated},
              {"3D/3dmodel.model", model, deflated}},
             flaws);
}
