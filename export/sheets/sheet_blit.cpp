#include "export/sheets/sheet_blit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Column c of a row is bit 7 - c % 8 of byte c / 8 (Format_Mono order).
int BitAt(const std::uint8_t* row, std::int64_t c) { return (row[c >> 3] >> (7 - (c & 7))) & 1; }

void SetBitAt(std::uint8_t* row, std::int64_t c, int value) {
  const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (c & 7));
  if (value)
    row[c >> 3] |= mask;
  else
    row[c >> 3] &= static_cast<std::uint8_t>(~mask);
}

// Copies `count` bits, or with `keepInk` ANDs them in (ink is 0, so ink
// already there stays). Whole target bytes are gathered from two source
// bytes at a time (a shift the compiler vectorises); only the ragged ends go
// bit by bit. Reads no source byte outside the copied bits.
template <bool keepInk>
void MoveBits(const std::uint8_t* source, std::int64_t sourceBit, std::uint8_t* target,
              std::int64_t targetBit, std::int64_t count) {
  const auto one = [&](std::int64_t from, std::int64_t to) {
    const int bit = BitAt(source, from);
    if (!keepInk || bit == 0) SetBitAt(target, to, bit);
  };
  while (count > 0 && (targetBit & 7)) {
    one(sourceBit++, targetBit++);
    --count;
  }
  const std::int64_t wholeBytes = count / 8;
  const std::uint8_t* s = source + (sourceBit >> 3);
  std::uint8_t* t = target + (targetBit >> 3);
  const int shift = static_cast<int>(sourceBit & 7);
  if (shift == 0 && !keepInk) {
    std::memcpy(t, s, static_cast<std::size_t>(wholeBytes));
  } else if (shift == 0) {
    for (std::int64_t i = 0; i < wholeBytes; ++i) t[i] &= s[i];
  } else {
    for (std::int64_t i = 0; i < wholeBytes; ++i) {
      const auto gathered = static_cast<std::uint8_t>((s[i] << shift) | (s[i + 1] >> (8 - shift)));
      t[i] = keepInk ? static_cast<std::uint8_t>(t[i] & gathered) : gathered;
    }
  }
  sourceBit += wholeBytes * 8;
  targetBit += wholeBytes * 8;
  count -= wholeBytes * 8;
  while (count-- > 0) one(sourceBit++, targetBit++);
}

void CopyBits(const std::uint8_t* source, std::int64_t sourceBit, std::uint8_t* target,
              std::int64_t targetBit, std::int64_t count) {
  MoveBits<false>(source, sourceBit, target, targetBit, count);
}

constexpr std::array<std::uint8_t, 256> MakeBitReversal() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    table[i] = static_cast<std::uint8_t>(r);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kBitReversal = MakeBitReversal();

const std::uint8_t* Row(const PageBitmap& b, std::int32_t r) {
  return b.bits.get() + static_cast<std::size_t>(r) * b.bytesPerLine;
}
std::uint8_t* Row(PageBitmap& b, std::int32_t r) {
  return b.bits.get() + static_cast<std::size_t>(r) * b.bytesPerLine;
}

}  // namespace

void CopyPixels(const PageBitmap& source, const PixelRect& sourceRect, PageBitmap& target, std::int32_t x,
                std::int32_t y, bool mirrored) {
  // Clip to the source; a mirrored copy moves the target by what the source
  // lost on its right, since that side lands on the left.
  PixelRect from = Intersection(sourceRect, {0, 0, source.width, source.height});
  if (from.Empty()) return;
  const std::int32_t lostLeft = from.x - sourceRect.x, lostRight = sourceRect.Right() - from.Right();
  x += mirrored ? lostRight : lostLeft;
  y += from.y - sourceRect.y;
  // Then to the target, trimming the matching source side.
  const PixelRect wanted{x, y, from.width, from.height};
  const PixelRect to = Intersection(wanted, {0, 0, target.width, target.height});
  if (to.Empty()) return;
  const std::int32_t cutLeft = to.x - wanted.x, cutRight = wanted.Right() - to.Right();
  from.x += mirrored ? cutRight : cutLeft;
  from.y += to.y - wanted.y;
  from.width = to.width;
  from.height = to.height;

  if (!mirrored) {
    for (std::int32_t r = 0; r < to.height; ++r)
      CopyBits(Row(source, from.y + r), from.x, Row(target, to.y + r), to.x, to.width);
    return;
  }
  // Mirrored: the row's bits are first gathered at bit 0, then byte order and
  // bit order are both reversed, which leaves them reversed but starting
  // `padding` bits into the buffer.
  const std::size_t bytes = (static_cast<std::size_t>(to.width) + 7) / 8;
  const std::int64_t padding = static_cast<std::int64_t>(bytes) * 8 - to.width;
  std::vector<std::uint8_t> gathered(bytes + 1, 0xFF), reversed(bytes + 1, 0xFF);
  for (std::int32_t r = 0; r < to.height; ++r) {
    CopyBits(Row(source, from.y + r), from.x, gathered.data(), 0, to.width);
    for (std::size_t i = 0; i < bytes; ++i) reversed[i] = kBitReversal[gathered[bytes - 1 - i]];
    CopyBits(reversed.data(), padding, Row(target, to.y + r), to.x, to.width);
  }
}

