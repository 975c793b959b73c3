/*
 * Makes short-lived copies of effect templates, limited in number and rate. The public calls pick
 * a template and meet in the three-argument Spawn, which queues each copy with its own delayed
 * removal. Since every copy has the same lifetime, removals fall due in queue order, so RemoveLast
 * can simply take the front.
 */
#include "enemies/MetalParticleSpawner.h"

#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "platform/content/Instantiate.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

namespace cg {

void MetalParticleSpawner::Spawn(const glm::vec3& pos, Node* parent) {
  LevelHost* host = LevelHost::Current();
  const LevelData* level = host ? host->CurrentLevel() : nullptr;
  if (level && level->IsBonusLevel) Spawn(pos, parent, MoneyParticlePrefab);
}

void MetalParticleSpawner::SpawnMoney(const glm::vec3& pos, Node* parent) { Spawn(pos, parent, MoneyParticlePrefab); }

void MetalParticleSpawner::SpawnMoney2(const glm::vec3& pos, Node* parent) { Spawn(pos, parent, MoneyParticlePrefab2); }

bool MetalParticleSpawner::Spawn(const glm::vec3& pos, Node* parent, const TemplateRef& effect) {
  const double now = GetTime().GameTime();
  // Tested before adding: with 9 queued a tenth is accepted, with 10 the request is dropped.
  if (static_cast<int>(_queue.size()) > MaxParticles) return false;
  // The small tolerance lets through a gap that rounding leaves just under the delay, such as
  // 0.0999995 s.
  if (now - _lastSpawnTime < MinSpawnDelay - 1e-6) return false;
  Node* source = effect.Get();
  if (!source || (parent && parent->IsDestroying())) return false;
  Node* copy = Instantiate(source, parent);
  if (!copy) return false;
  // Recorded only after a copy exists, so a dropped request does not push back the next one.
  _lastSpawnTime = now;
  copy->SetPosition(pos);
  Tween removal = GetRuntime().Tweens().DelayedCall(
      kLifeTime,
      [self = Handle<MetalParticleSpawner>(this)] {
        if (MetalParticleSpawner* s = self.Get()) s->RemoveLast();
      },
      false, Handle<Object>(this));
  _queue.push_back({Handle<Node>(copy), removal});
  return true;
}

void MetalParticleSpawner::RemoveLast() {
  if (_queue.empty()) return;
  Node* oldest = _queue.front().effect.Get();
  // The entry goes even if its node is already gone, keeping one entry for each pending removal.
  _queue.pop_front();
  if (oldest) GetRuntime().Destroy(oldest);
}

void MetalParticleSpawner::ClearAll() {
  // The removals still scheduled belong to these effects; left running they would take newer ones.
  for (auto& live : _queue) {
    live.removal.Kill();
    if (Node* n = live.effect.Get()) GetRuntime().Destroy(n);
  }
  _queue.clear();
}

void MetalParticleSpawner::Reflect(Reflector<MetalParticleSpawner>& r) {
  r.Field("MetalParticlePrefab", &MetalParticleSpawner::MetalParticlePrefab).Doc("scrap effect");
  r.Field("MoneyParticlePrefab", &MetalParticleSpawner::MoneyParticlePrefab).Doc("coins of bonus levels and loot boxes");
  r.Field("MoneyParticlePrefab2", &MetalParticleSpawner::MoneyParticlePrefab2).Doc("coins of a loot box broken at death");
}

}  // namespace cg
