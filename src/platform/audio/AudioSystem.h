#pragma once
// Keeps the enabled audio sources of a runtime and mixes them. Without a device the system is
// silent and moves every source along by the real time of each frame, so positions, ends of clips
// and loops behave the same headless. A device back end installs an AudioDevice, which pulls mixed
// samples each frame instead.
//
// Clips whose samples are made on first need (synthesised ones) are handed to RenderAhead: with a
// device they are made on worker threads at once, in the order given, so that they are ready
// before they are first heard; headless nobody hears them, so they are never made unless
// something reads their samples.
#include "platform/audio/AudioClip.h"
#include "platform/scene/Runtime.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace cg {

class AudioSource;
class ClipRenderPool;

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

  AudioSystem();
  // Joins the workers that make clips ahead (each finishes the clip it is on).
  ~AudioSystem() override;

  // The device is not owned and must outlive its installation; null makes the system silent.
  // Installing one starts making the clips given to RenderAhead.
  void SetDevice(AudioDevice* device);
  AudioDevice* Device() const { return _device; }

  // Makes the samples of `clip` ahead of its first play when a device is (or later gets)
  // installed; nothing while the system is silent. Holds the clip weakly. Main thread only.
  void RenderAhead(const std::shared_ptr<AudioClip>& clip);
  // The clips waiting for a device (rendered or dropped ones are not counted).
  size_t PendingRenderAhead() const;
  // The workers, once a device started them; null before. For tests and tools.
  ClipRenderPool* RenderPool() const { return _renderPool.get(); }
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
  std::vector<std::weak_ptr<AudioClip>> _renderAhead;  // waiting for a device
  std::unique_ptr<ClipRenderPool> _renderPool;
};

}  // namespace cg
