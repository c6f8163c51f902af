#include "common/ReferenceCells.h"

#include "common/ReferenceWriter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessarine {
namespace {

constexpr std::array<std::uint64_t, 65536> MakeReferenceCells() noexcept {
  std::array<std::uint64_t, 65536> cells{};
  for (std::size_t codePoint = 1; codePoint < cells.size(); ++codePoint) {
    cells[codePoint] = MakeReferenceCell(static_cast<std::uint16_t>(codePoint));
  }
  return cells;
}

constexpr std::array<std::uint8_t, 65536> MakeReferenceLengths() noexcept {
  std::array<std::uint8_t, 65536> lengths{};
  for (std::size_t codePoint = 1; codePoint < lengths.size(); ++codePoint) {
    lengths[codePoint] = static_cast<std::uint8_t>(ReferenceLength(static_cast<std::uint16_t>(codePoint)));
  }
  return lengths;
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
