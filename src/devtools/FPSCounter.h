#pragma once
// Shows the frame rate on the label of its node, refreshed every `frequency` seconds of real time
// (a paused game still draws frames).
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class Text;

class FPSCounter final : public Component {
 public:
  using Component::Component;

  Text* textMesh = nullptr;  // the label on this node, taken when the component is created
  float frequency = 0.5f;    // seconds between refreshes
  float timer = 0.f;
  int frameCount = 0;

  // What the label shows after `frames` frames counted over a refresh period of `frequency`.
  static int Rate(int frames, float frequency);

  void Awake() override;
  // Runs after the frame's other updates, so the frame is counted once all of it ran.
  void LateUpdate() override;

  static void Reflect(Reflector<FPSCounter>& r);

 private:
  bool _warned = false;
};

}  // namespace cg
