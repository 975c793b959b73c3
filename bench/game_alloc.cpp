// Heap allocations per fixed step of the real game while the player bot fights, headless: the real
// content boots to the main menu, the bot taps its way into the first level and plays it with its
// scripted finger (aims, fires, switches weapons) as --autoplay does. After a warm-up of combat
// (pools filled, first waves spawned, every kind of shot fired once), each iteration is one frame
// of 0.02 s, which holds exactly one fixed step; the counters report the allocations per step and
// how many of the measured steps were combat.
//
// A step where the level is not being played (a win or lose screen, the booster choice) is not
// counted: those screens are built when they open and allocate by design.
//
// The bot stands in for a player's finger, which costs the game nothing: what its own thinking
// allocates (it hit-tests the interface to choose where to drag) is reported apart, as
// bot_allocs_per_step, and is not part of allocs_per_step.
#include "AllocationCounter.h"

#include "../tests/support/GameRun.h"
#include "app/PlayerBot.h"
#include "flow/GameController.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace cg;

bool Fighting() {
  const GameController* gc = GameController::instance.Get();
  return gc && gc->inGame && gc->isBoosterSelected && !gc->matchOver && gc->health > 0.f;
}

struct GameBench {
  test::GameRun run;
  std::unique_ptr<PlayerBot> bot;

  bool Start(double warmUpSeconds) {
    if (!run.Boot()) return false;
    PlayerBotSettings settings;
    bot = std::make_unique<PlayerBot>(run.rt, settings);
    // Into the level: the bot navigates the menus and the booster choice.
    const int maxFrames = static_cast<int>(120.0 / test::kGameFrame);
    int frame = 0;
    for (; frame < maxFrames && !Fighting(); ++frame) Step();
    if (!Fighting()) return false;
    for (int i = 0; i < static_cast<int>(warmUpSeconds / test::kGameFrame); ++i) Step();
    return Fighting();
  }
  void Step() {
    Think();
    run.rt.Frame(test::kGameFrame);
  }
  void Think() { bot->Think(); }
};

void BM_GameStepAllocations(benchmark::State& state) {
  bench::g_countAllocations = false;
  GameBench b;
  if (!b.Start(4.0)) {
    state.SkipWithError("the bot did not reach combat in the first level");
    return;
  }
  size_t allocations = 0;
  size_t botAllocations = 0;
  int64_t combatSteps = 0;
  for (auto _ : state) {
    const bool fighting = Fighting();
    bench::g_countAllocations = fighting;
    const size_t beforeBot = bench::AllocationCount();
    b.Think();
    const size_t before = bench::AllocationCount();
    b.run.rt.Frame(test::kGameFrame);
    bench::g_countAllocations = false;
    if (fighting) {
      botAllocations += before - beforeBot;
      allocations += bench::AllocationCount() - before;
      ++combatSteps;
    }
  }
  const auto perStep = [&](size_t n) {
    return combatSteps > 0 ? static_cast<double>(n) / static_cast<double>(combatSteps) : 0.0;
  };
  state.counters["allocs_per_step"] = perStep(allocations);
  state.counters["bot_allocs_per_step"] = perStep(botAllocations);
  state.counters["combat_steps"] = static_cast<double>(combatSteps);
}
// A fixed count, so that every run measures the same stretch of the level.
BENCHMARK(BM_GameStepAllocations)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
