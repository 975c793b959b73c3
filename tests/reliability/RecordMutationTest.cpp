// Hundreds of damaged stored records, made by a seeded generator from sound ones, each read the way
// the game reads its records at start-up. Every one must give either the record the text really
// holds or the fallback with the text kept under ".unreadable"; nothing may throw or crash.
//
// Which of the two is right is decided by an oracle written here from the rules of the stored form
// (readers accept any order and ignore unknown members; a missing member keeps its default; a
// member of the wrong kind or out of range makes the whole text unreadable), not by the reader.
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/StockData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace cg {
namespace {

using Value = std::variant<bool, int, float, std::string>;
using Members = std::map<std::string, Value>;

// Collects a record's stored members through its own member list, so the test knows the names
// and kinds without restating them.
struct Collect {
  Members out;
  void operator()(std::string_view n, const bool& v) { out[std::string(n)] = v; }
  void operator()(std::string_view n, const int& v) { out[std::string(n)] = v; }
  void operator()(std::string_view n, const float& v) { out[std::string(n)] = v; }
  void operator()(std::string_view n, const std::string& v) { out[std::string(n)] = v; }
};

template <class T>
Members MembersOf(const T& record) {
  Collect c;
  T::VisitStored(record, c);
  return c.out;
}

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

// The value a member of the kind of `like` takes from `j`, or nothing when `j` is not of that kind.
std::optional<Value> Expect(const Value& like, const Json& j) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  switch (like.index()) {
    case 0:
      if (j.is_boolean()) return Value(j.get<bool>());
      return std::nullopt;
    case 1: {
      // Whole numbers of the int range are read, those beyond +-2^30 as +-2^30.
      std::optional<double> x;
      if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() <= static_cast<uint64_t>(hi)) x = static_cast<double>(j.get<uint64_t>());
      } else if (j.is_number_integer()) {
        if (j.get<int64_t>() >= lo && j.get<int64_t>() <= hi) x = static_cast<double>(j.get<int64_t>());
      } else if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::floor(d) == d && d >= lo && d <= hi) x = d;
      }
      if (!x) return std::nullopt;
      constexpr double limit = 1073741824.0;
      return Value(static_cast<int>(std::clamp(*x, -limit, limit)));
    }
    case 2: {
      if (!j.is_number()) return std::nullopt;
      const double x = j.get<double>();
      if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
      return Value(static_cast<float>(x));
    }
    default:
      if (j.is_null()) return Value(std::string());
      if (j.is_string()) return Value(j.get<std::string>());
      return std::nullopt;
  }
}

// The members a record read from `j` must hold, starting from `defaults`; nothing when unreadable.
std::optional<Members> ExpectRecord(const Members& defaults, const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Members m = defaults;
  for (auto& [name, value] : m) {
    auto it = j.find(name);
    if (it == j.end()) continue;
    auto v = Expect(value, *it);
    if (!v) return std::nullopt;
    value = *v;
  }
  return m;
}

// ---- the three stored record types, seen through one interface -----------------------------------

struct Outcome {
  bool fallback = false;              // the constructor's object came back
  std::map<std::string, Members> got;  // entry name -> members ("" for the player record)
};

using Expected = std::optional<std::map<std::string, Members>>;

struct RecordKind {
  const char* key;
  std::string sound;                                 // a readable text to damage
  std::function<Outcome()> load;                     // StockData::Load with a marked fallback
  std::function<Expected(const Json&)> expect;       // the oracle
};

PlayerDataSave MarkedPlayer() {
  PlayerDataSave p;
  p.currentMoney = -424242;  // no readable text in this test holds it
  p.currentPlaneKey = "fallback";
  return p;
}

template <class Map>
std::map<std::string, Members> EntriesOf(const Map& map) {
  std::map<std::string, Members> out;
  for (const auto& [k, v] : map) out[k] = MembersOf(v);
  return out;
}

template <class V>
Expected ExpectDictionary(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  std::map<std::string, Members> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto m = ExpectRecord(MembersOf(V{}), it.value());
    if (!m) return std::nullopt;
    out[it.key()] = *m;
  }
  return out;
}

