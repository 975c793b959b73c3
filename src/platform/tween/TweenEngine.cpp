/*
 * Runs tweens and delayed calls in pooled slots, which handles address by engine serial, index and
 * generation. The factory functions record the request; Begin reads missing start values on the
 * first step after the delay. Update walks the slots in creation order: Step turns the time since
 * creation into a Progress, and Apply writes the resulting value to the node or setter. Ending a
 * tween marks its slot and makes its handles stale at once, but Sweep recycles the slot only after
 * the walk, so callbacks can create, kill and complete tweens meanwhile.
 */
#include "platform/tween/TweenEngine.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace cg {

// Begin and Apply compare a kind with Driver before casting the target to Node, so the place of a
// new kind in this list decides whether it is treated as a node tween.
enum class TweenEngine::Kind : uint8_t {
  Move,             // to: target position
  RotateFast,       // from, to: quaternions (to holds Euler angles until the start, or a quaternion)
  RotateEuler,      // from, to: Euler angles, interpolated as numbers
  RotateAxisLocal,  // from: start rotation; to: Euler amount applied about the node's own axes
  RotateAxisWorld,  // from: start world rotation; to: Euler amount applied about the world axes
  Scale,            // to: target local scale
  MoveBy,           // to: total change; applied: share of it already added
  // As MoveBy, with an Euler amount in `to`; its steps are multiplied on as quaternions instead of
  // added.
  RotateBy,
  ScaleBy,
  Path,             // the slot's waypoints and spline
  Driver,           // from, to: values (unused components 0); getter and setter. Kinds before
                    // this one target a node.
  Call,             // action when the time is up
};

// A slot goes from Free to Active to Ended and back to Free. Ended keeps it off the free list
// during an update, so a Slot reference held across a callback cannot turn into a different tween.
enum class TweenEngine::State : uint8_t { Free, Active, Ended };

