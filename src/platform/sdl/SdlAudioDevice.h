#pragma once
// Sound output through SDL2's own audio device. The mix is made on the main thread once per frame
// and queued, keeping about two frames of sound ahead, so no audio thread touches the scene.
#include "platform/audio/AudioSystem.h"

#include <memory>
#include <string>

namespace cg {

class SdlAudioDevice final : public AudioDevice {
 public:
  // Null when there is no audio device (as on a server); the caller stays silent.
  static std::unique_ptr<SdlAudioDevice> Open(std::string* error);
  ~SdlAudioDevice() override;
  void Pump(AudioSystem& system) override;
  int SampleRate() const { return _rate; }

 private:
  SdlAudioDevice() = default;
  unsigned _device = 0;
  int _rate = 48000;
  int _channels = 2;
  std::unique_ptr<float[]> _buffer;
  size_t _bufferFrames = 0;
};

}  // namespace cg
