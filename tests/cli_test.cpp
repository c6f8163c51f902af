// The command-line tool, run as a separate process with files for its three streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "component/Tessarine.h"

extern char** environ;

namespace tessarine {
namespace {

constexpr const char* kTool = TESSARINE_CLI_PATH;

// A file in the test's temporary directory, removed again at the end of its scope.
class TempFile {
 public:
  explicit TempFile(const std::string& content = "") {
    std::string pattern = ::testing::TempDir() + "tessarine_cli_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = pattern;
    std::size_t written = 0;
    while (written < content.size()) {
      const ssize_t n = write(fd, content.data() + written, content.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::remove(path_.c_str()); }

  const std::string& Path() const { return path_; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::string path_;
};

struct Outcome {
  int exitCode;  // 128 + the signal when the tool was killed by one
  std::string out;
  std::string err;
};

Outcome RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  const TempFile in(input);
  const TempFile out;
  const TempFile err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.Path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.Path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.Path().c_str(), O_WRONLY | O_TRUNC, 0);

  std::vector<std::string> argvStrings = {kTool};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kTool, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << kTool;
    return {-1, "", ""};
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {exitCode, out.Read(), err.Read()};
}

using testing::Repeat;

const std::string kGrinning = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 code units

struct Case {
  std::vector<std::string> args;
  std::string input;
  int exitCode;
  std::string out;
  std::string err;
};

void ExpectOutcome(const Case& c) {
  const Outcome got = RunTool(c.args, c.input);
  std::string label;
  for (const std::string& arg : c.args) label += " [" + arg.substr(0, 24) + (arg.size() > 24 ? "...]" : "]");
  EXPECT_EQ(got.exitCode, c.exitCode) << label;
  EXPECT_TRUE(got.out == c.out) << label << "\nstdout: " << got.out.substr(0, 200);
  EXPECT_EQ(got.err, c.err) << label;
}

TEST(CommandLine, ArgumentMode) {
  const std::vector<Case> cases = {
      {{"1251", "0xCF0xF00xE80xE20xE50xF2"}, "", 0, "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;\n", ""},
      {{"874", "0xDB"}, "", 0, "&#63681;\n", ""},
      {{"1251", ""}, "", 0, "\n", ""},
      {{"936", "0x410xC40xE3"}, "", 0, "&#65;&#20320;\n", ""},
      {{"1253", "0x410xFF"}, "", 1, "", "error 9: Subscript out of range (0x800A0009)\n"},
      {{"1250", "0x410x7F"}, "", 1, "", "error 9: Subscript out of range (0x800A0009)\n"},
      {{"1251", Repeat("0x41", 8191) + "0x4"}, "", 1, "", "error 6: Overflow (0x800A0006)\n"},
      // An argument mode run does not read standard input.
      {{"1251", "0x41"}, "0x42\n", 0, "&#65;\n", ""},
  };
  for (const Case& c : cases) ExpectOutcome(c);

  for (const MethodInfo& info : kMethods) {
    ExpectOutcome({{std::to_string(info.codePage), "0x41"}, "", 0, "&#65;\n", ""});
  }
}

TEST(CommandLine, StdinMode) {
  const std::vector<Case> cases = {
      // One line out per line in; a failure is reported in its line and the run goes on.
      {{"1253"}, "0x41\n0x410xFF\n\n0x42\n", 1, "&#65;\nerror 9: Subscript out of range\n\n&#66;\n", ""},
      {{"1251"}, Repeat("0x41", 8192) + "\n0x41\n", 1, "error 6: Overflow\n&#65;\n", ""},
      {{"1251"}, "0x41\r\n0x42\r\n\r\n", 0, "&#65;\n&#66;\n\n", ""},
      {{"1251"}, "0x41\n0x42", 0, "&#65;\n&#66;\n", ""},
      {{"1251"}, "", 0, "", ""},
      {{"1251"}, Repeat("0x41", 8191) + "0x\n", 0, Repeat("&#65;", 8191) + "\n", ""},
      // A line far past the longest InputText is not kept whole: it fails with the overflow
      // error, or as invalid UTF-8 when a bad byte lies beyond the kept part.
      {{"1251"}, Repeat("0x41", 100000) + "\n0x42\n", 1, "error 6: Overflow\n&#66;\n", ""},
      {{"1251"},
       Repeat("0x41", 100000) + "\xFF\n0x42\n",
       2,
       "error: invalid UTF-8\n&#66;\n",
       "tessarine: line 1 is not valid UTF-8\n"},
  };
  for (const Case& c : cases) ExpectOutcome(c);
}

TEST(CommandLine, StdinModeKeepsLinesInStepOverALongRun) {
  std::string input;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    const bool fails = i % 7 == 3;
    input += fails ? "0x410xFF\n" : "0xE10x" + std::string(i % 2 ? "E2" : "41") + "\n";
    expected += fails ? "error 9: Subscript out of range\n" : (i % 2 ? "&#945;&#946;\n" : "&#945;&#65;\n");
  }
  ExpectOutcome({{"1253"}, input, 1, expected, ""});
}

TEST(CommandLine, Utf8CountsUtf16CodeUnits) {
  const std::string longest = Repeat(kGrinning, 16383);  // 32766 code units
  const std::vector<Case> cases = {
      {{"1251", longest}, "", 0, "\n", ""},
      {{"1251", longest + "A"}, "", 1, "", "error 6: Overflow (0x800A0006)\n"},
      {{"1251", Repeat(kGrinning, 16384)}, "", 1, "", "error 6: Overflow (0x800A0006)\n"},
      // The digit pair is the third and fourth code unit, whatever the UTF-8 byte count.
      {{"1251", kGrinning + "41"}, "", 0, "&#65;\n", ""},
      {{"1251", "\xC3\xA9x41"}, "", 0, "&#65;\n", ""},
      {{"1251", "\xE2\x82\xACx41"}, "", 0, "&#65;\n", ""},
      {{"1251"}, longest + "\n" + longest + "A\n" + kGrinning + "41\n", 1, "\nerror 6: Overflow\n&#65;\n", ""},
  };
  for (const Case& c : cases) ExpectOutcome(c);
}

TEST(CommandLine, InvalidUtf8) {
  const std::vector<std::string> invalid = {
      "\xFF",  // never a UTF-8 byte
      "0x\x80"
      "1",                 // continuation byte without a lead
      "0x\xC3",            // truncated sequence
      "\xC0\x80",          // overlong form
      "\xED\xA0\x80",      // surrogate code point
      "\xF4\x90\x80\x80",  // past U+10FFFF
  };
  for (const std::string& text : invalid) {
    const Outcome got = RunTool({"1251", text});
    EXPECT_EQ(got.exitCode, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find("UTF-8"), std::string::npos) << got.err;
  }

  // In standard input the bad line still gets its one line, the others convert, and the
  // run ends with 2 even when conversions failed too.
  const Outcome got = RunTool({"1253"}, "0x41\n0x\xC3\n0x410xFF\n0x42\n");
  EXPECT_EQ(got.exitCode, 2);
  std::vector<std::string> lines;
  std::istringstream out(got.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << got.out;
  EXPECT_EQ(lines[0], "&#65;");
  EXPECT_EQ(lines[1].rfind("error", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "error 9: Subscript out of range");
  EXPECT_EQ(lines[3], "&#66;");
  EXPECT_NE(got.err.find("line 2"), std::string::npos) << got.err;
  EXPECT_NE(got.err.find("UTF-8"), std::string::npos) << got.err;
}

TEST(CommandLine, Usage) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"1252"},
      {"1252", "0x41"},
      {"abc", "0x41"},
      {""},
      {"-874", "0x41"},
      {"99999999999999999999", "0x41"},
      {"1251", "0x41", "0x42"},
  };
  for (const auto& args : bad) {
    const Outcome got = RunTool(args, "0x41\n");
    EXPECT_EQ(got.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(got.out, "") << ::testing::PrintToString(args);
    EXPECT_NE(got.err, "") << ::testing::PrintToString(args);
  }

  const Outcome help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"CODEPAGE", "INPUTTEXT", "936 932 949 950 1256 1255 1250 1251 1253 1254 1257 1258 874",
                           "standard input", "32766", "UTF-8", "exits 1"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace tessarine
