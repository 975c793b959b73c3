#pragma once
// Account settings of the device services. They come from DIR/settings.json or from environment
// variables (which win), are checked for their form, and are never logged or shown: a Secret
// prints as "<redacted>".
#include <optional>
#include <ostream>
#include <string>

namespace cg {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : _value(std::move(value)) {}
  bool Empty() const { return _value.empty(); }
  // The value itself, for handing to a provider. Never pass it to the log.
  const std::string& Reveal() const { return _value; }
  friend std::ostream& operator<<(std::ostream& o, const Secret&) { return o << "<redacted>"; }

 private:
  std::string _value;
};

struct ServiceSettings {
  Secret adSdkKey;                // 86 letters, digits, '-' or '_'
  std::string interstitialAdUnit; // 16 lowercase hexadecimal characters
  std::string rewardedAdUnit;     // 16 lowercase hexadecimal characters
  bool signInEnabled = false;
  std::string signInPlayerName;
};

// Environment variables read by LoadServiceSettings.
inline constexpr const char* kEnvAdSdkKey = "CLOUDGUNNER_AD_SDK_KEY";
inline constexpr const char* kEnvInterstitialUnit = "CLOUDGUNNER_AD_INTERSTITIAL_UNIT";
inline constexpr const char* kEnvRewardedUnit = "CLOUDGUNNER_AD_REWARDED_UNIT";

bool IsValidAdSdkKey(const std::string& key);
bool IsValidAdUnitId(const std::string& id);

// Reads DIR/settings.json ({"ads": {"sdkKey", "interstitialUnit", "rewardedUnit"},
// "signIn": {"enabled", "playerName"}}), then the environment. A value of the wrong form is
// dropped with a warning that names the setting, not its value. A missing or unreadable file
// gives the defaults (with a warning when it exists but cannot be read).
ServiceSettings LoadServiceSettings(const std::string& dataDir);

}  // namespace cg
