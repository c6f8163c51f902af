// The two forms of code table: single-byte (indexed by the byte) and double-byte
// (indexed by lead 0x81..0xFE and trail 0x40..0xFE). Cells hold the code point of their
// byte or pair, 0 where there is none. Every table is constant data, shared read-only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessarine {

// Cells from the table's lower bound up; a module's decoder constants give the bounds.
using SingleByteCodeTable = std::array<std::uint16_t, 128>;

inline constexpr std::uint8_t kFirstLead = 0x81;
inline constexpr std::uint8_t kFirstTrail = 0x40;
inline constexpr std::size_t kLeadCount = 126;   // 0x81..0xFE
inline constexpr std::size_t kTrailCount = 191;  // 0x40..0xFE

// 126 x 191 cells; the lead index varies fastest: cell (lead, trail) is element
// (lead - 0x81) + (trail - 0x40) * 126.
struct DbcsCodeTable {
  std::array<std::uint16_t, kLeadCount * kTrailCount> cells;

  static constexpr std::size_t Index(std::size_t leadIndex, std::size_t trailIndex) noexcept {
    return leadIndex + trailIndex * kLeadCount;
  }
  // The cell of a pair; lead 0x81..0xFE and trail 0x40..0xFE.
  constexpr std::uint16_t At(std::uint8_t lead, std::uint8_t trail) const noexcept {
    return cells[Index(lead - kFirstLead, trail - kFirstTrail)];
  }
};

}  // namespace tessarine
