// The members of a ZIP archive held whole in memory, and their bytes, for
// the 3MF fast path (model/plain_3mf_reader.h).
//
// Only plain archives are listed: one disk, a central directory that ends
// where its end record (or the 64-bit one that lib3mf always writes) begins,
// local headers that agree with it. The bytes of a member are given only
// when it is stored or deflated and not encrypted, checked against their
// size and CRC-32. Anything else is refused, and the caller leaves the
// package to lib3mf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ZipMember {
  std::string_view name;    // as stored, pointing into the archive
  std::uint16_t flags = 0;  // general purpose bits
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;        // uncompressed
  std::uint64_t dataOffset = 0;  // first byte of the member's data in the archive
};

// False when the archive is not a plain one (see above).
bool ListZipMembers(std::string_view archive, std::vector<ZipMember>& members);

// The member of that exact name; null when there is none or more than one.
const ZipMember* FindZipMember(const std::vector<ZipMember>& members, std::string_view name);

// Stored or deflated, not encrypted, with sizes that method can give: a
// member whose bytes can be read. Stored, or else deflated.
bool IsReadableZipMember(const ZipMember& member);
bool IsStoredZipMember(const ZipMember& member);

// A member's bytes in pieces, inflated as they are asked for, so that a
// large part never needs a buffer of its whole size.
class ZipMemberReader {
 public:
  // `checkCrc` false: Done() once the size is right, the CRC-32 being the
  // caller's to check (model/zip_read_ahead.h checks it on the other thread).
  ZipMemberReader(std::string_view archive, const ZipMember& member, bool checkCrc = true);
  ~ZipMemberReader();
  ZipMemberReader(const ZipMemberReader&) = delete;
  ZipMemberReader& operator=(const ZipMemberReader&) = delete;

  // Up to `capacity` next bytes into `into`; how many. 0 when finished or failed.
  std::size_t Read(char* into, std::size_t capacity);
  // Every byte was read and the size and CRC-32 are those declared.
  bool Done() const { return state_ == State::kDone; }
  bool Failed() const { return state_ == State::kFailed; }

 private:
  enum class State { kReading, kDone, kFailed };
  void Feed();
  std::size_t Inflate(char* into, std::size_t wanted);
  void Finish();

  std::string_view data_;  // the member's stored bytes
  const ZipMember& member_;
  bool checkCrc_;
  State state_ = State::kReading;
  std::uint64_t produced_ = 0;
  std::uint64_t fed_ = 0;
  unsigned long crc_ = 0;
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
};

// A whole member into `bytes`; false when it cannot be read as above or is
// larger than `maxSize`.
bool ReadZipMember(std::string_view archive, const ZipMember& member, std::uint64_t maxSize,
                   std::string& bytes);

// Whether the member reads through to its declared size and CRC-32.
bool CheckZipMember(std::string_view archive, const ZipMember& member);
