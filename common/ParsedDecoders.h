// The double-byte modules' decoders for bytes that HexTextToBytes or ShortTextToBytes made
// (`size` bytes, closed by zeros): the same rules as their BytesToEntities, on a conversion's
// hot path.
// (The single-byte modules' hot path is in singlebyte/SingleByteReferences.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/CodePointRun.h"
#include "common/Errors.h"

namespace tessarine {
namespace Chinese {
ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept;
}
namespace Japanese {
ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept;
}
namespace Korean {
ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept;
}
namespace ChineseBig5 {
ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept;
}
}  // namespace tessarine
