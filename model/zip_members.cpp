#include "model/zip_members.h"

// next_in as a pointer to const: the archive is never written.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint64_t kLocalHeaderBytes = 30;
constexpr std::uint64_t kCentralHeaderBytes = 46;
constexpr std::uint64_t kEndBytes = 22;
constexpr std::uint64_t kEnd64LocatorBytes = 20;
constexpr std::uint64_t kEnd64Bytes = 56;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// The 32-bit fields that say "the value is in the 64-bit record".
constexpr std::uint32_t kEscaped32 = 0xFFFFFFFF;
constexpr std::uint16_t kEscaped16 = 0xFFFF;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncrypted = 1 << 0;
constexpr std::uint16_t kStrongEncryption = 1 << 6;
// Deflate cannot expand data more than about 1032 times (a block of
// repeated bytes); a larger declared size is a lie that would only make us
// allocate for nothing.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Little-endian fields; the caller has checked that they lie inside `bytes`.
std::uint64_t Field(std::string_view bytes, std::uint64_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
  return value;
}
std::uint16_t U16(std::string_view bytes, std::uint64_t at) {
  return static_cast<std::uint16_t>(Field(bytes, at, 2));
}
std::uint32_t U32(std::string_view bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(Field(bytes, at, 4));
}
std::uint64_t U64(std::string_view bytes, std::uint64_t at) { return Field(bytes, at, 8); }

// Where the central directory lies and how many members it lists.
struct Directory {
  std::uint64_t offset = 0, size = 0, count = 0;
};

// The end record is the last one whose comment reaches exactly to the end
// of the archive.
bool FindEndRecord(std::string_view archive, std::uint64_t& at) {
  if (archive.size() < kEndBytes) return false;
  const std::uint64_t last = archive.size() - kEndBytes;
  const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  for (std::uint64_t i = last + 1; i-- > first;) {
    if (U32(archive, i) == kEndSignature && i + kEndBytes + U16(archive, i + 20) == archive.size()) {
      at = i;
      return true;
    }
  }
  return false;
}

// The 64-bit end record that the locator just before the end record points
// to; it must end where the locator begins. Each 32-bit field of the end
// record either says "see the 64-bit record" or agrees with it.
bool ReadEnd64(std::string_view archive, std::uint64_t end, Directory& directory,
               std::uint64_t& directoryEnd) {
  if (end < kEnd64LocatorBytes) return false;
  const std::uint64_t locator = end - kEnd64LocatorBytes;
  if (U32(archive, locator) != kEnd64LocatorSignature || U32(archive, locator + 4) != 0 ||
      U32(archive, locator + 16) != 1)
    return false;
  const std::uint64_t record = U64(archive, locator + 8);
  if (record > locator || locator - record < kEnd64Bytes) return false;
  if (U32(archive, record) != kEnd64Signature || U64(archive, record + 4) != locator - record - 12 ||
      U32(archive, record + 16) != 0 || U32(archive, record + 20) != 0 ||
      U64(archive, record + 24) != U64(archive, record + 32))
    return false;
  const std::uint64_t count = U64(archive, record + 32), size = U64(archive, record + 40),
                      offset = U64(archive, record + 48);
  if ((U16(archive, end + 10) != kEscaped16 && U16(archive, end + 10) != count) ||
      (U32(archive, end + 12) != kEscaped32 && U32(archive, end + 12) != size) ||
      (U32(archive, end + 16) != kEscaped32 && U32(archive, end + 16) != offset))
    return false;
  directory = {offset, size, count};
  directoryEnd = record;
  return true;
}

bool ReadDirectory(std::string_view archive, Directory& directory) {
  std::uint64_t end = 0;
  if (!FindEndRecord(archive, end)) return false;
  // Disk numbers: only an archive on one disk.
  if (U16(archive, end + 4) != 0 || U16(archive, end + 6) != 0 ||
      U16(archive, end + 8) != U16(archive, end + 10))
    return false;
  directory = {U32(archive, end + 16), U32(archive, end + 12), U16(archive, end + 10)};
  std::uint64_t directoryEnd = end;
  if ((directory.count == kEscaped16 || directory.size == kEscaped32 || directory.offset == kEscaped32) &&
      !ReadEnd64(archive, end, directory, directoryEnd))
    return false;
  // Nothing between the last member and the directory's end: no prefix
  // before the archive, no record lost.
  return directory.offset <= directoryEnd && directoryEnd - directory.offset == directory.size &&
         directory.count <= directory.size / kCentralHeaderBytes;
}

