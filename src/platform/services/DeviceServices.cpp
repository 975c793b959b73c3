#include "platform/services/DeviceServices.h"

#include "platform/core/Log.h"

namespace cg {

void LocalSocialSdk::Initialize(std::function<void()> onComplete, std::function<void(bool)> onVisibility) {
  // Stored before onComplete runs, so a completion handler can already trigger visibility changes.
  _onVisibility = std::move(onVisibility);
  _initialized = true;
  if (onComplete) onComplete();
}

void LocalSocialSdk::SimulateVisibility(bool shown) {
  if (_onVisibility) _onVisibility(shown);
}

void LocalHaptics::LightImpact() {
  ++lightCount;
  if (rumble) rumble(0.25f, 0.05f);
}

void LocalHaptics::HeavyImpact() {
  ++heavyCount;
  if (rumble) rumble(0.9f, 0.2f);
}

void LocalSignIn::Authenticate(std::function<void(bool)> done) {
  _signedIn = _enabled;
  if (done) done(_signedIn);
}

std::unique_ptr<DeviceServices> DeviceServices::CreateLocal(Runtime& runtime, const std::string& dataDir,
                                                            LocalAdProvider::Mode adMode) {
  auto s = std::make_unique<DeviceServices>();
  s->settings = LoadServiceSettings(dataDir);
  // The runtime takes ownership; the raw pointer kept in `ads` is usable only while the runtime
  // keeps the system.
  auto* ads = static_cast<LocalAdProvider*>(runtime.AddSystem(std::make_unique<LocalAdProvider>(adMode)));
  s->ads = ads;
  // With an empty dataDir the in-memory analytics from the member initializer stay in place.
  if (!dataDir.empty()) s->analytics = std::make_unique<JsonLinesAnalytics>(dataDir + "/analytics.jsonl");
  s->signIn = std::make_unique<LocalSignIn>(s->settings.signInEnabled, s->settings.signInPlayerName);
  return s;
}

}  // namespace cg
