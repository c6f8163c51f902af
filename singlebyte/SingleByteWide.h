// The single-byte hot path for processors with AVX-512 (BW, VBMI, VBMI2), chosen at run
// time: the same results as SingleByteMeasure and SingleByteWrite, 64 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ByteArray.h"
#include "common/WideCpu.h"
#include "singlebyte/SingleByteReferences.h"

// Built where the wide paths are (x86-64 with GCC or clang); elsewhere, and in the i686
// DLL, the plain paths are all there is.
#if defined(TESSARINE_WIDE_PATHS)
#define TESSARINE_SINGLE_BYTE_WIDE 1
#endif

namespace tessarine {

#if defined(TESSARINE_SINGLE_BYTE_WIDE)
// Whether the processor and the system support the wide path. Set when the program
// starts; a call made earlier, from another file's static initialisation, sees false and
// takes the plain path, with the same result.
extern const bool kHasSingleByteWide;

// Room for the text lengths of each eight bytes of a ByteArray.
inline constexpr std::size_t kSingleByteGroups = ByteArray::kCapacity / 8 + 1;

// SingleByteMeasure, 64 bytes a step. Reads nothing outside the `size` bytes. Leaves in
// `groupLengths` (kSingleByteGroups of them) the text length of each eight bytes of the
// 64-byte blocks before the one that holds the stop, for SingleByteWriteWide.
SingleByteRun SingleByteMeasureWide(const std::uint8_t* bytes, std::size_t size, const SingleByteReferences& references,
                                    std::uint8_t* groupLengths) noexcept;

// SingleByteWrite, 64 references a step, with the group lengths that SingleByteMeasureWide
// left; exact as well: nothing past the last one. Reads nothing outside the `count` bytes.
char16_t* SingleByteWriteWide(const std::uint8_t* bytes, std::size_t count, const SingleByteReferences& references,
                              const std::uint8_t* groupLengths, char16_t* out) noexcept;
#endif

}  // namespace tessarine
