// UTF-8 to UTF-16, for the command-line tool's arguments and lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarine::cli {

// The UTF-16 form of `utf8`, or nothing when it is not well-formed UTF-8 (overlong forms,
// surrogate code points and values past U+10FFFF are not well-formed).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// Checks UTF-8 a byte at a time, for text that is not kept whole (an over-long line).
class Utf8Validator {
 public:
  void Feed(std::string_view bytes) noexcept;
  // True when every byte fed so far forms complete, well-formed UTF-8.
  bool Valid() const noexcept { return !bad_ && pending_ == 0; }
  void Reset() noexcept { *this = Utf8Validator(); }

 private:
  bool bad_ = false;
  unsigned pending_ = 0;  // continuation bytes still expected
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;  // range of the next continuation byte
};

}  // namespace tessarine::cli
