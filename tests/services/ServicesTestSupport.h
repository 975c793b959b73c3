#pragma once
// A small run with the advertisement facade, its adapter and the analytics component on their
// own nodes, the local ad provider and analytics appended to a JSON Lines file in a temp folder.
#include "platform/core/Json.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "services/AdsManager.h"
#include "services/GameplayAnalytics.h"
#include "services/HomeScreen.h"

#include "app/TempDir.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cg::test {

inline constexpr double kFrame = 1.0 / 30.0;

// Reads DIR/analytics.jsonl back, one parsed object per line.
inline std::vector<Json> ReadAnalytics(const std::filesystem::path& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(Json::parse(line));
  return out;
}

// Parameter keys of one event, in the order they were written.
inline std::vector<std::string> Keys(const Json& event) {
  std::vector<std::string> keys;
  for (auto it = event["params"].begin(); it != event["params"].end(); ++it) keys.push_back(it.key());
  return keys;
}

struct ServicesRun {
  explicit ServicesRun(LocalAdProvider::Mode mode = LocalAdProvider::Mode::Fill, ServiceSettings settings = {},
                       AdMediation* fake = nullptr) {
    auto services = DeviceServices::CreateLocal(rt, tmp.Path().string(), mode);
    provider = static_cast<LocalAdProvider*>(services->ads);
    services->settings = std::move(settings);
    if (fake) services->ads = fake;
    rt.SetServices(std::move(services));
    analytics = rt.CreateNode("GameplayAnalytics")->AddComponent<GameplayAnalytics>();
    Node* node = rt.CreateNode("Ads");
    home = node->AddComponent<HomeScreen>();
    ads = node->AddComponent<AdsManager>();
    ads->usedAdsMediator = home;
  }

  void Seconds(double s) {
    const int frames = static_cast<int>(s / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }
  // Frames until the game clock reaches `t` seconds.
  void RunTo(double t) {
    while (rt.GetTime().GameTime() + 1e-9 < t) rt.Frame(kFrame);
  }
  std::filesystem::path AnalyticsFile() const { return tmp.Path() / "analytics.jsonl"; }
  std::vector<Json> Events() const { return ReadAnalytics(AnalyticsFile()); }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const Json& e : Events()) names.push_back(e["event"].get<std::string>());
    return names;
  }

  TempDir tmp;
  Runtime rt;
  LocalAdProvider* provider = nullptr;
  GameplayAnalytics* analytics = nullptr;
  HomeScreen* home = nullptr;
  AdsManager* ads = nullptr;
};

}  // namespace cg::test
