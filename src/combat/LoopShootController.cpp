/*
 * Silences a layered loop once, at start: it stops whichever of the three sources are set, then
 * may disable itself depending on the scene.
 */
#include "combat/LoopShootController.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

namespace cg {

void LoopShootController::Reflect(Reflector<LoopShootController>& r) {
  r.Field("_nameSound", &LoopShootController::_nameSound).Doc("sound name of the loop");
  r.Field("_min", &LoopShootController::_min).Doc("low layer");
  r.Field("_mid", &LoopShootController::_mid).Doc("middle layer");
  r.Field("_max", &LoopShootController::_max).Doc("high layer");
}

void LoopShootController::Start() {
  // The text is fixed and is not built from _soundPower.
  Log::Info("Set power sound 0  0");
  for (const Ref<AudioSource>* source : {&_min, &_mid, &_max})
    if (AudioSource* s = source->Get()) s->Stop();
  const Scene* scene = GetNode().GetScene();
  // The match is exact, so renaming the menu scene means changing this string too.
  if (scene && scene->Name() == "00_MainMenu") SetEnabled(false);
}

}  // namespace cg
