/*
 * Runs a graph of clip states on a node, playing one state and, during a fade, a second one that
 * is on its way out. Update carries the flow: it enters a pending or default state, tests
 * transitions, advances both playback times, poses the node and delivers clip events last. Play,
 * CrossFade and the transitions all meet in Enter, which sets up what ApplyPose later blends.
 * Playbacks hold indices into the graph's states and into the binding cache, so Ready must run
 * first to reset them when the graph has changed.
 */
#include "platform/anim/AnimationController.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <cmath>

namespace cg {

namespace {
// CurrentState returns a reference, so its answer for no state needs a string that outlives the
// call.
const std::string kNoState;
}

// ---- graph --------------------------------------------------------------------------------------

int AnimationGraph::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimationGraph::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimationGraph::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  // A default name that matches no state gives -1; it does not fall back to the first state.
  return FindState(defaultState);
}

std::vector<std::string> AnimationGraph::Problems() const {
  std::vector<std::string> out;
  // The lookup returns the first match, so a later duplicate finds a smaller index than its own:
  // in A, B, A the state at 2 finds 0 and is reported.
  for (size_t i = 0; i < states.size(); ++i)
    if (FindState(states[i].name) != static_cast<int>(i))
      out.push_back("state '" + states[i].name + "' is listed twice");
  for (size_t i = 0; i < parameters.size(); ++i)
    if (FindParameter(parameters[i].name) != static_cast<int>(i))
      out.push_back("parameter '" + parameters[i].name + "' is listed twice");
  if (!defaultState.empty() && FindState(defaultState) < 0)
    out.push_back("default state '" + defaultState + "' is not a state");
  auto check = [&](const AnimationTransition& t, const std::string& from) {
    if (FindState(t.to) < 0) out.push_back("transition from " + from + " leads to unknown state '" + t.to + "'");
    for (const AnimationCondition& c : t.conditions)
      if (FindParameter(c.parameter) < 0)
        out.push_back("transition from " + from + " tests unknown parameter '" + c.parameter + "'");
  };
  for (const AnimationState& s : states)
    for (const AnimationTransition& t : s.transitions) check(t, "'" + s.name + "'");
  for (const AnimationTransition& t : anyStateTransitions) check(t, "any state");
  return out;
}

// ---- controller ---------------------------------------------------------------------------------

void AnimationController::WarnUnknown(std::string_view what, std::string_view name) const {
  // The key joins kind and name, as in "state:run", so each unknown name is logged once per
  // controller even when it is asked for every frame.
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return;
  _warned.push_back(std::move(key));
  std::string known;
  if (const AnimationGraph* g = Graph()) {
    if (what == "state")
      for (const auto& s : g->states) known += (known.empty() ? "" : ", ") + s.name;
    else
      for (const auto& p : g->parameters) known += (known.empty() ? "" : ", ") + p.name;
  }
  Log::Warningf("animation controller on '{}': no {} '{}' in graph '{}' (known: {}); ignored", GetNode().Path(), what,
                name, Graph() ? Graph()->Name() : std::string("none"), known.empty() ? "none" : known);
}

bool AnimationController::Ready() {
  const AnimationGraph* g = Graph();
  if (!g || g->states.empty()) return false;
  if (_paramsFor != g) {
    // A new graph: what played belongs to the old one.
    if (_paramsFor) {
      _current = {};
      _previous = {};
      _fading = false;
      // Playbacks refer to bindings by index, so the cache may be emptied only together with the
      // reset of both playbacks above.
      _bindings.Clear();
    }
    ResetParameters();
  }
  return true;
}

void AnimationController::ResetParameters() {
  const AnimationGraph* g = Graph();
  _paramsFor = g;
  // One byte per parameter, in the graph's order, so an index from FindParameter also serves here.
  _params.assign(g ? g->parameters.size() : 0, 0);
  if (g)
    for (size_t i = 0; i < g->parameters.size(); ++i) _params[i] = g->parameters[i].defaultValue ? 1 : 0;
}

const AnimationClip* AnimationController::ClipOf(const Playback& p) const {
  const AnimationGraph* g = Graph();
  if (!g || p.state < 0 || p.state >= static_cast<int>(g->states.size())) return nullptr;
  return g->states[static_cast<size_t>(p.state)].clip.Get();
}

float AnimationController::LengthOf(const Playback& p) const {
  const AnimationClip* c = ClipOf(p);
  return c ? c->Length() : 0.f;
}