std::vector<RecordKind> Kinds() {
  PlayerDataSave p;
  p.currentPlaneKey = "hawk";
  p.currentWeaponKey = "minigun";
  p.instanceDamage = 1.5f;
  p.currentMoney = 12345;
  p.newPlaneDropProgress = 62.5f;
  p.currentWorldFromPool = 1;
  p.currentLevelInWorld = 3;
  p.levelProgress = 14;
  p.giftCountInited = true;
  p.newGiftsCount = 2;
  p.vibro = false;
  AcquireStatuses owned{{"minigun", {true, false, 0}}, {"laser", {false, true, 2}}, {"hawk", {true, false, 0}}};
  BoughtStatuses bought{{"health", {3}}, {"damage", {1}}, {"fireRate", {0}}};

  std::vector<RecordKind> kinds;
  kinds.push_back({"_playerDataSave", ToJsonText(StoredRecord<PlayerDataSave>::Write(p)),
                   [] {
                     const PlayerDataSave r = StockData::Load<PlayerDataSave>("_playerDataSave", MarkedPlayer);
                     const PlayerDataSave marked = MarkedPlayer();
                     Outcome o;
                     o.got[""] = MembersOf(r);
                     o.fallback = o.got[""] == MembersOf(marked);
                     return o;
                   },
                   [](const Json& j) -> Expected {
                     auto m = ExpectRecord(MembersOf(PlayerDataSave{}), j);
                     if (!m) return std::nullopt;
                     return std::map<std::string, Members>{{"", *m}};
                   }});
  kinds.push_back({"AcquireStatuses", ToJsonText(StoredRecord<AcquireStatuses>::Write(owned)),
                   [] {
                     const auto r = StockData::Load<AcquireStatuses>("AcquireStatuses", [] {
                       return AcquireStatuses{{"fallback", {true, true, -1}}};
                     });
                     Outcome o;
                     o.got = EntriesOf(r);
                     o.fallback = r.size() == 1 && r.count("fallback") && r.at("fallback").AdsWatched == -1;
                     return o;
                   },
                   ExpectDictionary<AcquireStatus>});
  kinds.push_back({"_boughtStatus", ToJsonText(StoredRecord<BoughtStatuses>::Write(bought)),
                   [] {
                     const auto r = StockData::Load<BoughtStatuses>("_boughtStatus", [] {
                       return BoughtStatuses{{"fallback", {-1}}};
                     });
                     Outcome o;
                     o.got = EntriesOf(r);
                     o.fallback = r.size() == 1 && r.count("fallback") && r.at("fallback").BoughtStage == -1;
                     return o;
                   },
                   ExpectDictionary<BoughtStatus>});
  return kinds;
}

// ---- the damage ----------------------------------------------------------------------------------

