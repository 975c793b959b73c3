/*
 * Turns the argument list into either a filled Options or an exit code with a message to print.
 * CLI11 matches the flags and writes flags and paths straight into Options, while numbers, sizes
 * and choices land in RawValues as text. The helpers then convert that text one value at a time;
 * each returns an error message, and an empty one means success. The first error ends the checks
 * and goes through Usage, so the user sees a single reason.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

namespace cg {

namespace {

// Values are taken as text and converted here rather than by CLI11, so that every bad value gets
// the same kind of message: the flag, the value as typed and what was expected.
struct RawValues {
  std::string window, seed, levels, bot, revive, ads, frames;
};

// The whole text must be digits that fit 64 bits. from_chars skips no blanks and takes no plus
// sign, nor a minus for an unsigned type; "12x" leaves ptr at the x and is refused, and
// 18446744073709551616 comes back as out of range.
std::optional<uint64_t> ParseUnsigned(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Splits at the first x of either case: "540x1170" gives 540 and 1170, while "540x" fails on its
// empty half and "1x2x3" on "2x3". The output is written only on success, so an error leaves the
// default size in place.
std::string ParseWindow(const std::string& text, WindowSize& out) {
  const size_t x = text.find_first_of("xX");
  const std::string shape = "--window: " + Quoted(text) + " is not WxH (width x height in pixels, e.g. 540x1170)";
  if (x == std::string::npos) return shape;
  auto w = ParseUnsigned(std::string_view(text).substr(0, x));
  auto h = ParseUnsigned(std::string_view(text).substr(x + 1));
  if (!w || !h) return shape;
  // The sides are compared as 64-bit values, before the casts to int below, so a huge number
  // cannot wrap into the permitted range.
  if (*w < kMinWindowSide || *w > kMaxWindowSide || *h < kMinWindowSide || *h > kMaxWindowSide) {
    return "--window: " + text + " is out of range; each side must be " + std::to_string(kMinWindowSide) +
           " to " + std::to_string(kMaxWindowSide) + " pixels";
  }
  out = {static_cast<int>(*w), static_cast<int>(*h)};
  return {};
}

// Zero is refused together with text that is no number. The caller picks max to suit the type it
// stores the result in.
std::string ParsePositive(const char* flag, const std::string& text, uint64_t max, uint64_t& out) {
  auto v = ParseUnsigned(text);
  if (!v || *v == 0) return std::string(flag) + ": " + Quoted(text) + " is not a positive whole number";
  if (*v > max) return std::string(flag) + ": " + text + " is too large (at most " + std::to_string(max) + ")";
  out = *v;
  return {};
}

template <class E>
struct Choice {
  const char* name;
  E value;
};

// Matches the exact spelling, case included, and lists the table's names when nothing fits: "Play"
// for --bot gives "--bot: 'Play' is not one of: play, idle". The array size is deduced, so a new
// row in a table extends both the match and the message.
template <class E, size_t N>
std::string ParseChoice(const char* flag, const std::string& text, const Choice<E> (&choices)[N], E& out) {
  for (const auto& c : choices) {
    if (text == c.name) {
      out = c.value;
      return {};
    }
  }
  std::string names;
  for (const auto& c : choices) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return std::string(flag) + ": " + Quoted(text) + " is not one of: " + names;
}

// Leaves options empty, which is how the caller knows that the program must not run.
ParseResult Usage(std::string reason) {
  ParseResult r;
  r.exitCode = kExitUsage;
  // CLI11 messages may span lines (help hints); the contract is one line on stderr.
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  r.message = "cloudgunner: " + reason + " (see --help)";
  return r;
}

constexpr Choice<BotMode> kBotChoices[] = {{"play", BotMode::Play}, {"idle", BotMode::Idle}};
constexpr Choice<bool> kReviveChoices[] = {{"yes", true}, {"no", false}};
constexpr Choice<AdFill> kAdChoices[] = {{"fill", AdFill::Fill}, {"nofill", AdFill::NoFill}};

}  // namespace

std::string VersionLine() { return std::string("cloudgunner ") + CG_VERSION; }

ParseResult ParseOptions(int argc, const char* const argv[]) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program name, which the other overload does not expect.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseOptions(args);
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  // CLI11 keeps references to members of these two and writes through them during the parse, so
  // both must outlive it.
  Options o;
  RawValues raw;

  CLI::App app("Cloudgunner: an arcade shooter. You are the gunner of a plane in a scrolling 3D world.",
               "cloudgunner");
  app.get_formatter()->column_width(24);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", VersionLine(), "print the version and exit");
  app.footer(
      "The data folder defaults to $XDG_DATA_HOME/cloudgunner, else ~/.local/share/cloudgunner.\n"
      "Exit status: 0 on success; 2 on bad usage or bad content, with a one-line reason on stderr;\n"
      "1 on any other failure.");

  // Every value option is single: a repeated one is a mistake, not "the last one wins".
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  // An option copies the defaults at the moment it is added, so the policy above has to be set
  // before these calls.
  app.add_option("--window", raw.window, "window size in pixels (default 540x1170)")->type_name("WxH");
  app.add_flag("--fullscreen", o.fullscreen, "fill the whole screen");
  app.add_option("--data-dir", o.dataDir,
                 "folder of the store, analytics and log (default: see below)")
      ->type_name("DIR");
  app.add_option("--content", o.contentDir, "content folder (default: the installed or source-tree content)")
      ->type_name("DIR");
  app.add_option("--seed", raw.seed, "seed every random generator (unsigned 64-bit)")->type_name("N");
  app.add_flag("--headless", o.headless, "no window, no GPU, no audio device; implies --fast");
  app.add_flag("--autoplay", o.autoplay, "the player bot plays through pointer input and buttons");
  app.add_option("--levels", raw.levels, "with --autoplay: stop after N finished levels")->type_name("N");
  app.add_option("--bot", raw.bot, "with --autoplay: play aims and fires, idle never fires")
      ->type_name("play|idle");
  app.add_option("--revive", raw.revive, "with --autoplay: accept the revive offer (default yes)")
      ->type_name("yes|no");
  app.add_option("--ads", raw.ads, "local ads: every ad ready and paying, or none ever ready")
      ->type_name("fill|nofill");
  app.add_flag("--fast", o.fast, "no real-time pacing (always on with --headless)");
  app.add_option("--frames", raw.frames, "quit after N frames")->type_name("N");
  app.add_option("--screenshot", o.screenshot, "write the last frame as PNG before quitting")->type_name("FILE");
  app.add_option("--summary", o.summary, "write a JSON summary of the run")->type_name("FILE");
  app.add_flag("--dev", o.dev, "open the developer panel at start (F1 toggles it)");

  try {
    // CLI11's vector overload expects the arguments last to first and consumes them, hence a
    // reversed copy: --seed 7 is passed as 7, --seed.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // The help and version exceptions derive from ParseError, so their handlers must stay ahead of
    // the general one, which would report them as bad usage. The exit code keeps its default of
    // success.
    ParseResult r;
    r.message = app.help();
    return r;
  } catch (const CLI::CallForVersion& e) {
    ParseResult r;
    r.message = std::string(e.what()) + "\n";
    return r;
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }

  // Asks CLI11 whether the flag appeared instead of testing the text, since an empty value given
  // by the user must still be checked.
  const auto given = [&](const char* flag) { return app.count(flag) > 0; };
  std::string error;
  // Values are checked in this fixed order, not in the order typed; once error is set, the later
  // steps are skipped.
  if (given("--window")) error = ParseWindow(raw.window, o.window);
  if (error.empty() && given("--seed")) {
    if (auto v = ParseUnsigned(raw.seed)) {
      o.seed = *v;
    } else {
      error = "--seed: " + Quoted(raw.seed) + " is not an unsigned 64-bit whole number";
    }
  }
  if (error.empty() && given("--levels")) {
    uint64_t v = 0;
    // The INT_MAX limit makes the cast below lossless: 2147483648 is reported as too large.
    error = ParsePositive("--levels", raw.levels, INT_MAX, v);
    if (error.empty()) o.levels = static_cast<int>(v);
  }
  if (error.empty() && given("--frames")) {
    uint64_t v = 0;
    error = ParsePositive("--frames", raw.frames, UINT64_MAX, v);
    if (error.empty()) o.frames = v;
  }
  if (error.empty() && given("--bot")) error = ParseChoice("--bot", raw.bot, kBotChoices, o.bot);
  if (error.empty() && given("--revive")) error = ParseChoice("--revive", raw.revive, kReviveChoices, o.revive);
  if (error.empty() && given("--ads")) error = ParseChoice("--ads", raw.ads, kAdChoices, o.ads);
  for (const char* flag : {"--data-dir", "--content", "--screenshot", "--summary"}) {
    if (!error.empty()) break;
    // An empty path in Options stands for the default folder or for no output file, so without
    // this check an explicit empty path would pass as a flag not given.
    if (given(flag) && app.get_option(flag)->as<std::string>().empty()) {
      error = std::string(flag) + ": the path is empty";
    }
  }
  // These only steer the player bot; without it they would be silently ignored.
  for (const char* flag : {"--levels", "--bot", "--revive"}) {
    if (!error.empty()) break;
    if (given(flag) && !o.autoplay) error = std::string(flag) + " needs --autoplay";
  }
  if (!error.empty()) return Usage(error);

  // Done after the parse, so the order of the flags does not matter. RunRuntime decides on pacing
  // from fast alone and relies on this.
  if (o.headless) o.fast = true;
  ParseResult r;
  r.options = std::move(o);
  return r;
}

}  // namespace cg
