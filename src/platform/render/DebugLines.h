#pragma once
// Lines for inspection during development, kept by the RenderWorld: each has a colour and lasts
// for a number of seconds of real time (0: the frame it was added in). They are not part of the
// game's picture: back ends draw them over the screen's cameras, without depth, only while they
// are shown (the developer panel shows them while it is open). Lines added while hidden still age.
#include "platform/core/Color.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

namespace cg {

struct DebugLine {
  glm::vec3 from{0.f}, to{0.f};
  Color color;
  double until = 0.0;  // real time after which the line is gone
};

class DebugLines {
 public:
  // More lines than this are dropped (and counted), so a stray loop cannot exhaust memory.
  static constexpr size_t kMaxLines = 65536;

  bool Shown() const { return _shown; }
  void SetShown(bool shown) { _shown = shown; }

  // `now` is the current real time; a negative duration counts as 0.
  void Add(const glm::vec3& from, const glm::vec3& to, const Color& color, double duration, double now);
  const std::vector<DebugLine>& Lines() const { return _lines; }
  size_t Dropped() const { return _dropped; }
  // Removes the lines whose time is over once the frame at real time `now` was drawn.
  void EndFrame(double now);
  void Clear() { _lines.clear(); }

 private:
  std::vector<DebugLine> _lines;
  size_t _dropped = 0;
  bool _shown = false;
};

}  // namespace cg
