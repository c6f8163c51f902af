// Where the decoders put the code points of a ByteArray made by the parser, on the hot
// path of a conversion: plain storage the caller provides, and the length of their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ReferenceCells.h"

namespace tessarine {

class CodePointRun {
 public:
  // `storage` has room for one code point per byte of the ByteArray.
  explicit CodePointRun(std::uint16_t* storage) noexcept : begin_(storage), end_(storage) {}

  // Appends a code point from 1 to 65535.
  void Append(std::uint16_t codePoint) noexcept {
    *end_++ = codePoint;
    textLength_ += kReferenceLengths[codePoint];
  }

  // Where the next code point goes; a wide decoder stores a block there and then sets the
  // new end and the text's new length.
  std::uint16_t* End() const noexcept { return end_; }
  void Extend(std::uint16_t* end, std::size_t textLength) noexcept {
    end_ = end;
    textLength_ = textLength;
  }

  std::span<const std::uint16_t> CodePoints() const noexcept {
    return {begin_, static_cast<std::size_t>(end_ - begin_)};
  }
  std::size_t TextLength() const noexcept { return textLength_; }

 private:
  std::uint16_t* begin_;
  std::uint16_t* end_;
  std::size_t textLength_ = 0;
};

}  // namespace tessarine
