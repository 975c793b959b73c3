/*
 * Turns keyframes into curves, samples them onto nodes and hands clip events to components. A clip
 * sorts itself on first use; a ClipBinding resolves its track paths to nodes once, and Apply then
 * maps elapsed time to clip time, samples each track and writes the local transform. The cache
 * keeps one player's bindings for reuse. Event sending is separate and relies on the sorted order
 * that Prepare sets up.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace cg {

void AnimationClip::Prepare() {
  float last = 0.f;
  std::vector<float> times, values;
  for (TransformTrack& t : tracks) {
    // Stable, so keys sharing a time keep their authored order.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; });
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    times.clear();
    for (const Vec3Key& k : t.keys) times.push_back(k.time);
    // Each axis gets its own curve over the same key times.
    for (int axis = 0; axis < 3; ++axis) {
      values.clear();
      for (const Vec3Key& k : t.keys) values.push_back(k.value[axis]);
      t.curves[axis] = MakeCurve(times, values, t.interpolation);
    }
  }
  // DeliverClipEvents stops at the first event past its range, so unsorted events would be missed.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  if (!events.empty()) last = std::max(last, events.back().time);
  // Keys ending at 1.2 s and an event at 1.5 s give 1.5 when no length is set. An explicit length
  // of 1 wins, and the event at 1.5 is then never reached.
  _length = length > 0.f ? length : last;
  _prepared = true;
}

void AnimationClip::EnsurePrepared() const {
  // Const readers trigger the sorting, which changes the tracks and events of the shared clip. The
  // flag stays set, so later edits need an explicit Prepare.
  if (!_prepared) const_cast<AnimationClip*>(this)->Prepare();
}

float AnimationClip::Length() const {
  EnsurePrepared();
  return _length;
}

float AnimationClip::ClipTime(float elapsed) const {
  const float len = Length();
  // Also keeps a zero length away from fmod below.
  if (len <= 0.f) return 0.f;
  if (elapsed <= 0.f) return 0.f;
  if (!loop) return std::min(elapsed, len);
  // For a 2 s clip, 5 s becomes 1 s; exactly 4 s becomes 0, the start of the next pass.
  return std::fmod(elapsed, len);
}

glm::vec3 AnimationClip::Sample(const TransformTrack& track, float clipTime) const {
  EnsurePrepared();
  // A track without keys yields a neutral value; zero as a scale would collapse the node.
  if (track.keys.empty())
    return track.property == AnimatedProperty::LocalScale ? glm::vec3(1.f) : glm::vec3(0.f);
  return {track.curves[0].Evaluate(clipTime), track.curves[1].Evaluate(clipTime), track.curves[2].Evaluate(clipTime)};
}

// ---- binding ----------------------------------------------------------------------------------

void ClipBinding::Bind(Node& root, const AnimationClip* clip) {
  // The clip is borrowed and must outlive the binding, since Apply reads its tracks again.
  _clip = clip;
  _root = root.Id();
  _targets.clear();
  if (!clip) return;
  _targets.reserve(clip->tracks.size());
  for (const TransformTrack& t : clip->tracks) {
    Node* n = t.path.empty() ? &root : root.Find(t.path);
    if (!n)
      Log::Warningf(
          "animation clip '{}' on '{}': no node at path '{}'; that track is skipped (fix the path or the tree)",
          clip->ClipName(), root.Path(), t.path);
    // A missing node still takes an entry, because targets and tracks are matched by index.
    _targets.emplace_back(n);
  }
}

bool ClipBinding::IsBoundTo(const AnimationClip* clip, const Node& root) const {
  // The count comparison makes a clip that gained or lost tracks since binding count as unbound.
  return _clip == clip && _root == root.Id() && clip && _targets.size() == clip->tracks.size();
}

Node* ClipBinding::Target(size_t track) const { return track < _targets.size() ? _targets[track].Get() : nullptr; }

void ClipBinding::Apply(float elapsed) const {
  if (!_clip) return;
  const float t = _clip->ClipTime(elapsed);
  for (size_t i = 0; i < _clip->tracks.size() && i < _targets.size(); ++i) {
    Node* n = _targets[i].Get();
    // Skips nodes that were not found as well as those destroyed since binding.
    if (!n) continue;
    const TransformTrack& track = _clip->tracks[i];
    const glm::vec3 v = _clip->Sample(track, t);
    switch (track.property) {
      case AnimatedProperty::LocalPosition: n->SetLocalPosition(v); break;
      // Degrees are interpolated before conversion, so a track from 0 to 720 makes two full turns.
      case AnimatedProperty::LocalRotation: n->SetLocalRotation(EulerToQuat(v)); break;
      case AnimatedProperty::LocalScale: n->SetLocalScale(v); break;
    }
  }
}

int ClipBindingCache::Acquire(Node& root, const AnimationClip* clip) {
  if (!clip) return -1;
  for (size_t i = 0; i < _bindings.size(); ++i)
    if (_bindings[i].IsBoundTo(clip, root)) return static_cast<int>(i);
  // Bindings are only appended, so indices hold until Clear, but growth can move them: a pointer
  // from At should not be kept across Acquire.
  _bindings.emplace_back();
  _bindings.back().Bind(root, clip);
  return static_cast<int>(_bindings.size() - 1);
}

const ClipBinding* ClipBindingCache::At(int index) const {
  return index >= 0 && static_cast<size_t>(index) < _bindings.size() ? &_bindings[static_cast<size_t>(index)] : nullptr;
}

// ---- events -----------------------------------------------------------------------------------

bool SendAnimationEvent(Node& node, const AnimationEvent& event) {
  bool handled = false;
  // Taken before any handler runs, to tell afterwards whether the node still exists.
  const Handle<Node> alive(&node);
  // By index: a handler may add components to the node, or destroy it.
  for (size_t i = 0; i < node.Components().size(); ++i) {
    Component* c = node.Components()[i];
    if (!c->IsActiveAndEnabled()) continue;
    // The call stands left of the ||, so later receivers are asked even when an earlier one
    // handled the event.
    if (auto* r = dynamic_cast<AnimationEventReceiver*>(c)) handled = r->OnAnimationEvent(event) || handled;
    // Leaves before the loop condition touches a destroyed node.
    if (!alive) break;
  }
  return handled;
}

void WarnUnhandledEvent(const Node& node, const AnimationClip& clip, const AnimationEvent& event,
                        std::vector<std::string>& warned) {
  // Matches by function name alone, so the same name in another clip stays silent when the caller
  // passes the same list.
  if (std::find(warned.begin(), warned.end(), event.function) != warned.end()) return;
  warned.push_back(event.function);
  Log::Warningf(
      "animation event '{}' of clip '{}' at {} s: no component on '{}' handles it (add a receiver for it or remove the "
      "event)",
      event.function, clip.ClipName(), event.time, node.Path());
}

}  // namespace cg
