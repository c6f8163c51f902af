// tessarine_bench: each conversion method on real text of its script, 8191 bytes (the
// longest input a call takes) and one character, next to two peers doing the same job on the
// same bytes (glibc iconv and ICU, then std::to_chars references) and a memcpy floor.
//
// Benchmarks are named cp<N>/<input>/<subject>: input "text" (8191 bytes) or "char" (one
// character); subject one of
//   tessarine         Tessarine::Convert, InputText in, std::u16string result out;
//   tessarine_buffer  Tessarine::Convert writing into a reused buffer (a ResultAllocator);
//   iconv, icu        the peers, from the decoded bytes into a reused buffer;
//   memcpy            copying the InputText and an output as long as the result once;
//   decode            ("text" of the double-byte pages only) the module's DecodeParsed alone,
//                     from the parsed bytes into code points;
//   writer            ("text" of the double-byte pages only) WriteReferencesExact alone,
//                     from the decoded code points into a reused buffer;
//   parse             ("text" only) GeneralFuncs::HexTextToBytes alone, the first step of
//                     every conversion;
//   alloc, malloc     ("char" only) allocating a result string of the result's length, as
//                     std::u16string and as one heap block.
// Bytes processed are the code page bytes. The label says where a subject's text differs
// from ICU's (the measured time then is no fair comparison); "allocs" counts operator new
// calls per iteration. tools/bench_ratios.py runs this and prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Allocations.h"
#include "bench/Peers.h"
#include "bench/samples/cp1250.h"
#include "bench/samples/cp1251.h"
#include "bench/samples/cp1253.h"
#include "bench/samples/cp1254.h"
#include "bench/samples/cp1255.h"
#include "bench/samples/cp1256.h"
#include "bench/samples/cp1257.h"
#include "bench/samples/cp1258.h"
#include "bench/samples/cp874.h"
#include "bench/samples/cp932.h"
#include "bench/samples/cp936.h"
#include "bench/samples/cp949.h"
#include "bench/samples/cp950.h"
#include "common/CodePointRun.h"
#include "common/ParsedDecoders.h"
#include "common/ReferenceCells.h"
#include "component/Tessarine.h"
#include "parse/GeneralFuncs.h"

namespace tessarine::bench {
namespace {

struct CodePage {
  Method method;
  int number;
  const char* iconvName;
  const char* icuName;
  std::span<const std::uint8_t> text;
  std::span<const std::uint8_t> oneChar;
};

const CodePage kCodePages[] = {
    {Method::ToString936, 936, "CP936", "windows-936-2000", kText936, kOneChar936},
    {Method::ToString932, 932, "CP932", "ibm-943_P15A-2003", kText932, kOneChar932},
    {Method::ToString949, 949, "CP949", "windows-949-2000", kText949, kOneChar949},
    {Method::ToString950, 950, "CP950", "windows-950-2000", kText950, kOneChar950},
    {Method::ToString1256, 1256, "CP1256", "windows-1256", kText1256, kOneChar1256},
    {Method::ToString1255, 1255, "CP1255", "windows-1255", kText1255, kOneChar1255},
    {Method::ToString1250, 1250, "CP1250", "windows-1250", kText1250, kOneChar1250},
    {Method::ToString1251, 1251, "CP1251", "windows-1251", kText1251, kOneChar1251},
    {Method::ToString1253, 1253, "CP1253", "windows-1253", kText1253, kOneChar1253},
    {Method::ToString1254, 1254, "CP1254", "windows-1254", kText1254, kOneChar1254},
    {Method::ToString1257, 1257, "CP1257", "windows-1257", kText1257, kOneChar1257},
    {Method::ToString1258, 1258, "CP1258", "windows-1258", kText1258, kOneChar1258},
    {Method::ToString874, 874, "CP874", "windows-874-2000", kText874, kOneChar874},
};

// The InputText that carries `bytes`, four characters per byte: "0x41" for 0x41.
std::u16string HexText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::u16string text;
  text.reserve(bytes.size() * 4);
  for (const std::uint8_t b : bytes) {
    text += u"0x";
    text += static_cast<char16_t>(kDigits[b >> 4]);
    text += static_cast<char16_t>(kDigits[b & 15]);
  }
  return text;
}

// A ResultAllocator handing out one buffer, allocated once, for every call.
class ReusedBuffer final : public ResultAllocator {
 public:
  explicit ReusedBuffer(std::size_t capacity) : buffer_(capacity) {}
  char16_t* Allocate(std::size_t length) noexcept override {
    length_ = length;
    return length <= buffer_.size() ? buffer_.data() : nullptr;
  }
  std::u16string_view Text() const noexcept { return {buffer_.data(), length_}; }

