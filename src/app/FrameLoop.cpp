/*
 * Steps the runtime one frame at a time until the frame limit, the stop callback or the runtime's
 * own quit request ends the loop. Paced runs also keep a moving deadline, which a change of the
 * wanted rate shifts before the sleep.
 */
#include "app/FrameLoop.h"

#include "platform/scene/Runtime.h"

#include <cassert>
#include <chrono>
#include <thread>

namespace cg {

uint64_t RunFrameLoop(Runtime& runtime, const FrameLoopSettings& settings, const std::function<bool()>& shouldStop) {
  assert(settings.frameRate > 0.0);
  using Clock = std::chrono::steady_clock;
  double period = 1.0 / settings.frameRate;
  auto periodTicks = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
  auto previous = Clock::now();
  auto deadline = previous + periodTicks;

  uint64_t count = 0;
  while (!settings.frames || count < *settings.frames) {
    if ((shouldStop && shouldStop()) || runtime.QuitRequested()) break;
    double delta = period;
    // The first frame has no earlier one to measure, so it gets the nominal period.
    if (settings.paced && count > 0) {
      const auto now = Clock::now();
      delta = std::chrono::duration<double>(now - previous).count();
      previous = now;
    }
    runtime.Frame(delta);
    ++count;
    if (settings.paced) {
      if (settings.targetFrameRate) {
        const double wanted = settings.targetFrameRate();
        const double next = wanted > 0.0 ? 1.0 / wanted : 1.0 / settings.frameRate;
        if (next != period) {
          // The deadline already contains the old period, so it moves by the difference: going
          // from 30 to 60 frames per second brings it about 16.7 ms nearer.
          deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next - period));
          period = next;
          periodTicks = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
        }
      }
      std::this_thread::sleep_until(deadline);
      // Stepping from the deadline, not from the moment of waking, keeps late wake-ups from adding
      // up.
      deadline += periodTicks;
      // After a stall (a debugger, a slow disk) start afresh instead of racing to catch up.
      if (Clock::now() > deadline + 4 * periodTicks) deadline = Clock::now() + periodTicks;
    }
  }
  return count;
}

}  // namespace cg
