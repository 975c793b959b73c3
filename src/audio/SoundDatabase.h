#pragma once
// Stub of the sound table, built for the game flow: the data asset "SoundDatabase" with its named
// entries, found by exact name; a name the table lacks is logged, as the table is meant to do.
// The clips, their rotation and the audio sources are left to the sounds-and-music issue, which
// completes this class (until then a found entry only counts its plays).
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

namespace cg {

class SoundDatabase final : public Asset {
 public:
  struct Sound {
    std::string Name;  // exact, case-sensitive
    int _index = 0;    // plays so far

    static void Reflect(Reflector<Sound>& r) { r.Field("Name", &Sound::Name).Required(); }
  };

  std::vector<Sound> _sounds;

  // The table of the current runtime's content (the asset "SoundDatabase"); null when there is no
  // content or no such asset.
  static SoundDatabase* Instance();

  // Plays the first entry named `name` at `volume`; a missing name is logged and plays nothing.
  void Play(std::string_view name, float volume);
  // Nothing for an empty name; with singleSound the entry itself at volume 1, else its three
  // layers name_min, name_mid and name_max at 0, 0.4 and 0.6.
  void PlaySound(std::string_view name, bool singleSound);

  static void Reflect(Reflector<SoundDatabase>& r) { r.Field("sounds", &SoundDatabase::_sounds); }
};

}  // namespace cg
