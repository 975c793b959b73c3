/*
 * Picks a clip when the component is enabled, starts it silent and lets the per-frame update move
 * the volume towards its target. Play and stop requests mainly flip a wanted flag, and the update
 * stops the source once an unwanted fade is nearly silent. Music also keeps a clip index and a
 * position per scene in the key-value store, while effect loops read neither.
 */
#include "audio/GamePlayMusicController.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "progression/PreferencesManager.h"

#include <algorithm>
#include <cmath>

namespace cg {

namespace {
// Easing rates of the volume, per second of real time: the pause must not freeze a fade.
constexpr float kPausedEffectFade = 13.f;
constexpr float kFade = 10.f;
constexpr float kSilent = 0.05f;
// At or below this time scale the game counts as paused for an effect loop.
constexpr float kPausedTimeScale = 0.1f;
}  // namespace

void GamePlayMusicController::Awake() { Instance = this; }

void GamePlayMusicController::OnDestroy() {
  // A newer controller may have taken the slot already, and its entry must survive this one's
  // destruction.
  if (Instance.Get() == this) Instance.Reset();
}

std::string GamePlayMusicController::SceneName() const {
  const Scene* scene = GetNode().GetScene();
  return scene ? scene->Name() : std::string();
}

void GamePlayMusicController::OnEnable() {
  _source = GetNode().GetComponent<AudioSource>();
  _lowPass = GetNode().GetComponent<LowPassFilter>();
  AudioSource* source = _source.Get();
  // Past this check the count is at least 1, which the modulo and the clamp below rely on.
  if (_clip.empty()) return;
  if (!source) {
    Log::Warning("GamePlayMusicController on '" + GetNode().Name() + "': needs an AudioSource on the same node");
    return;
  }
  KeyValueStore& store = GetRuntime().Store();
  const std::string scene = SceneName();
  const int count = static_cast<int>(_clip.size());
  int stored = 0;
  if (!_isSFX) {
    // The index moves on before the clip is chosen: every entry into the scene starts the next one.
    const int previous = store.GetInt(IndexKey(scene), 0);
    // Adding count keeps the result in range for a negative stored value: with 3 clips, 2 gives 0,
    // 7 gives 2 and -1 gives 0. An empty store reads as 0, so the first entry gets index 1 when
    // there are several clips.
    stored = ((previous % count) + count + 1) % count;
    store.SetInt(IndexKey(scene), stored);
  }
  size_t chosen = 0;
  if (_isRandom)
    chosen = static_cast<size_t>(Random::Range(0, count));
  else if (!_isSFX)
    chosen = static_cast<size_t>(std::clamp(stored, 0, count - 1));
  const SynthClip* clip = _clip[chosen].Get();
  source->clip = clip ? clip->Clip() : nullptr;
  // Starting from zero lets the update fade the clip in.
  source->volume = 0.f;
  source->loop = true;
  if (_playOnStart) {
    source->Play();
    _playMusic = true;
  }
  if (!_isSFX) {
    const float at = store.GetFloat(TimeKey(scene), 0.f);
    const double length = source->clip ? source->clip->Length() : 0.0;
    // A position from an older, longer clip (or a damaged store) lands inside this one.
    double position = std::isfinite(at) && at > 0.f ? static_cast<double>(at) : 0.0;
    // A stored 95 s in a 40 s clip resumes at 15 s.
    if (length > 0) position = std::fmod(position, length);
    source->SetTime(position);
  }
}

void GamePlayMusicController::Update() {
  AudioSource* source = _source.Get();
  if (!source) return;
  const Time& time = GetTime();
  const float dt = time.RealDeltaTime();
  if (time.TimeScale() <= kPausedTimeScale && _isSFX) {
    // The factor is capped at 1 so a long frame lands on the target instead of overshooting.
    // Returning here skips the stop below, so a paused loop keeps its place.
    source->volume += (0.f - source->volume) * std::min(1.f, kPausedEffectFade * dt);
    return;
  }
  const bool audible = _playMusic && (_isSFX ? PreferencesManager::SoundOn() : PreferencesManager::MusicOn());
  const float target = audible ? _volume : 0.f;
  source->volume += (target - source->volume) * std::min(1.f, kFade * dt);
  // Easing only approaches zero, hence the threshold. Music muted by the switch is still wanted,
  // so it runs on silently and comes back further along.
  if (source->volume <= kSilent && !_playMusic && source->IsPlaying()) source->Stop();
}

void GamePlayMusicController::PlayMusic() {
  _playMusic = true;
  // During a fade-out the source is still playing, so the music swells back without restarting.
  if (AudioSource* source = _source.Get(); source && !source->IsPlaying()) source->Play();
}

void GamePlayMusicController::StopMusic() {
  _playMusic = false;
  // The position is taken at the request, before the fade-out plays on.
  Save();
}

void GamePlayMusicController::Save() {
  if (AudioSource* source = _source.Get())
    GetRuntime().Store().SetFloat(TimeKey(SceneName()), static_cast<float>(source->Time()));
}

void GamePlayMusicController::Reflect(Reflector<GamePlayMusicController>& r) {
  r.Field("_isSFX", &GamePlayMusicController::_isSFX).Doc("an ambient effect loop instead of music");
  r.Field("_clip", &GamePlayMusicController::_clip).Doc("candidate clips (SynthClip assets)");
  r.Field("_isRandom", &GamePlayMusicController::_isRandom);
  r.Field("_playOnStart", &GamePlayMusicController::_playOnStart);
  r.Field("_volume", &GamePlayMusicController::_volume).Range(0.f, 1.f).Doc("volume while playing; 0 silent");
}

}  // namespace cg
