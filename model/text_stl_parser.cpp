/*
 * ParseTextStl puts a Parser on the heap; the Parser pulls white-space separated words from a
 * WordScanner, which reads the file through ReadAt into one fixed chunk and keeps any unread bytes
 * when it reads the next part. Parser methods follow the grammar one keyword or number at a time.
 * On any failure a method records the verdict and message in result_ and returns false, so every
 * caller stops and Run returns result_ as it stands. A word view from Next is valid only until the
 * following Next or RestOfLine call, because Refill moves the bytes.
 */
#include "model/text_stl_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "model/file_reading.h"
#include "model/texts.h"

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// A refill carries at most an unfinished word of up to kTextStlMaxWordBytes to the front, so the
// chunk must leave room to read more behind it.
static_assert(kChunkBytes > 2 * kTextStlMaxWordBytes);

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Words of the file, one chunk in memory at a time, with the line each starts on.
class WordScanner {
 public:
  enum class Got { Word, End, TooLong, ReadFailed };

  WordScanner(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

  // The next word, valid until the next call. line() is then the word's
  // line; at End it stays the last word's line, where the file stops short.
  Got Next(std::string_view& word) {
    // When the chunk is used up, Refill brings in more; if it adds no bytes, the file has ended
    // between words.
    for (;;) {
      while (pos_ < end_ && IsWhiteSpace(buffer_[pos_])) {
        if (buffer_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ < end_) break;
      if (!Refill()) return Got::ReadFailed;
      if (pos_ == end_) return Got::End;
    }
    wordLine_ = line_;
    std::size_t length = 0;
    for (;;) {
      while (pos_ + length < end_ && !IsWhiteSpace(buffer_[pos_ + length])) ++length;
      // A word crossing the chunk's end is kept whole: Refill moves its bytes to the front (pos_
      // becomes 0) and scanning continues with the length found so far.
      if (length > kTextStlMaxWordBytes) return Got::TooLong;
      // A word ends at white space, or at the buffer's end once the whole file has been read.
      if (pos_ + length < end_ || atEnd_) break;
      if (!Refill()) return Got::ReadFailed;
    }
    word = std::string_view(buffer_ + pos_, length);
    pos_ += length;
    return Got::Word;
  }

  // Consumes the rest of the current line and its newline, keeping its first
  // `limit` bytes without leading or trailing white space.
  bool RestOfLine(char* keep, std::size_t limit, std::size_t& kept) {
    kept = 0;
    bool started = false;
    std::size_t keptUntilSpace = 0;
    for (;;) {
      for (; pos_ < end_; ++pos_) {
        const char c = buffer_[pos_];
        if (c == '\n') {
          ++pos_;
          ++line_;
          // Dropping the bytes after keptUntilSpace removes trailing white space, such as the '\r'
          // of CRLF: "  cube \r\n" keeps 6 bytes, then returns 4 ("cube").
          kept = keptUntilSpace;
          return true;
        }
        if (!started && IsWhiteSpace(c)) continue;
        started = true;
        // Bytes past `limit` are still consumed, only not kept; with a limit of 0 the whole line
        // is skipped.
        if (kept < limit) {
          keep[kept++] = c;
          if (!IsWhiteSpace(c)) keptUntilSpace = kept;
        }
      }
      // A last line without a newline ends at the end of the file.
      if (atEnd_) break;
      if (!Refill()) return false;
    }
    kept = keptUntilSpace;
    return true;
  }

  std::uint64_t line() const { return wordLine_; }

 private:
  // Keeps the unread bytes and appends the next part of the file.
  bool Refill() {
    std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    // The read never goes past fileSize_; a read that comes back short makes the caller report
    // ReadFailed.
    const std::uint64_t want = std::min<std::uint64_t>(kChunkBytes - end_, fileSize_ - offset_);
    if (ReadAt(fd_, reinterpret_cast<std::byte*>(buffer_ + end_), want, offset_) != want) return false;
    offset_ += want;
    end_ += want;
    // Tells Next that a word reaching the buffer's end is complete.
    atEnd_ = offset_ == fileSize_;
    return true;
  }

  int fd_;
  std::uint64_t fileSize_;
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
  // Taken when a word starts, so a message names the word's line even after later newlines have
  // moved line_.
  std::uint64_t wordLine_ = 1;
  std::size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
  char buffer_[kChunkBytes];
};

enum class NumberRead { Ok, NotNumber, OutOfRange };

// The word as a correctly rounded float. std::from_chars reports both
// overflow and underflow as out of range; only overflow is an error, since a
// value too small for a float is correctly rounded to a zero of its sign.
NumberRead ParseFloat(std::string_view word, float& value) {
  const char* first = word.data();
  const char* last = first + word.size();
  // from_chars does not take a leading '+', so one is dropped; "+-1", "++1" and a lone "+" keep it
  // and are refused.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ptr != last) return NumberRead::NotNumber;
  if (ec == std::errc()) return NumberRead::Ok;
  if (ec != std::errc::result_out_of_range) return NumberRead::NotNumber;
  double wide;
  const auto [widePtr, wideEc] = std::from_chars(first, last, wide);
  // Parsing again as double tells the two cases apart: "1e-50" gives a double below the smallest
  // normal float and becomes a signed zero, while "1e50" and "1e400" stay OutOfRange.
  if (widePtr == last && wideEc == std::errc() && std::fabs(wide) < std::numeric_limits<float>::min()) {
    value = std::signbit(wide) ? -0.0f : 0.0f;
    return NumberRead::Ok;
  }
  return NumberRead::OutOfRange;
}

std::string Format(const char* format, std::uint64_t line, const char* a = "", const char* b = "") {
  char text[256];
  // The line is passed as unsigned long long, as the text formats expect; a message is cut at 255
  // bytes.
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(line), a, b);
  return text;
}

class Parser {
 public:
  Parser(int fd, std::uint64_t fileSize, std::byte* facets, std::uint64_t capacity)
      : scanner_(fd, fileSize), facets_(facets), capacity_(capacity) {}

