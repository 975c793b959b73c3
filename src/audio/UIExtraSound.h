#pragma once
// Lets an interface element play a named sound of the table: call Play(), or put it on a node
// with a Button and every click plays it. It plays whatever the sound switch says, as the
// interface's own feedback.
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "audio/SynthClip.h"

#include <string>

namespace cg {


class UIExtraSound final : public Component {
 public:
  using Component::Component;

  std::string _nameSound;  // the entry of the sound table

  void Play();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UIExtraSound>& r) {
    r.Field("_nameSound", &UIExtraSound::_nameSound).Doc("entry of the sound table");
  }

 private:
  Handle<Button> _button;
  SubscriptionId _listener = 0;
};

// Hands a synthesised clip to the AudioSource on the same node when the node wakes, for sources
// that other components play and stop. With `levelAmbient` the source becomes the ambient loop
// that the preferences play while a level runs, unless the preferences already name one: the
// preferences window is a template of the interface and cannot point into the gameplay scene.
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
