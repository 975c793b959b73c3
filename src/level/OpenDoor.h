#pragma once
// A particle curtain that opens (its effects stop) and closes (they play) in turn, every
// `interval` seconds of game time.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class ParticleSystem;

class OpenDoor final : public Component {
 public:
  using Component::Component;

  std::vector<Ref<ParticleSystem>> systems;  // the curtain's effects
  float interval = 10.f;                     // seconds between two switches
  bool isOpen = false;                       // the starting state, then the current one

  // Opens (true) or closes (false) the curtain.
  void SetDoorState(bool open);
  // Stops every effect.
  void Open();
  // Plays every effect, without prewarming.
  void Close();

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<OpenDoor>& r);

 private:
  float _currentIntervalTime = 0.f;
};

}  // namespace cg