namespace {

constexpr uint32_t kChunkBits = 8;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kChunkMask = kChunkSize - 1;
// Sums of frame times drift below round numbers, and a duration given as a float is off from
// its decimal value by up to one part in 2^24 (0.3f is 0.30000001 s, so three frames of 0.1 s
// would fall short of it). A tween counts as done within that much of its end.
double EndSlack(double end) { return end * 1.2e-7 + 1e-9; }

enum Flag : uint8_t {
  kWorld = 1,       // drives world space (position, rotation)
  kRealTime = 2,
  kRelative = 4,
  kStarted = 8,
  kCurve = 16,      // eased by the slot's curve instead of `ease`
  kFromSet = 32,    // drivers made with a start value: no getter call at the start
  kQuatTarget = 64, // RotateFast aims at a quaternion rather than Euler angles
};

glm::vec4 V(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
// The glm constructor takes w first, while V stores it last; the two must stay each other's
// inverse.
glm::quat Q(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec3 V3(const glm::vec4& v) { return glm::vec3(v); }

glm::vec3 Masked(const glm::vec3& current, const glm::vec3& value, uint8_t axes) {
  // Bits 1, 2 and 4 select x, y and z. Current (1, 2, 3), value (7, 8, 9) and axes 5 give (7, 2,
  // 9).
  return {(axes & 1) ? value.x : current.x, (axes & 2) ? value.y : current.y, (axes & 4) ? value.z : current.z};
}

// q applied `times` times, for incremental loops of a rotation.
glm::quat Power(const glm::quat& q, int64_t times) {
  const float angle = glm::angle(q);
  // A rotation this small has no usable axis, so it counts as no turn. Otherwise the angle is
  // multiplied: 90 degrees applied 3 times is 270 about the same axis.
  if (angle < 1e-7f) return glm::quat(1.f, 0.f, 0.f, 0.f);
  return glm::angleAxis(angle * static_cast<float>(times), glm::axis(q));
}

// Live engines, so that a handle can tell whether its engine still exists: components commonly
// kill their tweens in OnDestroy, which also runs while a runtime is being torn down, after its
// tween engine is gone. Main thread only, like the rest of the scene.
std::vector<TweenEngine*>& LiveEngines() {
  static auto* engines = new std::vector<TweenEngine*>();  // never destroyed: handles may outlive statics
  return *engines;
}
// Serials count upwards, so a handle from a destroyed engine does not match a later engine, even
// one at the same address, until the counter wraps.
uint32_t g_lastSerial = 0;

}  // namespace

// Worked out afresh from the elapsed time at each step, not accumulated, so changing the loops of
// a running tween takes effect at its next step.
struct TweenEngine::Progress {
  int64_t loop = 0;   // index of the current loop
  float eased = 0.f;  // eased fraction within the loop, backwards loops of a yoyo already turned
  bool finished = false;
};

// Fields read every update first; the rest only at start, end or on request.
struct TweenEngine::Slot {
  uint32_t generation = 1;  // never 0, so a default handle matches no slot
  State state = State::Free;
  Kind kind = Kind::Call;
  uint8_t flags = 0;
  uint8_t axes = 7;
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::Restart;
  int32_t loops = 1;  // -1: endless
  float duration = 0.f;
  float delay = 0.f;
  double createdAt = 0.0;  // on the tween's clock
  ObjectId target;         // node, driver owner or delayed-call owner; generation 0: none
  glm::vec4 from{0.f};
  glm::vec4 to{0.f};
  // The share that the last Apply of an additive kind reached. It passes 1 in incremental loops
  // and falls back when a restarting loop wraps.
  float applied = 0.f;

  // Stays empty for delayed calls, and for drivers whose owner is neither a node nor a component.
  ObjectId node;  // the node KillAll(node) matches
  Tween::Callback onComplete;
  Tween::Callback action;
  DriverGetter getter;
  DriverSetter setter;
  AnimationCurve curve;
  std::vector<glm::vec3> waypoints;
  CatmullRomPath path;
  PathOptions pathOptions;
};

// Chunks are allocated one by one and held by pointer, so growing the pool never moves a slot.
// Update and Finish rely on this: a callback may allocate tweens while they hold a Slot reference.
struct TweenEngine::Chunk {
  std::array<Slot, kChunkSize> slots;
};

// ---- handle ---------------------------------------------------------------------------------------

TweenEngine* Tween::Engine() const {
  if (_engine == 0) return nullptr;
  // Searching by serial instead of keeping a pointer in the handle means a destroyed engine is
  // simply not found, and the handle's operations do nothing.
  for (TweenEngine* e : LiveEngines()) {
    if (e->_serial == _engine) return e;
  }
  return nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenEngine* e = Engine()) {
    if (auto* s = e->Find(_index, _generation)) {
      s->ease = ease;
      // Drops an earlier custom curve, so the last SetEase call wins. The cast is there because ~
      // widens the flag to int.
      s->flags &= static_cast<uint8_t>(~kCurve);
    }
  }
  return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
  TweenEngine* e = Engine();
  auto* s = e ? e->Find(_index, _generation) : nullptr;
  if (!s) return *this;
  if (curve.keys.empty()) {
    Log::Warning("Tweens: SetEase was given a curve without keys; the tween keeps its ease. Give the curve at least one key.");
    return *this;
  }
  s->curve.keys.assign(curve.keys.begin(), curve.keys.end());
  // Only the tween's copy is sorted, and only if needed; the caller's curve is left as it is.
  // Eased maps time from the first key to the last and so depends on the order.
  if (!std::is_sorted(s->curve.keys.begin(), s->curve.keys.end(),
                      [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; })) {
    s->curve.SortKeys();
  }
  s->flags |= kCurve;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  TweenEngine* e = Engine();
  auto* s = e ? e->Find(_index, _generation) : nullptr;
  if (!s) return *this;
  if (s->flags & kStarted) {
    Log::Warning("Tweens: SetDelay on a tween that has already started is ignored; set the delay when making the tween.");
    return *this;
  }
  // Written as a positive test so that NaN becomes 0 along with negative values.
  s->delay = seconds > 0.f ? seconds : 0.f;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenEngine* e = Engine()) {
    if (auto* s = e->Find(_index, _generation)) {
      // -5 becomes -1, 0 becomes 1 and 3 stays 3, so later code can use loops > 0 as the test for
      // a finite tween.
      s->loops = count < 0 ? -1 : std::max(1, count);
      s->loopType = type;
    }
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  TweenEngine* e = Engine();
  auto* s = e ? e->Find(_index, _generation) : nullptr;
  if (!s) return *this;
  if (s->flags & kStarted) {
    Log::Warning("Tweens: SetRelative on a tween that has already started is ignored; set it when making the tween.");
    return *this;
  }
  if (relative) s->flags |= kRelative;
  else s->flags &= static_cast<uint8_t>(~kRelative);
  return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
  TweenEngine* e = Engine();
  auto* s = e ? e->Find(_index, _generation) : nullptr;
  if (!s || ((s->flags & kRealTime) != 0) == realTime) return *this;
  // Moves the creation time to the other clock with the same elapsed time. A tween made at game
  // time 10 has run 2 s at 12; if the real clock reads 50, createdAt becomes 48. The old clock
  // must be read before createdAt is overwritten.
  const double elapsed = e->Now(!realTime) - s->createdAt;
  s->createdAt = e->Now(realTime) - elapsed;
  if (realTime) s->flags |= kRealTime;
  else s->flags &= static_cast<uint8_t>(~kRealTime);
  return *this;
}

Tween& Tween::OnComplete(Callback callback) {
  if (TweenEngine* e = Engine()) {
    if (auto* s = e->Find(_index, _generation)) s->onComplete = std::move(callback);
  }
  return *this;
}

void Tween::Kill(bool complete) {
  TweenEngine* e = Engine();
  auto* s = e ? e->Find(_index, _generation) : nullptr;
  if (!s) return;
  // Completing goes through the final value and the callbacks, while End alone runs neither.
  if (complete) e->CompleteSlot(*s);
  else e->End(*s);
}

void Tween::Complete() { Kill(true); }

bool Tween::IsActive() const {
  TweenEngine* e = Engine();
  return e && e->Find(_index, _generation) != nullptr;
}

// ---- engine ---------------------------------------------------------------------------------------

TweenEngine::TweenEngine(Runtime& runtime) : _runtime(runtime), _serial(++g_lastSerial) {
  if (_serial == 0) _serial = ++g_lastSerial;  // wrapped: 0 is the null handle
  LiveEngines().push_back(this);
}

TweenEngine::~TweenEngine() {
  auto& live = LiveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

TweenEngine::Slot& TweenEngine::At(uint32_t index) const {
  // The high bits pick the chunk and the low 8 bits the slot: index 300 is slot 44 of chunk 1. The
  // index is not checked here; Find does that for handles.
  return _chunks[index >> kChunkBits]->slots[index & kChunkMask];
}

TweenEngine::Slot* TweenEngine::Find(uint32_t index, uint32_t generation) {
  if (index >= _used) return nullptr;
  Slot& s = At(index);
  // The generation rejects handles to an earlier tween in the same slot, and the state rejects
  // slots that hold no running tween.
  return (s.generation == generation && s.state == State::Active) ? &s : nullptr;
}

double TweenEngine::Now(bool realTime) const {
  const Time& t = _runtime.GetTime();
  return realTime ? t.RealTime() : t.GameTime();
}

Tween TweenEngine::Allocate(Kind kind, ObjectId target, ObjectId node, float duration) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    // Every slot handed out so far is in use and the chunks are full, for example at 256, so
    // another chunk is added before the index is taken.
    if (_used == _chunks.size() * kChunkSize) _chunks.push_back(std::make_unique<Chunk>());
    index = _used++;
  }
  Slot& s = At(index);
  s.state = State::Active;
  s.kind = kind;
  s.flags = 0;
  s.axes = 7;
  s.ease = _defaultEase;
  s.loopType = LoopType::Restart;
  s.loops = 1;
  s.duration = duration > 0.f ? duration : 0.f;  // also NaN
  s.delay = 0.f;
  // New tweens start on game time. Whoever sets kRealTime must also move createdAt to the real
  // clock, as SetRealTime and DelayedCall do.
  s.createdAt = Now(false);
  s.target = target;
  s.node = node;
  s.from = glm::vec4(0.f);
  s.to = glm::vec4(0.f);
  s.applied = 0.f;
  // Callables, curve keys and waypoints are not reset in this function; it relies on Sweep having
  // emptied them when the slot was freed.
  _order.push_back(index);
  ++_active;
  return Tween(_serial, index, s.generation);
}

