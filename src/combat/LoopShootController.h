#pragma once
// The looping shot sound of the scene: three layered audio sources (low, middle, high) for a
// sound name. It is kept quiet: at start it reports its power, stops its sources, and in the main
// menu scene it switches itself off.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <string>

namespace cg {

class AudioSource;

class LoopShootController final : public Component {
 public:
  using Component::Component;

  std::string _nameSound;
  Ref<AudioSource> _min, _mid, _max;
  float _soundPower = 0.f;

  void Start() override;

  static void Reflect(Reflector<LoopShootController>& r);
};

}  // namespace cg
