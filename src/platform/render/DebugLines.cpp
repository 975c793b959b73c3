/*
 * Stores timed debug lines up to a fixed cap and drops the expired ones at frame end.
 */
#include "platform/render/DebugLines.h"

#include <algorithm>

namespace cg {

void DebugLines::Add(const glm::vec3& from, const glm::vec3& to, const Color& color, double duration, double now) {
  if (_lines.size() >= kMaxLines) {
    ++_dropped;
    return;
  }
  _lines.push_back({from, to, color, now + std::max(duration, 0.0)});
}

void DebugLines::EndFrame(double now) {
  // A zero-duration line added at this same `now` goes too.
  std::erase_if(_lines, [now](const DebugLine& l) { return l.until <= now; });
}

}  // namespace cg
