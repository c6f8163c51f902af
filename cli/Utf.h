// UTF-8 to UTF-16, for the command-line tool's arguments and lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarine::cli {

// The UTF-16 form of `utf8`, or nothing when it is not well-formed UTF-8 (overlong forms,
// surrogate code points and values past U+10FFFF are not well-formed).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

}  // namespace tessarine::cli
