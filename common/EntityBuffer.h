// The code points a decoder works out, in order, before they are written as references.
//
// A decoder appends at most one code point per byte it reads, so a buffer sized to the
// ByteArray never fills up. Up to kInlineCapacity code points live inside the object
// (on the caller's stack); only longer, hand-made byte runs take memory from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/ReferenceWriter.h"

namespace tessarine {

class EntityBuffer {
 public:
  static constexpr std::size_t kInlineCapacity = 8200;

  // Room for `capacity` code points. Throws std::bad_alloc when a large buffer cannot be had.
  explicit EntityBuffer(std::size_t capacity)
      : heap_(capacity > kInlineCapacity ? std::make_unique<std::uint16_t[]>(capacity) : nullptr),
        data_(heap_ ? heap_.get() : inline_),
        capacity_(capacity) {}

  EntityBuffer(const EntityBuffer&) = delete;
  EntityBuffer& operator=(const EntityBuffer&) = delete;

  // Appends a code point from 1 to 65535.
  void Append(std::uint16_t codePoint) noexcept {
    if (size_ < capacity_) {
      data_[size_++] = codePoint;
      textLength_ += ReferenceLength(codePoint);
    }
  }

  std::span<const std::uint16_t> CodePoints() const noexcept { return {data_, size_}; }
  std::size_t Size() const noexcept { return size_; }
  // Characters the references of all code points take together.
  std::size_t TextLength() const noexcept { return textLength_; }

 private:
  std::unique_ptr<std::uint16_t[]> heap_;
  std::uint16_t* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::size_t textLength_ = 0;
  std::uint16_t inline_[kInlineCapacity];
};

}  // namespace tessarine
