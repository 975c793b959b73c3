#pragma once
// Starts the social SDK of the run (Runtime::Services().social) when it is created, reports the
// app's activation, and pauses the game (time scale 0) while the SDK covers the screen with its
// own page. Its node survives scene loads; a second copy (a reloaded scene) only reports the
// activation again, as a returning app does.
//
// Registered as "SocialSdkStartup": the engine's SocialSdk is the service interface itself.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <string>

namespace cg {

class SocialSdkStartup final : public Component {
 public:
  using Component::Component;

  // Initialises the SDK, or reports an activation when it already is.
  void Initialize();
  // An app event named eventParam, with no value and no parameters.
  static void AppEvent(const std::string& eventParam);

  // True between the SDK covering the game and uncovering it.
  bool Covered() const { return _covered; }

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<SocialSdkStartup>&) {}

 private:
  void OnVisibility(bool shown);

  bool _covered = false;
  float _scaleBeforeCover = 1.f;
  static inline Handle<SocialSdkStartup> _live;
};

}  // namespace cg
