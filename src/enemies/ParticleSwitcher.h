#pragma once
// Smoke and fire of a damaged unit or part, switched between following the unit (local
// simulation) and staying behind in the world as it scrolls (world simulation). A manual switcher
// holds one effect per mode and shows only the one playing; otherwise every effect of the set is
// switched to the mode and played.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class ParticleSystem;

class ParticleSwitcher final : public Component {
 public:
  // The values equal the simulation-space values of particle effects.
  enum class ParticlesType { Local = 0, World = 1 };

  using Component::Component;

  bool IsManual = false;            // two separate effects instead of one set
  Ref<ParticleSystem> Local;        // manual: the effect of local mode
  Ref<ParticleSystem> World;        // manual: the effect of world mode
  std::vector<Ref<ParticleSystem>> AllParticles;  // the set; filled from the subtree when left empty

  bool IsStopped() const { return _isStopped; }
  bool IsNotManual() const { return !IsManual; }

  void Play(ParticlesType type);
  void Stop();
  // Collects every particle effect on this node and below (inactive ones included) into
  // AllParticles.
  void FindAllParticles();

  void Awake() override;

  static void Reflect(Reflector<ParticleSwitcher>& r);

 private:
  bool _isStopped = true;
};

template <>
struct EnumNames<ParticleSwitcher::ParticlesType> {
  static constexpr EnumEntry<ParticleSwitcher::ParticlesType> entries[] = {
      {ParticleSwitcher::ParticlesType::Local, "Local"}, {ParticleSwitcher::ParticlesType::World, "World"}};
};

}  // namespace cg
