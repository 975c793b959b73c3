#pragma once
// Stub: only the shared scene buffer that the game flow points cameras at (SetChild). The
// reduced-resolution rendering that creates the buffer and shows it on screen (SetRes,
// SetSceneBuffer, GetRes) belongs to the presentation utilities issue, which completes this class.
#include <memory>

namespace cg {

class RenderTexture;

class SetRes {
 public:
  // Screen pixels per buffer pixel along each axis.
  static inline int pixelScale = 1;
  // The reduced-resolution buffer the scene cameras draw into; null until the presentation
  // utilities create it, in which case cameras draw to the screen.
  static inline std::shared_ptr<RenderTexture> SceneBuffer;
};

}  // namespace cg
