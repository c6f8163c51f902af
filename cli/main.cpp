// tessarine: the conversions from the command line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Utf.h"
#include "common/Errors.h"
#include "component/Tessarine.h"
#include "parse/GeneralFuncs.h"

namespace {

using tessarine::ErrorNumber;

constexpr int kExitOk = 0;
// Also returned when the output cannot be flushed, even if each conversion succeeded.
constexpr int kExitConversionFailed = 1;
constexpr int kExitBadUsage = 2;

// The code page list appears again in main's message for an unknown code page; the two have to
// change together.
constexpr const char* kUsage =
    "usage: tessarine CODEPAGE [INPUTTEXT]\n"
    "       tessarine --help\n"
    "\n"
    "Converts hex byte text in a legacy Windows code page into HTML decimal numeric\n"
    "character references (\"&#20320;\").\n"
    "\n"
    "CODEPAGE is one of 936 932 949 950 1256 1255 1250 1251 1253 1254 1257 1258 874.\n"
    "INPUTTEXT holds four characters per byte: the third and fourth are the byte in\n"
    "hexadecimal, the first two are ignored (\"0x410x42\" is the bytes 41 42).\n"
    "Arguments and lines are UTF-8; they are read as UTF-16, so INPUTTEXT may hold at\n"
    "most 32766 UTF-16 code units (a character outside the BMP counts two).\n"
    "\n"
    "With INPUTTEXT: prints the result and a newline. A failed conversion prints\n"
    "\"error N: DESCRIPTION (0x800A000N)\" on standard error, nothing on standard\n"
    "output, and exits 1.\n"
    "\n"
    "Without INPUTTEXT: reads standard input, one INPUTTEXT per line (a final carriage\n"
    "return is dropped), and writes exactly one line per input line: the result, or\n"
    "\"error N: DESCRIPTION\" for a failed conversion, or \"error: invalid UTF-8\". It goes\n"
    "on after a failure; it exits 1 if any conversion failed, 2 if any line was not UTF-8.\n"
    "\n"
    "Errors: 6 Overflow (an INPUTTEXT of 32767 code units or more), 9 Subscript out of\n"
    "range (a byte or byte pair outside its code table). Invalid UTF-8, an unknown code\n"
    "page or a missing argument exit 2.\n";

void PrintUsageError(const char* message) { std::fprintf(stderr, "tessarine: %s\nTry 'tessarine --help'.\n", message); }

// Five digits at most keep the value at 99999 or less, so the int cannot overflow. Leading zeros
// are accepted: "00936" is 936. A sign or a space is refused.
std::optional<tessarine::Method> ParseCodePage(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int codePage = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    codePage = codePage * 10 + (c - '0');
  }
  return tessarine::MethodForCodePage(codePage);
}

