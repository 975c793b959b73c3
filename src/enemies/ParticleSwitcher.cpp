/*
 * Starts and stops particle effects in one of two simulation modes. Awake fills the set from the
 * subtree when content gave none; Play then either swaps between two separate effects or rewrites
 * the simulation space of each effect in the set, and Stop ends whichever kind is in use.
 * References that resolve to nothing are skipped.
 */
#include "enemies/ParticleSwitcher.h"

#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/scene/Node.h"

namespace cg {

namespace {

// Either pointer may be null: a missing effect does not keep the other from being hidden or shown.
void ShowOnly(ParticleSystem* shown, ParticleSystem* hidden) {
  if (hidden) hidden->GetNode().SetActive(false);
  if (shown) {
    shown->GetNode().SetActive(true);
    shown->Play();
  }
}

}  // namespace

void ParticleSwitcher::Awake() {
  // Content may leave the set empty: the switcher then drives every effect of its subtree.
  if (!IsManual && AllParticles.empty()) FindAllParticles();
}

void ParticleSwitcher::FindAllParticles() {
  std::vector<ParticleSystem*> found;
  GetNode().GetComponentsInChildren(found, true);
  AllParticles.clear();
  for (ParticleSystem* p : found) AllParticles.emplace_back(p);
}

void ParticleSwitcher::Play(ParticlesType type) {
  _isStopped = false;
  if (IsManual) {
    if (type == ParticlesType::Local) ShowOnly(Local.Get(), World.Get());
    else ShowOnly(World.Get(), Local.Get());
    return;
  }
  // The cast relies on ParticlesType and SimulationSpace sharing their numbers, so renumbering
  // either enum breaks the mode.
  const auto space = static_cast<SimulationSpace>(static_cast<int>(type));
  for (const auto& ref : AllParticles) {
    if (ParticleSystem* p = ref.Get()) {
      p->simulationSpace = space;
      p->Play(false);
    }
  }
}

void ParticleSwitcher::Stop() {
  _isStopped = true;
  if (IsManual) {
    if (ParticleSystem* p = Local.Get()) p->Stop();
    if (ParticleSystem* p = World.Get()) p->Stop();
    return;
  }
  for (const auto& ref : AllParticles)
    if (ParticleSystem* p = ref.Get()) p->Stop(false);
}

void ParticleSwitcher::Reflect(Reflector<ParticleSwitcher>& r) {
  r.Field("IsManual", &ParticleSwitcher::IsManual).Doc("one effect per mode instead of one set");
  r.Field("Local", &ParticleSwitcher::Local).Doc("manual: the effect of local mode");
  r.Field("World", &ParticleSwitcher::World).Doc("manual: the effect of world mode");
  r.Field("AllParticles", &ParticleSwitcher::AllParticles).Doc("the set; empty: every effect below this node");
}

}  // namespace cg