  TextStlParse Run() {
    std::string_view word;
    const WordScanner::Got first = scanner_.Next(word);
    if (first == WordScanner::Got::ReadFailed) return Fail(TextStlParse::Verdict::ReadFailed);
    // Anything but "solid" as the first word, including an empty file, is NotText.
    if (first != WordScanner::Got::Word || word != "solid") return Fail(TextStlParse::Verdict::NotText);

    std::size_t nameBytes = 0;
    if (!scanner_.RestOfLine(reinterpret_cast<char*>(result_.header), stl::kHeaderBytes, nameBytes))
      return Fail(TextStlParse::Verdict::ReadFailed);
    // Pads the name read into header with zeros up to stl::kHeaderBytes.
    std::memset(result_.header + nameBytes, 0, stl::kHeaderBytes - nameBytes);
    for (;;) {
      if (!SolidBody()) return result_;
      // After each endsolid line, either the file ends or another solid starts; names of later
      // solids are thrown away.
      const WordScanner::Got got = scanner_.Next(word);
      if (got == WordScanner::Got::End) break;
      if (!Check(got, word, "solid")) return result_;
      char ignored[1];
      if (!scanner_.RestOfLine(ignored, 0, nameBytes)) return Fail(TextStlParse::Verdict::ReadFailed);
    }
    result_.verdict = TextStlParse::Verdict::Parsed;
    return result_;
  }

 private:
  // Facets up to and including the endsolid line.
  bool SolidBody() {
    std::string_view word;
    for (;;) {
      const WordScanner::Got got = scanner_.Next(word);
      if (got == WordScanner::Got::Word && word == "facet") {
        if (!Facet()) return false;
        continue;
      }
      if (got == WordScanner::Got::Word && word == "endsolid") break;
      // Reaching the end of the file inside a solid gets here as well and is reported as expecting
      // facet or endsolid.
      if (!Problem(got))
        Malformed(Format(Texts().textStlExpectedEither, scanner_.line(), "facet", "endsolid"));
      return false;
    }
    char ignored[1];
    std::size_t kept;
    if (!scanner_.RestOfLine(ignored, 0, kept)) {
      Fail(TextStlParse::Verdict::ReadFailed);
      return false;
    }
    return true;
  }