// The references are ASCII, so the UTF-16 result narrows character by character.
void AppendAscii(const std::u16string& text, std::string& out) {
  // The text goes after whatever `out` already holds; one resize makes room for all of it.
  const std::size_t start = out.size();
  out.resize(start + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[start + i] = static_cast<char>(text[i]);
}

std::string ErrorLine(ErrorNumber error) {
  std::string line = "error ";
  line += std::to_string(static_cast<int>(error));
  line += ": ";
  line += tessarine::Description(error);
  return line;
}

// Converts the one INPUTTEXT given as an argument. The result is complete before anything is
// written, so a failed conversion leaves standard output empty.
int ConvertArgument(tessarine::Method method, std::string_view argument) {
  const std::optional<std::u16string> input = tessarine::cli::Utf8ToUtf16(argument);
  if (!input) {
    PrintUsageError("INPUTTEXT is not valid UTF-8");
    return kExitBadUsage;
  }
  const tessarine::ConversionResult result = tessarine::Tessarine::Convert(method, *input);
  if (!result.Succeeded()) {
    char code[16];
    // "0x" and eight digits take 10 characters and a closing 0, which fits the 16.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result.Hresult()));
    std::fprintf(stderr, "%s (%s)\n", ErrorLine(result.error).c_str(), code);
    return kExitConversionFailed;
  }
  std::string line;
  AppendAscii(*result.text, line);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Standard output may be buffered, so a full disk or a closed pipe may not show until the flush.
  return std::fflush(stdout) == 0 ? kExitOk : kExitConversionFailed;
}

// Longest line that can hold a convertible InputText: 32766 UTF-16 code units take at
// most three UTF-8 bytes each, and a carriage return may follow. A longer line can only
// fail with the overflow error, so only its UTF-8 validity is still checked, not its text.
constexpr std::size_t kMaxKeptLineBytes = tessarine::GeneralFuncs::kMaxInputLength * 3 + 1;

// Reads standard input a line at a time, keeping at most kMaxKeptLineBytes of each line.
class LineReader {
 public:
  // The next line without its newline; false at the end of the input.
  bool Next(std::string& line, bool& tooLong, tessarine::cli::Utf8Validator& validator) {
    // The caller reuses the string, the flag and the validator for each line, so all three start
    // afresh here.
    line.clear();
    tooLong = false;
    validator.Reset();
    // Tells a last line without a newline from the end of the input: "a\nb" gives two lines, "a\n"
    // gives one.
    bool any = false;
    for (;;) {
      // Fill overwrites the buffer, so it may run only once every byte in it has been used.
      if (start_ == end_ && !Fill()) return any;
      any = true;
      const char* begin = buffer_ + start_;
      const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
      const std::size_t length = newline ? static_cast<std::size_t>(newline - begin) : end_ - start_;
      const std::string_view piece(begin, length);
      // The validator gets the whole piece, before the cut below, so it also judges the bytes that
      // are not kept.
      validator.Feed(piece);
      // The append below never takes more than `room`, so the line stays within the limit and this
      // cannot wrap below 0.
      const std::size_t room = kMaxKeptLineBytes - line.size();
      // A line of exactly the limit is not too long, even when its newline comes first in the next
      // buffer: that piece is empty, and 0 > 0 is false.
      if (piece.size() > room) tooLong = true;
      line.append(piece.substr(0, std::min(room, piece.size())));
      start_ += length;
      if (newline) {
        // Steps over the newline, so the next call starts on the following line.
        ++start_;
        return true;
      }
    }
  }

 private:
  // The end of the input and a read error both give false. The two positions are then 0, so the
  // buffer counts as empty.
  bool Fill() {
    start_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, stdin);
    return end_ > 0;
  }

  // A line may be longer than this buffer; Next then joins it from several fills.
  char buffer_[1 << 16];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Converts standard input line by line. Each line gets one line of output, whatever becomes of it,
// so a caller can match results to inputs by position.
int ConvertLines(tessarine::Method method) {
  bool anyFailed = false;
  bool anyInvalid = false;
  LineReader reader;
  tessarine::cli::Utf8Validator validator;
  std::string line;
  std::string out;
  bool tooLong = false;
  unsigned long lineNumber = 0;
  while (reader.Next(line, tooLong, validator)) {
    ++lineNumber;
    // The kept part of a too long line may stop anywhere, so its last byte need not be the line's
    // end.
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    out.clear();
    std::optional<std::u16string> input;
    // Dropping a carriage return, which is a whole character in UTF-8, leaves the validator's
    // verdict true for the shortened line.
    if (validator.Valid() && !tooLong) input = tessarine::cli::Utf8ToUtf16(line);
    // Validity is tested before length, so a line that is both too long and malformed is reported
    // as invalid UTF-8, not as an overflow.
    if (!validator.Valid()) {
      anyInvalid = true;
      std::fprintf(stderr, "tessarine: line %lu is not valid UTF-8\n", lineNumber);
      out = "error: invalid UTF-8";
    } else {
      // `input` is filled whenever it is read here: the line is valid and not too long, and
      // Utf8ToUtf16 accepts what the validator accepts.
      const tessarine::ConversionResult result = tooLong
                                                     ? tessarine::ConversionResult{ErrorNumber::Overflow, std::nullopt}
                                                     : tessarine::Tessarine::Convert(method, *input);
      if (result.Succeeded()) {
        AppendAscii(*result.text, out);
      } else {
        anyFailed = true;
        out = ErrorLine(result.error);
      }
    }
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  // ferror also catches a write that failed earlier in the loop, where the result of fwrite is not
  // looked at.
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  // Invalid UTF-8 outranks a failed conversion: a run with both exits 2.
  if (anyInvalid) return kExitBadUsage;
  return anyFailed || !written ? kExitConversionFailed : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // Help comes before the argument count, so "--help" works with further arguments after it. It is
  // recognized only in first place.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (argc < 2) {
    PrintUsageError("missing CODEPAGE");
    return kExitBadUsage;
  }
  if (argc > 3) {
    PrintUsageError("too many arguments");
    return kExitBadUsage;
  }
  const std::optional<tessarine::Method> method = ParseCodePage(argv[1]);
  if (!method) {
    std::fprintf(stderr,
                 "tessarine: unknown code page '%s' (one of 936 932 949 950 1256 1255 1250 1251 1253 1254 1257 "
                 "1258 874)\n",
                 argv[1]);
    return kExitBadUsage;
  }
  // The count decides, not the text: an empty INPUTTEXT is still converted as an argument and does
  // not switch to standard input.
  return argc == 3 ? ConvertArgument(*method, argv[2]) : ConvertLines(*method);
}
