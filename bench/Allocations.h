// Counts the heap allocations made through operator new, so a benchmark can show how many
// a call makes. The bench binary replaces the global operator new to keep the count.
#pragma once

#include <cstddef>

namespace tessarine::bench {

// Allocations through operator new since the program started.
std::size_t AllocationCount() noexcept;

}  // namespace tessarine::bench