 private:
  std::vector<char16_t> buffer_;
  std::size_t length_ = 0;
};

// One peer's working storage, sized once for the input: decoded units, then references.
template <class Unit>
struct PeerBuffers {
  explicit PeerBuffers(std::size_t bytes) : decoded(bytes), text(bytes * kMaxReferenceLength) {}
  std::vector<Unit> decoded;
  std::vector<char16_t> text;
};

template <class Peer, class Unit>
std::optional<std::u16string_view> RunPeer(Peer& peer, std::span<const std::uint8_t> bytes,
                                           PeerBuffers<Unit>& buffers) noexcept {
  const std::optional<std::size_t> count = peer.Decode(bytes, buffers.decoded);
  if (!count) return std::nullopt;
  char16_t* const end =
      WriteReferencesToChars(std::span<const Unit>(buffers.decoded.data(), *count), buffers.text.data());
  return std::u16string_view(buffers.text.data(), static_cast<std::size_t>(end - buffers.text.data()));
}

// One input of one code page, with what each subject makes of it.
struct Input {
  const CodePage* codePage;
  std::string name;  // "cp936/text"
  std::vector<std::uint8_t> bytes;
  std::u16string inputText;
  std::u16string expected;                // ICU's text, the one every subject must match
  std::vector<std::uint16_t> codePoints;  // ICU's code points, when all are from 1 to 65535
  std::string tessarineLabel;
  std::string iconvLabel;
};

std::string Differs(std::u16string_view text, std::u16string_view expected) {
  if (text == expected) return "";
  std::size_t at = 0;
  while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
  return "differs from ICU at character " + std::to_string(at) + " (" + std::to_string(text.size()) + " vs " +
         std::to_string(expected.size()) + ")";
}

// The code points of a text of references, or none when one is 0 or above 65535.
std::vector<std::uint16_t> CodePointsOf(std::u16string_view text) {
  std::vector<std::uint16_t> codePoints;
  unsigned value = 0;
  for (const char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + static_cast<unsigned>(c - u'0');
    } else if (c == u';') {
      if (value == 0 || value > 65535) return {};
      codePoints.push_back(static_cast<std::uint16_t>(value));
      value = 0;
    }
  }
  return codePoints;
}

Input MakeInput(const CodePage& codePage, const char* kind, std::span<const std::uint8_t> bytes) {
  Input input{&codePage,
              "cp" + std::to_string(codePage.number) + "/" + kind,
              {bytes.begin(), bytes.end()},
              HexText(bytes),
              {},
              {},
              {},
              {}};
  IcuPeer icu(codePage.icuName);
  PeerBuffers<char16_t> icuBuffers(bytes.size());
  const std::optional<std::u16string_view> icuText = RunPeer(icu, bytes, icuBuffers);
  if (!icuText) throw std::runtime_error(input.name + ": ICU cannot decode the sample");
  input.expected = *icuText;
  input.codePoints = CodePointsOf(input.expected);

  IconvPeer iconvPeer(codePage.iconvName);
  PeerBuffers<char32_t> iconvBuffers(bytes.size());
  const std::optional<std::u16string_view> iconvText = RunPeer(iconvPeer, bytes, iconvBuffers);
  if (!iconvText) throw std::runtime_error(input.name + ": iconv cannot decode the sample");
  input.iconvLabel = Differs(*iconvText, input.expected);

  const ConversionResult result = Tessarine::Convert(codePage.method, input.inputText);
  input.tessarineLabel = result.Succeeded() ? Differs(*result.text, input.expected)
                                            : "fails with error " + std::to_string(static_cast<int>(result.error));
  return input;
}

// Heap allocations per iteration, from the count before the loop.
void CountAllocations(benchmark::State& state, std::size_t before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void Finish(benchmark::State& state, const Input& input, std::size_t allocationsBefore, const std::string& label) {
  CountAllocations(state, allocationsBefore);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.bytes.size()));
  if (!label.empty()) state.SetLabel(label);
}

void BenchTessarine(benchmark::State& state, const Input* input) {
  const Method method = input->codePage->method;
  const std::u16string_view inputText = input->inputText;
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    ConversionResult result = Tessarine::Convert(method, inputText);
    benchmark::DoNotOptimize(result);
  }
  Finish(state, *input, before, input->tessarineLabel);
}

void BenchTessarineBuffer(benchmark::State& state, const Input* input) {
  const Method method = input->codePage->method;
  const std::u16string_view inputText = input->inputText;
  ReusedBuffer buffer(input->bytes.size() * kMaxReferenceLength);
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    ErrorNumber error = Tessarine::Convert(method, inputText, buffer);
    benchmark::DoNotOptimize(error);
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, input->tessarineLabel);
}

template <class Peer, class Unit>
void BenchPeer(benchmark::State& state, const Input* input, const char* peerName, const std::string& label) {
  Peer peer(peerName);
  PeerBuffers<Unit> buffers(input->bytes.size());
  const std::span<const std::uint8_t> bytes = input->bytes;
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    std::optional<std::u16string_view> text = RunPeer(peer, bytes, buffers);
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, label);
}

void BenchIconv(benchmark::State& state, const Input* input) {
  BenchPeer<IconvPeer, char32_t>(state, input, input->codePage->iconvName, input->iconvLabel);
}

