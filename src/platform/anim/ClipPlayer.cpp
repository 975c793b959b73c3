/*
 * Plays one clip at a time from a list on its node. Play binds the chosen clip, rewinds it and
 * shows its first frame; Update then advances the time, applies the pose and delivers the events
 * passed on the way. Every Play and Stop raises the generation, which lets event delivery notice
 * that a handler has changed what plays.
 */
#include "platform/anim/ClipPlayer.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

namespace cg {

const AnimationClip* ClipPlayer::Find(std::string_view name) const {
  for (const auto& c : clips)
    if (c && c->ClipName() == name) return c.Get();
  return nullptr;
}

const AnimationClip* ClipPlayer::Chosen() const {
  // A chosen name that is not in the list gives null rather than the first clip.
  if (!clip.empty()) return Find(clip);
  for (const auto& c : clips)
    if (c) return c.Get();
  return nullptr;
}

bool ClipPlayer::SetClip(std::string_view name) {
  if (!Find(name)) {
    std::string known;
    for (const auto& c : clips)
      if (c) known += (known.empty() ? "" : ", ") + c->ClipName();
    Log::Warningf("clip player on '{}' has no clip '{}' (it has: {}); the chosen clip stays '{}'", GetNode().Path(),
                  name, known.empty() ? "none" : known, clip);
    return false;
  }
  // Changes only the choice; a clip already playing goes on until Play is called.
  clip = std::string(name);
  return true;
}

bool ClipPlayer::Play() {
  const AnimationClip* c = Chosen();
  if (!c) {
    Log::Warningf("clip player on '{}' has no clip to play (add clips to it)", GetNode().Path());
    return false;
  }
  // Also restarts a clip that is already playing, and ends any delivery of its earlier events.
  ++_generation;
  _binding = _bindings.Acquire(GetNode(), c);
  _time = 0.f;
  _fromStart = true;
  _playing = true;
  // The first frame shows at once, so a clip started by a button is already in place when drawn.
  _bindings.At(_binding)->Apply(0.f);
  return true;
}

bool ClipPlayer::Play(std::string_view name) { return SetClip(name) && Play(); }

void ClipPlayer::Stop() {
  // The node keeps its last pose and the binding stays, so PlayingClip still names the stopped
  // clip.
  _playing = false;
  ++_generation;
}

const AnimationClip* ClipPlayer::PlayingClip() const {
  const ClipBinding* b = _bindings.At(_binding);
  return b ? b->Clip() : nullptr;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
  const AnimationClip* c = PlayingClip();
  return _playing && c && c->ClipName() == name;
}

void ClipPlayer::OnEnable() {
  // Checking first keeps a player without clips from logging Play's warning on every enable.
  if (playAutomatically && Chosen()) Play();
}

void ClipPlayer::Update() {
  if (!_playing) return;
  const ClipBinding* binding = _bindings.At(_binding);
  const AnimationClip* c = binding ? binding->Clip() : nullptr;
  if (!c) {
    _playing = false;
    return;
  }
  const cg::Time& t = GetTime();
  const float dt =
      (useUnscaledTime ? std::min(t.RealDeltaTime(), static_cast<float>(t.MaximumDeltaTime())) : t.DeltaTime()) * speed;
  const float from = _time;
  const bool fromStart = _fromStart;
  _time += dt;
  _fromStart = false;
  binding->Apply(_time);
  const bool ended = !c->loop && _time >= c->Length();
  // Settled before the events go out, so a handler that calls Play is not undone afterwards. The
  // generation is left as it is, so the events of the final step still arrive.
  if (ended) _playing = false;

  const Handle<ClipPlayer> self(this);
  const uint64_t generation = _generation;
  auto stillCurrent = [&] { return self.Get() != nullptr && _generation == generation; };
  DeliverClipEvents(*c, from, _time, fromStart, GetNode(), _warnedEvents, stillCurrent);
}

}  // namespace cg
