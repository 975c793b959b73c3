#pragma once
// Shows the local ad provider's full-screen card while an advertisement is "on screen": the kind
// of advertisement, a countdown and its progress, and a close control once it may be closed. The
// card takes every tap while it is up, as a real advertisement covering the game would, and the
// game's own sound is muted under it.
//
// Sits under the Advertisements node, so it lives and leaves with the facade. With another ad
// service than the local provider it keeps the card hidden.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace cg {

class AdCardView final : public Component {
 public:
  using Component::Component;

  // Scene settings.
  Ref<Node> card;             // shown while the card is up
  Ref<Text> title;
  Ref<Text> countdown;
  Ref<Image> progress;        // a filled image: the share of the countdown that has passed
  Ref<Button> closeButton;    // shown once the card may be closed
  std::string rewardedTitle = "REWARDED VIDEO";
  std::string interstitialTitle = "ADVERTISEMENT";
  // "#" stands for the whole seconds left.
  std::string rewardedCountdown = "REWARD IN #";
  std::string interstitialCountdown = "CLOSES IN #";
  std::string closableText = "TAP TO CLOSE";

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<AdCardView>& r);

 private:
  SubscriptionId _closeListener = 0;
  bool _shown = false;
  float _volumeBeforeCard = 1.f;
};

}  // namespace cg
