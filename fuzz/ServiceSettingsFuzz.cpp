// DIR/settings.json as the program reads it at start-up: whatever the file holds, the reader gives
// settings of the accepted forms, and no log line it writes quotes any secret the file holds: not
// the key or ad-unit id it accepted, and not a text that stands where one belongs.
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/ServiceSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_dir;

[[noreturn]] void Fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "service-settings fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The runs of key characters ([A-Za-z0-9_-]) of at least 16 in `value`: the shape of an ad-unit id
// or a key, and a shape no fixed text of the reader's messages has, so a log line holding one
// quotes the file.
void Runs(const std::string& value, std::vector<std::string>& out) {
  auto keyChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && keyChar(value[i])) continue;
    if (i - start >= 16) out.push_back(value.substr(start, i - start));
    start = i + 1;
  }
}

// Texts of the file that stand where a secret belongs, parsed or not.
std::vector<std::string> SecretTexts(const std::string& text) {
  std::vector<std::string> out;
  auto j = cg::ParseJson(text);
  if (j && j->is_object() && j->contains("ads") && (*j)["ads"].is_object()) {
    const auto& ads = (*j)["ads"];
    for (const char* name : {"sdkKey", "interstitialUnit", "rewardedUnit"})
      if (ads.contains(name) && ads[name].is_string()) Runs(ads[name].get<std::string>(), out);
  }
  // A file that does not parse may still hold them: what follows each name up to the next quote.
  for (const char* name : {"\"sdkKey\"", "\"interstitialUnit\"", "\"rewardedUnit\""}) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const size_t open = text.find('"', at + std::string(name).size());
      if (open == std::string::npos) break;
      const size_t close = std::min(text.find('"', open + 1), text.size());
      Runs(text.substr(open + 1, close - open - 1), out);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cg::Log::SetConsoleEnabled(false);
  std::error_code shm;
  const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "cgf.XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fault("no temporary folder", pattern);
  g_dir = pattern;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  // The environment would win over the file; the file is what is fuzzed.
  for (const char* name : {cg::kEnvAdSdkKey, cg::kEnvInterstitialUnit, cg::kEnvRewardedUnit}) unsetenv(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(g_dir / "settings.json", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  cg::LogCapture log;
  const cg::ServiceSettings s = cg::LoadServiceSettings(g_dir.string());
  if (!s.adSdkKey.Empty() && !cg::IsValidAdSdkKey(s.adSdkKey.Reveal())) Fault("a malformed key was accepted", "");
  if (!s.interstitialAdUnit.empty() && !cg::IsValidAdUnitId(s.interstitialAdUnit)) Fault("a malformed unit", "");
  if (!s.rewardedAdUnit.empty() && !cg::IsValidAdUnitId(s.rewardedAdUnit)) Fault("a malformed unit", "");

  const std::vector<std::string> secrets = SecretTexts(text);
  for (const auto& line : log.Lines())
    for (const auto& secret : secrets)
      if (line.text.find(secret) != std::string::npos) Fault("a log line quotes a secret", line.text);
  return 0;
}
