#pragma once
// The tweening library of a runtime: tweens of node transforms, value drivers, Catmull-Rom path
// moves, additive tweens that combine, and delayed calls. The Runtime owns one and updates it once
// per frame (step 6 of the frame order in Runtime.h); game code reaches it as runtime.Tweens().
//
//   Tween t = rt.Tweens().MoveLocal(node, {0, 2, 0}, 1.f).SetEase(Ease::OutBack).SetDelay(0.3f)
//                 .OnComplete([this] { Land(); });
//
// Rules every tween follows:
//  - Tweens update in creation order. A tween made during the tween update (from a callback) is
//    first updated in the next frame.
//  - Progress counts from the clock time at which the tween was made, as a routine wait does: a
//    1 s tween and a 1 s wait started together end in the same frame. One made in Update takes
//    its start values in that frame's tween update and moves from the next frame on.
//  - Start values are read when the tween starts (after its delay), not when it is made.
//  - Game (scaled) time by default; at time scale 0 game-time tweens stand still, real-time ones
//    run on.
//  - A tween whose node (or driver owner) is destroyed ends quietly: no more writes, no OnComplete.
//    A tween on an inactive node keeps running.
//  - Kills from inside callbacks are safe; ended tweens are swept after the update.
//  - After warm-up nothing allocates: slots are reused, callbacks live in InlineFunction buffers,
//    curves and paths reuse their slot's buffers.
//
// Fades and fill amounts of interface images are drivers bound to the image component, e.g.
//   tweens.To(image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, 1.f, 0.8f);
// The getter and setter may hold a raw pointer to their owner: they are only called while it lives.
#include "platform/core/InlineFunction.h"
#include "platform/scene/Object.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/CatmullRomPath.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace cg {

class Runtime;
class Node;

struct PathOptions {
  int resolution = 10;          // arc-length samples per segment; more keep the speed steadier
  bool local = false;           // the waypoints are local positions (parent space) instead of world
  bool closed = false;          // join the last waypoint back to the first
  bool orientToPath = false;    // the node faces its direction of travel (world up)
  bool startAtCurrent = false;  // the path begins at the node's position when the tween starts
};

template <class T>
inline constexpr bool kTweenValue = std::is_same_v<T, float> || std::is_same_v<T, glm::vec2> ||
                                    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4>;

class TweenEngine {
 public:
  explicit TweenEngine(Runtime& runtime);
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // ---- node transforms --------------------------------------------------------------------------
  // Every call that takes a node needs a live one: a null node is logged and gives an ended handle.
  // Durations are seconds; 0 (or less) jumps to the end value in the first update.

