#pragma once
// A state machine of clips. The graph (content, the data asset "AnimationGraph") names states,
// each playing one clip at some speed, boolean parameters, and transitions between states that
// fire when their conditions on the parameters hold (and, when asked, once the state has played
// far enough). The AnimationController component runs a graph on its node: it enters the default
// state when enabled, follows transitions, and is told what to play with Play (at once) and
// CrossFade (blending from the current pose over some seconds).
//
// A cross-fade blends every property the new state animates from where the old state puts it (or,
// when the old state does not animate it, from its value when the fade began) to where the new
// state puts it, by the fraction of the fade elapsed: positions and scales linearly, rotations
// along the shortest arc. Properties only the old state animates keep following it until the
// fade ends. Events of both states are delivered while they play.
//
// Runs in Update, in game time (or real time with useUnscaledTime). A disabled controller does
// nothing; enabling it again starts over in the default state with the parameters at their
// defaults, unless keepStateOnDisable is set. A Play or CrossFade asked for while the controller
// is not active takes effect when it is enabled, in place of the default state.
#include "platform/anim/AnimationClip.h"
#include "platform/content/Asset.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace cg {

struct AnimationCondition {
  std::string parameter;
  bool value = true;  // the transition wants the parameter to be this
  template <class R>
  static void Reflect(R& r) {
    r.Field("parameter", &AnimationCondition::parameter).Required();
    r.Field("value", &AnimationCondition::value);
  }
};

// A transition with no conditions always waits for its exit time.
struct AnimationTransition {
  std::string to;  // the state it leads to
  std::vector<AnimationCondition> conditions;  // all must hold
  float duration = 0.25f;  // seconds of the cross-fade
  bool hasExitTime = false;
  float exitTime = 1.f;  // in passes of the state's clip (1: at the end of the first pass)
  template <class R>
  static void Reflect(R& r) {
    r.Field("to", &AnimationTransition::to).Required();
    r.Field("conditions", &AnimationTransition::conditions);
    r.Field("duration", &AnimationTransition::duration).Range(0.0, 1e6);
    r.Field("hasExitTime", &AnimationTransition::hasExitTime);
    r.Field("exitTime", &AnimationTransition::exitTime).Range(0.0, 1e6);
  }
};

struct AnimationState {
  std::string name;
  AssetRef<AnimationClip> clip;  // none: the state holds the pose
  float speed = 1.f;
  std::vector<AnimationTransition> transitions;
  template <class R>
  static void Reflect(R& r) {
    r.Field("name", &AnimationState::name).Required();
    r.Field("clip", &AnimationState::clip);
    r.Field("speed", &AnimationState::speed);
    r.Field("transitions", &AnimationState::transitions);
  }
};

struct AnimationParameter {
  std::string name;
  bool defaultValue = false;
  template <class R>
  static void Reflect(R& r) {
    r.Field("name", &AnimationParameter::name).Required();
    r.Field("default", &AnimationParameter::defaultValue);
  }
};

class AnimationGraph : public Asset {
 public:
  std::vector<AnimationParameter> parameters;
  std::vector<AnimationState> states;
  std::string defaultState;  // empty: the first state
  // Checked from every state (a transition to the state already playing is skipped).
  std::vector<AnimationTransition> anyStateTransitions;

  int FindState(std::string_view name) const;      // -1 when there is none
  int FindParameter(std::string_view name) const;  // -1 when there is none
  int DefaultStateIndex() const;                   // -1 for a graph without states
  // Every reason the graph cannot run as written (unknown states or parameters, duplicate
  // names); empty when it is sound.
  std::vector<std::string> Problems() const;

  template <class R>
  static void Reflect(R& r) {
    r.Field("parameters", &AnimationGraph::parameters);
    r.Field("states", &AnimationGraph::states);
    r.Field("defaultState", &AnimationGraph::defaultState);
    r.Field("anyStateTransitions", &AnimationGraph::anyStateTransitions);
  }
};

class AnimationController : public Component {
 public:
  using Component::Component;

  AssetRef<AnimationGraph> graph;
  float speed = 1.f;
  bool useUnscaledTime = false;
  bool keepStateOnDisable = false;

  // Enters the state at once, at normalizedTime passes of its clip. False (logged) when the
  // graph has no such state.
  bool Play(std::string_view state, float normalizedTime = 0.f);
  // Blends into the state over `seconds` (0: at once). Asking for the state that is already
  // playing, and not fading out, changes nothing. False (logged) when there is no such state.
  bool CrossFade(std::string_view state, float seconds, float normalizedTime = 0.f);
  // Unknown parameters are logged once each and ignored (reading one answers false).
  void SetBool(std::string_view parameter, bool value);
  bool GetBool(std::string_view parameter) const;

  bool HasState(std::string_view state) const { return graph && graph->FindState(state) >= 0; }
  // The state playing (the one faded to, during a fade); empty before the first state.
  const std::string& CurrentState() const;
  bool IsInState(std::string_view state) const { return CurrentState() == state; }
  bool IsInTransition() const { return _fading; }
  // Passes of the current state's clip played (1.5: half-way through the second pass).
  float NormalizedTime() const;
  // Seconds the current state has played.
  float StateTime() const { return _current.time; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("graph", &AnimationController::graph);
    r.Field("speed", &AnimationController::speed);
    r.Field("useUnscaledTime", &AnimationController::useUnscaledTime);
    r.Field("keepStateOnDisable", &AnimationController::keepStateOnDisable);
  }

 private:
  struct Playback {
    int state = -1;
    float time = 0.f;       // seconds since the state was entered (speed applied)
    bool fromStart = true;  // the next step starts at time 0
    int binding = -1;  // in _bindings
  };
  // What a property of the new state blends from when the old state does not animate it.
  struct FadeSource {
    int fromTrack = -1;  // track of the old clip animating the same property, or -1
    glm::vec3 value{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  };

  const AnimationGraph* Graph() const { return graph.Get(); }
  bool Ready();  // a graph with states, parameters sized
  void ResetParameters();
  void Enter(int state, float normalizedTime, float fadeSeconds);
  void Bind(Playback& p);
  Node* Target(const Playback& p, size_t track) const;
  const AnimationClip* ClipOf(const Playback& p) const;
  float LengthOf(const Playback& p) const;
  void CheckTransitions();
  bool ConditionsHold(const AnimationTransition& t, float normalized) const;
  void ApplyPose() const;
  void WarnUnknown(std::string_view what, std::string_view name) const;

  ClipBindingCache _bindings;
  Playback _current, _previous;
  bool _fading = false;
  float _fadeDuration = 0.f, _fadeElapsed = 0.f;
  std::vector<FadeSource> _fadeSources;
  std::vector<uint8_t> _fromOnly;  // per old-clip track: animated only by the old state
  std::vector<uint8_t> _params;
  const AnimationGraph* _paramsFor = nullptr;
  uint64_t _generation = 0;  // rises at every state entry, so event delivery can tell
  int _pendingState = -1;
  float _pendingNormalized = 0.f;
  float _pendingFade = 0.f;
  mutable std::vector<std::string> _warned;
  std::vector<std::string> _warnedEvents;
};

}  // namespace cg
