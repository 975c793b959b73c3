/*
 * Opens SDL's default output for 32-bit float sound and keeps its queue topped up from Pump, which
 * mixes into one reusable buffer. Open returns an object only once the device is open, so the
 * destructor's close and subsystem quit balance what Open acquired.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include <SDL2/SDL.h>

namespace cg {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  // The final 0 allows no changes, so SDL converts for the hardware and the samples stay floats,
  // as the mix buffer needs.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    if (error) *error = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
  d->_device = id;
  d->_rate = have.freq;
  d->_channels = have.channels;
  d->_bufferFrames = static_cast<size_t>(d->_rate / 10);  // a tenth of a second at most per pump
  d->_buffer.reset(new float[d->_bufferFrames * static_cast<size_t>(d->_channels)]);
  SDL_PauseAudioDevice(id, 0);
  return d;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (_device) SDL_CloseAudioDevice(_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Pump(AudioSystem& system) {
  const size_t frameBytes = sizeof(float) * static_cast<size_t>(_channels);
  const size_t queued = SDL_GetQueuedAudioSize(_device) / frameBytes;
  const size_t target = static_cast<size_t>(_rate / 15);  // about two frames at 30 fps
  // At 48000 Hz the target is 3200 frames, so with 1000 queued another 2200 are mixed. With a full
  // queue, returning here also keeps the unsigned subtraction below from wrapping.
  if (queued >= target) return;
  const size_t frames = std::min(target - queued, _bufferFrames);
  system.Mix(_buffer.get(), frames, _channels, _rate);
  SDL_QueueAudio(_device, _buffer.get(), static_cast<Uint32>(frames * frameBytes));
}

}  // namespace cg
