// The stored forms: "_playerDataSave" member by member, and the two dictionaries.
#include "ProgressionTestSupport.h"

#include "platform/core/Log.h"
#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cg {
namespace {

using test::RecordingStore;

// Every stored member at its default, in the order of the record, and nothing else.
constexpr const char* kDefaultText =
    R"({"currentPlaneKey":null,"currentWeaponKey":null,"instanceDamage":0.0,"currentMoney":0,)"
    R"("chestDropProgress":0.0,"newPlaneDropProgress":0.0,"currentWorldFromPool":0,"currentLevelInWorld":0,)"
    R"("levelProgress":0,"planeTakeProposed":false,"giftCountInited":false,"newGiftsCount":0,"music":true,)"
    R"("sound":true,"vibro":true})";

// Every stored member away from its default.
constexpr const char* kFullText =
    R"({"currentPlaneKey":"jet","currentWeaponKey":"gun","instanceDamage":1.5,"currentMoney":1234,)"
    R"("chestDropProgress":0.1,"newPlaneDropProgress":99.5,"currentWorldFromPool":2,"currentLevelInWorld":3,)"
    R"("levelProgress":41,"planeTakeProposed":true,"giftCountInited":true,"newGiftsCount":7,"music":false,)"
    R"("sound":false,"vibro":false})";

std::string Written(const PlayerDataSave& r) { return ToJsonText(StoredRecord<PlayerDataSave>::Write(r)); }

// Reads `text` as it would be read from the store under "_playerDataSave".
PlayerDataSave LoadFrom(Runtime& rt, const std::string& text) {
  // The text goes in first because Load is given only the key and the factory. The Runtime must
  // outlive the call, and tests look in its store afterwards for a set-aside copy.
  rt.Store().SetString(kPlayerDataSaveKey, text);
  // The factory supplies the record when the stored text is blank or unreadable. Here it is a
  // plain default record, which is why those tests expect kDefaultText.
  return StockData::Load<PlayerDataSave>(kPlayerDataSaveKey, [] { return PlayerDataSave(); });
}

TEST(PlayerDataSaveForm, DefaultRecordWritesEveryStoredMemberInOrderAndNoRunTimeMember) {
  PlayerDataSave r;
  // Run-time members away from their defaults must still not appear.
  r.health = 1.f;
  r.baseHealth = 2.f;
  r.damageMultiplier = 3.f;
  r.fireRateMultiplier = 4.f;
  WeaponData w;
  w.IdName = "";
  r.SetCurrentWeapon(&w);
  EXPECT_EQ(Written(r), kDefaultText);
}

// Each value in kFullText differs from its default, so a member that reading skipped would show
// up. The numbers also differ from one another, so two numeric members read into each other's
// place would fail too.
TEST(PlayerDataSaveForm, EveryStoredMemberRoundTrips) {
  Runtime rt;
  const PlayerDataSave r = LoadFrom(rt, kFullText);
  EXPECT_EQ(r.currentPlaneKey, "jet");
  EXPECT_EQ(r.currentWeaponKey, "gun");
  EXPECT_FLOAT_EQ(r.instanceDamage, 1.5f);
  EXPECT_EQ(r.currentMoney, 1234);
  EXPECT_FLOAT_EQ(r.chestDropProgress, 0.1f);
  EXPECT_FLOAT_EQ(r.newPlaneDropProgress, 99.5f);
  EXPECT_EQ(r.currentWorldFromPool, 2);
  EXPECT_EQ(r.currentLevelInWorld, 3);
  EXPECT_EQ(r.levelProgress, 41);
  EXPECT_TRUE(r.planeTakeProposed);
  EXPECT_TRUE(r.giftCountInited);
  EXPECT_EQ(r.newGiftsCount, 7);
  EXPECT_FALSE(r.music);
  EXPECT_FALSE(r.sound);
  EXPECT_FALSE(r.vibro);
  // Written back exactly, floats in their shortest form (0.1, not 0.10000000149011612).
  EXPECT_EQ(Written(r), kFullText);
}

TEST(PlayerDataSaveForm, ReadableTextsKeepDefaultsForWhatIsMissingAndIgnoreTheRest) {
  struct Case {
    const char* text;
    const char* expected;  // the record as written after reading
  };
  const Case cases[] = {
      {"{}", kDefaultText},
      // No vibro: vibration reads as on.
      {R"({"currentMoney":5,"music":false})",
       R"({"currentPlaneKey":null,"currentWeaponKey":null,"instanceDamage":0.0,"currentMoney":5,"chestDropProgress":0.0,"newPlaneDropProgress":0.0,"currentWorldFromPool":0,"currentLevelInWorld":0,"levelProgress":0,"planeTakeProposed":false,"giftCountInited":false,"newGiftsCount":0,"music":false,"sound":true,"vibro":true})"},
      // Run-time members in a stored text are ignored.
      {R"({"health":1,"damageMultiplier":9,"fireRateMultiplier":3,"baseHealth":2,"currentWeapon":"x"})", kDefaultText},
      // Unknown members are ignored, whatever they hold; members come in any order.
      {R"({"vibro":false,"future":{"a":[1,2]},"levelProgress":3,"currentPlaneKey":"p"})",
       R"({"currentPlaneKey":"p","currentWeaponKey":null,"instanceDamage":0.0,"currentMoney":0,"chestDropProgress":0.0,"newPlaneDropProgress":0.0,"currentWorldFromPool":0,"currentLevelInWorld":0,"levelProgress":3,"planeTakeProposed":false,"giftCountInited":false,"newGiftsCount":0,"music":true,"sound":true,"vibro":false})"},
      // A whole number printed with a fraction is still that number; an empty key reads as none.
      {R"({"currentMoney":12.0,"currentWeaponKey":""})",
       R"({"currentPlaneKey":null,"currentWeaponKey":null,"instanceDamage":0.0,"currentMoney":12,"chestDropProgress":0.0,"newPlaneDropProgress":0.0,"currentWorldFromPool":0,"currentLevelInWorld":0,"levelProgress":0,"planeTakeProposed":false,"giftCountInited":false,"newGiftsCount":0,"music":true,"sound":true,"vibro":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Runtime rt;
    LogCapture log;
    const PlayerDataSave r = LoadFrom(rt, c.text);
    EXPECT_EQ(Written(r), c.expected);
    // Run-time members do not appear in the written text, so they are checked one by one. In the
    // case that stores health 1, damageMultiplier 9 and fireRateMultiplier 3, they must still be
    // 500, 1 and 1.
    EXPECT_EQ(r.health, 500.f);
    EXPECT_EQ(r.damageMultiplier, 1.f);
    EXPECT_EQ(r.fireRateMultiplier, 1.f);
    EXPECT_EQ(r.CurrentWeapon(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_FALSE(rt.Store().HasKey("_playerDataSave.unreadable"));
  }
}

// The key exists in the store but holds nothing or only white space. That counts as nothing saved
// rather than as damage, so the default record comes back without a warning and no copy is kept.
TEST(PlayerDataSaveForm, BlankTextIsNoRecord) {
  for (const char* text : {"", "   ", " \n\t\r "}) {
    SCOPED_TRACE(testing::PrintToString(text));
    Runtime rt;
    LogCapture log;
    PlayerDataSave r = LoadFrom(rt, text);
    EXPECT_EQ(Written(r), kDefaultText);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_FALSE(rt.Store().HasKey("_playerDataSave.unreadable"));
  }
}

TEST(PlayerDataSaveForm, UnreadableTextGivesTheDefaultRecordAndIsKept) {
  // The cases cover broken syntax, a root that is not an object, and members of the wrong kind or
  // size. 3000000000 exceeds 2147483647, and 1.5 has a fraction to lose where the 12.0 accepted
  // above has none. An unset key is written as null, but currentMoney cannot be null.
  const char* texts[] = {
      "{\"currentMoney\":5",                    // cut short
      "null",                                   // JSON null is no record of this type
      "[]", "42", "\"text\"",
      R"({"currentMoney":"lots"})",
      R"({"currentMoney":3000000000})",  // beyond 32 bits
      R"({"currentMoney":1.5})",
      R"({"music":1})",
      R"({"newPlaneDropProgress":1e60})",  // beyond a float
      R"({"currentPlaneKey":5})",
      R"({"currentMoney":null})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Runtime rt;
    LogCapture log;
    PlayerDataSave r = LoadFrom(rt, text);
    EXPECT_EQ(Written(r), kDefaultText);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'_playerDataSave' cannot be read"));
    // The copy goes under a second key and holds the stored text unchanged, so it outlasts a later
    // save over the main key.
    EXPECT_EQ(rt.Store().GetString("_playerDataSave.unreadable"), text);
    EXPECT_EQ(rt.Store().GetString(kPlayerDataSaveKey), text);  // untouched until a save replaces it
  }
}

// JSON has no notation for NaN or infinity. Writing puts 0 in their place and warns with the
// member's name, which costs one value instead of the whole record.
TEST(PlayerDataSaveForm, NonFiniteNumberIsStoredAsZeroSoTheRecordStaysReadable) {
  Runtime rt;
  PlayerDataSave r;
  r.currentMoney = 3;
  r.newPlaneDropProgress = std::numeric_limits<float>::quiet_NaN();
  r.instanceDamage = std::numeric_limits<float>::infinity();
  LogCapture log;
  const std::string text = Written(r);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "newPlaneDropProgress"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "instanceDamage"));
  // Loading the text just written proves that it is readable: the two replaced floats come back as
  // 0 and currentMoney keeps its 3.
  const PlayerDataSave back = LoadFrom(rt, text);
  EXPECT_FALSE(rt.Store().HasKey("_playerDataSave.unreadable"));
  EXPECT_EQ(back.newPlaneDropProgress, 0.f);
  EXPECT_EQ(back.instanceDamage, 0.f);
  EXPECT_EQ(back.currentMoney, 3);
}

// Both dictionaries map an id to a small object. Writing puts out zero and false members too, such
// as AdsWatched 0 for "gun", while reading accepts entries that leave some out.
TEST(DictionaryForms, AcquireStatusesAndBoughtStatusWriteEveryMemberAndReadLeniently) {
  AcquireStatuses statuses;
  statuses["gun"] = {true, false, 0};
  statuses["jet"] = {false, true, 2};
  EXPECT_EQ(ToJsonText(StoredRecord<AcquireStatuses>::Write(statuses)),
            R"({"gun":{"IsBought":true,"IsAcquirable":false,"AdsWatched":0},)"
            R"("jet":{"IsBought":false,"IsAcquirable":true,"AdsWatched":2}})");
  BoughtStatuses bought;
  // BoughtStage is the index of the last bought stage, so 0 stands for one purchase and has to be
  // written.
  bought["hp"] = {0};
  EXPECT_EQ(ToJsonText(StoredRecord<BoughtStatuses>::Write(bought)), R"({"hp":{"BoughtStage":0}})");

  std::string why;
  AcquireStatuses read;
  // Fatal on failure, because read.at below would throw on a missing entry. Entry "a" names only
  // AdsWatched, so its two flags stay false, and "extra" is passed over.
  ASSERT_TRUE(StoredRecord<AcquireStatuses>::Read(
      Json::parse(R"({"a":{"AdsWatched":3,"extra":1},"b":{"IsBought":true}})"), read, why));
  EXPECT_EQ(read.at("a"), (AcquireStatus{false, false, 3}));
  EXPECT_EQ(read.at("b"), (AcquireStatus{true, false, 0}));

  // Reading returns false for an entry that is not an object, a flag given as text, and a root
  // that is an array.
  for (const char* bad : {R"({"a":true})", R"({"a":{"IsBought":"yes"}})", "[]"}) {
    SCOPED_TRACE(bad);
    AcquireStatuses r;
    EXPECT_FALSE(StoredRecord<AcquireStatuses>::Read(Json::parse(bad), r, why));
  }
  BoughtStatuses b;
  // The text "2" is not converted to a number. The reason handed back in why must name the entry,
  // here "hp".
  EXPECT_FALSE(StoredRecord<BoughtStatuses>::Read(Json::parse(R"({"hp":{"BoughtStage":"2"}})"), b, why));
  EXPECT_NE(why.find("hp"), std::string::npos);
}

}  // namespace
}  // namespace cg