Tween TweenEngine::MakeNodeTween(const char* what, Node* node, Kind kind, bool world, const glm::vec4& to,
                                 float duration) {
  if (!node) {
    Log::Errorf("Tweens: {} was given a null node, so nothing is tweened; pass a live node.", what);
    return {};
  }
  assert(&node->GetRuntime() == &_runtime && "a node of another runtime");
  Tween t = Allocate(kind, node->Id(), node->Id(), duration);
  Slot& s = At(t._index);
  // Kept as the caller gave it. Relative offsets and Euler targets are resolved in Begin, because
  // SetRelative may still follow and the node may move during the delay.
  s.to = to;
  if (world) s.flags |= kWorld;
  return t;
}

Tween TweenEngine::MoveLocal(Node* node, const glm::vec3& to, float duration, AxisMask axes) {
  Tween t = MakeNodeTween("MoveLocal", node, Kind::Move, false, glm::vec4(to, 0.f), duration);
  // For a null node the handle is empty and its index is 0, which could be another tween's slot,
  // so the slot is touched only when there is a node.
  if (node) At(t._index).axes = static_cast<uint8_t>(axes);
  return t;
}

Tween TweenEngine::Move(Node* node, const glm::vec3& to, float duration, AxisMask axes) {
  Tween t = MakeNodeTween("Move", node, Kind::Move, true, glm::vec4(to, 0.f), duration);
  if (node) At(t._index).axes = static_cast<uint8_t>(axes);
  return t;
}