const std::string& AnimationController::CurrentState() const {
  const AnimationGraph* g = Graph();
  if (!g || _current.state < 0 || _current.state >= static_cast<int>(g->states.size())) return kNoState;
  return g->states[static_cast<size_t>(_current.state)].name;
}

float AnimationController::NormalizedTime() const {
  const float len = LengthOf(_current);
  // Without a clip, or with one of zero length, the state counts as one full pass. Exit times up
  // to 1 are then met at once, while 1.5 is never reached.
  return len > 0.f ? _current.time / len : 1.f;
}

void AnimationController::Bind(Playback& p) { p.binding = _bindings.Acquire(GetNode(), ClipOf(p)); }

Node* AnimationController::Target(const Playback& p, size_t track) const {
  const ClipBinding* b = _bindings.At(p.binding);
  return b ? b->Target(track) : nullptr;
}

void AnimationController::Enter(int state, float normalizedTime, float fadeSeconds) {
  // Tells an event delivery in progress that the state it reports on has been replaced.
  ++_generation;
  const bool blend = fadeSeconds > 0.f && _current.state >= 0;
  if (blend) {
    // The binding index moves along with the playback, so the old state keeps its targets. A state
    // still fading out from an earlier fade is dropped here.
    _previous = std::move(_current);
    _fading = true;
    _fadeDuration = fadeSeconds;
    _fadeElapsed = 0.f;
  } else {
    _fading = false;
    _previous = {};
  }
  _current = {};
  _current.state = state;
  Bind(_current);
  // Passes become seconds: 1.5 on a 2 second clip starts at 3. Negative values count as 0, and a
  // state without a clip starts at 0.
  _current.time = std::max(normalizedTime, 0.f) * LengthOf(_current);
  _current.fromStart = _current.time == 0.f;

  _fadeSources.clear();
  _fromOnly.clear();
  if (!blend) return;
  const AnimationClip* to = ClipOf(_current);
  const AnimationClip* from = ClipOf(_previous);
  // Every old track starts out marked as the old state's alone; the matching below clears those
  // the new clip also animates. If the new state has no clip, all marks stay and the old clip
  // drives its properties until the fade ends.
  if (from) _fromOnly.assign(from->tracks.size(), 1);
  if (!to) return;
  _fadeSources.resize(to->tracks.size());
  for (size_t j = 0; j < to->tracks.size(); ++j) {
    const TransformTrack& tt = to->tracks[j];
    FadeSource& s = _fadeSources[j];
    if (from) {
      for (size_t i = 0; i < from->tracks.size(); ++i) {
        const TransformTrack& ft = from->tracks[i];
        if (ft.property == tt.property && ft.path == tt.path) {
          s.fromTrack = static_cast<int>(i);
          _fromOnly[i] = 0;
          break;
        }
      }
    }
    if (s.fromTrack >= 0) continue;
    // Captured once, at the start of the fade, because ApplyPose overwrites the node's value every
    // frame and could not read the starting point back later.
    if (Node* n = Target(_current, j)) {
      switch (tt.property) {
        case AnimatedProperty::LocalPosition: s.value = n->LocalPosition(); break;
        case AnimatedProperty::LocalRotation: s.rotation = n->LocalRotation(); break;
        case AnimatedProperty::LocalScale: s.value = n->LocalScale(); break;
      }
    }
  }
}

bool AnimationController::Play(std::string_view state, float normalizedTime) {
  return CrossFade(state, 0.f, normalizedTime);
}

bool AnimationController::CrossFade(std::string_view state, float seconds, float normalizedTime) {
  const AnimationGraph* g = Graph();
  if (!g) {
    Log::Warningf("animation controller on '{}' has no graph; cannot play '{}' (set its graph)", GetNode().Path(),
                  state);
    return false;
  }
  const int index = g->FindState(state);
  if (index < 0) {
    WarnUnknown("state", state);
    return false;
  }
  // An index was found, so the graph has states and Ready cannot fail here. It is called for its
  // reset after a graph change, which must come before the comparison with the current state
  // below.
  if (!IsActiveAndEnabled() || !Ready()) {
    _pendingState = index;
    _pendingNormalized = normalizedTime;
    _pendingFade = seconds;
    return true;
  }
  _pendingState = -1;
  // Only a timed fade to the current state is ignored; with 0 seconds, as from Play, the state
  // restarts.
  if (seconds > 0.f && index == _current.state) return true;
  Enter(index, normalizedTime, seconds);
  return true;
}

