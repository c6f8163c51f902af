// The single-byte hot path, both its wide (AVX-512) and its plain form, held to the
// checked decoder: SingleByteMeasure finds the stop and the text's length, the caller
// takes the error at the stop from SingleByteStopError, SingleByteWrite writes exactly
// that text. Each case runs over bytes stored at their exact size (so a read past them
// shows under ASan) and into an output guarded past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "singlebyte/SingleByteModules.h"
#include "singlebyte/SingleByteWide.h"

namespace tessarine {
namespace {

using testing::Decoded;
using testing::Fails;
using testing::Ok;

struct Page {
  const char* name;
  const SingleByteCodes& codes;
  SingleByteConstants constants;
  const SingleByteReferences& references;
};

const Page kPages[] = {
    {"1255", Hebrew::ByteCodes, Hebrew::Constants, Hebrew::References},
    {"1256", Arabic::ByteCodes, Arabic::Constants, Arabic::References},
    {"1258", Vietnam::ByteCodes, Vietnam::Constants, Vietnam::References},
    {"1253", Greek::ByteCodes, Greek::Constants, Greek::References},
    {"1254", Turkish::ByteCodes, Turkish::Constants, Turkish::References},
    {"1251", Cyrillic::ByteCodes, Cyrillic::Constants, Cyrillic::References},
    {"1257", Baltic::ByteCodes, Baltic::Constants, Baltic::References},
    {"874", Thai::ByteCodes, Thai::Constants, Thai::References},
    {"1250", EastEurope::ByteCodes, EastEurope::Constants, EastEurope::References},
};

// Each path's measure and writer, with the scratch that the wide path's pass over to its
// writer (the plain path has none).
using MeasureFn = SingleByteRun (*)(const std::uint8_t*, std::size_t, const SingleByteReferences&,
                                    std::uint8_t*) noexcept;
using WriteFn = char16_t* (*)(const std::uint8_t*, std::size_t, const SingleByteReferences&, const std::uint8_t*,
                              char16_t*) noexcept;

struct Path {
  const char* name;
  MeasureFn measure;
  WriteFn write;
};

SingleByteRun PlainMeasure(const std::uint8_t* bytes, std::size_t size, const SingleByteReferences& references,
                           std::uint8_t*) noexcept {
  return SingleByteMeasure(bytes, size, references);
}
char16_t* PlainWrite(const std::uint8_t* bytes, std::size_t count, const SingleByteReferences& references,
                     const std::uint8_t*, char16_t* out) noexcept {
  return SingleByteWrite(bytes, count, references, out);
}

// The paths this processor runs: the plain one always, the wide one where supported.
std::vector<Path> Paths() {
  std::vector<Path> paths = {{"plain", &PlainMeasure, &PlainWrite}};
#if defined(TESSARINE_SINGLE_BYTE_WIDE)
  if (kHasSingleByteWide) paths.push_back({"wide", &SingleByteMeasureWide, &SingleByteWriteWide});
#endif
  return paths;
}

// The checked decoder's answer for `bytes` (closing zeros included).
Decoded Checked(const Page& page, const std::vector<std::uint8_t>& bytes) {
  return testing::Decode(
      [&page](ByteArrayView view, EntityBuffer& entities) {
        return SingleByteBytesToEntities(view, page.codes, page.constants, entities);
      },
      bytes);
}

constexpr std::size_t kGuard = 64;
constexpr char16_t kUnwritten = u'\xFFFF';

// The hot path's answer, with the bytes `shift` bytes into their storage and the text
// `outShift` characters into its own; any write past the text's end fails the case.
Decoded Fast(const Path& path, const Page& page, const std::vector<std::uint8_t>& bytes, std::size_t shift = 0,
             std::size_t outShift = 0) {
  std::vector<std::uint8_t> stored(shift + bytes.size());
  std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(shift));
  const std::uint8_t* const data = stored.data() + shift;
  std::vector<std::uint8_t> groupLengths(bytes.size() / 8 + 1);
  const SingleByteRun run = path.measure(data, bytes.size(), page.references, groupLengths.data());
  if (run.count >= bytes.size()) return Fails(ErrorNumber::Overflow);  // no stop found: never right
  if (const ErrorNumber error = SingleByteStopError(data[run.count], page.constants); error != ErrorNumber::None) {
    return Fails(error);
  }
  std::vector<char16_t> buffer(outShift + run.textLength + kGuard, kUnwritten);
  char16_t* const out = buffer.data() + outShift;
  const char16_t* const end = path.write(data, run.count, page.references, groupLengths.data(), out);
  if (end != out + run.textLength) return Ok("end at " + std::to_string(end - out));
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if ((i < outShift || i >= outShift + run.textLength) && buffer[i] != kUnwritten) {
      return Ok("written outside the text at " + std::to_string(i));
    }
  }
  return Ok(std::string(out, out + run.textLength));
}