// The 64-bit values of the fields escaped in a central header, from its
// extra field, in their fixed order.
bool ReadZip64Extra(std::string_view extra, bool sizeEscaped, bool compressedEscaped, bool offsetEscaped,
                    ZipMember& member, std::uint64_t& localOffset) {
  std::uint64_t at = 0;
  while (extra.size() - at >= 4) {
    const std::uint16_t id = U16(extra, at), length = U16(extra, at + 2);
    if (extra.size() - at - 4 < length) return false;
    if (id == kZip64ExtraId) {
      std::uint64_t field = at + 4;
      const std::uint64_t fieldEnd = field + length;
      for (const auto& [escaped, value] :
           {std::pair{sizeEscaped, &member.size}, std::pair{compressedEscaped, &member.compressedSize},
            std::pair{offsetEscaped, &localOffset}}) {
        if (!escaped) continue;
        if (fieldEnd - field < 8) return false;
        *value = U64(extra, field);
        field += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return !sizeEscaped && !compressedEscaped && !offsetEscaped;
}

// One central header at `at` (inside the directory ending at `end`), and
// the local header it points to, which must name the same member the same
// way and leave its data before the directory.
bool ReadMember(std::string_view archive, const Directory& directory, std::uint64_t& at, ZipMember& member) {
  const std::uint64_t end = directory.offset + directory.size;
  if (end - at < kCentralHeaderBytes || U32(archive, at) != kCentralSignature) return false;
  const std::uint64_t nameLength = U16(archive, at + 28), extraLength = U16(archive, at + 30),
                      commentLength = U16(archive, at + 32);
  const std::uint64_t headerBytes = kCentralHeaderBytes + nameLength + extraLength + commentLength;
  if (end - at < headerBytes) return false;
  member.flags = U16(archive, at + 8);
  member.method = U16(archive, at + 10);
  member.crc = U32(archive, at + 16);
  member.compressedSize = U32(archive, at + 20);
  member.size = U32(archive, at + 24);
  member.name = archive.substr(static_cast<std::size_t>(at + kCentralHeaderBytes), nameLength);
  std::uint64_t local = U32(archive, at + 42);
  const std::string_view extra =
      archive.substr(static_cast<std::size_t>(at + kCentralHeaderBytes + nameLength), extraLength);
  if (!ReadZip64Extra(extra, member.size == kEscaped32, member.compressedSize == kEscaped32,
                      local == kEscaped32, member, local))
    return false;
  if (U16(archive, at + 34) != 0) return false;  // the disk it starts on
  at += headerBytes;

  if (local > directory.offset || directory.offset - local < kLocalHeaderBytes ||
      U32(archive, local) != kLocalSignature || U16(archive, local + 8) != member.method ||
      U16(archive, local + 26) != nameLength)
    return false;
  const std::uint64_t localExtraLength = U16(archive, local + 28);
  const std::uint64_t data = local + kLocalHeaderBytes + nameLength + localExtraLength;
  if (data > directory.offset || directory.offset - data < member.compressedSize ||
      archive.substr(static_cast<std::size_t>(local + kLocalHeaderBytes), nameLength) != member.name)
    return false;
  member.dataOffset = data;
  return true;
}

}  // namespace

bool ListZipMembers(std::string_view archive, std::vector<ZipMember>& members) {
  Directory directory;
  if (!ReadDirectory(archive, directory)) return false;
  members.clear();
  members.reserve(static_cast<std::size_t>(directory.count));
  std::uint64_t at = directory.offset;
  for (std::uint64_t i = 0; i < directory.count; ++i) {
    ZipMember member;
    if (!ReadMember(archive, directory, at, member)) return false;
    members.push_back(member);
  }
  return at == directory.offset + directory.size;
}

const ZipMember* FindZipMember(const std::vector<ZipMember>& members, std::string_view name) {
  const ZipMember* found = nullptr;
  for (const ZipMember& member : members) {
    if (member.name != name) continue;
    if (found != nullptr) return nullptr;
    found = &member;
  }
  return found;
}

bool IsReadableZipMember(const ZipMember& member) {
  const bool plain = (member.flags & (kEncrypted | kStrongEncryption)) == 0;
  return plain && ((member.method == kStored && member.compressedSize == member.size) ||
                   (member.method == kDeflated && member.size / kMaxInflateRatio <= member.compressedSize));
}

bool IsStoredZipMember(const ZipMember& member) { return member.method == kStored; }

struct ZipMemberReader::Inflater {
  z_stream stream{};
  bool ended = false;
  ~Inflater() { inflateEnd(&stream); }
};

ZipMemberReader::ZipMemberReader(std::string_view archive, const ZipMember& member, bool checkCrc)
    : data_(archive.substr(static_cast<std::size_t>(member.dataOffset),
                           static_cast<std::size_t>(member.compressedSize))),
      member_(member),
      checkCrc_(checkCrc),
      crc_(crc32_z(0, nullptr, 0)) {
  if (!IsReadableZipMember(member)) {
    state_ = State::kFailed;
    return;
  }
  if (member.method == kDeflated) {
    inflater_ = std::make_unique<Inflater>();
    // Negative window bits: raw deflate data, without a zlib header.
    if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) {
      inflater_.reset();
      state_ = State::kFailed;
    }
  }
}

ZipMemberReader::~ZipMemberReader() = default;

std::size_t ZipMemberReader::Read(char* into, std::size_t capacity) {
  if (state_ != State::kReading) return 0;
  // zlib counts in 32-bit units.
  const std::uint64_t wanted =
      std::min<std::uint64_t>({capacity, member_.size - produced_, std::uint64_t{1} << 30});
  std::size_t got = 0;
  if (inflater_ == nullptr) {
    std::copy_n(data_.data() + produced_, wanted, into);
    got = static_cast<std::size_t>(wanted);
  } else {
    got = Inflate(into, static_cast<std::size_t>(wanted));
    if (state_ == State::kFailed) return 0;
  }
  if (checkCrc_) crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(into), got);
  produced_ += got;
  if (produced_ == member_.size) Finish();
  return got;
}

