/*
 * Turns an AudioClip asset into a playable clip when it loads and registers the audio types that
 * documents can name. An empty `file` synthesises from the settings; otherwise a WAV below the
 * content folder is read, and a refused path or failed read is reported through the load context.
 */
#include "platform/audio/AudioContent.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void AudioClipAsset::OnLoaded(AssetLoadContext& ctx) {
  if (file.empty()) {
    AudioClip::Synth s;
    s.wave = synth.wave;
    s.frequency = synth.frequency;
    s.endFrequency = synth.endFrequency;
    s.duration = synth.duration;
    s.volume = synth.volume;
    s.attack = synth.attack;
    s.release = synth.release;
    s.seed = static_cast<uint64_t>(synth.seed);
    _clip = AudioClip::Synthesize(Name(), s);
    return;
  }
  // Content names a file inside its own folder; anything that could reach outside it is refused.
  const std::filesystem::path rel(file);
  // Both tests are needed: on Windows "C:shot.wav" has a root name yet is not absolute.
  if (rel.is_absolute() || rel.has_root_name()) {
    ctx.Fail("/file", "must be a path inside the content folder, not an absolute path");
    return;
  }
  // Compared part by part, so "a..b.wav" passes while "audio/../b.wav" fails.
  for (const auto& part : rel) {
    if (part == "..") {
      ctx.Fail("/file", "must not contain '..'");
      return;
    }
  }
  std::string error;
  _clip = AudioClip::LoadWav((ctx.ContentDirectory() / rel).string(), &error);
  if (!_clip) ctx.Fail("/file", error);
}

void RegisterAudioTypes(TypeRegistry& registry) {
  registry.RegisterAsset<AudioClipAsset>("AudioClip");
  registry.RegisterComponent<AudioSource>("AudioSource");
  registry.RegisterComponent<LowPassFilter>("LowPassFilter");
}

}  // namespace cg