Tween TweenEngine::MakeRotate(const char* what, Node* node, const glm::vec3& euler, float duration, RotateMode mode,
                              bool world) {
  Kind kind = Kind::RotateFast;
  switch (mode) {
    case RotateMode::Fast: kind = Kind::RotateFast; break;
    case RotateMode::FastBeyond360: kind = Kind::RotateEuler; break;
    case RotateMode::LocalAxisAdd: kind = Kind::RotateAxisLocal; break;
    // Turning about the world axes needs the world rotation, so this mode overrides the space the
    // caller asked for, even from RotateLocal.
    case RotateMode::WorldAxisAdd: kind = Kind::RotateAxisWorld; world = true; break;
  }
  return MakeNodeTween(what, node, kind, world, glm::vec4(euler, 0.f), duration);
}

Tween TweenEngine::RotateLocal(Node* node, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  return MakeRotate("RotateLocal", node, eulerDegrees, duration, mode, false);
}

Tween TweenEngine::Rotate(Node* node, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  return MakeRotate("Rotate", node, eulerDegrees, duration, mode, true);
}

Tween TweenEngine::RotateLocal(Node* node, const glm::quat& to, float duration) {
  Tween t = MakeNodeTween("RotateLocal", node, Kind::RotateFast, false, V(glm::normalize(to)), duration);
  // Tells Begin that `to` already holds a quaternion; without the flag its components would be
  // read as Euler degrees.
  if (node) At(t._index).flags |= kQuatTarget;
  return t;
}

Tween TweenEngine::Rotate(Node* node, const glm::quat& to, float duration) {
  Tween t = MakeNodeTween("Rotate", node, Kind::RotateFast, true, V(glm::normalize(to)), duration);
  if (node) At(t._index).flags |= kQuatTarget;
  return t;
}

Tween TweenEngine::Scale(Node* node, const glm::vec3& to, float duration, AxisMask axes) {
  Tween t = MakeNodeTween("Scale", node, Kind::Scale, false, glm::vec4(to, 0.f), duration);
  if (node) At(t._index).axes = static_cast<uint8_t>(axes);
  return t;
}

Tween TweenEngine::MoveLocalBy(Node* node, const glm::vec3& delta, float duration) {
  return MakeNodeTween("MoveLocalBy", node, Kind::MoveBy, false, glm::vec4(delta, 0.f), duration);
}

Tween TweenEngine::MoveBy(Node* node, const glm::vec3& worldDelta, float duration) {
  return MakeNodeTween("MoveBy", node, Kind::MoveBy, true, glm::vec4(worldDelta, 0.f), duration);
}

Tween TweenEngine::RotateLocalBy(Node* node, const glm::vec3& eulerDegrees, float duration) {
  return MakeNodeTween("RotateLocalBy", node, Kind::RotateBy, false, glm::vec4(eulerDegrees, 0.f), duration);
}

Tween TweenEngine::RotateBy(Node* node, const glm::vec3& eulerDegrees, float duration) {
  return MakeNodeTween("RotateBy", node, Kind::RotateBy, true, glm::vec4(eulerDegrees, 0.f), duration);
}

Tween TweenEngine::ScaleBy(Node* node, const glm::vec3& delta, float duration) {
  return MakeNodeTween("ScaleBy", node, Kind::ScaleBy, false, glm::vec4(delta, 0.f), duration);
}

Tween TweenEngine::Path(Node* node, std::span<const glm::vec3> waypoints, float duration, const PathOptions& options) {
  if (node && waypoints.empty()) {
    Log::Error("Tweens: Path was given no waypoints, so nothing is tweened; pass at least one point.");
    return {};
  }
  Tween t = MakeNodeTween("Path", node, Kind::Path, !options.local, glm::vec4(0.f), duration);
  if (!node) return t;
  Slot& s = At(t._index);
  // Reserving first spares a reallocation when Begin inserts the current position in front.
  s.waypoints.reserve(waypoints.size() + 1);  // room for startAtCurrent
  s.waypoints.assign(waypoints.begin(), waypoints.end());
  s.pathOptions = options;
  return t;
}