// More stored bytes for zlib once it has used up the last, at most 1 GiB
// at a time (its counts are 32-bit).
void ZipMemberReader::Feed() {
  z_stream& stream = inflater_->stream;
  if (stream.avail_in != 0 || fed_ == data_.size()) return;
  const std::size_t piece = std::min<std::size_t>(data_.size() - fed_, std::size_t{1} << 30);
  stream.next_in = reinterpret_cast<const Bytef*>(data_.data() + fed_);
  stream.avail_in = static_cast<uInt>(piece);
  fed_ += piece;
}

std::size_t ZipMemberReader::Inflate(char* into, std::size_t wanted) {
  z_stream& stream = inflater_->stream;
  stream.next_out = reinterpret_cast<Bytef*>(into);
  stream.avail_out = static_cast<uInt>(wanted);
  while (stream.avail_out > 0 && !inflater_->ended) {
    Feed();
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      inflater_->ended = true;
    } else if (result != Z_OK) {
      state_ = State::kFailed;  // corrupt, or the data ran out first
      return 0;
    }
  }
  const std::size_t got = wanted - stream.avail_out;
  // A stream that ends short of the declared size.
  if (inflater_->ended && produced_ + got < member_.size) state_ = State::kFailed;
  return got;
}

// All declared bytes are out: the stream must end there, using up exactly
// the stored bytes, and the CRC must match.
void ZipMemberReader::Finish() {
  if (inflater_ != nullptr) {
    z_stream& stream = inflater_->stream;
    while (!inflater_->ended) {
      Feed();
      Bytef extra;
      stream.next_out = &extra;
      stream.avail_out = 1;
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (stream.avail_out == 0 || (result != Z_OK && result != Z_STREAM_END)) {
        state_ = State::kFailed;
        return;
      }
      inflater_->ended = result == Z_STREAM_END;
    }
    if (stream.avail_in != 0 || fed_ != data_.size()) {
      state_ = State::kFailed;
      return;
    }
  }
  state_ = !checkCrc_ || crc_ == member_.crc ? State::kDone : State::kFailed;
}

bool ReadZipMember(std::string_view archive, const ZipMember& member, std::uint64_t maxSize,
                   std::string& bytes) {
  ZipMemberReader reader(archive, member);
  if (reader.Failed() || member.size > maxSize) return false;
  bytes.resize(static_cast<std::size_t>(member.size));
  std::size_t at = 0;
  while (!reader.Done() && !reader.Failed()) at += reader.Read(bytes.data() + at, bytes.size() - at);
  return reader.Done();
}

bool CheckZipMember(std::string_view archive, const ZipMember& member) {
  ZipMemberReader reader(archive, member);
  char piece[1 << 14];
  while (!reader.Done() && !reader.Failed()) reader.Read(piece, sizeof piece);
  return reader.Done();
}