  // Position in parent space (local) or world space. Only the axes in the mask are driven.
  Tween MoveLocal(Node* node, const glm::vec3& to, float duration, AxisMask axes = AxisMask::XYZ);
  Tween Move(Node* node, const glm::vec3& to, float duration, AxisMask axes = AxisMask::XYZ);
  // Rotation to Euler angles in degrees (local or world); see RotateMode. In the two AxisAdd
  // modes the value is the amount to turn, not a target.
  Tween RotateLocal(Node* node, const glm::vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  Tween Rotate(Node* node, const glm::vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  // Rotation to a quaternion, the shortest way. Relative: the target is applied after the start
  // rotation (about the node's own axes).
  Tween RotateLocal(Node* node, const glm::quat& to, float duration);
  Tween Rotate(Node* node, const glm::quat& to, float duration);
  // Local scale.
  Tween Scale(Node* node, const glm::vec3& to, float duration, AxisMask axes = AxisMask::XYZ);
  Tween Scale(Node* node, float to, float duration) { return Scale(node, glm::vec3(to), duration); }

  // ---- additive tweens ----------------------------------------------------------------------------
  // Each frame they add the change since their last frame instead of writing a value, so several
  // on one node (and a plain tween or a script moving it too) combine. They are relative by nature.
  Tween MoveLocalBy(Node* node, const glm::vec3& delta, float duration);
  Tween MoveBy(Node* node, const glm::vec3& worldDelta, float duration);
  // Turns by Euler angles in degrees (Z, X, Y like everywhere), about the node's own axes or the
  // world axes. Amounts beyond 360 degrees are whole turns.
  Tween RotateLocalBy(Node* node, const glm::vec3& eulerDegrees, float duration);
  Tween RotateBy(Node* node, const glm::vec3& eulerDegrees, float duration);
  Tween ScaleBy(Node* node, const glm::vec3& delta, float duration);

  // ---- paths --------------------------------------------------------------------------------------
  // Moves through every waypoint on a Catmull-Rom spline at constant speed (by arc length);
  // duration is for the whole path. The waypoints are copied. Relative: they are offsets from the
  // node's position at the start. An empty list is logged and gives an ended handle.
  Tween Path(Node* node, std::span<const glm::vec3> waypoints, float duration, const PathOptions& options = {});

  // ---- value drivers ------------------------------------------------------------------------------
  // Drives any value of type float, vec2, vec3 or vec4 (a colour) through a setter. The start
  // value comes from getter() when the tween starts. owner (a node or component, may be null)
  // bounds the tween's life: it ends quietly when owner is destroyed, and KillAll(node) ends it
  // when owner is that node or one of its components. getter and setter must each fit an
  // InlineFunction (capture a pointer or a handle, not large state).
  template <class T, class Getter, class Setter>
  Tween To(Object* owner, Getter getter, Setter setter, const T& end, float duration) {
    static_assert(kTweenValue<T>, "tweened values are float, glm::vec2, glm::vec3 or glm::vec4");
    return MakeDriver(owner, DriverGetter([g = std::move(getter)]() mutable { return Widen(T(g())); }),
                      DriverSetter([s = std::move(setter)](const glm::vec4& v) mutable { s(Narrow<T>(v)); }),
                      Widen(end), nullptr, duration);
  }
  // The same from a given start value, without a getter.
  template <class T, class Setter>
  Tween FromTo(Object* owner, const T& from, const T& to, float duration, Setter setter) {
    static_assert(kTweenValue<T>, "tweened values are float, glm::vec2, glm::vec3 or glm::vec4");
    const glm::vec4 start = Widen(from);
    return MakeDriver(owner, DriverGetter(),
                      DriverSetter([s = std::move(setter)](const glm::vec4& v) mutable { s(Narrow<T>(v)); }),
                      Widen(to), &start, duration);
  }

  // ---- delayed calls ------------------------------------------------------------------------------
  // Calls fn once after seconds of game time (or real time). With an owner set, the call does
  // nothing once the owner is destroyed. Delayed calls are not tweens of a node: KillAll(node)
  // leaves them alone; kill them through their handle.
  Tween DelayedCall(float seconds, Tween::Callback fn, bool realTime = false, Handle<Object> owner = {});

  // ---- control ------------------------------------------------------------------------------------
  // Ends every tween of the node (transform tweens, paths, additive tweens, drivers owned by the
  // node or its components); with complete, each jumps to its end and calls OnComplete. Returns
  // how many ended.
  int KillAll(const Node* node, bool complete = false);
  // Ends every tween and delayed call quietly. Returns how many ended.
  int KillAll();
  bool IsTweening(const Node* node) const;
  // Tweens and delayed calls that have not ended (waiting ones included).
  size_t ActiveCount() const { return _active; }

  // New tweens take this ease unless they set one. OutQuad unless changed.
  Ease DefaultEase() const { return _defaultEase; }
  void SetDefaultEase(Ease ease) { _defaultEase = ease; }

  // Advances every tween to the runtime's current clocks. Called by the Runtime once per frame;
  // a call from inside a tween callback is logged and ignored.
  void Update();

 private:
  friend class Tween;
  using DriverGetter = InlineFunction<glm::vec4()>;
  using DriverSetter = InlineFunction<void(const glm::vec4&)>;

  enum class Kind : uint8_t;
  enum class State : uint8_t;
  struct Slot;
  struct Chunk;
  struct Progress;

  template <class T>
  static glm::vec4 Widen(const T& v) {
    if constexpr (std::is_same_v<T, float>) return glm::vec4(v, 0.f, 0.f, 0.f);
    else if constexpr (std::is_same_v<T, glm::vec2>) return glm::vec4(v, 0.f, 0.f);
    else if constexpr (std::is_same_v<T, glm::vec3>) return glm::vec4(v, 0.f);
    else return v;
  }
  template <class T>
  static T Narrow(const glm::vec4& v) {
    if constexpr (std::is_same_v<T, float>) return v.x;
    else return T(v);
  }

  Tween MakeDriver(Object* owner, DriverGetter getter, DriverSetter setter, const glm::vec4& end,
                   const glm::vec4* start, float duration);
  Tween MakeNodeTween(const char* what, Node* node, Kind kind, bool world, const glm::vec4& to, float duration);
  Tween MakeRotate(const char* what, Node* node, const glm::vec3& euler, float duration, RotateMode mode, bool world);
  Tween Allocate(Kind kind, ObjectId target, ObjectId node, float duration);
  Slot* Find(uint32_t index, uint32_t generation);
  Slot& At(uint32_t index) const;

  bool Begin(Slot& s, Object* target);
  void Apply(Slot& s, Object* target, const Progress& p);
  float Eased(const Slot& s, float t) const;
  Progress ProgressAt(const Slot& s, double elapsed) const;
  Progress FinalProgress(const Slot& s, double elapsed) const;
  void Step(Slot& s, double now);
  void CompleteSlot(Slot& s);
  void Finish(Slot& s);
  void End(Slot& s);
  double Now(bool realTime) const;
  void Sweep();

  Runtime& _runtime;
  uint32_t _serial;
  std::vector<std::unique_ptr<Chunk>> _chunks;  // chunks never move, so slots stay put while callbacks add tweens
  uint32_t _used = 0;                           // slots ever handed out
  std::vector<uint32_t> _free;
  std::vector<uint32_t> _order;                 // live and ended-but-unswept slots, in creation order
  size_t _active = 0;
  size_t _ended = 0;                            // ended slots waiting for the sweep
  bool _updating = false;
  Ease _defaultEase = Ease::OutQuad;
};

}  // namespace cg
