#pragma once
// A strip of test buttons for developers: log a message, wipe the stored progress and quit, try
// the platform sign-in. The remaining buttons are placeholders for services this build has not.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class Button;

class DebugButtons final : public Component {
 public:
  using Component::Component;

  Ref<Button> notifyButton, clearPrefsAndQuit, socialLoginBtn, unlockAchievementBtn, toggleAdButton, videoAdsButton,
      socialSdkLoginBtn;
  bool dontDestroyOnLoad = true;
  bool adVisible = false;  // not read

  void Awake() override;

  void Notify();
  // Deletes every key of the store (all progress), writes that to disk, and ends the program.
  void ClearPrefsAndQuit();
  void SocialLoginBtn();
  void UnlockAchievement() {}
  void ToggleAds() {}
  void ShowVideoAd() {}
  void SocialSdkLogin() {}

  static void Reflect(Reflector<DebugButtons>& r);
};

}  // namespace cg
