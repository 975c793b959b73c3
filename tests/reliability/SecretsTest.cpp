// The account secrets of the device services (the advertisement SDK key and the ad-unit ids) are
// handed to the provider and to nothing else: no log line, no analytics event and no message of the
// program holds them, whether they come from settings.json or the environment, are well formed or
// not, or the run ends in an error.
#include "platform/services/ServiceSettings.h"
#include "reliability/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

// Recognisable and of the accepted forms: 86 key characters, 16 lowercase hexadecimal digits.
const std::string kKey = "SecretKeyQ7" + std::string(75, 'k');
const std::string kInterstitial = "deadbeefcafe7001";
const std::string kRewarded = "deadbeefcafe7002";

// Parts long enough to be recognised and short enough to catch a shortened quote.
std::vector<std::string> Fingerprints() {
  return {kKey.substr(0, 11), kKey.substr(40, 20), kInterstitial.substr(0, 12), kRewarded.substr(4, 12),
          "deadbeefcafe70"};
}

std::string SettingsJson(const std::string& key, const std::string& inter, const std::string& rewarded) {
  return "{\"ads\": {\"sdkKey\": \"" + key + "\", \"interstitialUnit\": \"" + inter + "\", \"rewardedUnit\": \"" +
         rewarded + "\"}, \"signIn\": {\"enabled\": true, \"playerName\": \"Tester\"}}";
}

struct Case {
  const char* name;
  std::string settings;  // written to DIR/settings.json when not empty
  bool fromEnvironment = false;
  std::vector<std::string> args = {"--headless", "--frames", "90"};
  int status = 0;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"well-formed settings.json", SettingsJson(kKey, kInterstitial, kRewarded)});
  cases.push_back({"environment variables", "", true});
  cases.push_back({"malformed values", SettingsJson(kKey + "!", kInterstitial + "0", "DEADBEEFCAFE7002")});
  // A reader quoting what it stopped at would quote the key.
  cases.push_back({"settings.json cut off inside the key", "{\"ads\": {\"sdkKey\": \"" + kKey});
  cases.push_back({"settings.json broken after the key",
                   "{\"ads\": {\"sdkKey\": \"" + kKey + "\" \"interstitialUnit\": \"" + kInterstitial + "\"}"});
  cases.push_back({"settings.json of the wrong shape",
                   "{\"ads\": [\"" + kKey + "\", \"" + kInterstitial + "\"], \"signIn\": \"" + kRewarded + "\"}"});
  Case usage{"a usage error", SettingsJson(kKey, kInterstitial, kRewarded), true};
  usage.args = {"--headless", "--frames", "5", "--bot", "sideways"};
  usage.status = 2;
  cases.push_back(usage);
  return cases;
}

TEST(Secrets, NoOutputOfTheProgramHoldsTheAccountSecrets) {
  ASSERT_TRUE(IsValidAdSdkKey(kKey));
  ASSERT_TRUE(IsValidAdUnitId(kInterstitial) && IsValidAdUnitId(kRewarded));
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    test::TempDir tmp;
    const fs::path data = tmp.Path() / "data";
    fs::create_directories(data);
    if (!c.settings.empty()) WriteAll(data / "settings.json", c.settings);
    test::ProgramConditions conditions;
    if (c.fromEnvironment) {
      conditions.environment = {{kEnvAdSdkKey, kKey}, {kEnvInterstitialUnit, kInterstitial}, {kEnvRewardedUnit, kRewarded}};
    }
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data-dir", data.string(), "--seed", "3"});
    const auto run = test::RunProgram(tmp.Path(), args, conditions);
    EXPECT_EQ(run.status, c.status) << run.err;

    const std::pair<const char*, std::string> outputs[] = {
        {"stdout", run.out},
        {"stderr", run.err},
        {"log.txt", ReadAll(data / "log.txt")},
        {"log.old.txt", ReadAll(data / "log.old.txt")},
        {"analytics.jsonl", ReadAll(data / "analytics.jsonl")},
        {"store.sqlite3", ReadAll(data / "store.sqlite3") + ReadAll(data / "store.sqlite3-wal")},
    };
    for (const auto& [where, text] : outputs) {
      for (const std::string& print : Fingerprints()) {
        EXPECT_EQ(text.find(print), std::string::npos) << where << " holds '" << print << "':\n" << text;
      }
    }
    if (c.status == 0) {
      EXPECT_FALSE(ReadAll(data / "log.txt").empty()) << "the run did log, so the check looked at something";
    }
  }
}

}  // namespace
}  // namespace cg
