#pragma once
// The short tunes of the game's moments: a won level, a lost one, a revive. Played from the sound
// table while the sound switch is on; an empty name plays nothing.
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <string>

namespace cg {

class GameController;

class GameJingles final : public Component {
 public:
  using Component::Component;

  std::string winSound = "win";
  std::string loseSound = "lose";
  std::string reviveSound = "revive";

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameJingles>& r);

 private:
  Routine SubscribeWhenControllerExists();
  void OnStatus(bool inGame, bool isRevival);
  void Play(const std::string& name) const;

  Handle<GameController> _controller;
  SubscriptionId _status = 0;
  SubscriptionId _win = 0;
  bool _levelRunning = false;
};

}  // namespace cg
