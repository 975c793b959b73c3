#pragma once
// Keeps the enabled audio sources of a runtime and mixes them. Without a device the system is
// silent and moves every source along by the real time of each frame, so positions, ends of clips
// and loops behave the same headless. A device back end installs an AudioDevice, which pulls mixed
// samples each frame instead.
#include "platform/scene/Runtime.h"

#include <cstddef>
#include <vector>

namespace cg {

class AudioSource;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Called once per frame on the main thread; the device calls AudioSystem::Mix for as many
  // frames as it wants queued.
  virtual void Pump(class AudioSystem& system) = 0;
};

class AudioSystem final : public RuntimeSystem {
 public:
  // The runtime's audio system, added on first use.
  static AudioSystem& Of(Runtime& runtime);

  void SetDevice(AudioDevice* device) { _device = device; }
  AudioDevice* Device() const { return _device; }
  float masterVolume = 1.f;

  // Mixes `frames` frames of interleaved output and advances every playing voice by them.
  void Mix(float* out, size_t frames, int channels, int sampleRate);
  size_t SourceCount() const { return _sources.size(); }

  void OnFrameEnd(Runtime& runtime) override;

 private:
  friend class AudioSource;
  void Add(AudioSource* s);
  void Remove(AudioSource* s);
  std::vector<AudioSource*> _sources;
  AudioDevice* _device = nullptr;
};

}  // namespace cg
