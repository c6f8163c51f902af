#include "common/ReferenceCells.h"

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

// Writes the reference in `cell` exactly.
inline char16_t* WriteCellExact(std::uint64_t cell, char16_t* out) noexcept {
  const std::size_t length = CellLength(cell);
  const std::uint64_t text = CellText(cell);
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>((text >> (8 * i)) & 0xFF);
  return out + length;
}

// Writes eight characters from `cell`, its reference and what follows it, which the next
// reference overwrites: the caller makes sure eight characters fit.
inline char16_t* WriteCellWide(std::uint64_t cell, char16_t* out) noexcept {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
  const __m128i text = _mm_cvtsi64_si128(static_cast<long long>(CellText(cell)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(text, _mm_setzero_si128()));
#else
  const std::uint64_t text = CellText(cell);
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char16_t>((text >> (8 * i)) & 0xFF);
#endif
  return out + CellLength(cell);
}

}  // namespace

constinit const std::array<std::uint64_t, 65536> kReferenceCells = MakeReferenceCells();

char16_t* WriteReferencesExact(std::span<const std::uint16_t> codePoints, char16_t* out) noexcept {
  if (codePoints.empty()) return out;
  const std::uint16_t* codePoint = codePoints.data();
  const std::uint16_t* const last = codePoint + codePoints.size() - 1;
  // Every reference takes at least four characters, so while a later one follows, eight
  // characters from the current one's start still lie inside the text.
  for (; codePoint != last; ++codePoint) out = WriteCellWide(kReferenceCells[*codePoint], out);
  return WriteCellExact(kReferenceCells[*last], out);
}

}  // namespace tessarine
