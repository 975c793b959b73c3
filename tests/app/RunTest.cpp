/*
 * Tests the checks on start-up options, the frame loop and the seeding of the random generators,
 * without booting the game. Argument lists go through ParseOptions and then UnavailableReason,
 * which gives a reason only for combinations that cannot run. The loop is driven on a bare Runtime
 * holding one component that counts its updates. The seeding tests use generators shared by the
 * whole process, so they call SeedAll before each set of draws they compare.
 */
#include "app/FrameLoop.h"
#include "app/Game.h"
#include "app/Seeding.h"
#include "common/CollectionExtension.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cg {
namespace {

struct UnavailableCase {
  std::vector<std::string> args;
  std::string fragment;  // empty: the options can run
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// UnavailableCase. Failing cases then show their arguments as a command line.
void PrintTo(const UnavailableCase& c, std::ostream* os) {
  *os << "[";
  for (size_t i = 0; i < c.args.size(); ++i) *os << (i ? " " : "") << c.args[i];
  *os << "]";
}

class Unavailable : public ::testing::TestWithParam<UnavailableCase> {};

TEST_P(Unavailable, NamesWhatIsMissing) {
  const UnavailableCase& c = GetParam();
  const ParseResult parsed = ParseOptions(c.args);
  // This must be fatal, because the options are dereferenced on the next line. A row with a
  // mistyped option stops here and is not mistaken for an unavailable one.
  ASSERT_TRUE(parsed.options.has_value()) << parsed.message;
  const auto reason = UnavailableReason(*parsed.options);
  if (c.fragment.empty()) {
    EXPECT_FALSE(reason.has_value()) << *reason;
  } else {
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(c.fragment), std::string::npos) << *reason;
  }
}

// Neighbouring rows tie a refusal to its cause: --screenshot with --frames 1 can run with a window
// but not with --headless, and --headless alone is refused while adding --frames or --autoplay
// lets it run.
INSTANTIATE_TEST_SUITE_P(
    Table, Unavailable,
    ::testing::Values(UnavailableCase{{}, ""},
                      UnavailableCase{{"--window", "800x600", "--fast", "--fullscreen"}, ""},
                      UnavailableCase{{"--headless", "--autoplay", "--levels", "3"}, ""},
                      UnavailableCase{{"--headless", "--ads", "nofill", "--frames", "1"}, ""},
                      UnavailableCase{{"--headless", "--screenshot", "a.png", "--frames", "1"}, "--screenshot needs the window"},
                      UnavailableCase{{"--screenshot", "a.png", "--frames", "1"}, ""},
                      UnavailableCase{{"--headless", "--summary", "a.json", "--frames", "1"}, ""},
                      UnavailableCase{{"--headless"}, "without --frames or --autoplay"},
                      UnavailableCase{{"--headless", "--frames", "5", "--seed", "3", "--window", "300x600"}, ""}));

// Counts what the frame loop drives, as an independent observer.
class FrameCounter : public Component {
 public:
  using Component::Component;
  void Update() override {
    ++updates;
    lastDelta = GetTime().DeltaTime();
  }
  int updates = 0;
  float lastDelta = 0.f;
};

TEST(FrameLoop, UnpacedRunsExactlyTheFramesAskedForInVirtualTime) {
  Runtime rt;
  auto* counter = rt.CreateNode("counter")->AddComponent<FrameCounter>();
  FrameLoopSettings s;
  // No step is set, so the default applies: 45 frames of 1/30 s make the 1.5 s of game time
  // expected below, however long the loop really takes.
  s.frames = 45;
  EXPECT_EQ(RunFrameLoop(rt, s, {}), 45u);
  EXPECT_EQ(counter->updates, 45);
  EXPECT_FLOAT_EQ(counter->lastDelta, 1.f / 30.f);
  EXPECT_NEAR(rt.GetTime().GameTime(), 1.5, 1e-9);
}

TEST(FrameLoop, StopsBeforeTheFrameWhenAsked) {
  Runtime rt;
  auto* counter = rt.CreateNode("counter")->AddComponent<FrameCounter>();
  FrameLoopSettings s;  // no frame limit: only the stop request ends it
  // The request is asked before a frame starts. After the seventh update it turns true, so an
  // eighth frame never begins and the returned count agrees with the component's own.
  EXPECT_EQ(RunFrameLoop(rt, s, [&] { return counter->updates == 7; }), 7u);
  EXPECT_EQ(counter->updates, 7);
}

struct Draws {
  std::vector<uint64_t> numbers;
  std::string guid;
  uint64_t collection = 0;
  bool operator==(const Draws&) const = default;
};

// Drawing advances all three generators, so two results can be compared only if SeedAll ran just
// before each call.
Draws Draw() {
  Draws d;
  for (int i = 0; i < 4; ++i) d.numbers.push_back(Random::Global().NextU64());
  d.guid = Guid::New().ToString();
  d.collection = CollectionExtension::SystemRandom().NextU64();
  return d;
}

TEST(SeedAll, TheSameSeedRepeatsEveryGeneratorAndAnotherSeedDoesNot) {
  SeedAll(1234);
  const Draws first = Draw();
  SeedAll(1234);
  const Draws again = Draw();
  EXPECT_EQ(again.numbers, first.numbers);
  EXPECT_EQ(again.guid, first.guid);
  EXPECT_EQ(again.collection, first.collection);
  // A seed that differs by one must already change each of the three generators.
  SeedAll(1235);
  const Draws other = Draw();
  EXPECT_NE(other.numbers, first.numbers);
  EXPECT_NE(other.guid, first.guid);
  EXPECT_NE(other.collection, first.collection);
}

TEST(SeedAll, GeneratorsDrawFromDifferentStreams) {
  SeedAll(99);
  const uint64_t globalFirst = Random::Global().NextU64();
  // Seeding again puts every generator back at its start, so first draws are compared with first
  // draws.
  SeedAll(99);
  const Guid g = Guid::New();
  // The GUID's first six bytes are its generator's first draw, untouched by the version bits; with
  // a shared stream they would equal the global generator's first draw.
  uint64_t guidLow = 0;
  // Byte 0 lands in bits 0 to 7 and byte 5 in bits 40 to 47, which gives 48 bits to set against
  // the same 48 low bits of the global draw. The cast comes before the shift because a shift of 40
  // would not fit an int.
  for (int i = 0; i < 6; ++i) guidLow |= static_cast<uint64_t>(g.bytes[i]) << (8 * i);
  EXPECT_NE(globalFirst & 0xFFFFFFFFFFFFull, guidLow);
  SeedAll(99);
  EXPECT_NE(CollectionExtension::SystemRandom().NextU64(), globalFirst);
}

}  // namespace
}  // namespace cg
