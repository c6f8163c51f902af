// The single-byte code pages' hot path: each byte's finished reference, so that a
// conversion skips the code point stage. One pass over the parser's bytes sums the
// lengths up to the stop, a second writes one cell per byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ReferenceCells.h"
#include "common/ReferenceWriter.h"
#include "singlebyte/SingleByteDecoder.h"

namespace tessarine {

// The length of a byte where decoding stops. It is larger than eight references together,
// so a sum of eight lengths tells whether a stop lies among them.
inline constexpr std::uint16_t kSingleByteStop = 256;

struct SingleByteReferences {
  // The reference of each byte's code in UTF-16, zero padded to eight characters.
  alignas(16) std::array<std::array<char16_t, 8>, 256> cells;
  // Its length, or kSingleByteStop where the code is 0.
  std::array<std::uint16_t, 256> lengths;
  // The length again in one byte, 0 where the code is 0: what a 64-byte lookup reads.
  alignas(64) std::array<std::uint8_t, 256> byteLengths;
  // The cells' third to eighth characters (after "&#") in one byte each, one table of
  // the 256 bytes per position: what the wide writer looks up 64 bytes at a time.
  alignas(64) std::array<std::array<std::uint8_t, 256>, 6> characters;
};

constexpr SingleByteReferences MakeSingleByteReferences(const SingleByteCodes& codes) noexcept {
  SingleByteReferences references{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const std::uint16_t code = codes[byte];
    if (code == 0) {
      references.lengths[byte] = kSingleByteStop;
      continue;
    }
    const std::uint64_t cell = MakeReferenceCell(code);
    for (std::size_t i = 0; i < 8; ++i) references.cells[byte][i] = static_cast<char16_t>((cell >> (8 * i)) & 0xFF);
    for (std::size_t i = 2; i < 8; ++i) references.characters[i - 2][byte] = static_cast<std::uint8_t>(cell >> (8 * i));
    references.lengths[byte] = static_cast<std::uint16_t>(ReferenceLength(code));
    references.byteLengths[byte] = static_cast<std::uint8_t>(references.lengths[byte]);
  }
  return references;
}

// What the first pass finds: the bytes before the stop and the length of their text.
struct SingleByteRun {
  std::size_t count;
  std::size_t textLength;
};

// Over `size` bytes that hold a stop (a zero byte at the latest, as the parser's do).
inline SingleByteRun SingleByteMeasure(const std::uint8_t* bytes, std::size_t size,
                                       const SingleByteReferences& references) noexcept {
  const std::uint16_t* const lengths = references.lengths.data();
  std::size_t at = 0;
  std::size_t textLength = 0;
  for (; at + 8 <= size; at += 8) {
    const unsigned sum = unsigned{lengths[bytes[at]]} + lengths[bytes[at + 1]] + lengths[bytes[at + 2]] +
                         lengths[bytes[at + 3]] + lengths[bytes[at + 4]] + lengths[bytes[at + 5]] +
                         lengths[bytes[at + 6]] + lengths[bytes[at + 7]];
    if (sum >= kSingleByteStop) break;
    textLength += sum;
  }
  for (;; ++at) {
    const std::uint16_t length = lengths[bytes[at]];
    if (length == kSingleByteStop) break;
    textLength += length;
  }
  return {at, textLength};
}

// Writes the references of `count` bytes, none of them a stop, exactly: nothing past the
// last one.
inline char16_t* SingleByteWrite(const std::uint8_t* bytes, std::size_t count, const SingleByteReferences& references,
                                 char16_t* out) noexcept {
  if (count == 0) return out;
  const auto wide = [&references](std::uint8_t byte, char16_t* at) noexcept {
    std::memcpy(at, references.cells[byte].data(), sizeof(references.cells[byte]));
    return at + references.lengths[byte];
  };
  const std::uint8_t* const last = bytes + count - 1;
  // Every reference takes at least four characters, so while a later one follows, eight
  // characters from the current one's start still lie inside the text.
  for (; last - bytes >= 4; bytes += 4) {
    out = wide(bytes[0], out);
    out = wide(bytes[1], out);
    out = wide(bytes[2], out);
    out = wide(bytes[3], out);
  }
  for (; bytes != last; ++bytes) out = wide(*bytes, out);
  // The last reference, four to eight characters, as two copies of four that overlap.
  const std::size_t length = references.lengths[*last];
  const char16_t* const cell = references.cells[*last].data();
  std::memcpy(out, cell, 4 * sizeof(char16_t));
  std::memcpy(out + length - 4, cell + length - 4, 4 * sizeof(char16_t));
  return out + length;
}

}  // namespace tessarine
