// The single-byte hot path for processors with AVX-512 (BW, VBMI, VBMI2), chosen at run
// time: the same results as SingleByteMeasure and SingleByteWrite, 64 bytes a step for the
// lengths and four references a step for the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "singlebyte/SingleByteReferences.h"

// Built on x86-64 with GCC or clang only; elsewhere (and in the i686 DLL) the plain
// paths are all there is.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARINE_SINGLE_BYTE_WIDE 1
#endif

namespace tessarine {

#if defined(TESSARINE_SINGLE_BYTE_WIDE)
// Whether the processor and the system support the wide path. Set when the program
// starts; a call made earlier, from another file's static initialisation, sees false and
// takes the plain path, with the same result.
extern const bool kHasSingleByteWide;

// SingleByteMeasure, 64 bytes a step. Reads nothing outside the `size` bytes.
SingleByteRun SingleByteMeasureWide(const std::uint8_t* bytes, std::size_t size,
                                    const SingleByteReferences& references) noexcept;

// SingleByteWrite, four references a step; exact as well: nothing past the last one.
// Reads nothing outside the `count` bytes.
char16_t* SingleByteWriteWide(const std::uint8_t* bytes, std::size_t count, const SingleByteReferences& references,
                              char16_t* out) noexcept;
#endif

}  // namespace tessarine