  bool Facet() {
    // Refuses a facet once facetCount has reached the largest 32-bit value.
    if (result_.facetCount == std::numeric_limits<std::uint32_t>::max()) {
      Malformed(Format(Texts().textStlTooManyFacets, scanner_.line()));
      return false;
    }
    // The normal, then the three vertices: 12 floats, 48 bytes, copied into the record in host
    // byte order; the record's remaining bytes are zeroed.
    float values[12];
    if (!Keyword("normal") || !Numbers(values, 3) || !Keyword("outer") || !Keyword("loop")) return false;
    for (int k = 0; k < 3; ++k)
      if (!Keyword("vertex") || !Numbers(values + 3 + 3 * k, 3)) return false;
    if (!Keyword("endloop") || !Keyword("endfacet")) return false;

    if (facets_ != nullptr) {
      // Checked only after the facet has been read in full; a facet with no room left is
      // ReadFailed.
      if (result_.facetCount >= capacity_) {
        Fail(TextStlParse::Verdict::ReadFailed);
        return false;
      }
      std::byte* record = facets_ + stl::kFacetBytes * result_.facetCount;
      std::memcpy(record, values, sizeof values);
      std::memset(record + sizeof values, 0, stl::kFacetBytes - sizeof values);
    }
    ++result_.facetCount;
    return true;
  }

  bool Keyword(const char* keyword) {
    std::string_view word;
    return Check(scanner_.Next(word), word, keyword);
  }

  bool Check(WordScanner::Got got, std::string_view word, const char* keyword) {
    if (got == WordScanner::Got::Word && word == keyword) return true;
    if (!Problem(got)) Malformed(Format(Texts().textStlExpected, scanner_.line(), keyword));
    return false;
  }

  bool Numbers(float* values, int count) {
    for (int i = 0; i < count; ++i) {
      std::string_view word;
      const WordScanner::Got got = scanner_.Next(word);
      if (Problem(got)) return false;
      const NumberRead read =
          got == WordScanner::Got::End ? NumberRead::NotNumber : ParseFloat(word, values[i]);
      if (read == NumberRead::NotNumber) return Malformed(Format(Texts().textStlNumber, scanner_.line()));
      if (read == NumberRead::OutOfRange) return Malformed(Format(Texts().textStlRange, scanner_.line()));
    }
    return true;
  }

  // Records a failure that is not about the expected word; true when there was one.
  bool Problem(WordScanner::Got got) {
    // The comma operator records the failure, then yields true.
    if (got == WordScanner::Got::ReadFailed) return Fail(TextStlParse::Verdict::ReadFailed), true;
    if (got == WordScanner::Got::TooLong)
      return Malformed(Format(Texts().textStlWordTooLong, scanner_.line())), true;
    return false;
  }

  bool Malformed(std::string message) {
    result_.verdict = TextStlParse::Verdict::Malformed;
    result_.message = std::move(message);
    return false;
  }

  TextStlParse Fail(TextStlParse::Verdict verdict) {
    result_.verdict = verdict;
    // Returns a copy of result_, so Run can return it straight away; other callers ignore it.
    return result_;
  }

  WordScanner scanner_;
  std::byte* facets_;
  std::uint64_t capacity_;
  TextStlParse result_;
};

}  // namespace

TextStlParse ParseTextStl(int fd, std::uint64_t fileSize, std::byte* facets, std::uint64_t facetCapacity) {
  // The scanner's chunk is too large for a small thread stack.
  auto parser = std::make_unique<Parser>(fd, fileSize, facets, facetCapacity);
  return parser->Run();
}
