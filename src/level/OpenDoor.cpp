/*
 * Toggles a group of particle effects on a countdown. Start applies the authored state and fills
 * the timer; Update runs it down and flips the state through SetDoorState, which leads to Open or
 * Close. Those two record the state in isOpen, so a direct call to either also decides which way
 * the next flip goes, though it does not restart the countdown.
 */
#include "level/OpenDoor.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace cg {

void OpenDoor::Start() {
  _currentIntervalTime = interval;
  SetDoorState(isOpen);
  // A prewarmed curtain would appear fully grown the moment it closes.
  std::vector<ParticleSystem*> effects;
  for (const auto& s : systems) {
    if (ParticleSystem* p = s.Get()) p->GetNode().GetComponentsInChildren(effects, true);
  }
  for (ParticleSystem* p : effects) p->prewarm = false;
}

void OpenDoor::Update() {
  _currentIntervalTime -= GetTime().DeltaTime();
  if (_currentIntervalTime > 0.f) return;
  // Refills in full and drops the overshoot: with 0.01 s left and a 0.03 s frame, the next wait is
  // still the whole interval. One frame therefore switches at most once.
  _currentIntervalTime = interval;
  SetDoorState(!isOpen);
}

void OpenDoor::SetDoorState(bool open) {
  if (open) Open();
  else Close();
}

void OpenDoor::Open() {
  for (const auto& s : systems)
    if (ParticleSystem* p = s.Get()) p->Stop();
  isOpen = true;
}

void OpenDoor::Close() {
  for (const auto& s : systems) {
    if (ParticleSystem* p = s.Get()) {
      // Cleared before Play, so the effect grows from nothing.
      p->prewarm = false;
      p->Play();
    }
  }
  isOpen = false;
}

void OpenDoor::Reflect(Reflector<OpenDoor>& r) {
  r.Field("systems", &OpenDoor::systems).Doc("the curtain's particle effects");
  r.Field("interval", &OpenDoor::interval).Range(1e-3, 1e6).Doc("seconds between opening and closing");
  r.Field("isOpen", &OpenDoor::isOpen).Doc("starting state");
}

}  // namespace cg