bool HasInk(const PageBitmap& bitmap, const PixelRect& rect) {
  const PixelRect r = Intersection(rect, {0, 0, bitmap.width, bitmap.height});
  for (std::int32_t row = r.y; row < r.Bottom(); ++row) {
    const std::uint8_t* bits = Row(bitmap, row);
    for (std::int32_t c = r.x; c < r.Right(); ++c) {
      // Whole paper bytes are skipped eight columns at a time.
      if ((c & 7) == 0 && c + 8 <= r.Right() && bits[c >> 3] == 0xFF) {
        c += 7;
        continue;
      }
      if (!BitAt(bits, c)) return true;
    }
  }
  return false;
}

void PaintShrunk(const PageBitmap& source, const PixelRect& sourceRect, std::int32_t factor,
                 PageBitmap& target, std::int32_t x, std::int32_t y) {
  const PixelRect from = Intersection(sourceRect, {0, 0, source.width, source.height});
  if (from.Empty() || factor < 1) return;
  x += (from.x - sourceRect.x) / factor;
  y += (from.y - sourceRect.y) / factor;
  const std::int32_t outWidth = (from.width + factor - 1) / factor;
  // The thumbnail row is made whole in a buffer, then ANDed into the target
  // row, clipped to it.
  const PixelRect outRect =
      Intersection({x, 0, outWidth, target.height}, {0, 0, target.width, target.height});
  if (outRect.Empty()) return;
  const std::size_t bytes = (static_cast<std::size_t>(from.width) + 7) / 8 + 1;
  std::vector<std::uint8_t> row(bytes), block(bytes), out((static_cast<std::size_t>(outWidth) + 7) / 8 + 1);
  for (std::int32_t top = 0, outRow = y; top < from.height; top += factor, ++outRow) {
    if (outRow < 0 || outRow >= target.height) continue;
    // Ink is 0, so AND-ing the block's rows keeps every inked column.
    std::fill(block.begin(), block.end(), 0xFF);
    for (std::int32_t r = top; r < std::min(top + factor, from.height); ++r) {
      CopyBits(Row(source, from.y + r), from.x, row.data(), 0, from.width);
      for (std::size_t i = 0; i < bytes; ++i) block[i] &= row[i];
    }
    const std::uint8_t* shrunk = block.data();
    if (factor > 1) {
      std::fill(out.begin(), out.end(), 0xFF);
      for (std::int32_t c = 0; c < outWidth; ++c) {
        const std::int32_t end = std::min((c + 1) * factor, from.width);
        for (std::int32_t b = c * factor; b < end; ++b)
          if (!BitAt(block.data(), b)) {
            SetBitAt(out.data(), c, 0);
            break;
          }
      }
      shrunk = out.data();
    }
    MoveBits<true>(shrunk, outRect.x - x, Row(target, outRow), outRect.x, outRect.width);
  }
}

void PaintRect(PageBitmap& bitmap, const PixelRect& rect) {
  for (std::int32_t r = rect.y; r < rect.Bottom(); ++r) PaintSpan(bitmap, r, rect.x, rect.Right());
}

void PaintCross(PageBitmap& bitmap, const PixelRect& box, std::int32_t thickness) {
  const std::int32_t cx = box.x + (box.width - thickness) / 2, cy = box.y + (box.height - thickness) / 2;
  PaintRect(bitmap, {box.x, cy, box.width, thickness});
  PaintRect(bitmap, {cx, box.y, thickness, box.height});
}

void PaintRing(PageBitmap& bitmap, const PixelRect& box, std::int32_t thickness) {
  // Pixel centres within [inner, outer] of the box's centre.
  const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
  const double outer = std::min(box.width, box.height) / 2.0, inner = std::max(0.0, outer - thickness);
  for (std::int32_t r = box.y; r < box.Bottom(); ++r) {
    const double dy = r + 0.5 - cy;
    if (dy * dy > outer * outer) continue;
    const double halfOuter = std::sqrt(outer * outer - dy * dy);
    const double halfInner = dy * dy < inner * inner ? std::sqrt(inner * inner - dy * dy) : 0.0;
    // Columns c whose centre c + 0.5 lies at a distance in [halfInner, halfOuter].
    const auto first = [](double from) { return static_cast<std::int32_t>(std::ceil(from - 0.5)); };
    const auto past = [](double to) { return static_cast<std::int32_t>(std::floor(to - 0.5)) + 1; };
    if (halfInner == 0.0) {
      PaintSpan(bitmap, r, first(cx - halfOuter), past(cx + halfOuter));
    } else {
      PaintSpan(bitmap, r, first(cx - halfOuter), past(cx - halfInner));
      PaintSpan(bitmap, r, first(cx + halfInner), past(cx + halfOuter));
    }
  }
}
