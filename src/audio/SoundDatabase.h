#pragma once
// The sound table: the data asset "SoundDatabase" (content/assets/audio/SoundDatabase.json) with
// the named sound effects of the game. Each entry holds one or more clips played in turn, so a
// repeated effect varies, and its own audio source, made on first use in the active scene (and
// made again after a scene change took it away).
//
// Callers decide whether sound is on (PreferencesManager::SoundOn()) before they ask. Names are
// exact and case-sensitive; a name the table lacks is logged on every request and plays nothing.
#include "audio/SynthClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "platform/scene/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cg {


class SoundDatabase final : public Asset {
 public:
  struct Sound {
    std::string Name;                       // exact, case-sensitive
    std::vector<AssetRef<SynthClip>> _clips;  // played in turn; at least one
    uint32_t _index = 0;                    // plays so far; the next clip is _clips[_index % count]

    // The entry's source, made on first use (or after its node went with a scene); null without
    // a runtime.
    AudioSource* usedAudioSource();
    // Plays the next clip once, over earlier plays of the entry, and returns it (null when there
    // is nothing to play). The first form keeps the source's volume.
    const AudioClip* Play();
    const AudioClip* Play(float volume);

    static void Reflect(Reflector<Sound>& r) {
      r.Field("Name", &Sound::Name).Required();
      r.Field("clips", &Sound::_clips).Required().Doc("SynthClip assets, played in turn");
    }

   private:
    const AudioClip* PlayNext(const float* volume);
    Handle<AudioSource> _usedAudioSource;
  };

  std::vector<Sound> _sounds;
  // Enemy destruction sounds, chosen by type (0: an enemy unit died).
  std::vector<Sound> destructionSound;

  // The table of the current runtime's content (the asset "SoundDatabase", loaded on first use);
  // null when there is no content or no such asset.
  static SoundDatabase* Instance();

  // The first entry named `name`, or null.
  Sound* Find(std::string_view name);
  // Plays the first entry named `name` at `volume`; a missing name is logged and plays nothing.
  void Play(std::string_view name, float volume);
  // Nothing for an empty name; with singleSound the entry itself at volume 1, else its three
  // layers name_min, name_mid and name_max at 0, 0.4 and 0.6.
  void PlaySound(std::string_view name, bool singleSound);
  // destructionSound[type] at volume 1; a type the table lacks is logged and plays nothing.
  void PlayRandomDestructionSound(int type);

  void OnLoaded(AssetLoadContext& ctx) override;

  static void Reflect(Reflector<SoundDatabase>& r) {
    r.Field("sounds", &SoundDatabase::_sounds);
    r.Field("destructionSound", &SoundDatabase::destructionSound);
  }
};

}  // namespace cg