Tween TweenEngine::MakeDriver(Object* owner, DriverGetter getter, DriverSetter setter,
                              const glm::vec4& end, const glm::vec4* start, float duration) {
  ObjectId ownerId, nodeId;
  if (owner) {
    assert(&owner->GetRuntime() == &_runtime && "an owner of another runtime");
    ownerId = owner->Id();
    // A component's tweens are filed under its node, so KillAll(node) ends them too, while the
    // component itself stays the target whose destruction ends the tween. Without an owner both
    // ids stay empty and Step has nothing to resolve.
    if (auto* n = dynamic_cast<Node*>(owner)) nodeId = n->Id();
    else if (auto* c = dynamic_cast<Component*>(owner)) nodeId = c->GetNode().Id();
  }
  Tween t = Allocate(Kind::Driver, ownerId, nodeId, duration);
  Slot& s = At(t._index);
  s.to = end;
  s.getter = std::move(getter);
  s.setter = std::move(setter);
  if (start) {
    s.from = *start;
    s.flags |= kFromSet;
  }
  return t;
}

Tween TweenEngine::DelayedCall(float seconds, Tween::Callback fn, bool realTime, Handle<Object> owner) {
  // The wait is the duration, not the delay, so Finish runs the action when the time is up. The
  // owner is stored only as the target: its destruction cancels the call, but KillAll(node) and
  // IsTweening(node) do not match it.
  Tween t = Allocate(Kind::Call, owner.Id(), ObjectId{}, seconds);
  Slot& s = At(t._index);
  s.action = std::move(fn);
  s.ease = Ease::Linear;
  if (realTime) {
    s.flags |= kRealTime;
    // Allocate stamped the game clock; the creation time must come from the clock that Update will
    // compare it with.
    s.createdAt = Now(true);
  }
  return t;
}

// ---- control ----------------------------------------------------------------------------------------

int TweenEngine::KillAll(const Node* node, bool complete) {
  if (!node) return 0;
  const ObjectId id = node->Id();
  int count = 0;
  // Tweens made by completion callbacks below are newer than the request and are left running.
  const size_t n = _order.size();
  // Walks by index because a completion callback may append to _order and reallocate it, which
  // would break iterators. The state is tested on each pass since a callback may also end tweens
  // further on.
  for (size_t i = 0; i < n; ++i) {
    Slot& s = At(_order[i]);
    if (s.state != State::Active || s.node != id) continue;
    ++count;
    if (complete) CompleteSlot(s);
    else End(s);
  }
  return count;
}

int TweenEngine::KillAll() {
  int count = 0;
  // End runs no game code and leaves _order alone, so a plain range loop works here.
  for (uint32_t index : _order) {
    Slot& s = At(index);
    if (s.state != State::Active) continue;
    End(s);
    ++count;
  }
  return count;
}

bool TweenEngine::IsTweening(const Node* node) const {
  if (!node) return false;
  const ObjectId id = node->Id();
  for (uint32_t index : _order) {
    const Slot& s = At(index);
    // Active covers the delay as well, so a tween that has not started moving yet counts.
    if (s.state == State::Active && s.node == id) return true;
  }
  return false;
}

void TweenEngine::End(Slot& s) {
  if (s.state != State::Active) return;
  s.state = State::Ended;
  // Changing the generation here and not in Sweep makes every copy of the handle stale
  // immediately. The slot's callables stay in place until Finish moves them out or Sweep resets
  // them.
  if (++s.generation == 0) s.generation = 1;
  --_active;
  ++_ended;
}

// ---- the update -------------------------------------------------------------------------------------

void TweenEngine::Update() {
  if (_updating) {
    Log::Error("Tweens: Update was called from inside a tween callback and is ignored; the runtime updates tweens once per frame.");
    return;
  }
  const Time& time = _runtime.GetTime();
  // Both clocks are read once, so all tweens stepped in this walk see the same moment however long
  // the callbacks take.
  const double game = time.GameTime();
  const double real = time.RealTime();
  _updating = true;
  // Tweens made by callbacks during the walk are appended past n and start with the next update.
  const size_t n = _order.size();
  for (size_t i = 0; i < n; ++i) {
    Slot& s = At(_order[i]);
    if (s.state != State::Active) continue;
    Step(s, (s.flags & kRealTime) ? real : game);
  }
  _updating = false;
  // Also collects slots that were ended between updates, since End only counts them.
  if (_ended > 0) Sweep();
}

