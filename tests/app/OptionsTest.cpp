/*
 * Checks the command-line parser in isolation, with no process started. A table of argument lists
 * covers the calls that yield no options, both usage errors and the help and version requests, and
 * one parameterised test checks status and message for each row. The separate tests cover the
 * layout of the help text, the defaults, accepted values, the window limits and the argc/argv
 * form. A new refusal needs just a new table row.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace cg {
namespace {

// One row of the table: the arguments without the program name, the expected status and part of
// the message.
struct UsageCase {
  std::vector<std::string> args;
  int exitCode;
  std::string fragment;  // must appear in the message
};

// Readable test names in CTest: the arguments as typed.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << "[";
  // An empty argument prints as '', otherwise a row such as --seed with an empty value would look
  // like --seed with none.
  for (size_t i = 0; i < c.args.size(); ++i) *os << (i ? " " : "") << (c.args[i].empty() ? "''" : c.args[i]);
  *os << "]";
}

class ParseOptionsUsage : public ::testing::TestWithParam<UsageCase> {};

// Help and version succeed and still carry no options, since there is nothing to run after them.
// Their text may span lines, so the one-line rule and the program-name prefix are checked for
// errors alone.
TEST_P(ParseOptionsUsage, EndsWithTheExpectedStatusAndReason) {
  const UsageCase& c = GetParam();
  const ParseResult r = ParseOptions(c.args);
  EXPECT_FALSE(r.options.has_value());
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_NE(r.message.find(c.fragment), std::string::npos) << r.message;
  if (c.exitCode != kExitSuccess) {
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << "a usage error is one line: " << r.message;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(r.message.rfind("cloudgunner: ", 0), 0u) << r.message;
  }
}

// Numbers sit just past a limit where there is one: 63 and 16385 for a window side, 2^64 for the
// seed, 2^31 for the levels. A side too long to read as a number is reported as a bad format, not
// as out of range. Rows that test a bot option's value also pass --autoplay, so that the missing
// bot cannot be the reason for the refusal. Choices are case-sensitive: "Play" is refused where
// "play" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseOptionsUsage,
    ::testing::Values(
        UsageCase{{"--version"}, kExitSuccess, "cloudgunner 0.1.0"},
        UsageCase{{"--help"}, kExitSuccess, "Usage: cloudgunner"},
        UsageCase{{"-h"}, kExitSuccess, "--frames N"},
        // unknown flags, extra arguments, missing or repeated values
        UsageCase{{"--bogus"}, kExitUsage, "--bogus"},
        UsageCase{{"-x"}, kExitUsage, "-x"},
        UsageCase{{"--headless", "level3"}, kExitUsage, "level3"},
        UsageCase{{"--seed"}, kExitUsage, "--seed"},
        UsageCase{{"--seed", "1", "--seed", "2"}, kExitUsage, "--seed"},
        // --window
        UsageCase{{"--window", "800"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "800x"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "x600"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "-800x600"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "800x600x2"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "800.5x600"}, kExitUsage, "is not WxH"},
        UsageCase{{"--window", "0x600"}, kExitUsage, "out of range"},
        UsageCase{{"--window", "63x600"}, kExitUsage, "out of range"},
        UsageCase{{"--window", "800x16385"}, kExitUsage, "out of range"},
        UsageCase{{"--window", "99999999999999999999x600"}, kExitUsage, "is not WxH"},
        // --seed
        UsageCase{{"--seed", "-1"}, kExitUsage, "'-1' is not an unsigned 64-bit"},
        UsageCase{{"--seed", "18446744073709551616"}, kExitUsage, "not an unsigned 64-bit"},
        UsageCase{{"--seed", "12abc"}, kExitUsage, "'12abc'"},
        UsageCase{{"--seed", "+5"}, kExitUsage, "'+5'"},
        UsageCase{{"--seed", ""}, kExitUsage, "--seed"},
        // --levels and --frames
        UsageCase{{"--autoplay", "--levels", "0"}, kExitUsage, "--levels: '0' is not a positive"},
        UsageCase{{"--autoplay", "--levels", "-3"}, kExitUsage, "--levels: '-3' is not a positive"},
        UsageCase{{"--autoplay", "--levels", "2147483648"}, kExitUsage, "too large"},
        UsageCase{{"--frames", "0"}, kExitUsage, "--frames: '0' is not a positive"},
        UsageCase{{"--frames", "1.5"}, kExitUsage, "--frames: '1.5'"},
        UsageCase{{"--frames", "ten"}, kExitUsage, "--frames: 'ten'"},
        // choices
        UsageCase{{"--autoplay", "--bot", "fly"}, kExitUsage, "'fly' is not one of: play, idle"},
        UsageCase{{"--autoplay", "--bot", "Play"}, kExitUsage, "--bot"},
        UsageCase{{"--autoplay", "--revive", "maybe"}, kExitUsage, "is not one of: yes, no"},
        UsageCase{{"--ads", "some"}, kExitUsage, "is not one of: fill, nofill"},
        // bot options without the bot
        UsageCase{{"--levels", "3"}, kExitUsage, "--levels needs --autoplay"},
        UsageCase{{"--bot", "idle"}, kExitUsage, "--bot needs --autoplay"},
        UsageCase{{"--revive", "no"}, kExitUsage, "--revive needs --autoplay"},
        // empty paths
        UsageCase{{"--data-dir", ""}, kExitUsage, "--data-dir: the path is empty"},
        UsageCase{{"--content="}, kExitUsage, "--content"},
        UsageCase{{"--summary", ""}, kExitUsage, "--summary: the path is empty"}));

TEST(ParseOptions, HelpListsEveryOptionOnItsOwnLine) {
  const ParseResult r = ParseOptions(std::vector<std::string>{"--help"});
  for (const char* line : {"--window WxH", "--fullscreen", "--data-dir DIR", "--content DIR", "--seed N",
                           "--headless", "--autoplay", "--levels N", "--bot play|idle", "--revive yes|no",
                           "--ads fill|nofill", "--fast", "--frames N", "--screenshot FILE", "--summary FILE",
                           "--help", "--version"}) {
    const size_t at = r.message.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    // On the first line rfind finds nothing and returns npos; adding 1 wraps it to 0, the start of
    // the text.
    const size_t lineStart = r.message.rfind('\n', at) + 1;
    // For a last line without a newline this is npos, and substr then stops at the end of the
    // text.
    const size_t lineEnd = r.message.find('\n', at);
    const std::string text = r.message.substr(lineStart, lineEnd - lineStart);
    // Name and description share the line: the description follows the name's column.
    EXPECT_GT(text.size(), std::string(line).size() + 10) << text;
  }
}

TEST(ParseOptions, NoArgumentsGiveTheDefaults) {
  const ParseResult r = ParseOptions(std::vector<std::string>{});
  ASSERT_TRUE(r.options.has_value()) << r.message;
  const Options& o = *r.options;
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(o.window, (WindowSize{540, 1170}));
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.fast);
  // Seed and frames stay unset rather than zero, so a caller can tell "not given" from a given
  // number.
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_FALSE(o.frames.has_value());
  EXPECT_TRUE(o.revive);
  EXPECT_EQ(o.bot, BotMode::Play);
  // Without --ads the value is neither Fill nor NoFill, so leaving the flag out stays distinct
  // from both choices.
  EXPECT_EQ(o.ads, AdFill::ProviderDefault);
  EXPECT_TRUE(o.dataDir.empty());
  EXPECT_TRUE(o.contentDir.empty());
}

// One call mixes the accepted spellings: a capital X in the size, a value joined with "=" and
// values as separate arguments. The seed is the largest 64-bit number, the frame count does not
// fit in 32 bits, and the data path contains a space that must survive.
TEST(ParseOptions, GoodValuesArriveInTheOptions) {
  const ParseResult r = ParseOptions(std::vector<std::string>{
      "--window", "720X1280", "--seed", "18446744073709551615", "--headless", "--autoplay", "--levels=3", "--bot",
      "idle", "--revive", "no", "--ads", "nofill", "--frames", "9000000000", "--data-dir", "/tmp/cg data",
      "--content", "c", "--screenshot", "s.png", "--summary", "s.json", "--fullscreen"});
  ASSERT_TRUE(r.options.has_value()) << r.message;
  const Options& o = *r.options;
  EXPECT_EQ(o.window, (WindowSize{720, 1280}));
  EXPECT_EQ(o.seed, UINT64_MAX);
  EXPECT_TRUE(o.headless);
  // --fast is not among the arguments, so this can only come from --headless.
  EXPECT_TRUE(o.fast) << "--headless implies --fast";
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.levels, 3);
  EXPECT_EQ(o.bot, BotMode::Idle);
  EXPECT_FALSE(o.revive);
  EXPECT_EQ(o.ads, AdFill::NoFill);
  EXPECT_EQ(o.frames, 9000000000ull);
  EXPECT_EQ(o.dataDir, "/tmp/cg data");
  EXPECT_EQ(o.contentDir, "c");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.summary, "s.json");
  EXPECT_TRUE(o.fullscreen);
}

// Smallest width with largest height; together with the refused 63 and 16385 in the table, this
// pins both limits exactly.
TEST(ParseOptions, WindowBoundsAreInclusive) {
  const ParseResult r = ParseOptions(std::vector<std::string>{"--window", "64x16384"});
  ASSERT_TRUE(r.options.has_value()) << r.message;
  EXPECT_EQ(r.options->window, (WindowSize{kMinWindowSide, kMaxWindowSide}));
}

TEST(ParseOptions, ArgvFormSkipsTheProgramName) {
  // The count passed below must match this array. If the first entry were parsed too, it would be
  // refused as an extra argument, as "level3" is in the table.
  const char* argv[] = {"/usr/bin/cloudgunner", "--seed", "7", "--ads", "fill"};
  const ParseResult r = ParseOptions(5, argv);
  ASSERT_TRUE(r.options.has_value()) << r.message;
  EXPECT_EQ(r.options->seed, 7u);
  EXPECT_EQ(r.options->ads, AdFill::Fill);
}

}  // namespace
}  // namespace cg
