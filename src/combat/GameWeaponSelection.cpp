#include "combat/GameWeaponSelection.h"

#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"

namespace cg {

void GameWeaponSelection::Start() {
  if (I() != this) return;
  if (GameController* gc = GameController::instance.Get()) {
    Handle<GameWeaponSelection> self(this);
    _statusSubscription = gc->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
      if (GameWeaponSelection* s = self.Get()) s->OnGameStatusChanged(inGame, isRevival);
    });
  } else {
    Log::Warning("GameWeaponSelection: no GameController in the scene; the weapon bar will not reset at level start");
  }
}

void GameWeaponSelection::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  SingletonMono<GameWeaponSelection>::OnDestroy();
}

void GameWeaponSelection::OnGameStatusChanged(bool inGame, bool) {
  if (!inGame) return;
  const DataManager* data = DataManager::I();
  GameController* gc = GameController::instance.Get();
  if (!data || data->AllWeapons.empty() || !data->AllWeapons[0] || !gc) return;
  WeaponData* base = data->AllWeapons[0].Get();
  _gameWeapons.clear();
  _gameWeapons.push_back({base, true});
  gc->playerData().SetCurrentWeapon(base);
  gc->SelectRequiredTurret();
  if (ShootingSystem* s = ShootingSystem::instance.Get()) s->DisableShooting();
}

}  // namespace cg
