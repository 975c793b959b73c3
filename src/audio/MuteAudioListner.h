#pragma once
// A mute flag for interface elements that toggle it; the game's audio does not read it.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class MuteAudioListner final : public Component {
 public:
  using Component::Component;
  bool _mute = false;
  void Mute() { _mute = true; }
  static void Reflect(Reflector<MuteAudioListner>& r) { r.Field("_mute", &MuteAudioListner::_mute); }
};

}  // namespace cg
