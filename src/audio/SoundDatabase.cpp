/*
 * Turns a sound name or a destruction type into a one-shot on the matching entry's own source.
 * Named and typed requests both end in PlayNext, which picks the clip, sets the volume and mixes
 * the sound over earlier ones. The rotation counter and the source handle live in the loaded
 * table, so everyone who plays an entry through it shares them.
 */
#include "audio/SoundDatabase.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <set>

namespace cg {

namespace {
constexpr std::string_view kAssetName = "SoundDatabase";
}

SoundDatabase* SoundDatabase::Instance() {
  Runtime* rt = Runtime::Current();
  ContentLibrary* content = rt ? rt->Content() : nullptr;
  if (!content || !content->HasAsset(kAssetName)) return nullptr;
  return content->GetAsset<SoundDatabase>(kAssetName);
}

AudioSource* SoundDatabase::Sound::usedAudioSource() {
  if (AudioSource* s = _usedAudioSource.Get()) return s;
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  Node* node = rt->CreateNode("Sound " + Name);
  AudioSource* source = node->AddComponent<AudioSource>();
  _usedAudioSource = source;
  return source;
}

const AudioClip* SoundDatabase::Sound::Play() { return PlayNext(nullptr); }
const AudioClip* SoundDatabase::Sound::Play(float volume) { return PlayNext(&volume); }

const AudioClip* SoundDatabase::Sound::PlayNext(const float* volume) {
  if (_clips.empty()) return nullptr;
  const SynthClip* asset = _clips[_index % _clips.size()].Get();
  // Advances before the checks below, so a clip that cannot play is passed over next time instead
  // of blocking the rotation. With three clips, a counter of 4 picks clip 1.
  ++_index;
  AudioSource* source = usedAudioSource();
  if (!source || !asset || !asset->Clip()) return nullptr;
  // Null keeps the volume of the previous play. A new value, clamped so that 1.4 becomes 1, also
  // rescales plays of this entry that still sound.
  if (volume) source->volume = std::clamp(*volume, 0.f, 1.f);
  // The source's volume scales every one-shot it mixes; each play adds no gain of its own.
  source->PlayOneShot(asset->Clip(), 1.f);
  return asset->Clip().get();
}

SoundDatabase::Sound* SoundDatabase::Find(std::string_view name) {
  for (Sound& s : _sounds)
    if (s.Name == name) return &s;
  return nullptr;
}

void SoundDatabase::Play(std::string_view name, float volume) {
  if (Sound* s = Find(name)) {
    s->Play(volume);
    return;
  }
  Log::Info("[SoundDatabase] Haven't sound with id " + std::string(name));
}

void SoundDatabase::PlaySound(std::string_view name, bool singleSound) {
  if (name.empty()) return;
  if (singleSound) {
    Play(name, 1.f);
    return;
  }
  // For "Shot" this asks for Shot_min, Shot_mid and Shot_max; each is looked up separately, so one
  // missing layer does not stop the others.
  const std::string n(name);
  Play(n + "_min", 0.f);
  Play(n + "_mid", 0.4f);
  Play(n + "_max", 0.6f);
}

void SoundDatabase::PlayRandomDestructionSound(int type) {
  if (type < 0 || static_cast<size_t>(type) >= destructionSound.size()) {
    Log::Warning("[SoundDatabase] no destruction sound of type " + std::to_string(type) + " (the table has " +
                 std::to_string(destructionSound.size()) + ")");
    return;
  }
  destructionSound[static_cast<size_t>(type)].Play(1.f);
}

// Failures do not end the checks, so one load can report several problems. A second unnamed entry,
// for instance, is reported as both empty and duplicate.
void SoundDatabase::OnLoaded(AssetLoadContext& ctx) {
  std::set<std::string, std::less<>> names;
  for (size_t i = 0; i < _sounds.size(); ++i) {
    const std::string at = "/sounds/" + std::to_string(i);
    if (_sounds[i].Name.empty()) ctx.Fail(at + "/Name", "must not be empty");
    if (_sounds[i]._clips.empty()) ctx.Fail(at + "/clips", "needs at least one clip");
    // Lookups take the first match, so a second entry of a name would never play.
    if (!names.insert(_sounds[i].Name).second) ctx.Fail(at + "/Name", "'" + _sounds[i].Name + "' is already an entry");
  }
  if (destructionSound.empty()) ctx.Fail("/destructionSound", "needs the entry 0, played when an enemy unit dies");
  for (size_t i = 0; i < destructionSound.size(); ++i)
    if (destructionSound[i]._clips.empty())
      ctx.Fail("/destructionSound/" + std::to_string(i) + "/clips", "needs at least one clip");
}

}  // namespace cg
