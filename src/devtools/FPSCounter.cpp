/*
 * Counts frames against real time and, once `frequency` seconds have gathered, writes the rate to
 * the label and starts a new count.
 */
#include "devtools/FPSCounter.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>

namespace cg {

int FPSCounter::Rate(int frames, float f) {
  // Written as a negated comparison so that NaN is caught along with zero and negative periods. 30
  // frames over 0.5 seconds give 60.
  if (!(f > 0.f)) return 0;
  return static_cast<int>(std::lround(static_cast<double>(frames) / f));
}

void FPSCounter::Awake() {
  textMesh = GetNode().GetComponent<Text>();
  if (!textMesh) Log::Warningf("FPSCounter on '{}' has no label to show the rate on", GetNode().Path());
}

void FPSCounter::LateUpdate() {
  // An unusable period stops the counting altogether, and _warned keeps the warning from repeating
  // in each frame.
  if (!(frequency > 0.f)) {
    if (!_warned) Log::Warningf("FPSCounter on '{}': frequency must be above 0 seconds", GetNode().Path());
    _warned = true;
    return;
  }
  timer += GetTime().RealDeltaTime();
  ++frameCount;
  if (timer < frequency) return;
  timer = 0.f;
  if (textMesh) textMesh->text = std::to_string(Rate(frameCount, frequency));
  frameCount = 0;
}

void FPSCounter::Reflect(Reflector<FPSCounter>& r) {
  r.Field("frequency", &FPSCounter::frequency).Range(0.01, 60.0).Doc("seconds between refreshes");
}

}  // namespace cg