void AnimationController::SetBool(std::string_view parameter, bool value) {
  const AnimationGraph* g = Graph();
  if (!g) {
    Log::Warningf("animation controller on '{}' has no graph; parameter '{}' not set (set its graph)",
                  GetNode().Path(), parameter);
    return;
  }
  if (_paramsFor != g) Ready();
  const int i = g->FindParameter(parameter);
  if (i < 0 || static_cast<size_t>(i) >= _params.size()) {
    WarnUnknown("parameter", parameter);
    return;
  }
  _params[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool AnimationController::GetBool(std::string_view parameter) const {
  const AnimationGraph* g = Graph();
  if (!g) return false;
  const int i = g->FindParameter(parameter);
  if (i < 0) {
    WarnUnknown("parameter", parameter);
    return false;
  }
  // The stored values still belong to another graph or to none, and a const read cannot reset
  // them, so the default answers.
  if (_paramsFor != g) return g->parameters[static_cast<size_t>(i)].defaultValue;
  return static_cast<size_t>(i) < _params.size() && _params[static_cast<size_t>(i)] != 0;
}

bool AnimationController::ConditionsHold(const AnimationTransition& t, float normalized) const {
  const AnimationGraph& g = *Graph();
  for (const AnimationCondition& c : t.conditions) {
    const int i = g.FindParameter(c.parameter);
    // An unknown parameter fails the condition whichever value is wanted, so its transition never
    // fires.
    if (i < 0 || static_cast<size_t>(i) >= _params.size() || (_params[static_cast<size_t>(i)] != 0) != c.value)
      return false;
  }
  if (t.hasExitTime || t.conditions.empty()) return normalized >= t.exitTime;
  return true;
}

void AnimationController::CheckTransitions() {
  // A running fade finishes before another transition is considered; Play and CrossFade can still
  // interrupt it.
  if (_fading) return;
  const AnimationGraph& g = *Graph();
  const float normalized = NormalizedTime();
  // Order decides: transitions from any state come before the state's own, and the first one that
  // holds is the only one taken in this update.
  for (const AnimationTransition& t : g.anyStateTransitions) {
    const int to = g.FindState(t.to);
    if (to < 0 || to == _current.state) continue;
    if (ConditionsHold(t, normalized)) return Enter(to, 0.f, t.duration);
  }
  for (const AnimationTransition& t : g.states[static_cast<size_t>(_current.state)].transitions) {
    const int to = g.FindState(t.to);
    if (to < 0) continue;
    // A state may lead back to itself only at an exit time, or it would restart every frame.
    if (to == _current.state && !(t.hasExitTime || t.conditions.empty())) continue;
    if (ConditionsHold(t, normalized)) return Enter(to, 0.f, t.duration);
  }
}

void AnimationController::ApplyPose() const {
  const AnimationClip* cur = ClipOf(_current);
  const AnimationClip* prev = _fading ? ClipOf(_previous) : nullptr;
  // The new state's share: 0.1 seconds into a 0.25 second fade gives 0.4.
  const float w = !_fading ? 1.f : _fadeDuration > 0.f ? std::clamp(_fadeElapsed / _fadeDuration, 0.f, 1.f) : 1.f;
  const float pt = prev ? prev->ClipTime(_previous.time) : 0.f;
  if (prev) {
    for (size_t i = 0; i < prev->tracks.size() && i < _fromOnly.size(); ++i) {
      if (!_fromOnly[i]) continue;
      Node* n = Target(_previous, i);
      if (!n) continue;
      const TransformTrack& t = prev->tracks[i];
      const glm::vec3 v = prev->Sample(t, pt);
      switch (t.property) {
        case AnimatedProperty::LocalPosition: n->SetLocalPosition(v); break;
        case AnimatedProperty::LocalRotation: n->SetLocalRotation(EulerToQuat(v)); break;
        case AnimatedProperty::LocalScale: n->SetLocalScale(v); break;
      }
    }
  }
  if (!cur) return;
  // At full weight the fade sources no longer matter, so the last step of a fade lands exactly on
  // the new clip's pose.
  if (!_fading || w >= 1.f) {
    if (const ClipBinding* b = _bindings.At(_current.binding)) b->Apply(_current.time);
    return;
  }
  const float ct = cur->ClipTime(_current.time);
  for (size_t j = 0; j < cur->tracks.size(); ++j) {
    Node* n = Target(_current, j);
    if (!n) continue;
    const TransformTrack& t = cur->tracks[j];
    const glm::vec3 to = cur->Sample(t, ct);
    const FadeSource* s = j < _fadeSources.size() ? &_fadeSources[j] : nullptr;
    const bool fromTrack = s && prev && s->fromTrack >= 0;
    // With no fade source the target value stands in for the start, which makes the blend a no-op.
    const glm::vec3 fromValue = fromTrack ? prev->Sample(prev->tracks[static_cast<size_t>(s->fromTrack)], pt)
                                          : (s ? s->value : to);
    switch (t.property) {
      case AnimatedProperty::LocalPosition: n->SetLocalPosition(glm::mix(fromValue, to, w)); break;
      case AnimatedProperty::LocalScale: n->SetLocalScale(glm::mix(fromValue, to, w)); break;
      case AnimatedProperty::LocalRotation: {
        // Rotation tracks sample to Euler angles, so both ends become quaternions before the
        // blend; a captured start is one already.
        const glm::quat from = fromTrack ? EulerToQuat(fromValue) : (s ? s->rotation : EulerToQuat(to));
        n->SetLocalRotation(glm::normalize(glm::slerp(from, EulerToQuat(to), w)));
        break;
      }
    }
  }
}

void AnimationController::OnEnable() {
  if (!keepStateOnDisable) {
    _current = {};
    _previous = {};
    _fading = false;
    // Makes the next Ready reload the parameter defaults. As it is null, Ready skips the branch
    // that clears the bindings, so they stay cached. A pending state is left alone for Update to
    // enter.
    _paramsFor = nullptr;
  }
}

// Nothing is cleared here, so CurrentState and StateTime keep answering while disabled; OnEnable
// decides what survives.
void AnimationController::OnDisable() {}

void AnimationController::Update() {
  if (!Ready()) return;
  const AnimationGraph& g = *Graph();
  if (_pendingState >= 0 && _pendingState < static_cast<int>(g.states.size())) {
    const int s = _pendingState;
    _pendingState = -1;
    // After a plain enable nothing is playing, so the state starts at once; a state kept through
    // the disable can be faded from.
    Enter(s, _pendingNormalized, _current.state >= 0 ? _pendingFade : 0.f);
  } else if (_current.state < 0 || _current.state >= static_cast<int>(g.states.size())) {
    const int s = g.DefaultStateIndex();
    if (s < 0) {
      WarnUnknown("state", g.defaultState);
      return;
    }
    Enter(s, 0.f, 0.f);
  }
  _pendingState = -1;

  const cg::Time& time = GetTime();
  // Real time is capped at the maximum step, so a long stall does not throw the animation far
  // ahead.
  const float dt = (useUnscaledTime ? std::min(time.RealDeltaTime(), static_cast<float>(time.MaximumDeltaTime()))
                                    : time.DeltaTime()) *
                   speed;
  // Tests the time reached in the previous update. A state entered here still advances by this
  // frame's step below, so a 0.25 second fade with a step of 0.05 is first drawn at weight 0.2.
  CheckTransitions();

  const float currentFrom = _current.time;
  const bool currentFromStart = _current.fromStart;
  _current.time += dt * g.states[static_cast<size_t>(_current.state)].speed;
  _current.fromStart = false;
  // Remembered because the fade may end in this step, and the old state's events from that step
  // are still due.
  const bool hadPrevious = _fading;
  float previousFrom = 0.f;
  bool previousFromStart = false;
  if (_fading) {
    previousFrom = _previous.time;
    previousFromStart = _previous.fromStart;
    _previous.time += dt * g.states[static_cast<size_t>(_previous.state)].speed;
    _previous.fromStart = false;
    // Fades follow the controller's speed but not that of either state.
    _fadeElapsed += dt;
  }
  ApplyPose();
  // Cleared only after ApplyPose, which needs the flag to put old-only properties at their last
  // fading pose.
  if (_fading && _fadeElapsed >= _fadeDuration) _fading = false;

  // Events last: their handlers may play other states or destroy the node.
  const Handle<AnimationController> self(this);
  const uint64_t generation = _generation;
  // The handle is tested first, since the generation cannot be read once a handler has destroyed
  // this component.
  auto stillCurrent = [&] { return self.Get() != nullptr && _generation == generation; };
  Node& node = GetNode();
  if (hadPrevious) {
    if (const AnimationClip* c = ClipOf(_previous))
      if (!DeliverClipEvents(*c, previousFrom, _previous.time, previousFromStart, node, _warnedEvents, stillCurrent))
        return;
  }
  if (const AnimationClip* c = ClipOf(_current))
    DeliverClipEvents(*c, currentFrom, _current.time, currentFromStart, node, _warnedEvents, stillCurrent);
}

}  // namespace cg