// Raw value texts that JSON writers do not produce but a damaged or hand-edited file may hold.
std::vector<std::string> HostileValues() {
  return {
      "null", "true", "false", "0", "-0", "-0.0", "1", "-1", "3.0", "3.5", "1e3", "1073741824", "1073741825", "-1073741825", "2147483647", "2147483648",
      "-2147483648", "-2147483649", "4294967296", "18446744073709551615", "18446744073709551616",
      "99999999999999999999999999", "1e308", "-1e308", "1e400", "-1e400", "3.4028235e38", "3.5e38", "1e-400",
      "\"\"", "\"text\"", "\"12\"", "\"\\u0000\"", "\"\\ud800\"", "\"\xff\xfe\"", "\"\xc0\xaf\"", "\"caf\xc3\xa9\"",
      "[]", "{}", "[1,2]", "{\"IsBought\":true}", "NaN", "Infinity", "01", "+1", ".5", "0x10", "'x'",
      std::string(30000, '[') + std::string(30000, ']'),
      std::string(3000, '{') ,  // unclosed
      "\"" + std::string(200000, 'a') + "\"",
  };
}

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : _gen(seed) {}

  std::string Mutate(const std::string& sound) {
    const Json j = Json::parse(sound);
    switch (Pick(10)) {
      case 0: return sound.substr(0, Pick(sound.size() + 1));  // a write cut short
      case 1: {                                                // a flipped bit
        std::string s = sound;
        s[Pick(s.size())] ^= static_cast<char>(1u << Pick(8));
        return s;
      }
      case 2: {  // a lost span
        std::string s = sound;
        const size_t at = Pick(s.size());
        return s.erase(at, 1 + Pick(std::min<size_t>(12, s.size() - at)));
      }
      case 3: {  // stray bytes, often not UTF-8
        std::string s = sound;
        std::string junk;
        for (size_t n = 1 + Pick(6); n > 0; --n) junk += static_cast<char>(Pick(256));
        return s.insert(Pick(s.size() + 1), junk);
      }
      case 4: return WithMember(j, PickMember(j), PickHostile());
      case 5: {  // one member twice, the second of another kind
        std::string name = PickMember(j);
        std::string s = sound;
        return s.insert(1, "\"" + name + "\":" + PickHostile() + ",");
      }
      case 6: {  // a member of an entry (dictionaries) or of the record
        if (j.empty()) return PickHostile();
        auto it = std::next(j.begin(), static_cast<long>(Pick(j.size())));
        if (!it->is_object() || it->empty()) return WithMember(j, it.key(), PickHostile());
        Json entry = *it;
        const std::string inner = std::next(entry.begin(), static_cast<long>(Pick(entry.size()))).key();
        entry[inner] = "@@V@@";
        Json outer = j;
        outer[it.key()] = entry;
        return Replace(ToJsonText(outer), PickHostile());
      }
      case 7: {  // a member removed
        Json k = j;
        if (!k.empty()) k.erase(std::next(k.begin(), static_cast<long>(Pick(k.size()))).key());
        return ToJsonText(k);
      }
      case 8: return WithMember(j, "unknownMember" + std::to_string(Pick(3)), PickHostile());
      default: {  // the whole text replaced
        static const std::vector<std::string> whole = {"null", "[]", "42", "\"{}\"", "{", "}", "", "   \n\t",
                                                       "\xef\xbb\xbf{}", "{}", "[{}]", std::string("\0{}", 3)};
        return Pick(2) ? whole[Pick(whole.size())] : PickHostile();
      }
    }
  }

 private:
  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(_gen); }
  std::string PickHostile() {
    static const std::vector<std::string> values = HostileValues();
    return values[Pick(values.size())];
  }
  std::string PickMember(const Json& j) {
    if (j.empty()) return "x";
    return std::next(j.begin(), static_cast<long>(Pick(j.size()))).key();
  }
  static std::string Replace(std::string text, const std::string& raw) {
    const std::string marker = "\"@@V@@\"";
    return text.replace(text.find(marker), marker.size(), raw);
  }
  static std::string WithMember(const Json& j, const std::string& name, const std::string& raw) {
    Json k = j;
    k[name] = "@@V@@";
    return Replace(ToJsonText(k), raw);
  }

  std::mt19937_64 _gen;
};

// ---- the test ------------------------------------------------------------------------------------

constexpr uint64_t kSeed = 20261223;
constexpr int kRecordsPerKind = 200;