void TweenEngine::Step(Slot& s, double now) {
  Object* target = nullptr;
  if (s.target.generation != 0) {
    // Looked up at every step, even during the delay, so a tween whose target is gone ends without
    // running its callbacks.
    target = _runtime.Objects().Resolve(s.target);
    if (!target) {
      End(s);
      return;
    }
  }
  // Time past the delay counts towards the tween: with a delay of 0.5 s and a first frame beyond
  // it at 0.6 s, the tween starts 0.1 s in, and chained timings do not slip by a frame.
  const double elapsed = now - s.createdAt - s.delay;
  if (elapsed < 0.0) return;
  if (!(s.flags & kStarted)) {
    if (!Begin(s, target)) return;
  }
  const Progress p = ProgressAt(s, elapsed);
  Apply(s, target, p);
  // A setter may have killed or completed its own tween inside Apply; without the state test the
  // callbacks would run for a killed tween.
  if (p.finished && s.state == State::Active) Finish(s);
}

bool TweenEngine::Begin(Slot& s, Object* target) {
  // Set before the getter can run, so a getter that completes its own tween does not enter Begin a
  // second time.
  s.flags |= kStarted;
  // Transform and path tweens target their node; drivers and calls have other owners.
  Node* node = s.kind < Kind::Driver ? static_cast<Node*>(target) : nullptr;
  const bool world = s.flags & kWorld;
  const bool relative = s.flags & kRelative;
  switch (s.kind) {
    case Kind::Move: {
      const glm::vec3 p = world ? node->Position() : node->LocalPosition();
      s.from = glm::vec4(p, 0.f);
      // Turns the offset into an absolute end once, so Apply needs no relative case: start 3 and
      // offset 4 give 7.
      if (relative) s.to += s.from;
      break;
    }
    case Kind::Scale:
      s.from = glm::vec4(node->LocalScale(), 0.f);
      if (relative) s.to += s.from;
      break;
    case Kind::RotateFast: {
      const glm::quat start = world ? node->Rotation() : node->LocalRotation();
      s.from = V(start);
      if (s.flags & kQuatTarget) {
        // Multiplied on the right, the offset turns about the node's own axes as they are at the
        // start.
        if (relative) s.to = V(start * Q(s.to));
      } else {
        const glm::vec3 euler = V3(s.to);
        // Here relative adds Euler angles component by component before converting, which in
        // general differs from multiplying rotations.
        s.to = V(EulerToQuat(relative ? QuatToEuler(start) + euler : euler));
      }
      break;
    }
    case Kind::RotateEuler: {
      const glm::vec3 e = QuatToEuler(world ? node->Rotation() : node->LocalRotation());
      s.from = glm::vec4(e, 0.f);
      if (relative) s.to += s.from;
      break;
    }
    case Kind::RotateAxisLocal:
    case Kind::RotateAxisWorld:
      // `to` stays an Euler amount in these modes, so kRelative changes nothing for them.
      s.from = V(world ? node->Rotation() : node->LocalRotation());
      break;
    case Kind::MoveBy:
    case Kind::RotateBy:
    case Kind::ScaleBy:
      s.applied = 0.f;
      break;
    case Kind::Path: {
      const PathOptions& o = s.pathOptions;
      const glm::vec3 start = o.local ? node->LocalPosition() : node->Position();
      if (relative) {
        // Must come before the insertion below, or the start position would be offset by itself.
        for (glm::vec3& w : s.waypoints) w += start;
      }
      if (o.startAtCurrent) s.waypoints.insert(s.waypoints.begin(), start);
      // The path is built only now because its points may depend on where the node stands at the
      // start.
      s.path.Build(s.waypoints, o.closed, o.resolution);
      break;
    }
    case Kind::Driver:
      if (!(s.flags & kFromSet)) {
        s.from = s.getter ? s.getter() : glm::vec4(0.f);
        // The getter is game code: it may have ended this tween or destroyed its owner.
        if (s.state != State::Active) return false;
        if (s.target.generation != 0 && !_runtime.Objects().Resolve(s.target)) {
          End(s);
          return false;
        }
      }
      if (relative) s.to += s.from;
      break;
    case Kind::Call:
      break;
  }
  return true;
}

float TweenEngine::Eased(const Slot& s, float t) const {
  if (s.flags & kCurve) {
    const float a = s.curve.StartTime();
    // Stretches the fraction over the curve's own time span: for keys from 2 to 6, t = 0.25 is
    // evaluated at 3. Unlike EvaluateEase, nothing pins the ends, so the curve's last value
    // decides where the tween stops.
    return s.curve.Evaluate(a + (s.curve.EndTime() - a) * t);
  }
  return EvaluateEase(s.ease, t);
}

