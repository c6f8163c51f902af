// The double-byte modules' decoders for a ByteArray that HexTextToBytes filled: the same
// rules as their BytesToEntities, on a conversion's hot path. (The single-byte modules
// declare theirs in singlebyte/SingleByteModules.h.)
#pragma once

#include "common/ByteArray.h"
#include "common/CodePointRun.h"
#include "common/Errors.h"

namespace tessarine {
namespace Chinese {
ErrorNumber DecodeParsed(const ByteArray& bytes, CodePointRun& run) noexcept;
}
namespace Japanese {
ErrorNumber DecodeParsed(const ByteArray& bytes, CodePointRun& run) noexcept;
}
namespace Korean {
ErrorNumber DecodeParsed(const ByteArray& bytes, CodePointRun& run) noexcept;
}
namespace ChineseBig5 {
ErrorNumber DecodeParsed(const ByteArray& bytes, CodePointRun& run) noexcept;
}
}  // namespace tessarine
