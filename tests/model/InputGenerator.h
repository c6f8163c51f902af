// Inputs for the differential tests: byte runs a decoder may be handed and InputTexts a
// method may be called with, drawn from a seeded generator so every run sees the same.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/ByteArray.h"

namespace tessarine::model {

// The bytes at which the decoders change their minds: the zero, the trail range's edges,
// the ASCII top, 0x7E..0xA1 (single-byte thresholds, the euro byte, Shift JIS singles),
// the halfwidth katakana edges and the top of the lead range.
std::vector<std::uint8_t> BoundaryByteSet();

class InputGenerator {
 public:
  explicit InputGenerator(std::uint32_t seed) : rng_(seed) {}

  // A number from 0 to n - 1.
  std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  // Uniform random bytes, 0 to `maxLength` of them.
  std::vector<std::uint8_t> RandomBytes(std::size_t maxLength);
  // Bytes from BoundaryByteSet(), the zero among them rarely.
  std::vector<std::uint8_t> BoundaryBytes(std::size_t maxLength);
  // About `length` bytes of single bytes and pairs that `decodes` accepts (one unit
  // followed by zeros gives text), with a boundary byte slipped in now and then.
  std::vector<std::uint8_t> LongRun(std::size_t length, const std::function<bool(ByteArrayView)>& decodes);

  // Any UTF-16 code unit, weighted towards those the parser treats apart: hexadecimal
  // digits, blanks, other ASCII, look-alikes (fullwidth digits, no-break space), surrogates.
  char16_t AnyCodeUnit();
  // The InputText of `bytes`, four characters per byte, with random characters in the
  // first two places, digits in random case, and now and then a digit pair that is not
  // two digits (a blank, another character, a surrogate) or a short final group.
  std::u16string HexText(const std::vector<std::uint8_t>& bytes);
  // 0 to `maxLength` code units of AnyCodeUnit().
  std::u16string NoisyText(std::size_t maxLength);

 private:
  std::mt19937 rng_;
};

// Appends zeros to a byte run, as the parser closes its ByteArray.
std::vector<std::uint8_t> Closed(std::vector<std::uint8_t> bytes);

}  // namespace tessarine::model
