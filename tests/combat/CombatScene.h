#pragma once
// The game-flow scene made in code (tests/flow), armed for the shooting tests: a turret with a
// muzzle, a world target in front of the camera, a weapon with a projectile template, a weapon bar
// with three slots, a scripted finger and, on request, enemy units to shoot at.
#include "app/GameTypes.h"
#include "combat/GameWeaponSelection.h"
#include "combat/GameWeaponTableItem.h"
#include "combat/LaserBeam.h"
#include "combat/PlayerBullet.h"
#include "combat/PlayerLauncherBullet.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "flow/FlowTestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace cg::combattest {

struct Slot {
  GameWeaponTableItem* item = nullptr;
  Node* selected = nullptr;
  Node* content = nullptr;
  Image* fill = nullptr;
  Text* count = nullptr;
  Button* button = nullptr;
};

class CombatScene {
 public:
  static constexpr float kGain = 3.f / 100.f;  // world units per pixel of drag (3 x 1 / 100)

  CombatScene() : assets({3}) {
    assets.weapon->bulletCount = 100;
    assets.weapon->shootTime = 0.1f;
    assets.weapon->weaponDamage = 10.f;
    scene = std::make_unique<flowtest::FlowScene>(assets);
    Runtime& rt = scene->rt;
    RegisterGameTypes(rt.Types());
    UiSystem::Of(rt).GetScreen().SetSize(1080, 2340);
    finger = &Input::Of(rt).AddSource<ScriptedInput>();
    bullet = MakeBullet<PlayerBullet>("Bullet", 120.f);
    assets.weapon->bulletPrefab = TemplateRef(&bullet->GetNode());

    flowtest::FlowScene& s = *scene;
    s.camera->GetNode().SetTag("MainCamera");
    muzzle = rt.CreateNode("Muzzle", s.turret);
    muzzle->SetLocalPosition({0.f, 0.f, 1.f});
    ShootingSystem::Turret& mount = s.gc->existedTurretsInScene[1];
    mount.shootSpawn = muzzle;
    shell = rt.CreateNode("ShellPort", s.turret);
    mount.shellPosition = shell;
    Node* casing = rt.CreateNode("Casing", s.root);
    casing->SetActive(false);
    casingEffect = casing->AddComponent<ParticleSystem>();
    casingEffect->playOnAwake = false;
    s.shooting->playerShellSystem = casingEffect;
    target = rt.CreateNode("WorldTarget", s.root);
    target->SetPosition({0.f, 0.f, 30.f});
    s.shooting->turret = s.turret;
    s.shooting->target = target;
    s.shooting->centerPositionSetupComplete = true;  // the target stays where the test puts it
    s.shooting->minOffset = {-10.f, -10.f, 0.f};
    s.shooting->maxOffset = {10.f, 10.f, 0.f};
    s.shooting->_xTapOffset = 3.f;
    s.shooting->_yTapOffset = 3.f;
    s.shooting->offsetMultiplier = 1.f;

    Node* bar = rt.CreateNode("WeaponBar", s.root);
    s.weaponBar->TableContent = bar;
    s.weaponBar->NormalAmmoColor = Color::White();
    s.weaponBar->NoAmmoColor = Color(1.f, 0.f, 0.f, 1.f);
    for (int i = 0; i < 3; ++i) {
      Slot slot;
      Node* n = rt.CreateNode("Slot" + std::to_string(i), bar);
      slot.item = n->AddComponent<GameWeaponTableItem>();
      slot.selected = rt.CreateNode("Selected", n);
      slot.content = rt.CreateNode("Content" + std::to_string(i), n);
      slot.button = slot.content->AddComponent<Button>();
      slot.fill = rt.CreateNode("Fill", slot.content)->AddComponent<Image>();
      slot.count = rt.CreateNode("Count", slot.content)->AddComponent<Text>();
      rt.CreateNode("Icon", slot.content)->AddComponent<Image>();
      slot.item->SelectedImage = slot.selected;
      slot.item->ActiveContent = slot.content;
      slot.item->CooldownFillImage = slot.fill;
      slot.item->BulletsCountText = slot.count;
      slot.item->SelectButton = slot.button;
      slot.item->WeaponIcon = slot.content->Find("Icon")->GetComponent<Image>();
      s.weaponBar->GameWeaponTableItems.push_back(slot.item);
      slots.push_back(slot);
    }
    enemyData = std::make_unique<EnemyData>();
    enemyData->SetName("Target");
    enemyData->health = 100000.f;
  }

  template <class T>
  T* MakeBullet(const std::string& name, float speed) {
    Node* t = scene->rt.CreateDetachedNode(name);
    T* b = t->AddComponent<T>();
    b->speed = speed;
    return b;
  }

  // A weapon of the catalogue's kind, for boosters and the variants of a test; owned here.
  WeaponData* MakeWeapon(const std::string& id, int bulletCount, float cooldown) {
    auto w = std::make_unique<WeaponData>();
    w->SetName(id);
    w->IdName = id;
    w->bulletCount = bulletCount;
    w->weaponCooldown = cooldown;
    w->shootTime = 0.1f;
    w->bulletPrefab = TemplateRef(&bullet->GetNode());
    w->modelPrefab = assets.weapon->modelPrefab;
    weapons.push_back(std::move(w));
    return weapons.back().get();
  }

  // An enemy unit whose one weak point is a box of `size` at `position` (a pilot keeps it alive).
  EnemyObject* MakeEnemy(const glm::vec3& position, float size) {
    Runtime& rt = scene->rt;
    Node* holder = rt.CreateNode("EnemyHolder", scene->root);
    holder->SetActive(false);
    Node* n = rt.CreateNode("Enemy", holder);
    n->SetPosition(position);
    n->SetTag("Enemy");
    EnemyObject* e = n->AddComponent<EnemyObject>();
    e->myData = enemyData.get();
    Node* part = rt.CreateNode("WeakPoint", n);
    part->AddComponent<BoxCollider>()->SetSize(glm::vec3(size));
    EnemyObject::DestuctibleObject d;
    d.obj = part;
    d.currentHealth = 0.1f;
    d.isVulnerable = false;
    e->myDestruct.push_back(d);
    EnemyObject::DestuctibleObject pilot;
    pilot.obj = rt.CreateNode("Pilot", n);
    pilot.isPilot = true;
    pilot.currentHealth = 0.5f;
    pilot.isVulnerable = false;
    e->myDestruct.push_back(pilot);
    holder->SetActive(true);
    return e;
  }

  // Wakes the scene, starts a level and closes the booster choice; runs past the moment after the
  // level start's weapon selection in which firing is held back.
  void Play() {
    scene->Start();
    scene->Play();
    Seconds(0.2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s / flowtest::kFrame + 0.5)); }
  int Shots() const { return static_cast<LocalHaptics&>(*scene->rt.Services().haptics).lightCount; }
  ShootingSystem& Shooting() const { return *scene->shooting; }
  GameWeaponSelection& Bar() const { return *scene->weaponBar; }
  GameController& Game() const { return *scene->gc; }

  flowtest::Assets assets;
  std::unique_ptr<flowtest::FlowScene> scene;
  ScriptedInput* finger = nullptr;
  PlayerBullet* bullet = nullptr;
  Node* muzzle = nullptr;
  Node* shell = nullptr;
  ParticleSystem* casingEffect = nullptr;
  Node* target = nullptr;
  std::vector<Slot> slots;
  std::unique_ptr<EnemyData> enemyData;
  std::vector<std::unique_ptr<WeaponData>> weapons;
};

}  // namespace cg::combattest