// Bytes that decode, with the page's longest and shortest references among them.
std::vector<std::uint8_t> Decodable(const Page& page) {
  std::vector<std::uint8_t> bytes;
  for (unsigned byte = 1; byte < 256; ++byte) {
    if (page.codes[byte] != 0) bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

// The bytes where decoding stops: 0, and those with no code (the subscript errors and
// the table's empty cells).
std::vector<std::uint8_t> Stops(const Page& page) {
  std::vector<std::uint8_t> bytes;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (page.codes[byte] == 0) bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

std::vector<std::uint8_t> RandomText(std::mt19937& random, const std::vector<std::uint8_t>& from, std::size_t size) {
  std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) byte = from[pick(random)];
  return bytes;
}

void ExpectAgrees(const Path& path, const Page& page, const std::vector<std::uint8_t>& text, std::size_t shift = 0,
                  std::size_t outShift = 0) {
  const std::vector<std::uint8_t> bytes = testing::Closed(text);
  ASSERT_EQ(Fast(path, page, bytes, shift, outShift), Checked(page, bytes))
      << path.name << " path, page " << page.name << ", " << text.size() << " bytes, shift " << shift << "/"
      << outShift;
}

TEST(SingleByteHotPath, WidePathRunsHere) {
#if defined(TESSARINE_SINGLE_BYTE_WIDE)
  if (!kHasSingleByteWide) GTEST_SKIP() << "no AVX-512 VBMI2 on this processor";
#else
  GTEST_SKIP() << "no wide path in this build";
#endif
  EXPECT_EQ(Paths().size(), 2u);
}

// Every text of 1 to 130 decodable bytes, the bytes and the text at every alignment.
TEST(SingleByteHotPath, EveryLengthAtEveryAlignment) {
  std::mt19937 random(1251);
  for (const Path& path : Paths()) {
    for (const Page& page : kPages) {
      const std::vector<std::uint8_t> decodable = Decodable(page);
      for (std::size_t size = 1; size <= 130; ++size) {
        const std::vector<std::uint8_t> text = RandomText(random, decodable, size);
        for (std::size_t shift = 0; shift < 64; ++shift) ExpectAgrees(path, page, text, shift, (shift * 7) % 32);
      }
    }
  }
}

// Each stop byte at every offset of a text that runs past two 64-byte blocks: the first
// block, the second, and the last four and eight bytes before the closing zeros.
TEST(SingleByteHotPath, StopAtEveryOffset) {
  std::mt19937 random(874);
  for (const Path& path : Paths()) {
    for (const Page& page : kPages) {
      const std::vector<std::uint8_t> decodable = Decodable(page);
      for (const std::uint8_t stop : Stops(page)) {
        for (const std::size_t size : {std::size_t{72}, std::size_t{136}}) {
          const std::vector<std::uint8_t> text = RandomText(random, decodable, size);
          for (std::size_t at = 0; at < size; ++at) {
            std::vector<std::uint8_t> stopped = text;
            stopped[at] = stop;
            ExpectAgrees(path, page, stopped, at % 3);
          }
        }
      }
    }
  }
}

// Random texts mixing decodable bytes and stops, of every size up to a few blocks.
TEST(SingleByteHotPath, RandomTexts) {
  std::mt19937 random(1256);
  for (const Path& path : Paths()) {
    for (const Page& page : kPages) {
      std::vector<std::uint8_t> mixed = Decodable(page);
      const std::vector<std::uint8_t> stops = Stops(page);
      mixed.insert(mixed.end(), stops.begin(), stops.end());
      for (int round = 0; round < 300; ++round) {
        const std::size_t size = static_cast<std::size_t>(round);
        // Mostly decodable, so that stops come late as often as early.
        const std::vector<std::uint8_t> text = RandomText(random, round % 4 == 0 ? mixed : Decodable(page), size);
        ExpectAgrees(path, page, text, static_cast<std::size_t>(round) % 64);
      }
    }
  }
}

// The longest input: 8191 bytes of random decodable bytes, of the longest references
// only and of the shortest only, and with a stop as the last byte.
TEST(SingleByteHotPath, LongestTexts) {
  std::mt19937 random(1250);
  for (const Path& path : Paths()) {
    for (const Page& page : kPages) {
      const std::vector<std::uint8_t> decodable = Decodable(page);
      std::uint8_t longest = decodable.front();
      for (const std::uint8_t byte : decodable) {
        if (page.references.lengths[byte] > page.references.lengths[longest]) longest = byte;
      }
      std::vector<std::uint8_t> withStop = RandomText(random, decodable, 8191);
      withStop.back() = Stops(page).back();
      const std::vector<std::vector<std::uint8_t>> texts = {RandomText(random, decodable, 8191),
                                                            std::vector<std::uint8_t>(8191, longest),
                                                            std::vector<std::uint8_t>(8191, 0x01), withStop};
      for (const std::vector<std::uint8_t>& text : texts) ExpectAgrees(path, page, text, 1, 3);
    }
  }
}

}  // namespace
}  // namespace tessarine
