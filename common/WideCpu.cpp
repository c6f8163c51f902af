/*
 * Combines one builtin feature test for each instruction set named in TESSARINE_WIDE, so a single
 * missing one makes the answer false.
 */
#include "common/WideCpu.h"

#if defined(TESSARINE_WIDE_PATHS)
namespace tessarine {

bool ProcessorRunsWidePaths() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

}  // namespace tessarine
#endif
