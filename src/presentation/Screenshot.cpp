/*
 * Checks F9 at each update and asks the render world for a capture named after the real time.
 */
#include "presentation/Screenshot.h"

#include "platform/input/Input.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Time.h"

#include <fmt/format.h>

namespace cg {

// 12.5 seconds gives "12.50_Screenshot.png"; captures within the same hundredth share a name.
std::string Screenshot::FileNameAt(double realSeconds) { return fmt::format("{:.2f}_Screenshot.png", realSeconds); }

void Screenshot::Update() {
  Runtime& rt = GetNode().GetRuntime();
  if (!Input::Of(rt).GetKeyDown(Key::F9)) return;
  RenderWorld::Of(rt).RequestScreenshot(FileNameAt(rt.GetTime().RealTime()));
}

}  // namespace cg
