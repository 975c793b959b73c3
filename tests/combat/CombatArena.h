#pragma once
// A small world made in code for the projectile tests: the game's types, physics, enemy units
// built of boxes (each weak point its own part with its own hit volume), scenery boxes and
// projectile templates, all asleep under one inactive root until Wake().
#include "app/GameTypes.h"
#include "combat/EnemyBullet.h"
#include "combat/PlayerBullet.h"
#include "combat/PlayerLauncherBullet.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/BoxCollider.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"
#include "progression/StockData.h"

#include <memory>
#include <string>
#include <vector>

namespace cg::combattest {

inline constexpr double kStep = 0.02;  // one physics step per frame

struct Unit {
  EnemyObject* enemy = nullptr;
  std::vector<Node*> weakPoints;  // part i's hit volume is weakPoints[i]

  // Parts whose health has fallen below full, among the weak points.
  int DamagedWeakPoints() const {
    int n = 0;
    for (size_t i = 0; i < weakPoints.size(); ++i) {
      const auto& part = enemy->myDestruct[i];
      if (part.currentHealth < part.maxHealth) ++n;
    }
    return n;
  }
  bool Damaged(size_t i) const { return enemy->myDestruct[i].currentHealth < enemy->myDestruct[i].maxHealth; }
};

class Arena {
 public:
  Arena() {
    StockData::ResetForTests();
    RegisterGameTypes(rt.Types());
    root = rt.CreateNode("Arena");
    root->SetActive(false);
    data = std::make_unique<EnemyData>();
    data->SetName("TestEnemy");
    data->health = 100000.f;
  }
  ~Arena() { StockData::ResetForTests(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  Node* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size, Node* parent = nullptr,
            const std::string& tag = "Untagged") {
    Node* n = rt.CreateNode(name, parent ? parent : root);
    n->SetPosition(position);
    n->SetTag(tag);
    n->AddComponent<BoxCollider>()->SetSize(size);
    return n;
  }

  // A unit at `position` with a weak point (a cube of `size`) at each offset, a pilot without a hit
  // volume (so the unit lives on), and, with `body`, a body box tagged "Enemy" of that size.
  Unit MakeUnit(const glm::vec3& position, const std::vector<glm::vec3>& offsets, float size = 0.5f,
                glm::vec3 body = glm::vec3(0.f)) {
    Unit u;
    Node* n = rt.CreateNode("Unit" + std::to_string(_units++), root);
    n->SetPosition(position);
    n->SetTag("Enemy");
    if (body != glm::vec3(0.f)) n->AddComponent<BoxCollider>()->SetSize(body);
    u.enemy = n->AddComponent<EnemyObject>();
    u.enemy->myData = data.get();
    for (size_t i = 0; i < offsets.size(); ++i) {
      Node* part = Box("WeakPoint" + std::to_string(i), position + offsets[i], glm::vec3(size), n);
      u.weakPoints.push_back(part);
      EnemyObject::DestuctibleObject d;
      d.obj = part;
      d.currentHealth = 0.01f;
      d.isVulnerable = false;
      u.enemy->myDestruct.push_back(d);
    }
    EnemyObject::DestuctibleObject pilot;
    pilot.obj = rt.CreateNode("Pilot", n);
    pilot.isPilot = true;
    pilot.currentHealth = 0.5f;
    pilot.isVulnerable = false;
    u.enemy->myDestruct.push_back(pilot);
    return u;
  }

  template <class T>
  T& Template(const std::string& name, float speed) {
    Node* t = rt.CreateDetachedNode(name);
    _templates.push_back(t);
    T* b = t->AddComponent<T>();
    b->speed = speed;
    return *b;
  }

  // A pooled copy of the template at `from`, flying along `direction`.
  template <class T>
  T* Fire(T& bulletTemplate, const glm::vec3& from, const glm::vec3& direction, float damage = 10.f) {
    Node* n = rt.Pool().Spawn(&bulletTemplate.GetNode(), from, LookRotation(direction), nullptr);
    T* b = n ? n->GetComponent<T>() : nullptr;
    if (b) b->damage = damage;
    return b;
  }

  void Wake() {
    root->SetActive(true);
    rt.Frame(kStep);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  Runtime rt;
  Node* root = nullptr;
  std::unique_ptr<EnemyData> data;

 private:
  std::vector<Node*> _templates;
  int _units = 0;
};

}  // namespace cg::combattest
