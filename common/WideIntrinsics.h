// The intrinsics of the wide paths, for the files that hold them. GCC 12's AVX-512 headers
// start some results from an undefined register written as `__m512i __Y = __Y;`, which
// -Wuninitialized reports once those functions are inlined, so the files that include this
// have those warnings off.
#pragma once

#include "common/WideCpu.h"

#if defined(TESSARINE_WIDE_PATHS)
#pragma GCC diagnostic ignored "-Wuninitialized"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif
