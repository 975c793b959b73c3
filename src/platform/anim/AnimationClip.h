#pragma once
// Animation clips: keyframed local transforms of a node and its descendants, and events at
// points of the clip that call into components on the animated node. Clips are content (data
// assets, "AnimationClip"), shared by every player that uses them.
//
// Event delivery: a component receives a clip's events by deriving from AnimationEventReceiver
// as well as Component. When the playing time passes an event, every enabled receiver on the
// animated node is asked in component order; one that knows the event's function name handles it
// and answers true. An event no receiver handles is logged once per player and name, since it is
// a mistake of the content. An event fires once per pass over its time: a looping clip fires it
// again on every loop, a clip that has ended never again until it is played anew.
#include "platform/anim/Keyframes.h"
#include "platform/content/Asset.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace cg {

class Component;
class Node;

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };

// One animated property of one node. Rotations are Euler degrees (Z, then X, then Y), so a track
// can turn a node beyond 360 degrees.
struct TransformTrack {
  std::string path;  // from the animated node, "Body/Turret"; empty for the node itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  std::vector<Vec3Key> keys;  // times in seconds

  // The curves of x, y and z, made from the keys by AnimationClip::Prepare.
  AnimationCurve curves[3];

  template <class R>
  static void Reflect(R& r) {
    r.Field("path", &TransformTrack::path);
    r.Field("property", &TransformTrack::property);
    r.Field("interpolation", &TransformTrack::interpolation);
    r.Field("keys", &TransformTrack::keys);
  }
};

struct AnimationEvent {
  float time = 0.f;  // seconds into the clip
  std::string function;  // the name receivers answer to, "SpawnDone"
  std::string stringParameter;
  float floatParameter = 0.f;
  int intParameter = 0;

  template <class R>
  static void Reflect(R& r) {
    r.Field("time", &AnimationEvent::time).Range(0.0, 1e6);
    r.Field("function", &AnimationEvent::function).Required();
    r.Field("stringParameter", &AnimationEvent::stringParameter);
    r.Field("floatParameter", &AnimationEvent::floatParameter);
    r.Field("intParameter", &AnimationEvent::intParameter);
  }
};

// Implemented by components that take clip events.
class AnimationEventReceiver {
 public:
  // True when the event was for this component (whatever it then did).
  virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;

 protected:
  ~AnimationEventReceiver() = default;
};

class AnimationClip : public Asset {
 public:
  std::string clipName;  // what players call the clip; empty: the asset's name
  float length = 0.f;    // seconds; 0 or less: the time of the last key or event
  bool loop = false;
  std::vector<TransformTrack> tracks;
  std::vector<AnimationEvent> events;

  const std::string& ClipName() const { return clipName.empty() ? Name() : clipName; }
  // Seconds of one pass. Sorts keys and events on first use (Prepare).
  float Length() const;
  // Sorts the keys of every track and the events by time and fixes the length; players call it
  // on first use, code that edits a clip afterwards calls it again.
  void Prepare();
  // The clip's own time for a time since the start: wrapped for a loop, else held at the end.
  float ClipTime(float elapsed) const;
  // The value of a track at a clip time.
  glm::vec3 Sample(const TransformTrack& track, float clipTime) const;

  template <class R>
  static void Reflect(R& r) {
    r.Field("clipName", &AnimationClip::clipName);
    r.Field("length", &AnimationClip::length).Doc("seconds of one pass; 0: up to the last key or event");
    r.Field("loop", &AnimationClip::loop);
    r.Field("tracks", &AnimationClip::tracks);
    r.Field("events", &AnimationClip::events);
  }

 private:
  void EnsurePrepared() const;
  mutable bool _prepared = false;
  mutable float _length = 0.f;
};

// A clip bound to the nodes it animates under one root, and the playing of it: sampling a time
// onto the nodes and delivering the events passed between two times. Used by the animation
// controller and the clip player.
class ClipBinding {
 public:
  // Resolves every track's path under root; a missing node is logged once (tracks without a node
  // are skipped).
  void Bind(Node& root, const AnimationClip* clip);
  const AnimationClip* Clip() const { return _clip; }
  bool IsBoundTo(const AnimationClip* clip, const Node& root) const;
  // The node of a track; null when it is missing or gone.
  Node* Target(size_t track) const;
  // Writes every track's value at `elapsed` seconds since the start.
  void Apply(float elapsed) const;

 private:
  const AnimationClip* _clip = nullptr;
  ObjectId _root;
  std::vector<Handle<Node>> _targets;
};

// The bindings of the clips one player has used, so that playing a clip again costs no lookups
// and a missing node is reported once.
class ClipBindingCache {
 public:
  // The index of the clip's binding under root, made on first use; -1 for no clip.
  int Acquire(Node& root, const AnimationClip* clip);
  // Null for -1 or an index from before the last Clear.
  const ClipBinding* At(int index) const;
  void Clear() { _bindings.clear(); }

 private:
  std::vector<ClipBinding> _bindings;
};

// Delivers the events of one pass-aware step from `from` to `to` seconds since the start
// (`fromStart`: the step begins exactly at the start, so events at time 0 are included).
// `stillCurrent` is asked after each event; when it answers false (a handler changed what plays
// or destroyed the player) delivery stops. `warned` collects the names already reported
// unhandled. Returns false when delivery was stopped.
template <class StillCurrent>
bool DeliverClipEvents(const AnimationClip& clip, float from, float to, bool fromStart, Node& node,
                       std::vector<std::string>& warned, StillCurrent&& stillCurrent);

// Asks the receivers on the node; false when none handled the event.
bool SendAnimationEvent(Node& node, const AnimationEvent& event);
// The unhandled-event message, at most once per name in `warned`.
void WarnUnhandledEvent(const Node& node, const AnimationClip& clip, const AnimationEvent& event,
                        std::vector<std::string>& warned);

template <class StillCurrent>
bool DeliverClipEvents(const AnimationClip& clip, float from, float to, bool fromStart, Node& node,
                       std::vector<std::string>& warned, StillCurrent&& stillCurrent) {
  if (clip.events.empty() || (to <= from && !fromStart)) return true;
  const float length = clip.Length();
  auto deliverRange = [&](float lo, float hi) {  // events with lo < time <= hi
    for (const AnimationEvent& e : clip.events) {
      if (e.time <= lo) continue;
      if (e.time > hi) break;
      const bool handled = SendAnimationEvent(node, e);
      if (!stillCurrent()) return false;
      if (!handled) WarnUnhandledEvent(node, clip, e, warned);
    }
    return true;
  };
  if (!clip.loop || length <= 0.f) {
    if (from >= length && !fromStart) return true;
    return deliverRange(fromStart ? -1.f : from, std::min(to, length));
  }
  // One pass per loop; a step that crosses the end finishes this pass and starts the next at 0.
  const double passFrom = std::floor(static_cast<double>(from) / length);
  const double passTo = std::floor(static_cast<double>(to) / length);
  const double lastPass = std::min(passTo, passFrom + 64.0);  // a huge step delivers a bounded number
  for (double k = passFrom; k <= lastPass; k += 1.0) {
    const float base = static_cast<float>(k * length);
    const float lo = (k == passFrom) ? (fromStart ? -1.f : from - base) : -1.f;
    const float hi = std::min(to - base, length);
    if (!deliverRange(lo, hi)) return false;
  }
  return true;
}

}  // namespace cg
