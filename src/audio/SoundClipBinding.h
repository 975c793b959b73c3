#pragma once
// Hands a synthesised clip to the AudioSource on the same node when the node wakes, for sources
// that other components play and stop. With `levelAmbient` the source becomes the ambient loop
// that the preferences play while a level runs, unless the preferences already name one: the
// preferences window is a template of the interface and cannot point into the gameplay scene.
#include "audio/SynthClip.h"
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class SoundClipBinding final : public Component {
 public:
  using Component::Component;
  AssetRef<SynthClip> clip;
  bool levelAmbient = false;
  void Awake() override;
  void Start() override;
  static void Reflect(Reflector<SoundClipBinding>& r);
};

}  // namespace cg
