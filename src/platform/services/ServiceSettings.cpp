/*
 * Builds the service settings by reading the JSON file if there is one, letting environment
 * variables override its ad values, and then checking the form of whichever value was chosen.
 * Problems are logged as warnings and leave the affected setting at its default, so loading still
 * returns a usable struct.
 */
#include "platform/services/ServiceSettings.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>

namespace cg {

bool IsValidAdSdkKey(const std::string& key) {
  if (key.size() != 86) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool IsValidAdUnitId(const std::string& id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

namespace {
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to empty text counts as unset, so it cannot blank out a value from the file.
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// The JSON reader's reason quotes the text it stopped at ("last read: '...'"), which in this file
// may be a secret: only the position and the kind of fault are kept.
std::string WithoutQuotedText(const std::string& reason) {
  const size_t quote = reason.find("; last read:");
  return quote == std::string::npos ? reason : reason.substr(0, quote);
}

std::string StringAt(const Json& j, const char* a, const char* b) {
  // Each level is checked before it is indexed, so a missing section or a value of another type
  // gives an empty string.
  if (!j.is_object() || !j.contains(a) || !j[a].is_object() || !j[a].contains(b) || !j[a][b].is_string()) return {};
  return j[a][b].get<std::string>();
}
}  // namespace

ServiceSettings LoadServiceSettings(const std::string& dataDir) {
  ServiceSettings s;
  Json j = Json::object();
  const std::string path = dataDir + "/settings.json";
  std::error_code ec;
  if (!dataDir.empty() && std::filesystem::exists(path, ec)) {
    std::string err;
    if (auto parsed = ReadJsonFile(path, &err)) {
      j = std::move(*parsed);
    } else {
      Log::Warning("settings.json cannot be read, using the default service settings: " + WithoutQuotedText(err));
    }
  }
  // The source is picked before the form is checked: a malformed environment value is dropped
  // later and does not fall back to a good one in the file.
  std::string key = Env(kEnvAdSdkKey).value_or(StringAt(j, "ads", "sdkKey"));
  std::string inter = Env(kEnvInterstitialUnit).value_or(StringAt(j, "ads", "interstitialUnit"));
  std::string rewarded = Env(kEnvRewardedUnit).value_or(StringAt(j, "ads", "rewardedUnit"));
  if (!key.empty()) {
    if (IsValidAdSdkKey(key)) {
      s.adSdkKey = Secret(std::move(key));
    } else {
      Log::Warning("the ad SDK key setting is malformed (86 letters, digits, '-' or '_' expected); ignored");
    }
  }
  // An empty value passes without a warning because it means the setting was not given.
  auto unit = [](std::string v, const char* what) {
    if (v.empty() || IsValidAdUnitId(v)) return v;
    Log::Warning(std::string("the ") + what + " ad-unit setting is malformed (16 lowercase hexadecimal expected); ignored");
    return std::string();
  };
  s.interstitialAdUnit = unit(std::move(inter), "interstitial");
  s.rewardedAdUnit = unit(std::move(rewarded), "rewarded");
  // The file may hold valid JSON that is not an object, such as an array; then the sign-in
  // defaults stay.
  if (j.is_object() && j.contains("signIn") && j["signIn"].is_object()) {
    const Json& si = j["signIn"];
    if (si.contains("enabled") && si["enabled"].is_boolean()) s.signInEnabled = si["enabled"].get<bool>();
    if (si.contains("playerName") && si["playerName"].is_string()) s.signInPlayerName = si["playerName"].get<std::string>();
  }
  return s;
}

}  // namespace cg
