#include "services/SocialSdkStartup.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"

namespace cg {

void SocialSdkStartup::Awake() {
  if (SocialSdkStartup* live = _live.Get(); live && live != this) {
    // The SDK is running and the first starter answers its visibility changes.
    if (SocialSdk* sdk = GetRuntime().Services().social.get(); sdk && sdk->IsInitialized()) sdk->ActivateApp();
    GetRuntime().Destroy(this);
    return;
  }
  _live = this;
  GetRuntime().DontDestroyOnLoad(&GetNode());
  Initialize();
}

void SocialSdkStartup::OnDestroy() {
  if (_live.Get() != this) return;
  _live.Reset();
  // Leaving while covered would leave the game paused for good.
  if (_covered) OnVisibility(true);
}

void SocialSdkStartup::Initialize() {
  SocialSdk* sdk = GetRuntime().Services().social.get();
  if (!sdk) {
    Log::Warning("SocialSdkStartup: the runtime has no social SDK service; skipping its start-up");
    return;
  }
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
    return;
  }
  Handle<SocialSdkStartup> self(this);
  Runtime* runtime = &GetRuntime();
  sdk->Initialize(
      [runtime] {
        if (SocialSdk* s = runtime->Services().social.get(); s && s->IsInitialized()) s->ActivateApp();
      },
      [self](bool shown) {
        if (SocialSdkStartup* starter = self.Get()) starter->OnVisibility(shown);
      });
}

void SocialSdkStartup::OnVisibility(bool shown) {
  Time& time = GetRuntime().GetTime();
  if (!shown) {
    if (_covered) return;
    _covered = true;
    // A game already paused (the pause window, the booster panel) stays paused when the SDK
    // hands the screen back.
    _scaleBeforeCover = time.TimeScale();
    time.SetTimeScale(0.f);
    return;
  }
  if (!_covered) return;
  _covered = false;
  time.SetTimeScale(_scaleBeforeCover);
}

void SocialSdkStartup::AppEvent(const std::string& eventParam) {
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  if (SocialSdk* sdk = rt->Services().social.get()) sdk->LogAppEvent(eventParam);
}

}  // namespace cg
