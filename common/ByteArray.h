// The bytes a hex text stands for, closed by zeros, as the decoders read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarine {

// What a decoder reads: a zero-based run of bytes. The decoders test every read against
// its bounds, so any run is safe to pass, not only one made by HexTextToBytes.
using ByteArrayView = std::span<const std::uint8_t>;

// Fixed-capacity storage for the bytes of one InputText (at most 8191 data bytes and
// their closing zeros), kept on the caller's stack so a conversion allocates nothing.
class ByteArray {
 public:
  static constexpr std::size_t kCapacity = 8194;

  ByteArrayView View() const noexcept { return {data_, size_}; }
  std::size_t Size() const noexcept { return size_; }
  const std::uint8_t* Data() const noexcept { return data_; }

  // Writers (the parser) fill the storage directly and then set the element count.
  std::uint8_t* MutableData() noexcept { return data_; }
  void SetSize(std::size_t size) noexcept { size_ = static_cast<std::uint16_t>(size); }

 private:
  std::uint16_t size_ = 0;
  std::uint8_t data_[kCapacity];
};

}  // namespace tessarine
