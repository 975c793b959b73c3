/*
 * Ties the audio classes to the type names that content data uses, through a single call that
 * fills the caller's registry.
 */
#include "audio/SoundTypes.h"

#include "audio/GameJingles.h"
#include "audio/GamePlayMusicController.h"
#include "audio/MusicController.h"
#include "audio/MuteAudioListner.h"
#include "audio/SoundClipBinding.h"
#include "audio/SynthClip.h"
#include "audio/UIExtraSound.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterSoundTypes(TypeRegistry& registry) {
  // The string is what an asset writes as its "type", so changing it breaks existing content even
  // if the class stays.
  registry.RegisterAsset<SynthClip>("SynthClip");
  registry.RegisterComponent<UIExtraSound>("UIExtraSound");
  registry.RegisterComponent<SoundClipBinding>("SoundClipBinding");
  registry.RegisterComponent<GamePlayMusicController>("GamePlayMusicController");
  registry.RegisterComponent<MusicController>("MusicController");
  registry.RegisterComponent<MuteAudioListner>("MuteAudioListner");
  registry.RegisterComponent<GameJingles>("GameJingles");
}

}  // namespace cg