TweenEngine::Progress TweenEngine::ProgressAt(const Slot& s, double elapsed) const {
  Progress p;
  double t;
  const double end = static_cast<double>(s.duration) * s.loops;
  // A finite tween is done after duration times loops, so 2 s and 3 loops end at 6 s. An endless
  // one has loops -1 and a negative end, so loops must be tested before the comparison. A duration
  // of 0 also takes this branch, which keeps it out of the division below.
  if (s.duration <= 0.f || (s.loops > 0 && elapsed + EndSlack(end) >= end)) {
    p.finished = true;
    p.loop = s.loops > 0 ? s.loops - 1 : 0;
    t = 1.0;
  } else {
    // With a duration of 2 s, 2.5 s elapsed give q = 1.25: loop 1, a quarter of the way in.
    const double q = elapsed / s.duration;
    const double whole = std::floor(q);
    p.loop = static_cast<int64_t>(whole);
    t = q - whole;
  }
  // Loops count from 0, so the odd ones run backwards: t = 0.25 in loop 1 is eased at 0.75,
  // retracing the same curve. A yoyo of 2 loops finishes in loop 1 with t = 1 turned to 0, back at
  // its start value.
  const bool backwards = s.loopType == LoopType::Yoyo && (p.loop & 1) != 0;
  p.eased = Eased(s, static_cast<float>(backwards ? 1.0 - t : t));
  return p;
}

TweenEngine::Progress TweenEngine::FinalProgress(const Slot& s, double elapsed) const {
  Progress p;
  p.finished = true;
  if (s.loops > 0) p.loop = s.loops - 1;
  else if (s.duration > 0.f) p.loop = static_cast<int64_t>(std::floor(std::max(0.0, elapsed) / s.duration));
  const bool backwards = s.loopType == LoopType::Yoyo && (p.loop & 1) != 0;
  p.eased = Eased(s, backwards ? 0.f : 1.f);
  return p;
}

void TweenEngine::Apply(Slot& s, Object* target, const Progress& p) {
  const bool incremental = s.loopType == LoopType::Incremental;
  // The share of the change from `from` to `to`; incremental loops stack whole changes.
  const float g = (incremental ? static_cast<float>(p.loop) : 0.f) + p.eased;
  // Transform and path tweens target their node; drivers and calls have other owners.
  Node* node = s.kind < Kind::Driver ? static_cast<Node*>(target) : nullptr;
  const bool world = s.flags & kWorld;
  switch (s.kind) {
    case Kind::Move: {
      // With from 10, to 14, loop 2 and half a loop eased, incremental g is 2.5 and the value 20;
      // the other loop types give 12.
      glm::vec3 v = V3(s.from) + (V3(s.to) - V3(s.from)) * g;
      // Undriven axes are re-read at each step, so movement that others apply to them is kept.
      if (s.axes != 7) v = Masked(world ? node->Position() : node->LocalPosition(), v, s.axes);
      if (world) node->SetPosition(v);
      else node->SetLocalPosition(v);
      break;
    }
    case Kind::Scale: {
      glm::vec3 v = V3(s.from) + (V3(s.to) - V3(s.from)) * g;
      if (s.axes != 7) v = Masked(node->LocalScale(), v, s.axes);
      node->SetLocalScale(v);
      break;
    }
    case Kind::RotateFast: {
      const glm::quat from = Q(s.from), to = Q(s.to);
      glm::quat q = glm::slerp(from, to, p.eased);
      // `to` equals this difference times `from`, so its powers go on the left to carry the
      // rotation on by one whole change per finished loop.
      if (incremental && p.loop != 0) q = Power(to * glm::inverse(from), p.loop) * q;
      if (world) node->SetRotation(q);
      else node->SetLocalRotation(q);
      break;
    }
    case Kind::RotateEuler: {
      const glm::quat q = EulerToQuat(V3(s.from) + (V3(s.to) - V3(s.from)) * g);
      if (world) node->SetRotation(q);
      else node->SetLocalRotation(q);
      break;
    }
    case Kind::RotateAxisLocal:
    case Kind::RotateAxisWorld: {
      const glm::quat turn = EulerToQuat(V3(s.to) * g);
      // Multiplying the turn on the right rotates about the node's own axes, on the left about the
      // world axes.
      const glm::quat q = s.kind == Kind::RotateAxisLocal ? Q(s.from) * turn : turn * Q(s.from);
      if (world) node->SetRotation(q);
      else node->SetLocalRotation(q);
      break;
    }
    case Kind::MoveBy: {
      // Only the step since the last update is added: amount 10 going from share 0.2 to 0.5 moves
      // the node by 3, on top of whatever else moved it. When a restarting loop wraps, g drops
      // below applied and the step takes the distance back.
      const glm::vec3 d = V3(s.to) * (g - s.applied);
      s.applied = g;
      if (world) node->SetPosition(node->Position() + d);
      else node->SetLocalPosition(node->LocalPosition() + d);
      break;
    }
    case Kind::RotateBy: {
      // The turn so far is Euler(amount * g); this frame adds the step from the last one, so the
      // steps multiply out to exactly the full turn, and other tweens' steps interleave freely.
      const glm::quat before = EulerToQuat(V3(s.to) * s.applied);
      const glm::quat now = EulerToQuat(V3(s.to) * g);
      s.applied = g;
      // Undoes the turn so far and puts the new one in its place. World turns sit on the left of
      // the node's rotation and local turns on the right, so the inverse must be next to the turn
      // it cancels.
      if (world) node->SetRotation(now * glm::inverse(before) * node->Rotation());
      else node->SetLocalRotation(node->LocalRotation() * glm::inverse(before) * now);
      break;
    }
    case Kind::ScaleBy: {
      const glm::vec3 d = V3(s.to) * (g - s.applied);
      s.applied = g;
      node->SetLocalScale(node->LocalScale() + d);
      break;
    }
    case Kind::Path: {
      const bool orient = s.pathOptions.orientToPath;
      glm::vec3 direction;
      glm::vec3 v = s.path.PointAtFraction(p.eased, orient ? &direction : nullptr);
      const size_t count = s.path.WaypointCount();
      // Each finished loop shifts an open path by the offset from its first to its last point, so
      // the next loop continues there. A closed path returns to its start and has no such offset.
      if (incremental && p.loop != 0 && count > 1 && !s.path.Closed()) {
        v += static_cast<float>(p.loop) * (s.path.Waypoint(count - 1) - s.path.Waypoint(0));
      }
      if (world) node->SetPosition(v);
      else node->SetLocalPosition(v);
      // A direction of almost zero length gives no heading, so the node keeps its rotation for
      // this step. `direction` is filled in only when orient is set, hence the order of the tests.
      if (orient && glm::dot(direction, direction) > 1e-12f) {
        const glm::quat q = LookRotation(direction);
        if (world) node->SetRotation(q);
        else node->SetLocalRotation(q);
      }
      break;
    }
    case Kind::Driver:
      if (s.setter) s.setter(s.from + (s.to - s.from) * g);
      break;
    case Kind::Call:
      break;
  }
}

