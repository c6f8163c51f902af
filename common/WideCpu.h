// The wide vector paths of x86-64 builds with GCC or clang: the instruction sets their
// functions are compiled for, and whether this processor runs them. The checks are made
// at run time, so one binary serves every processor; other builds have no wide paths.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARINE_WIDE_PATHS 1
#define TESSARINE_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

namespace tessarine {

// Whether the processor and the system support every instruction set of TESSARINE_WIDE.
bool ProcessorRunsWidePaths() noexcept;

}  // namespace tessarine
#endif
