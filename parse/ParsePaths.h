// The ways HexTextToBytes reads whole groups, each chosen by name so that tests can hold
// every one of them to the plain per-group rules on the processor they run on.
#pragma once

#include <string_view>

#include "common/ByteArray.h"
#include "common/Errors.h"

namespace tessarine::GeneralFuncs::detail {

// From the plainest to the widest; each wider path leaves what its blocks do not cover to
// the ones before it (AVX-512 covers every whole group itself).
enum class ParsePath { Plain, Sse2, Avx2, Avx512 };

// Whether this build has `path` and the processor runs it.
bool HasParsePath(ParsePath path) noexcept;

// HexTextToBytes with its whole groups read by `path`, which HasParsePath must accept.
// HexTextToBytes is this with the widest path there is.
ErrorNumber HexTextToBytesBy(ParsePath path, std::u16string_view InputText, ByteArray& bytes) noexcept;

}  // namespace tessarine::GeneralFuncs::detail