void TweenEngine::Finish(Slot& s) {
  // Ending first makes the handle inactive inside the callbacks, so a callback that calls Complete
  // on its own tween cannot run them again.
  End(s);
  // Moved out before the calls: a callback may make tweens or kill this one, and the slot must
  // not own the callable that is running.
  Tween::Callback action = std::move(s.action);
  Tween::Callback done = std::move(s.onComplete);
  if (action) action();
  if (done) done();
}

void TweenEngine::CompleteSlot(Slot& s) {
  if (s.state != State::Active) return;
  Object* target = nullptr;
  if (s.target.generation != 0) {
    target = _runtime.Objects().Resolve(s.target);
    if (!target) {
      End(s);
      return;
    }
  }
  // A tween completed during its delay still needs its start values and resolved end value before
  // the final value can be applied.
  if (!(s.flags & kStarted)) {
    if (!Begin(s, target)) return;
  }
  const double elapsed = Now(s.flags & kRealTime) - s.createdAt - s.delay;
  Apply(s, target, FinalProgress(s, elapsed));
  // Skipped when the setter has ended the tween itself, which keeps OnComplete from running twice.
  if (s.state == State::Active) Finish(s);
}

void TweenEngine::Sweep() {
  size_t w = 0;
  for (size_t r = 0; r < _order.size(); ++r) {
    const uint32_t index = _order[r];
    Slot& s = At(index);
    // Live entries slide down over the ended ones without changing places, so the update order
    // stays the order of creation.
    if (s.state != State::Ended) {
      _order[w++] = index;
      continue;
    }
    s.state = State::Free;
    // Releases whatever the callables captured, and keeps a recycled slot from running the
    // previous tween's callbacks.
    s.onComplete.Reset();
    s.action.Reset();
    s.getter.Reset();
    s.setter.Reset();
    s.curve.keys.clear();
    s.waypoints.clear();
    s.path.Clear();
    // Handed back last, once the slot is empty; its generation was already changed by End.
    _free.push_back(index);
  }
  _order.resize(w);
  _ended = 0;
}

}  // namespace cg