TEST(RecordMutation, EveryDamagedRecordGivesItsRecordOrTheFallbackWithTheTextKept) {
  Runtime rt;
  Mutator mutator(kSeed);
  int fallbacks = 0, readable = 0, blank = 0;
  for (const RecordKind& kind : Kinds()) {
    for (int i = 0; i < kRecordsPerKind; ++i) {
      const std::string text = mutator.Mutate(kind.sound);
      SCOPED_TRACE(std::string(kind.key) + " #" + std::to_string(i) + ": " + text.substr(0, 120));
      auto owned = std::make_unique<MemoryStore>(StoreValues{{kind.key, text}});
      MemoryStore& store = *owned;
      rt.SetStore(std::move(owned));

      LogCapture log;
      Outcome got;
      ASSERT_NO_THROW(got = kind.load());
      const std::string copyKey = std::string(kind.key) + ".unreadable";

      if (Blank(text)) {
        ++blank;
        EXPECT_TRUE(got.fallback) << "a blank text is no record";
        EXPECT_FALSE(store.HasKey(copyKey));
        continue;
      }
      std::string why;
      const auto parsed = ParseJson(text, &why);
      const Expected expected = parsed ? kind.expect(*parsed) : std::nullopt;
      if (expected) {
        ++readable;
        EXPECT_FALSE(got.fallback);
        EXPECT_EQ(got.got, *expected);
        EXPECT_FALSE(store.HasKey(copyKey)) << "a readable text is not copied";
        EXPECT_FALSE(log.ContainsText("cannot be read"));
      } else {
        ++fallbacks;
        EXPECT_TRUE(got.fallback);
        ASSERT_TRUE(store.HasKey(copyKey)) << "the unreadable text must be kept";
        EXPECT_EQ(store.GetString(copyKey), text) << "kept byte for byte";
        EXPECT_EQ(store.GetString(kind.key), text) << "loading alone never replaces the stored text";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, copyKey));
      }
    }
  }
  // The generator must really exercise both outcomes, or the test proves little.
  EXPECT_GT(fallbacks, 150);
  EXPECT_GT(readable, 50);
  RecordProperty("fallbacks", fallbacks);
  RecordProperty("readable", readable);
  RecordProperty("blank", blank);
}

// Counters at the edge of the int range would overflow at the game's next sum (a level won, a
// reward, an advertisement watched): they read as the limit, and the rest of the record stays.
TEST(RecordMutation, CountersBeyondTheLimitReadAsTheLimitAndKeepTheRestOfTheRecord) {
  struct Case {
    const char* stored;
    int read;
    bool limited;  // warned about
  };
  const Case cases[] = {
      {"2147483647", 1 << 30, true},       {"1073741825", 1 << 30, true},    {"1073741824", 1 << 30, false},
      {"1073741823", (1 << 30) - 1, false}, {"-2147483648", -(1 << 30), true}, {"-1073741825", -(1 << 30), true},
      {"-1073741824", -(1 << 30), false},  {"2.0e9", 1 << 30, true},
  };
  for (const auto& [stored, read, limited] : cases) {
    SCOPED_TRACE(stored);
    PlayerDataSave r;
    std::string why;
    LogCapture log;
    const auto j = ParseJson(std::string("{\"levelProgress\":") + stored + ",\"currentMoney\":42}");
    ASSERT_TRUE(j);
    ASSERT_TRUE(StoredRecord<PlayerDataSave>::Read(*j, r, why)) << why;
    EXPECT_EQ(r.levelProgress, read);
    EXPECT_EQ(r.currentMoney, 42);
    EXPECT_EQ(log.Count(LogLevel::Warning), limited ? 1u : 0u);
  }
}

// The save that follows a fallback: the fresh record replaces the damaged text, and the damaged
// text reaches the file in the same flush under its ".unreadable" key.
TEST(RecordMutation, TheFlushThatReplacesADamagedRecordAlsoKeepsItsText) {
  Runtime rt;
  StockData::ResetForTests();
  const std::string damaged = "{\"currentMoney\":987654,\"levelProgress\":\"seven\"}";
  auto owned = std::make_unique<MemoryStore>(StoreValues{{"_playerDataSave", damaged}});
  MemoryStore& store = *owned;
  rt.SetStore(std::move(owned));

  PlayerDataSave& record = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  EXPECT_EQ(record.currentMoney, 0) << "fallback to the default record";
  record.currentMoney = 5;
  ASSERT_TRUE(StockData::I().SaveAll());
  const auto& file = store.Flushed();
  ASSERT_TRUE(file.count("_playerDataSave.unreadable"));
  EXPECT_EQ(std::get<std::string>(file.at("_playerDataSave.unreadable")), damaged);
  auto saved = ParseJson(std::get<std::string>(file.at("_playerDataSave")));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["currentMoney"], 5);
  StockData::ResetForTests();
}

}  // namespace
}  // namespace cg
