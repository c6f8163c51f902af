// The wide step of the double-byte decoders on a conversion's hot path: whole windows of 64
// bytes decoded at once while they hold nothing but plain characters (single bytes and
// pairs with a nonzero cell). A zero byte, a trail outside 0x40..0xFE or a pair whose cell
// is 0 leaves its window to the module's own loop, byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/CodePointRun.h"
#include "common/CodeTables.h"
#include "common/Errors.h"
#include "common/Position.h"
#include "common/WideCpu.h"

namespace tessarine {

// What a module's bytes mean, for the wide step.
struct DbcsBlockRules {
  const DbcsCodeTable* table;
  // Lead bytes: lead1 .. lead1 + lead1Count - 1 and lead2 .. lead2 + lead2Count - 1.
  std::uint8_t lead1;
  std::uint8_t lead1Count;
  std::uint8_t lead2;
  std::uint8_t lead2Count;
  // A single byte is its own code, but for the bytes shift .. shift + shiftCount - 1, which
  // are their byte + shiftBy, and the bytes of `exceptions` (the ones in use first, then
  // byte 0). Byte 0 itself is never shifted.
  std::uint8_t shift;
  std::uint8_t shiftCount;
  std::uint16_t shiftBy;
  struct Exception {
    std::uint8_t byte;
    std::uint16_t code;
  };
  Exception exceptions[3];
};

// How many of the bounds 10, 100, 1000 and 10000 `code` reaches.
constexpr unsigned BoundsOf(unsigned code) noexcept {
  return unsigned{code >= 10} + unsigned{code >= 100} + unsigned{code >= 1000} + unsigned{code >= 10000};
}

// Whether the wide step takes `rules`: it works out a window's single-byte codes on its
// bytes, which needs the shifted codes to share their high byte and the number of bounds
// they reach, the shifted bytes to share theirs, and no exception among the shifted bytes.
// Each module checks its rules with this at compile time.
constexpr bool WideStepTakes(const DbcsBlockRules& rules) noexcept {
  if (rules.shiftCount == 0) return true;
  const unsigned firstByte = rules.shift;
  const unsigned lastByte = firstByte + rules.shiftCount - 1u;
  const unsigned firstCode = firstByte + rules.shiftBy;
  const unsigned lastCode = lastByte + rules.shiftBy;
  if (lastByte > 0xFF || lastCode > 0xFFFF || firstCode >> 8 != lastCode >> 8) return false;
  if (BoundsOf(firstCode) != BoundsOf(lastCode) || BoundsOf(firstByte) != BoundsOf(lastByte)) return false;
  for (const DbcsBlockRules::Exception& exception : rules.exceptions) {
    if (exception.byte != 0 && exception.byte >= firstByte && exception.byte <= lastByte) return false;
  }
  return true;
}

// Decodes windows from `at` on while a window starts before `stop` (the window reads 65
// bytes from its start) and holds only plain characters; appends their code points and
// lengths to `out` and `textLength`, and may write code points past them up to one for each
// byte read. Returns where decoding stopped, always at a character's start; when it stopped
// at a window that it cannot take, sets `resume` past that window.
using DbcsBlockDecoder = const std::uint8_t* (*)(const std::uint8_t* at, const std::uint8_t* stop,
                                                 const DbcsBlockRules& rules, std::uint16_t*& out,
                                                 std::size_t& textLength, const std::uint8_t*& resume) noexcept;

// Whether this build has a wide decoder at all (x86-64 with GCC or clang).
#if defined(TESSARINE_WIDE_PATHS)
inline constexpr bool kDbcsBlocksBuilt = true;
#else
inline constexpr bool kDbcsBlocksBuilt = false;
#endif

// The wide decoder for this processor, or null where there is none.
DbcsBlockDecoder CurrentDbcsBlockDecoder() noexcept;

// A ParsedPosition (the same steps, without tests) that also decodes whole windows when the
// module's loop asks it to. `bytes` holds `size` readable bytes, closed by zeros.
class BlockPosition : public ParsedPosition {
 public:
  static constexpr std::size_t kWindowReach = 65;

  BlockPosition(const std::uint8_t* bytes, std::size_t size, const DbcsBlockRules& rules) noexcept
      : ParsedPosition(bytes), resume_(bytes), stop_(bytes), rules_(&rules) {
    // Short runs (no whole window) do not even ask for the decoder.
    if (size < kWindowReach) return;
    decoder_ = CurrentDbcsBlockDecoder();
    if (decoder_ != nullptr) stop_ = bytes + (size - kWindowReach + 1);
  }

  // At a character's start: decodes the windows that follow, if any can be taken.
  void DecodeBlocks(CodePointRun& run) noexcept {
    if constexpr (!kDbcsBlocksBuilt) return;
    if (at_ < resume_ || at_ >= stop_) return;
    std::uint16_t* out = run.End();
    std::size_t textLength = run.TextLength();
    at_ = decoder_(at_, stop_, *rules_, out, textLength, resume_);
    run.Extend(out, textLength);
  }

 private:
  const std::uint8_t* resume_;
  const std::uint8_t* stop_;
  DbcsBlockDecoder decoder_ = nullptr;
  const DbcsBlockRules* rules_;
};

// A double-byte module's DecodeParsed: runs its loop `decode` (called with a position and
// the run) over `size` parsed bytes, with a BlockPosition where a whole window fits and a
// ParsedPosition otherwise, on a local copy of `run` that the loop keeps in registers.
template <class Decode>
ErrorNumber DecodeParsedBytes(const std::uint8_t* bytes, std::size_t size, const DbcsBlockRules& rules,
                              CodePointRun& run, Decode&& decode) noexcept {
  CodePointRun local = run;
  const ErrorNumber error = size < BlockPosition::kWindowReach ? decode(ParsedPosition(bytes), local)
                                                               : decode(BlockPosition(bytes, size, rules), local);
  run = local;
  return error;
}

namespace detail {
// Turns the wide paths of the double-byte pages (this decoder and the wide reference
// writer) on or off for the whole process, for tests that hold both to the checked path.
// Returns whether the processor has them; turning them on without it does nothing.
bool UseWideDbcsPaths(bool wide) noexcept;
// Whether they are on.
bool WideDbcsPathsOn() noexcept;
}  // namespace detail

}  // namespace tessarine