void BenchIcu(benchmark::State& state, const Input* input) {
  BenchPeer<IcuPeer, char16_t>(state, input, input->codePage->icuName, "");
}

// The least any conversion does: read the InputText once and write the result once.
void BenchMemcpy(benchmark::State& state, const Input* input) {
  const std::u16string& inputText = input->inputText;
  const std::u16string& output = input->expected;
  std::vector<char16_t> inputCopy(inputText.size());
  std::vector<char16_t> outputCopy(output.size());
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    std::memcpy(inputCopy.data(), inputText.data(), inputText.size() * sizeof(char16_t));
    std::memcpy(outputCopy.data(), output.data(), output.size() * sizeof(char16_t));
    benchmark::DoNotOptimize(inputCopy.data());
    benchmark::DoNotOptimize(outputCopy.data());
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, "");
}

// The double-byte pages' reference writer alone, on the code points of the result.
void BenchWriter(benchmark::State& state, const Input* input) {
  const std::span<const std::uint16_t> codePoints = input->codePoints;
  std::vector<char16_t> text(input->expected.size());
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    char16_t* end = WriteReferencesExact(codePoints, text.data());
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, Differs(std::u16string_view(text.data(), text.size()), input->expected));
}

// A double-byte module's decoder alone, on the bytes the parser makes of the InputText.
void BenchDecode(benchmark::State& state, const Input* input) {
  using Decode = ErrorNumber (*)(const std::uint8_t*, std::size_t, CodePointRun&) noexcept;
  Decode decode = nullptr;
  switch (input->codePage->method) {
    case Method::ToString936:
      decode = &Chinese::DecodeParsed;
      break;
    case Method::ToString932:
      decode = &Japanese::DecodeParsed;
      break;
    case Method::ToString949:
      decode = &Korean::DecodeParsed;
      break;
    case Method::ToString950:
      decode = &ChineseBig5::DecodeParsed;
      break;
    default:
      throw std::logic_error("not a double-byte page");
  }
  ByteArray bytes;
  if (GeneralFuncs::HexTextToBytes(input->inputText, bytes) != ErrorNumber::None) {
    throw std::runtime_error(input->name + ": the parser fails");
  }
  std::vector<std::uint16_t> codePoints(ByteArray::kCapacity);
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    CodePointRun run(codePoints.data());
    ErrorNumber error = decode(bytes.Data(), bytes.Size(), run);
    benchmark::DoNotOptimize(error);
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, "");
}

// The parser alone: the InputText read into the bytes the decoders take.
void BenchParse(benchmark::State& state, const Input* input) {
  const std::u16string_view inputText = input->inputText;
  ByteArray bytes;
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    ErrorNumber error = GeneralFuncs::HexTextToBytes(inputText, bytes);
    benchmark::DoNotOptimize(error);
    benchmark::ClobberMemory();
  }
  Finish(state, *input, before, "");
}

// The result string alone, as Tessarine::Convert makes it for the caller.
void BenchAllocString(benchmark::State& state, const Input* input) {
  const std::size_t length = input->expected.size();
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    std::optional<std::u16string> text;
    text.emplace(length, u'\0');
    benchmark::DoNotOptimize(text);
  }
  Finish(state, *input, before, "");
}

// One heap block of the result's size and a closing 0, as a COM string takes.
void BenchMalloc(benchmark::State& state, const Input* input) {
  const std::size_t length = input->expected.size();
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    char16_t* text = new char16_t[length + 1];
    benchmark::DoNotOptimize(text);
    delete[] text;
  }
  Finish(state, *input, before, "");
}

void Register(const Input* input, bool oneChar) {
  using Fn = void (*)(benchmark::State&, const Input*);
  // Next to the median, each subject's fastest repetition: on a shared machine other work
  // only ever adds time, and it adds more to computing than to copying.
  const auto add = [input](const char* subject, Fn fn) {
    benchmark::RegisterBenchmark((input->name + "/" + subject).c_str(), fn, input)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); });
  };
  add("tessarine", BenchTessarine);
  add("tessarine_buffer", BenchTessarineBuffer);
  add("iconv", BenchIconv);
  add("icu", BenchIcu);
  add("memcpy", BenchMemcpy);
  if (!oneChar) add("parse", BenchParse);
  if (!oneChar && input->codePage->number >= 932 && input->codePage->number <= 950) {
    add("decode", BenchDecode);
    add("writer", BenchWriter);
  }
  if (oneChar) {
    add("alloc", BenchAllocString);
    add("malloc", BenchMalloc);
  }
}

}  // namespace
}  // namespace tessarine::bench

int main(int argc, char** argv) {
  using namespace tessarine::bench;
  std::vector<Input> inputs;
  inputs.reserve(std::size(kCodePages) * 2);
  try {
    for (const CodePage& codePage : kCodePages) {
      inputs.push_back(MakeInput(codePage, "text", codePage.text));
      inputs.push_back(MakeInput(codePage, "char", codePage.oneChar));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessarine_bench: %s\n", e.what());
    return 1;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) Register(&inputs[i], i % 2 == 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
