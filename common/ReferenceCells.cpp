#include "common/ReferenceCells.h"

#include "common/ReferenceWriter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessarine {
namespace {

// Both tables are built from the code point with its last digit dropped, in a few steps per
// code point (through plain pointers, no calls), which keeps their constant evaluation
// within every compiler's step limit.
constexpr std::array<std::uint8_t, 65536> MakeReferenceLengths() noexcept {
  std::array<std::uint8_t, 65536> table{};
  std::uint8_t* const lengths = table.data();
  for (std::size_t codePoint = 1; codePoint < 65536; ++codePoint) {
    lengths[codePoint] = static_cast<std::uint8_t>(codePoint < 10 ? 4 : lengths[codePoint / 10] + 1);
  }
  return table;
}

// A code point's cell is the cell of the code point without its last digit, with that
// digit in place of the ";" and the ";" after it.
constexpr std::array<std::uint64_t, 65536> MakeReferenceCells() noexcept {
  std::array<std::uint64_t, 65536> table{};
  std::uint64_t* const cells = table.data();
  cells[0] = std::uint64_t{'&'} | std::uint64_t{'#'} << 8;  // the head of the one-digit cells, then unused
  for (std::size_t codePoint = 1; codePoint < 65536; ++codePoint) {
    // Where the last digit goes: after "&#" and the digits before it.
    const std::size_t digitAt =
        1 + std::size_t{codePoint >= 10} + (codePoint >= 100) + (codePoint >= 1000) + (codePoint >= 10000) + 1;
    const std::uint64_t head = cells[codePoint / 10] & ~(std::uint64_t{0xFF} << (8 * digitAt));
    cells[codePoint] = head | static_cast<std::uint64_t>('0' + codePoint % 10) << (8 * digitAt) |
                       std::uint64_t{';'} << (8 * (digitAt + 1));
  }
  cells[0] = 0;
  return table;
}

// Writes the reference of `codePoint` exactly.
inline char16_t* WriteExact(std::uint16_t codePoint, char16_t* out) noexcept {
  const std::size_t length = kReferenceLengths[codePoint];
  const std::uint64_t cell = kReferenceCells[codePoint];
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>((cell >> (8 * i)) & 0xFF);
  return out + length;
}

// Writes the eight characters of the cell of `codePoint`, its reference and what follows
// it, which the next reference overwrites: the caller makes sure eight characters fit.
inline char16_t* WriteWide(std::uint16_t codePoint, char16_t* out) noexcept {
#if defined(__SSE2__)
  const __m128i cell = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kReferenceCells[codePoint]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(cell, _mm_setzero_si128()));
#else
  const std::uint64_t cell = kReferenceCells[codePoint];
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char16_t>((cell >> (8 * i)) & 0xFF);
#endif
  return out + kReferenceLengths[codePoint];
}

}  // namespace

constinit const std::array<std::uint64_t, 65536> kReferenceCells = MakeReferenceCells();
constinit const std::array<std::uint8_t, 65536> kReferenceLengths = MakeReferenceLengths();

char16_t* WriteReferencesExact(std::span<const std::uint16_t> codePoints, char16_t* out) noexcept {
  if (codePoints.empty()) return out;
  const std::uint16_t* codePoint = codePoints.data();
  const std::uint16_t* const last = codePoint + codePoints.size() - 1;
  // Every reference takes at least four characters, so while a later one follows, eight
  // characters from the current one's start still lie inside the text.
  for (; last - codePoint >= 4; codePoint += 4) {
    out = WriteWide(codePoint[0], out);
    out = WriteWide(codePoint[1], out);
    out = WriteWide(codePoint[2], out);
    out = WriteWide(codePoint[3], out);
  }
  for (; codePoint != last; ++codePoint) out = WriteWide(*codePoint, out);
  return WriteExact(*last, out);
}

}  // namespace tessarine
