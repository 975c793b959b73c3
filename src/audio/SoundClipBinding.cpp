/*
 * Sets up the AudioSource beside the component in two separate steps: Awake fills in its clip, and
 * Start may publish that same source to the shared preferences object.
 */
#include "audio/SoundClipBinding.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "progression/PreferencesManager.h"

namespace cg {

void SoundClipBinding::Awake() {
  AudioSource* source = GetNode().GetComponent<AudioSource>();
  if (!source) {
    Log::Warning("SoundClipBinding on '" + GetNode().Name() + "': needs an AudioSource on the same node");
    return;
  }
  // An unset clip reference leaves whatever clip the source already had.
  if (const SynthClip* c = clip.Get()) source->clip = c->Clip();
}

void SoundClipBinding::Start() {
  if (!levelAmbient) return;
  PreferencesManager* preferences = PreferencesManager::instance.Get();
  // A missing source passes silently here because Awake has already warned about it.
  AudioSource* source = GetNode().GetComponent<AudioSource>();
  // Looked up again after every load of the gameplay scene: the old source went with it.
  if (preferences && source && !preferences->ambientSound) preferences->ambientSound = source;
}

void SoundClipBinding::Reflect(Reflector<SoundClipBinding>& r) {
  r.Field("clip", &SoundClipBinding::clip).Required().Doc("the SynthClip the source plays");
  r.Field("levelAmbient", &SoundClipBinding::levelAmbient).Doc("the ambient loop the preferences play during a level");
}

}  // namespace cg
