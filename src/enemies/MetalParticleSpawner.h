#pragma once
// Scrap and coins thrown out by destroyed parts. One spawner per scene (I()). Effects are new
// copies of their templates under the given parent, each removed 2 s (game time) after it
// appeared; at most 10 live at once and at most one is made per 0.1 s, so a break-up of many parts
// in a few frames cannot flood the screen.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/tween/Tween.h"

#include <glm/glm.hpp>

#include <deque>

namespace cg {

class MetalParticleSpawner final : public SingletonMono<MetalParticleSpawner> {
 public:
  using SingletonMono::SingletonMono;

  // A request is dropped while more than this many effects are alive.
  static constexpr int MaxParticles = 9;
  // Game seconds that must pass between two effects.
  static constexpr float MinSpawnDelay = 0.1f;
  // Game seconds an effect lives.
  static constexpr float kLifeTime = 2.f;

  TemplateRef MetalParticlePrefab;
  TemplateRef MoneyParticlePrefab;   // coins: bonus levels and the first hit of a loot box
  TemplateRef MoneyParticlePrefab2;  // coins of a loot box broken up with its unit

  // Armour scrap: coins in a bonus level, nothing otherwise.
  void Spawn(const glm::vec3& pos, Node* parent);
  void SpawnMoney(const glm::vec3& pos, Node* parent);
  void SpawnMoney2(const glm::vec3& pos, Node* parent);
  // The common path; false when the request was dropped (caps, no template).
  bool Spawn(const glm::vec3& pos, Node* parent, const TemplateRef& effect);
  // Destroys the oldest live effect.
  void RemoveLast();
  // Destroys every live effect (level reset).
  void ClearAll();
  size_t LiveCount() const { return _queue.size(); }

  static void Reflect(Reflector<MetalParticleSpawner>& r);

 private:
  struct Live {
    Handle<Node> effect;
    Tween removal;  // the delayed RemoveLast that belongs to this effect
  };
  std::deque<Live> _queue;  // oldest first
  double _lastSpawnTime = -1e9;
};

}  // namespace cg
