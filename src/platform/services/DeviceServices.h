#pragma once
// The device services a run of the game talks to, each behind an interface with a local
// provider: advertisements, analytics, the social SDK, haptics and platform sign-in.
#include "platform/core/Event.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/services/ServiceSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cg {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // onComplete runs once initialisation ends; onVisibility(shown) whenever the SDK's own screen
  // covers (false) or uncovers (true) the game.
  virtual void Initialize(std::function<void()> onComplete, std::function<void(bool shown)> onVisibility) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(const std::string& name) = 0;
};

// Completes at once and never covers the screen unless a test asks it to.
class LocalSocialSdk final : public SocialSdk {
 public:
  bool IsInitialized() const override { return _initialized; }
  void Initialize(std::function<void()> onComplete, std::function<void(bool)> onVisibility) override;
  void ActivateApp() override { ++activations; }
  void LogAppEvent(const std::string& name) override { appEvents.push_back(name); }
  // Simulates the SDK covering (false) or uncovering (true) the game.
  void SimulateVisibility(bool shown);

  int activations = 0;
  std::vector<std::string> appEvents;

 private:
  bool _initialized = false;
  std::function<void(bool)> _onVisibility;
};

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void LightImpact() = 0;
  virtual void HeavyImpact() = 0;
};

// Counts impacts; a desktop back end with a game controller sets `rumble` to feel them.
class LocalHaptics final : public Haptics {
 public:
  void LightImpact() override;
  void HeavyImpact() override;
  int lightCount = 0;
  int heavyCount = 0;
  // strength in [0, 1], seconds
  std::function<void(float strength, float seconds)> rumble;
};

class SignIn {
 public:
  virtual ~SignIn() = default;
  virtual bool IsSignedIn() const = 0;
  virtual const std::string& PlayerName() const = 0;
  // Calls back with the outcome; the local provider answers at once from its configuration.
  virtual void Authenticate(std::function<void(bool ok)> done) = 0;
};

class LocalSignIn final : public SignIn {
 public:
  LocalSignIn(bool enabled, std::string playerName) : _enabled(enabled), _name(std::move(playerName)) {}
  bool IsSignedIn() const override { return _signedIn; }
  const std::string& PlayerName() const override { return _name; }
  void Authenticate(std::function<void(bool)> done) override;

 private:
  bool _enabled;
  std::string _name;
  bool _signedIn = false;
};

// What the runtime hands to the game. Made with local providers; a program replaces any of them.
struct DeviceServices {
  ServiceSettings settings;
  AdMediation* ads = nullptr;  // owned by the runtime as a system (the local provider needs frames)
  std::unique_ptr<Analytics> analytics = std::make_unique<MemoryAnalytics>();
  std::unique_ptr<SocialSdk> social = std::make_unique<LocalSocialSdk>();
  std::unique_ptr<Haptics> haptics = std::make_unique<LocalHaptics>();
  std::unique_ptr<SignIn> signIn = std::make_unique<LocalSignIn>(false, "");

  // Installs the local providers for a run: the ad provider (as a system of `runtime`) in the
  // given mode, analytics appended to DIR/analytics.jsonl (memory only when dataDir is empty),
  // sign-in from the settings.
  static std::unique_ptr<DeviceServices> CreateLocal(Runtime& runtime, const std::string& dataDir,
                                                     LocalAdProvider::Mode adMode);
};

}  // namespace cg
