#pragma once
// Stub of the post-level drops, built for the game flow: a won level's money and mystery-box
// progress are granted and saved as the drops are meant to grant them. The win screen's texts and
// bars, the box, the prize windows and the advertisement multipliers are left to the post-level
// drops issue, which completes this class.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class DropSystem final : public Component {
 public:
  using Component::Component;

  // The drops of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<DropSystem> instance;

  int _lastMoney = 0;   // money reward of the won level
  int _startMoney = 0;  // the player's money before that reward
  bool toMenu = false;  // the end of the reward chain returns to the main menu

  // After a won ordinary level, before the progress advances: grants `money` and adds
  // `newPlaneProgress` percent to the box progress (saved). The two unnamed values are not used.
  void UpdateWinScreenParameters(int levelNumber, float requiredChestProgressPersent, float newPlaneProgress, int kills,
                                 int money);
  // currentMoney += money (not saved here).
  static void GiveMoneyToPlayer(int money);
  // Box progress in percent; reaching 100 resets it to 0 (the box is handed out by the chain).
  // Saves every record.
  void AddPlaneProgress(float add);

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<DropSystem>&) {}
};

}  // namespace cg
